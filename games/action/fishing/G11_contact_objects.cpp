/*
 * Reads the type from the name of whatever touches the hook and passes it to the game script
 * together with the object.
 */
#include "G11_contact_objects.h"

#include "Game11_Fisherman.h"
#include "pollywick/api.h"
#include "pollywick/kit.h"
#include "pollywick/log.h"
#include "pollywick/object.h"

void G11_contact_objects::onTriggerEnter2D(pw::SceneObject& other) {
  pw::log().debug("Collide!!! ");
  // Swimmers carry their type as their name; anything else is not a catch.
  const int tipo = pw::nameNumber(other.name());
  if (tipo < 0) return;
  // The object is not destroyed here, because the game still has to fly the catch off.
  if (Game11_Fisherman* g = pw::scriptOn<Game11_Fisherman>(scripGame)) g->tocadoObjeto(tipo, pw::ObjectRef(&other));
}

static const bool registered = pw::ScriptClass<G11_contact_objects>("G11_contact_objects")
                                   .field("scripGame", &G11_contact_objects::scripGame)
                                   .needsScript("Game11_Fisherman");
