/*
 * Plays the object's particles, then leaves two delayed calls to finish: stopEmitting after 0.12
 * seconds and destroyObject after ten.
 */
#include "G6_particle_explosion.h"

#include "pollywick/api.h"
#include "pollywick/object.h"
#include "pollywick/particles.h"

void G6_particle_explosion::start() {
  // The overlay emits while it plays: a brief play gives one puff.
  if (gameObject().particles) {
    gameObject().particles->play();
    invoke("stopEmitting", kPuff);
  }
  // Queued outside the check above, so a burst without particles is removed as well.
  invoke("destroyObject", kLifetime);
}

void G6_particle_explosion::stopEmitting() {
  if (gameObject().particles) gameObject().particles->stop();
}

void G6_particle_explosion::destroyObject() { pw::destroy(self()); }

static const bool registered = pw::ScriptClass<G6_particle_explosion>("G6_particle_explosion")
                                   .method("destroyObject", &G6_particle_explosion::destroyObject)
                                   .method("stopEmitting", &G6_particle_explosion::stopEmitting);
