// The credits of the parents' page, scrolled by a finger or the mouse wheel.
#pragma once
#include <string>
#include <vector>

#include "pollywick/script.h"

struct TouchEventData;

// A window of lines onto the credits of the chosen language
// (resources/credits/en.txt, es.txt, pt.txt), wrapped to `columns`
// characters; `lines` of them show at once, so the text keeps its size.
class CreditsView : public pw::Script {
 public:
  int columns = 32;
  int lines = 10;
  float lineHeight = 55;  // reference units a finger drags to move one line
  pw::ObjectRef panel;    // where a drag may start
  pw::ObjectRef thumb;    // the scroll bar's thumb, moved within its parent

  void onEnable() override;
  void onDisable() override;
  void start() override;
  void update() override;
  void OnTouchBegin(TouchEventData& d);
  void OnTouchMove(TouchEventData& d);
  void OnTouchEnd(TouchEventData& d);
  void scrollBy(int delta);

  int offset() const { return offset_; }
  int maxOffset() const;
  const std::vector<std::string>& allLines() const { return all_; }
  // Paragraphs ("## " starts a heading) wrapped to at most `columns`
  // characters a line (a longer word keeps its own line), a blank line
  // before each heading.
  static std::vector<std::string> wrap(const std::string& text, int columns);

 private:
  void show();
  std::vector<std::string> all_;
  int offset_ = 0;
  int finger_ = -1;
  float lastY_ = 0;
  float dragged_ = 0;
};
