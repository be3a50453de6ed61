/*
 * Turns a trigger contact into an escape: the number in the other object's name identifies the
 * balloon, a burst is left under board at its position, and Game6_Globos removes it.
 */
#include "G6_contact_objects.h"

#include "Game6_Globos.h"
#include "pollywick/api.h"
#include "pollywick/kit.h"
#include "pollywick/object.h"

void G6_contact_objects::onTriggerEnter2D(pw::SceneObject& other) {
  // Only balloons carry a plain number as their name; anything else passes.
  const int number = pw::nameNumber(other.name());
  if (number < 0) return;

  if (prefabParticle) {
    pw::ObjectRef burst = pw::instantiate(prefabParticle, board, other.position());
    if (burst) {
      burst->setLocalRotation(0);
      burst->setLocalScale({1, 1, 1});
    }
  }
  // False means escaped rather than touched, so the game plays the explosion and may lower the
  // bar.
  if (Game6_Globos* g = pw::scriptOn<Game6_Globos>(scripGame6)) g->eliminarObjeto(number, false);
}

static const bool registered = pw::ScriptClass<G6_contact_objects>("G6_contact_objects")
                                   .field("board", &G6_contact_objects::board)
                                   .field("prefabParticle", &G6_contact_objects::prefabParticle)
                                   .field("scripGame6", &G6_contact_objects::scripGame6)
                                   .needsScript("Game6_Globos");
