/*
 * Destroys every object that enters the trigger, whatever its name or type.
 */
#include "G5_delete_objects.h"

#include "pollywick/api.h"
#include "pollywick/object.h"

void G5_delete_objects::onTriggerEnter2D(pw::SceneObject& other) { pw::destroy(&other); }

static const bool registered = pw::ScriptClass<G5_delete_objects>("G5_delete_objects");
