// The instant answer of a button that has no sound of its own (board sizes,
// home): plays one clip on its object's player when a finger goes down.
#pragma once
#include "pollywick/script.h"

namespace pw {
class AudioClip;
}

class G3_touch_sound : public pw::Script {
 public:
  pw::AudioClip* sound = nullptr;
  float volume = 1;

  void play();
};
