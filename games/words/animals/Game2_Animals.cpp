/*
 * Pages through the animals in a shuffled order. start fills array_random with animal indexes and
 * mixes them; _CURRENT_ELEMENT is a place in that order, and currentAnimal turns it into the index
 * that the name, picture and sound lists share. Paging moves the place and calls loadElement,
 * which refreshes the card and schedules the spoken name.
 */
#include "Game2_Animals.h"

#include <memory>

#include "GameHelper.h"
#include "animal_table.inc"
#include "pollywick/audio.h"
#include "pollywick/focus.h"
#include "pollywick/kit.h"
#include "pollywick/object.h"
#include "pollywick/ui.h"
#include "words/wordlist/WordList.h"

Game2_Animals::Game2_Animals() {
  _TOTAL_ELEMENTS = kAnimalCount;
  array_random.assign(static_cast<size_t>(kAnimalCount), 0);
  // One row for each language in languageRow's order: English, Spanish, Portuguese.
  _animals_names.assign(3, std::vector<std::string>(static_cast<size_t>(kAnimalCount)));
  _animals_with_sound.assign(static_cast<size_t>(kAnimalCount), false);
  for (int i = 0; i < kAnimalCount; ++i) {
    for (int l = 0; l < 3; ++l) _animals_names[static_cast<size_t>(l)][static_cast<size_t>(i)] = kAnimalNames[l][i];
    _animals_with_sound[static_cast<size_t>(i)] = kAnimalWithSound[i];
  }
}

void Game2_Animals::start() {
  audioSrc = self();
  // Each index goes in once before the mixing, so a full round of pages shows every animal once.
  for (int i = 0; i < _TOTAL_ELEMENTS; ++i) array_random[static_cast<size_t>(i)] = i;
  GameHelper::RandomizeArray(array_random);
  loadElement();
}

// C++ division rounds towards zero, so a negative k can leave a negative remainder that needs n
// added: mod(-1, 72) gives -1, then 71. An n of 0 returns 0 instead of dividing.
int Game2_Animals::mod(int k, int n) {
  if (n == 0) return 0;
  int r = k - n * (k / n);
  return r < 0 ? r + n : r;
}

int Game2_Animals::currentAnimal() const {
  // A place outside the order falls back to animal 0, so callers still get an index to look up.
  if (_CURRENT_ELEMENT < 0 || _CURRENT_ELEMENT >= static_cast<int>(array_random.size())) return 0;
  return array_random[static_cast<size_t>(_CURRENT_ELEMENT)];
}

// Any language code other than English or Spanish reads Portuguese, as the
// spoken name does, so label and voice always agree.
static size_t languageRow() { return GameHelper::IDIOMA == 1 ? 0 : GameHelper::IDIOMA == 2 ? 1 : 2; }

// A clip list may be shorter than the table; an index past its end gives null, the same as an
// animal without a clip.
pw::AudioClip* Game2_Animals::at(const std::vector<pw::AudioClip*>& clips, int i) {
  return i >= 0 && i < static_cast<int>(clips.size()) ? clips[static_cast<size_t>(i)] : nullptr;
}

void Game2_Animals::loadElement() {
  const int i = currentAnimal();
  const auto idx = static_cast<size_t>(i);
  if (element_image && idx < _animals_texture.size()) element_image->picture = _animals_texture[idx];
  if (element_text) {
    element_text->text = _animals_names[languageRow()][idx];
    element_text->text = upperCaseWord(element_text->text);
  }
  // The object for the animal's own sound is shown only where the table says there is one.
  if (element_sound) element_sound->setActive(_animals_with_sound[idx]);
  // Each animal says its name as it appears, once the page's touch sound is
  // over; paging on quickly says only the last one.
  cancelInvoke("onClickPlayName");
  invoke("onClickPlayName", kNameAfter);
  // Keys and switches hear it too when the focus comes to its picture.
  if (pw::SceneObject* picture = element_image.object(); picture && picture->focus) picture->focus->voice = nameOf(i);
}

pw::AudioClip* Game2_Animals::nameOf(int i) const {
  const size_t row = languageRow();
  return at(row == 0 ? _animals_sound_en : row == 1 ? _animals_sound_es : _animals_sound_pt, i);
}

void Game2_Animals::onClickPrev() {
  if (STOP_GAME) return;
  pw::play(audioSrc, soundTouchCarta);
  // Going back from place 0 needs mod, since % would leave -1; with 72 animals it lands on 71.
  _CURRENT_ELEMENT = mod(_CURRENT_ELEMENT - 1, _TOTAL_ELEMENTS);
  loadElement();
}

void Game2_Animals::onClickNext() {
  if (STOP_GAME) return;
  pw::play(audioSrc, soundTouchCarta);
  // Wraps from the last place to the first; the test keeps % from dividing by zero.
  _CURRENT_ELEMENT = _TOTAL_ELEMENTS > 0 ? (_CURRENT_ELEMENT + 1) % _TOTAL_ELEMENTS : 0;
  loadElement();
}

void Game2_Animals::onClickPlayName() {
  if (STOP_GAME) return;
  const int i = currentAnimal();
  // Cuts off what is still sounding, such as the page's touch sound, so that the name is heard
  // alone.
  if (audioSrc) audioSrc->stop();
  pw::play(audioSrc, nameOf(i));
}

void Game2_Animals::onClickPlaySound() {
  if (STOP_GAME) return;
  const int i = currentAnimal();
  // The table's flag decides here, as it does for element_sound in loadElement; an animal without
  // a sound says its name instead.
  if (!_animals_with_sound[static_cast<size_t>(i)]) {
    onClickPlayName();
    return;
  }
  if (audioSrc) audioSrc->stop();
  pw::play(audioSrc, at(_animals_sound, i));
}

// loadElement passes "onClickPlayName" to invoke as text, so the name registered here must match
// it.
static const bool registered = pw::ScriptClass<Game2_Animals>("Game2_Animals")
                                   .field("_animals_texture", &Game2_Animals::_animals_texture)
                                   .field("_animals_sound_en", &Game2_Animals::_animals_sound_en)
                                   .field("_animals_sound_es", &Game2_Animals::_animals_sound_es)
                                   .field("_animals_sound_pt", &Game2_Animals::_animals_sound_pt)
                                   .field("_animals_sound", &Game2_Animals::_animals_sound)
                                   .runtimeField("STOP_GAME", &Game2_Animals::STOP_GAME)
                                   .field("element_image", &Game2_Animals::element_image)
                                   .field("element_text", &Game2_Animals::element_text)
                                   .field("element_sound", &Game2_Animals::element_sound)
                                   .field("soundTouchCarta", &Game2_Animals::soundTouchCarta)
                                   .runtimeField("audioSrc", &Game2_Animals::audioSrc)
                                   .runtimeField("_TOTAL_ELEMENTS", &Game2_Animals::_TOTAL_ELEMENTS)
                                   .runtimeField("_CURRENT_ELEMENT", &Game2_Animals::_CURRENT_ELEMENT)
                                   .runtimeField("array_random", &Game2_Animals::array_random)
                                   .method("loadElement", &Game2_Animals::loadElement)
                                   .method("onClickPrev", &Game2_Animals::onClickPrev)
                                   .method("onClickNext", &Game2_Animals::onClickNext)
                                   .method("onClickPlayName", &Game2_Animals::onClickPlayName)
                                   .method("onClickPlaySound", &Game2_Animals::onClickPlaySound);
