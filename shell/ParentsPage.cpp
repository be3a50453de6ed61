/*
 * Holds three scripts that share the language number in GameHelper::IDIOMA. LocalizedText fills a
 * label once at start. ParentsPage turns a press into a clamped, stored value and then draws the
 * page again from the stored state. CreditsView loads and wraps its text once in start, then shows
 * a window of it: finger drags and the mouse wheel both end in scrollBy, which moves offset_
 * within its limits and calls show to rebuild the text and place the thumb.
 */
#include "ParentsPage.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "GameHelper.h"
#include "Language.h"
#include "PlayTime.h"
#include "TouchScript.h"
#include "pollywick/api.h"
#include "pollywick/audio.h"
#include "pollywick/focus.h"
#include "pollywick/input.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/paths.h"
#include "pollywick/platform.h"
#include "pollywick/settings.h"
#include "pollywick/ui.h"

// A phrase name takes priority, and en, es and pt are used only when it is empty. An unknown name
// is logged and the label left alone; a missing or empty translation also keeps the text the label
// already had.
void LocalizedText::start() {
  if (!gameObject().text) return;
  if (!phrase.empty()) {
    const Phrase* p = Texts::byName(phrase);
    if (!p) {
      pw::log().error("LocalizedText on " + gameObject().name() + ": no text named \"" + phrase + "\"");
      return;
    }
    if (const char* t = Language::pick(*p); t && *t) gameObject().text->text = t;
    return;
  }
  // The Phrase only borrows the three strings' characters, so it must not outlive them; here it is
  // used at once.
  const Phrase p{en.c_str(), es.c_str(), pt.c_str()};
  const char* t = Language::pick(p);
  if (t && *t) gameObject().text->text = t;
}

// ---- The page ----------------------------------------------------------------

std::string ParentsPage::paintingsFolder() { return pw::picturesDir() + "/TinyTrail"; }

void ParentsPage::start() {
  audioSrc = self();
  for (pw::ObjectRef b : {btnQuit, btnRate, btnMoreGames})
    if (b && pw::platform().kiosk) b->setActive(false);
  if (btnConsent && !pw::platform().adverts().canEverShow()) btnConsent->setActive(false);
  // The buttons left close up, with no gap where a hidden one stood.
  for (pw::ObjectRef b : {btnQuit, btnRate, btnMoreGames, btnConsent})
    if (b && b->parent() && b->parent()->grid) b->parent()->applyLayout();
  if (txtPaintings)
    txtPaintings->text =
        std::string(Language::pick(Texts::kPaintings)) + "\n" +
        (pw::platform().host().picturesDownloaded() ? Language::pick(Texts::kDownloads) : paintingsFolder());
  showLevels();
  showChoices();
}

// Finds the current limit in the table and moves one place, clamped to the ends. A limit missing
// from the table counts as one past the end, so a press either way picks the last entry.
void ParentsPage::changePlayTime(int step) {
  const int* steps = std::begin(PlayClock::kSteps);
  const int n = static_cast<int>(std::size(PlayClock::kSteps));
  const int at = static_cast<int>(std::find(steps, steps + n, PlayClock::limitMinutes()) - steps);
  const int to = std::clamp(at + step, 0, n - 1);
  if (to != at) PlayClock::setLimitMinutes(steps[to]);
  showChoices();
}

// Values other than 1 and 2 are dropped before either copy, in GameHelper or in the settings, is
// touched.
void ParentsPage::setDifficulty(int dif) {
  if (dif != 1 && dif != 2) return;
  GameHelper::DIFICULTAD = dif;
  pw::settings().setInt("DIFICULTAD", dif);
  showChoices();
}

void ParentsPage::setLanguage(int lan) {
  if (lan < 1 || lan > 3) return;
  // Must be read before the assignment below, or a new language would never look new. Choosing the
  // current language stores it again but does not reload the page.
  const bool changed = lan != GameHelper::IDIOMA;
  GameHelper::IDIOMA = lan;
  pw::settings().setInt("LANGUAGE", lan);
  showChoices();
  // Every text on the page is in the chosen language: the page comes again in it.
  if (changed) pw::requestScene(pw::currentScene());
}

