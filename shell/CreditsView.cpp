/*
 * Shows a window of a few lines onto the credits and moves it by finger or mouse wheel. start
 * reads the file of the chosen language and wraps it once into all_; after that scrolling changes
 * only offset_. Wheel and drag both go through scrollBy, which keeps offset_ in range and calls
 * show to rebuild the visible text and place the thumb. Touches come from TouchScript while the
 * script is enabled, and the finger that starts a drag keeps it until it lifts.
 */
#include "CreditsView.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "GameHelper.h"
#include "Language.h"
#include "TouchScript.h"
#include "pollywick/api.h"
#include "pollywick/input.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/paths.h"
#include "pollywick/ui.h"

std::vector<std::string> CreditsView::wrap(const std::string& text, int columns) {
  auto length = [](const std::string& s) {  // characters, not bytes
    // Counts every byte except UTF-8 continuation bytes (binary 10xxxxxx), so á, two bytes long,
    // counts once.
    return static_cast<int>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  };
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string para;
  while (std::getline(in, para)) {
    // Blank lines of the file are dropped; the empty lines in the result come from headings alone.
    if (para.find_first_not_of(" \t\r") == std::string::npos) continue;
    if (para.rfind("## ", 0) == 0) {
      if (!out.empty()) out.emplace_back();
      para = para.substr(3);
    }
    std::istringstream words(para);
    std::string word, line;
    while (words >> word) {
      // With 8 columns "one two three" becomes "one two" and "three", since 7 + 1 + 5 is over 8.
      // An empty line takes any word, however long.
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

void CreditsView::onEnable() { TouchScript::subscribe(this); }
void CreditsView::onDisable() { TouchScript::unsubscribe(this); }

void CreditsView::start() {
  static const char* codes[] = {"en", "es", "pt"};
  // A language number outside 1 to 3 falls back to English.
  int i = GameHelper::IDIOMA >= 1 && GameHelper::IDIOMA <= 3 ? GameHelper::IDIOMA - 1 : 0;
  std::string rel = std::string("credits/") + codes[i] + ".txt";
  std::string file = pw::findResource(rel);
  std::ifstream in(file);
  if (file.empty() || !in) {
    pw::log().warn("missing " + rel + " (looked in " + pw::resourceRoots() + ")");
    return;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  all_ = wrap(ss.str(), std::max(8, columns));
  show();
}

// 40 lines with 10 showing give 30. A text that fits gives 0, which also keeps the upper bound in
// scrollBy from falling below the lower.
int CreditsView::maxOffset() const { return std::max(0, static_cast<int>(all_.size()) - lines); }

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
    // On a track of 400 with 10 of 40 lines showing, the thumb is 100 long. Its y runs from -50 at
    // the top to -350 at the end, half its length short of either edge.
    float share = all_.empty() ? 1.f : std::min(1.f, static_cast<float>(lines) / static_cast<float>(all_.size()));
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
bool inside(const pw::SceneObject* o, pw::Vec2 p) { return o && o->worldBounds().contains(p); }
}  // namespace

void CreditsView::OnTouchBegin(TouchEventData& d) {
  // A second finger is ignored while one drags. Without a panel the script's own object is the
  // area.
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
  // At least 1, so the division below cannot be by zero.
  float step = std::max(1.f, lineHeight * pw::canvasScale());
  // The cast drops the fraction and the rest stays in dragged_: with a step of 55, a drag of 60
  // moves one line and keeps 5, so slow drags add up.
  int moved = static_cast<int>(dragged_ / step);
  if (moved != 0) {
    dragged_ -= static_cast<float>(moved) * step;
    scrollBy(moved);
  }
}

void CreditsView::OnTouchEnd(TouchEventData& d) {
  if (d.fingerId == finger_) finger_ = -1;
}

static const bool registered = pw::ScriptClass<CreditsView>("CreditsView")
                                   .field("columns", &CreditsView::columns)
                                   .field("lines", &CreditsView::lines)
                                   .field("lineHeight", &CreditsView::lineHeight)
                                   .field("panel", &CreditsView::panel)
                                   .field("thumb", &CreditsView::thumb)
                                   .method("scrollBy", &CreditsView::scrollBy);
