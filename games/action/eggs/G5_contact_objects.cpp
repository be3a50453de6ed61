#include "G5_contact_objects.h"

#include <charconv>
#include <string>

#include "Game5_Eggs.h"
#include "pollywick/api.h"
#include "pollywick/log.h"
#include "pollywick/object.h"

Game5_Eggs* G5_contact_objects::game() const {
  pw::SceneObject* o = scripGame5.get();
  return o ? o->script<Game5_Eggs>() : nullptr;
}

void G5_contact_objects::start() {
  if (!game()) pw::log().error(gameObject().path() + ": field \"scripGame5\" names no object with Game5_Eggs");
}

void G5_contact_objects::onTriggerEnter2D(pw::SceneObject& other) {
  // Falling objects are named by their type; anything else is not caught.
  const std::string& n = other.name();
  int tipo = 0;
  auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), tipo);
  if (n.empty() || ec != std::errc() || end != n.data() + n.size()) return;
  if (Game5_Eggs* g = game()) g->tocadoObjeto(tipo);
  pw::destroy(&other);
}

static const bool registered =
    pw::ScriptClass<G5_contact_objects>("G5_contact_objects").field("scripGame5", &G5_contact_objects::scripGame5);
