#include "G6_contact_objects.h"

#include <charconv>
#include <string>

#include "Game6_Globos.h"
#include "pollywick/api.h"
#include "pollywick/log.h"
#include "pollywick/object.h"

Game6_Globos* G6_contact_objects::game() const {
  pw::SceneObject* o = scripGame6.get();
  return o ? o->script<Game6_Globos>() : nullptr;
}

void G6_contact_objects::start() {
  if (!game()) pw::log().error(gameObject().path() + ": field \"scripGame6\" names no object with Game6_Globos");
}

void G6_contact_objects::onTriggerEnter2D(pw::SceneObject& other) {
  // Only balloons carry a plain number as their name; anything else passes.
  const std::string& n = other.name();
  int number = 0;
  auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), number);
  if (n.empty() || ec != std::errc() || end != n.data() + n.size()) return;

  if (prefabParticle) {
    pw::ObjectRef burst = pw::instantiate(prefabParticle, board, other.position());
    if (burst) {
      burst->setLocalRotation(0);
      burst->setLocalScale({1, 1, 1});
    }
  }
  if (Game6_Globos* g = game()) g->eliminarObjeto(number, false);
}

static const bool registered = pw::ScriptClass<G6_contact_objects>("G6_contact_objects")
                                   .field("board", &G6_contact_objects::board)
                                   .field("prefabParticle", &G6_contact_objects::prefabParticle)
                                   .field("scripGame6", &G6_contact_objects::scripGame6);
