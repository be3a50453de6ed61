/*
 * Small script helpers that resolve a handle at each use and do nothing when its target is gone,
 * plus a parser for names made of digits.
 */
#include "pollywick/kit.h"

#include <algorithm>
#include <charconv>

#include "pollywick/audio.h"
#include "pollywick/ui.h"

namespace pw {

void play(const PlayerRef& player, AudioClip* clip, float volumeScale) {
  if (AudioPlayer* p = clip ? player.get() : nullptr) p->playOneShot(clip, volumeScale);
}

Routine openAfter(float delay, ObjectRef layer) {
  co_await seconds(delay);
  // The layer may have gone during the wait, so the handle is tested only now.
  if (layer) layer->setActive(true);
}

void addProgress(const ImageRef& bar, float delta) {
  if (Image* i = bar.get()) i->fillAmount = std::clamp(i->fillAmount + delta, 0.f, 1.f);
}

bool progressFull(const ImageRef& bar) {
  Image* i = bar.get();
  return i && i->fillAmount >= 1;
}

// "007" gives 7; an empty name, "-3", "a1" or a number too big for int gives -1.
int nameNumber(std::string_view name) {
  // from_chars alone would take a sign.
  if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) return -1;
  int n = 0;
  return std::from_chars(name.data(), name.data() + name.size(), n).ec == std::errc() ? n : -1;
}

}  // namespace pw
