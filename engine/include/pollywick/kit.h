// The game kit: what every game script needs and would otherwise write for
// itself: a sound on its player, a result layer opened after a wait, the
// progress bar held within 0..1, the number a numbered object's name is,
// and the game script a companion script calls back into.
#pragma once
#include <string_view>

#include "pollywick/handle.h"
#include "pollywick/object.h"
#include "pollywick/routine.h"

namespace pw {

class AudioClip;

// A one-shot over whatever plays; nothing without a player or a clip.
void play(const PlayerRef& player, AudioClip* clip, float volumeScale = 1);

// What "openWinLayer" and "openLoseLayer" do: after `delay` seconds of game
// time the layer is enabled, and its result script opens.
Routine openAfter(float delay, ObjectRef layer);

// Every change of a progress bar is held within 0..1 (past 1 gives 1, below
// 0 gives 0); nothing without a bar.
void addProgress(const ImageRef& bar, float delta);
// A fill of at least 1 wins; no bar never does.
bool progressFull(const ImageRef& bar);

// The number a numbered object (a card, a slot, a falling object's type) is
// named: decimal digits and nothing else, within an int; -1 for any other name.
int nameNumber(std::string_view name);

// The script of type T on the object a field names; null once it has gone.
// Declare the field with needsScript, so a scene without it fails to load.
template <class T> T* scriptOn(const ObjectRef& obj) {
  SceneObject* o = obj.get();
  return o ? o->script<T>() : nullptr;
}

}  // namespace pw
