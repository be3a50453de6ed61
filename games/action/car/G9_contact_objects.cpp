#include "G9_contact_objects.h"

#include <charconv>
#include <string>

#include "Game9_Car.h"
#include "pollywick/log.h"
#include "pollywick/object.h"

Game9_Car* G9_contact_objects::game() const {
  pw::SceneObject* o = scripGame.get();
  return o ? o->script<Game9_Car>() : nullptr;
}

void G9_contact_objects::start() {
  if (!game()) pw::log().error(gameObject().path() + ": field \"scripGame\" names no object with Game9_Car");
}

void G9_contact_objects::onTriggerEnter2D(pw::SceneObject& other) {
  // Road objects are named by their type; anything else passes by.
  const std::string& n = other.name();
  int tipo = 0;
  auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), tipo);
  if (n.empty() || ec != std::errc() || end != n.data() + n.size()) return;
  if (Game9_Car* g = game()) g->tocadoObjeto(tipo);
  other.setActive(false);
}

static const bool registered =
    pw::ScriptClass<G9_contact_objects>("G9_contact_objects").field("scripGame", &G9_contact_objects::scripGame);
