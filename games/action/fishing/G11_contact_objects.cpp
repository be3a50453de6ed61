#include "G11_contact_objects.h"

#include <charconv>
#include <string>

#include "Game11_Fisherman.h"
#include "pollywick/api.h"
#include "pollywick/log.h"
#include "pollywick/object.h"

Game11_Fisherman* G11_contact_objects::game() const {
  pw::SceneObject* o = scripGame.get();
  return o ? o->script<Game11_Fisherman>() : nullptr;
}

void G11_contact_objects::start() {
  if (!game()) pw::log().error(gameObject().path() + ": field \"scripGame\" names no object with Game11_Fisherman");
}

void G11_contact_objects::onTriggerEnter2D(pw::SceneObject& other) {
  pw::log().debug("Collide!!! ");
  // Swimmers carry their type as their name; anything else is not a catch.
  const std::string& n = other.name();
  int tipo = 0;
  auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), tipo);
  if (n.empty() || ec != std::errc() || end != n.data() + n.size()) return;
  if (Game11_Fisherman* g = game()) g->tocadoObjeto(tipo, pw::ObjectRef(&other));
}

static const bool registered =
    pw::ScriptClass<G11_contact_objects>("G11_contact_objects").field("scripGame", &G11_contact_objects::scripGame);