// Reads PlayClock and GameHelper afresh, so callers store first and call this last. A limit of 0
// minutes is shown as no limit.
void ParentsPage::showChoices() {
  if (txtPlayTime) {
    const int m = PlayClock::limitMinutes();
    txtPlayTime->text = m ? std::to_string(m) + " min" : Language::pick(Texts::kNoLimit);
  }
  const bool easy = GameHelper::DIFICULTAD != 2;
  for (auto [button, chosen] : {std::pair{btnEasy, easy}, std::pair{btnHard, !easy}})
    if (button) {
      const float s = chosen ? 1.f : 0.85f;
      button->setLocalScale({s, s, 1});
      if (button->image) button->image->color.a = chosen ? 1.f : 0.45f;
    }
  // Any number but 1 and 2 counts as 3, so one flag is always the chosen one. The others fade to
  // 80 of 255, about 0.31, the value MainMenu starts opacityIdioma with.
  const int lan = GameHelper::IDIOMA == 1 || GameHelper::IDIOMA == 2 ? GameHelper::IDIOMA : 3;
  int i = 1;
  for (pw::ImageRef flag : {flagEn, flagEs, flagPt}) {
    if (flag) flag->color.a = i == lan ? 1.f : 80.f / 255.f;
    ++i;
  }
}

// The scanning speed is clamped on reading as changeScan clamps it, so a stored value outside the
// range shows as the nearest limit.
void ParentsPage::showLevels() {
  if (effectsLevel) effectsLevel->fillAmount = pw::audio().volume(pw::SoundKind::Effect);
  if (voicesLevel) voicesLevel->fillAmount = pw::audio().volume(pw::SoundKind::Voice);
  if (txtScan) {
    if (!pw::scanning()) {
      txtScan->text = Language::pick(Texts::kOff);
    } else {
      // Tenths of a second, shown as "1.5 s"; whole seconds without the point.
      int tenths =
          std::clamp(pw::settings().getInt(pw::kScanSpeedKey, pw::kScanDefaultMs), pw::kScanMinMs, pw::kScanMaxMs) /
          100;
      // 1500 ms gives 15 tenths and "1.5 s"; 2000 ms gives 20 and "2 s".
      txtScan->text = std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "") + " s";
    }
  }
}

// Treats off as the place after the slowest speed: slower at the maximum clears the on setting,
// and faster from off sets it and starts at the maximum. The speed is stored in every case, so
// showLevels, called last, reads the new one.
void ParentsPage::changeScan(int deltaMs) {
  pw::Settings& s = pw::settings();
  int ms = std::clamp(s.getInt(pw::kScanSpeedKey, pw::kScanDefaultMs), pw::kScanMinMs, pw::kScanMaxMs);
  if (!pw::scanning()) {
    if (deltaMs < 0) {  // turned on at its slowest; slower than off there is nothing
      s.setInt(pw::kScanKey, 1);
      ms = pw::kScanMaxMs;
    }
  } else if (deltaMs > 0 && ms >= pw::kScanMaxMs) {
    s.setInt(pw::kScanKey, 0);
  } else {
    ms = std::clamp(ms + deltaMs, pw::kScanMinMs, pw::kScanMaxMs);
  }
  s.setInt(pw::kScanSpeedKey, ms);
  showLevels();
}

// Stores the level before drawing, since showLevels reads it back. The voice sample is the number
// of kStep steps reached: 40 percent plus 20 gives 60, and 60 / 20 speaks 3.
void ParentsPage::changeVolume(bool voices, int delta) {
  pw::SoundKind kind = voices ? pw::SoundKind::Voice : pw::SoundKind::Effect;
  // A float such as 0.6 has no exact value, so the product is rounded to keep the percent from
  // slipping by one.
  int percent = static_cast<int>(std::lround(pw::audio().volume(kind) * 100.f)) + delta;
  percent = std::clamp(percent, 0, 100);
  pw::Audio::storeVolume(kind, percent);
  showLevels();
  // The new level answers the tap: a touch, or a voice counting the steps.
  std::string sample = voices ? Language::spokenNumber(percent / kStep) : "sounds/touch";
  if (audioSrc && percent > 0) audioSrc->playOneShot(pw::loadClip(sample));
}

// ---- Credits -----------------------------------------------------------------

