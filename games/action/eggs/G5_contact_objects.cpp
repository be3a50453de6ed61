/*
 * Turns a trigger contact into a catch: the type is read from the object's name and passed to the
 * game script before the object goes.
 */
#include "G5_contact_objects.h"

#include "Game5_Eggs.h"
#include "pollywick/api.h"
#include "pollywick/kit.h"
#include "pollywick/object.h"

void G5_contact_objects::onTriggerEnter2D(pw::SceneObject& other) {
  // Falling objects are named by their type; anything else is not caught.
  const int tipo = pw::nameNumber(other.name());
  if (tipo < 0) return;
  if (Game5_Eggs* g = pw::scriptOn<Game5_Eggs>(scripGame5)) g->tocadoObjeto(tipo);
  // Also runs when no game script was found.
  pw::destroy(&other);
}

static const bool registered = pw::ScriptClass<G5_contact_objects>("G5_contact_objects")
                                   .field("scripGame5", &G5_contact_objects::scripGame5)
                                   .needsScript("Game5_Eggs");
