// The animal picture book: one animal at a time in an order drawn at start,
// its picture and its name in capitals; the child pages both ways, hears the
// name and, where the animal has one, its own sound.
#pragma once
#include <string>
#include <vector>

#include "pollywick/handle.h"
#include "pollywick/script.h"

namespace pw {
class AudioClip;
}  // namespace pw

class Game2_Animals : public pw::Script {
 public:
  std::vector<std::string> _animals_texture;  // picture paths, by animal index
  std::vector<pw::AudioClip*> _animals_sound_en;
  std::vector<pw::AudioClip*> _animals_sound_es;
  std::vector<pw::AudioClip*> _animals_sound_pt;
  std::vector<pw::AudioClip*> _animals_sound;  // null where the animal has none
  bool STOP_GAME = false;
  pw::ImageRef element_image;
  pw::TextRef element_text;
  pw::ObjectRef element_sound;
  pw::AudioClip* soundTouchCarta = nullptr;
  pw::PlayerRef audioSrc;
  int _TOTAL_ELEMENTS = 72;
  int _CURRENT_ELEMENT = 0;
  std::vector<int> array_random;
  std::vector<std::vector<std::string>> _animals_names;  // [IDIOMA - 1][animal]
  std::vector<bool> _animals_with_sound;

  Game2_Animals();
  void start() override;
  void loadElement();
  static int mod(int k, int n);
  void onClickPrev();
  void onClickNext();
  void onClickPlayName();
  void onClickPlaySound();

  // How long after a card appears its name is said.
  static constexpr float kNameAfter = 0.25f;

 private:
  int currentAnimal() const;
  static pw::AudioClip* at(const std::vector<pw::AudioClip*>& clips, int i);
  pw::AudioClip* nameOf(int animal) const;  // its spoken name in the chosen language
};
