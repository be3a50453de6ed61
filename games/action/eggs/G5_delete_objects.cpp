/*
 * Destroys every object that enters the trigger, whatever its name or type.
 */
#include "games/action/eggs/G5_delete_objects.h"

#include "engine/api.h"
#include "engine/object.h"

void G5_delete_objects::OnTriggerEnter2D(pw::SceneObject& other) { pw::destroy(&other); }

static const bool registered = pw::ScriptClass<G5_delete_objects>("G5_delete_objects");