std::vector<std::string> CreditsView::wrap(const std::string& text, int columns) {
  // In UTF-8 every byte after the first of a character has the top bits 10 and is skipped, so "ñ",
  // two bytes long, counts as one.
  auto length = [](const std::string& s) {  // characters, not bytes
    return static_cast<int>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  };
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string para;
  while (std::getline(in, para)) {
    // Blank source lines are dropped; the empty line put before a heading is what separates
    // sections.
    if (para.find_first_not_of(" \t\r") == std::string::npos) continue;
    if (para.rfind("## ", 0) == 0) {
      if (!out.empty()) out.emplace_back();
      para = para.substr(3);
    }
    std::istringstream words(para);
    std::string word, line;
    while (words >> word) {
      // The 1 is the space between the words. With 32 columns, a line of 28 still takes a word of
      // 3 (28 + 1 + 3 = 32), but a word of 4 starts a new line. An empty line takes a word of any
      // length.
      if (!line.empty() && length(line) + 1 + length(word) > columns) {
        out.push_back(line);
        line.clear();
      }
      line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

// Touches arrive only while subscribed, so the two calls must stay paired: TouchScript is handed
// this object's pointer.
void CreditsView::onEnable() { TouchScript::subscribe(this); }
void CreditsView::onDisable() { TouchScript::unsubscribe(this); }

void CreditsView::start() {
  static const char* codes[] = {"en", "es", "pt"};
  // A language number outside 1 to 3 falls back to the English file.
  int i = GameHelper::IDIOMA >= 1 && GameHelper::IDIOMA <= 3 ? GameHelper::IDIOMA - 1 : 0;
  std::string rel = std::string("credits/") + codes[i] + ".txt";
  std::string file = pw::findResource(rel);
  std::ifstream in(file);
  // Without the file all_ stays empty, the label keeps its text, and scrollBy has nowhere to go.
  if (file.empty() || !in) {
    pw::log().warn("missing " + rel + " (looked in " + pw::resourceRoots() + ")");
    return;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  all_ = wrap(ss.str(), std::max(8, columns));
  show();
}

// The last offset that still fills the window: 40 lines with 10 shown give 30. Text shorter than
// the window gives 0.
int CreditsView::maxOffset() const { return std::max(0, static_cast<int>(all_.size()) - lines); }

// A positive delta moves to later lines. Nothing is redrawn when the clamp leaves the offset
// unchanged, as at either end.
void CreditsView::scrollBy(int delta) {
  int to = std::clamp(offset_ + delta, 0, maxOffset());
  if (to == offset_) return;
  offset_ = to;
  show();
}

void CreditsView::show() {
  if (!gameObject().text) return;
  std::string t;
  for (int i = offset_; i < std::min<int>(offset_ + lines, static_cast<int>(all_.size())); ++i)
    t += (i > offset_ ? "\n" : "") + all_[static_cast<size_t>(i)];
  gameObject().text->text = t;
  if (thumb && thumb->parent() && thumb->hasLayout()) {
    // The thumb's length shows how much is visible; its place, where. It is
    // anchored at the top of its track.
    float track = thumb->parent()->size().y;
    float share = all_.empty() ? 1.f : std::min(1.f, static_cast<float>(lines) / static_cast<float>(all_.size()));
    // With a track of 400 and 10 of 40 lines visible, the thumb is 100 long and its y runs from
    // -50 at the top to -350 at the end. The minimum of 40 keeps it visible for long texts.
    float h = std::max(40.f, track * share);
    float at = maxOffset() ? static_cast<float>(offset_) / static_cast<float>(maxOffset()) : 0.f;
    pw::RectLayout* l = thumb->layout();
    l->sizeDelta.y = h;
    l->anchoredPosition.y = -h / 2 - at * (track - h);
    thumb->applyLayout();
  }
}

void CreditsView::update() {
  float w = pw::input().wheelDelta();
  if (w != 0) scrollBy(w > 0 ? -2 : 2);  // away from the user: back towards the top
}

namespace {
// Tests the upright box around the four corners, edges included, so for a rotated object it also
// accepts points just outside the shape.
bool inside(const pw::SceneObject* o, pw::Vec2 p) {
  if (!o) return false;
  pw::Vec2 q[4];
  o->worldCorners(q);
  float x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
  for (const pw::Vec2& c : q) {
    x0 = std::min(x0, c.x), x1 = std::max(x1, c.x), y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
  }
  return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}
}  // namespace

// One finger scrolls at a time: finger_ holds its id, or -1 for none, and further touches are
// ignored until it lifts. Without a panel, the drag must start on this object itself.
void CreditsView::OnTouchBegin(TouchEventData& d) {
  if (finger_ >= 0 || !inside(panel ? panel.get() : &gameObject(), d.position)) return;
  finger_ = d.fingerId;
  lastY_ = d.position.y;
  dragged_ = 0;
}

void CreditsView::OnTouchMove(TouchEventData& d) {
  if (d.fingerId != finger_) return;
  // Screen y grows upwards: a finger moving up pulls the later lines into view.
  dragged_ += d.position.y - lastY_;
  lastY_ = d.position.y;
  // The line height is scaled to screen pixels to match the touch position, and kept at 1 or more
  // so the division below stays valid.
  float step = std::max(1.f, lineHeight * pw::canvasScale());
  int moved = static_cast<int>(dragged_ / step);
  if (moved != 0) {
    // Only whole lines are used up and the rest is carried over, so slow drags add up: with a step
    // of 55, a drag of 130 scrolls 2 lines and keeps 20.
    dragged_ -= static_cast<float>(moved) * step;
    scrollBy(moved);
  }
}

void CreditsView::OnTouchEnd(TouchEventData& d) {
  // Another finger lifting does not end the drag.
  if (d.fingerId == finger_) finger_ = -1;
}

static const bool registeredText = pw::ScriptClass<LocalizedText>("LocalizedText")
                                       .field("phrase", &LocalizedText::phrase)
                                       .field("en", &LocalizedText::en)
                                       .field("es", &LocalizedText::es)
                                       .field("pt", &LocalizedText::pt);
// audioSrc is registered apart from the other fields because start assigns it.
static const bool registeredPage = pw::ScriptClass<ParentsPage>("ParentsPage")
                                       .field("btnQuit", &ParentsPage::btnQuit)
                                       .field("btnConsent", &ParentsPage::btnConsent)
                                       .field("btnRate", &ParentsPage::btnRate)
                                       .field("btnMoreGames", &ParentsPage::btnMoreGames)
                                       .field("effectsLevel", &ParentsPage::effectsLevel)
                                       .field("voicesLevel", &ParentsPage::voicesLevel)
                                       .field("txtPaintings", &ParentsPage::txtPaintings)
                                       .field("txtScan", &ParentsPage::txtScan)
                                       .field("txtPlayTime", &ParentsPage::txtPlayTime)
                                       .field("btnEasy", &ParentsPage::btnEasy)
                                       .field("btnHard", &ParentsPage::btnHard)
                                       .field("flagEn", &ParentsPage::flagEn)
                                       .field("flagEs", &ParentsPage::flagEs)
                                       .field("flagPt", &ParentsPage::flagPt)
                                       .runtimeField("audioSrc", &ParentsPage::audioSrc)
                                       .method("effectsDown", &ParentsPage::effectsDown)
                                       .method("effectsUp", &ParentsPage::effectsUp)
                                       .method("voicesDown", &ParentsPage::voicesDown)
                                       .method("voicesUp", &ParentsPage::voicesUp)
                                       .method("scanSlower", &ParentsPage::scanSlower)
                                       .method("scanFaster", &ParentsPage::scanFaster)
                                       .method("playTimeDown", &ParentsPage::playTimeDown)
                                       .method("playTimeUp", &ParentsPage::playTimeUp)
                                       .method("setDifficulty", &ParentsPage::setDifficulty)
                                       .method("setLanguage", &ParentsPage::setLanguage);
// The touch handlers are not listed, as they are reached through the TouchScript subscription;
// scrollBy is, so it can also be called by name.
static const bool registeredCredits = pw::ScriptClass<CreditsView>("CreditsView")
                                          .field("columns", &CreditsView::columns)
                                          .field("lines", &CreditsView::lines)
                                          .field("lineHeight", &CreditsView::lineHeight)
                                          .field("panel", &CreditsView::panel)
                                          .field("thumb", &CreditsView::thumb)
                                          .method("scrollBy", &CreditsView::scrollBy);
