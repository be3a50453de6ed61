/*
 * Starts the animator state named by state when pop is called; without an animator nothing
 * happens.
 */
#include "G2_pop.h"

#include "pollywick/animator.h"
#include "pollywick/object.h"

void G2_pop::pop() {
  if (gameObject().animator) gameObject().animator->play(state);
}

static const bool registered =
    pw::ScriptClass<G2_pop>("G2_pop").field("state", &G2_pop::state).method("pop", &G2_pop::pop);
