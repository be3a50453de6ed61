/*
 * Reads the type from the name of whatever meets the car and passes it to Game9_Car::tocadoObjeto,
 * which applies the effect.
 */
#include "G9_contact_objects.h"

#include "Game9_Car.h"
#include "pollywick/kit.h"
#include "pollywick/object.h"

void G9_contact_objects::onTriggerEnter2D(pw::SceneObject& other) {
  // Road objects are named by their type; anything else passes by.
  const int tipo = pw::nameNumber(other.name());
  if (tipo < 0) return;
  if (Game9_Car* g = pw::scriptOn<Game9_Car>(scripGame)) g->tocadoObjeto(tipo);
  // Hidden rather than destroyed: the tween that createObject gave it destroys it at the end of
  // its path.
  other.setActive(false);
}

static const bool registered = pw::ScriptClass<G9_contact_objects>("G9_contact_objects")
                                   .field("scripGame", &G9_contact_objects::scripGame)
                                   .needsScript("Game9_Car");
