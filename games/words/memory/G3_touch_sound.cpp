/*
 * Fires the clip as a one-shot at the volume set in the scene, or stays silent when no clip is
 * set; play is registered under its name.
 */
#include "G3_touch_sound.h"

#include <memory>

#include "pollywick/audio.h"
#include "pollywick/object.h"

void G3_touch_sound::play() {
  if (!sound) return;
  gameObject().audioPlayer().playOneShot(sound, volume);
}

static const bool registered = pw::ScriptClass<G3_touch_sound>("G3_touch_sound")
                                   .field("sound", &G3_touch_sound::sound)
                                   .field("volume", &G3_touch_sound::volume)
                                   .method("play", &G3_touch_sound::play);
