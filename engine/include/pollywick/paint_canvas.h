// The finger-painting canvas: a page of fixed resolution shown in its
// object's rectangle, painted by strokes kept as records (points, colour,
// width), one per finger, so undo drops a record and the page is redrawn
// from the rest. Also the page's PNG save off the main thread and its draft.
#pragma once
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pollywick/handle.h"
#include "pollywick/math.h"
#include "pollywick/render_hash.h"

namespace pw {

// One record: a stroke, a clear of the whole page (no points), or a stamp:
// a picture (a name under images/) centred on its one point, width pixels
// across at its widest.
struct Stroke {
  std::vector<Vec2> points;  // page pixels, origin top-left
  Color color{0, 0, 0, 1};
  float width = 24;  // page pixels
  bool clear = false;
  std::string stamp;
};

struct Painting {
  int width = 1920, height = 1080;
  Color paper{1, 1, 1, 1};
  std::vector<Stroke> strokes;
};

class PaintCanvas {
 public:
  Painting painting;
  Color brushColor{0.9f, 0.2f, 0.25f, 1};
  float brushWidth = 28;
  // Points closer than this to the last one are not stored: a still finger adds nothing.
  float minStep = 2;
  // While set, a touch on the page places this picture there instead of painting.
  std::string stampPicture;
  float stampSize = 216;  // page pixels

  // The canvas of the scene (the newest active one built); null when there is none.
  static SceneObject* current();
  static void setCurrent(const SceneObject* o);

  // Touches in world pixels on the canvas's object; begin is ignored outside
  // the page, and places a stamp when one is chosen.
  bool touchBegin(const SceneObject& o, int finger, Vec2 world);
  void touchMove(const SceneObject& o, int finger, Vec2 world);
  void touchEnd(int finger);
  bool stroking() const { return !active_.empty(); }

  // The last record goes; false when there is none. Ends strokes in progress.
  bool undo();
  void clear();  // a record too, so it can be undone
  void replace(Painting p);
  size_t recordCount() const { return painting.strokes.size(); }
  bool blank() const;

  // World point to page pixels; false when outside the page.
  bool toPage(const SceneObject& o, Vec2 world, Vec2& page) const;

  // What the renderer checks: a redraw from the records when the epoch
  // changes, else only the points added since.
  uint64_t epoch() const { return epoch_; }
  uint64_t pointsAdded() const { return points_; }
  void hashDrawable(FrameHash& h) const { h.all(epoch_, points_, painting.width, painting.height, painting.paper); }

 private:
  struct Finger {
    size_t record = 0;
    Vec2 last;  // the finger's latest raw point: the curve's control point
  };
  // Quadratic curves through the midpoints of the raw points, so a quick
  // finger draws a round curve and not a polygon.
  void curveTo(Stroke& s, Vec2 control, Vec2 end);
  std::map<int, Finger> active_;
  uint64_t epoch_ = 1;
  uint64_t points_ = 0;
};

// ---- Saving --------------------------------------------------------------

// The page at full resolution as 32-bit RGBA PNG bytes, drawn from the records.
bool encodePaintingPng(const Painting& p, std::string& png, std::string& error);

// Writes bytes into folder (made if missing) as base + ".png", or base-2.png,
// base-3.png ... when taken: through a temporary file in the folder, synced,
// then linked into place without ever replacing a picture. On failure no
// file is left and error says why. Returns the path written.
bool writePictureUnique(const std::string& folder, const std::string& base, const std::string& bytes, std::string& path,
                        std::string& error);
// Tests: the next writes fail as if the disk said errnoValue (0: no fault).
void injectPictureWriteFault(int errnoValue);

// One save under way on its own thread, so painting never waits for it.
class PictureSave {
 public:
  PictureSave();
  ~PictureSave();  // waits for the thread
  PictureSave(const PictureSave&) = delete;
  PictureSave& operator=(const PictureSave&) = delete;
  bool start(Painting p, std::string folder, std::string base);
  bool running() const;
  // True once, when a started save has ended: ok, path and error tell how.
  bool finished(bool& ok, std::string& path, std::string& error);
  void wait();

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// ---- Drafts --------------------------------------------------------------

std::string paintingToJson(const Painting& p);
// False with the reason when the text is not a painting.
bool paintingFromJson(const std::string& text, Painting& out, std::string& error);
bool saveDraft(const std::string& path, const Painting& p, std::string& error);
// A missing draft is a blank page (true); a bad one is moved aside as
// path + ".bad" and reported.
bool loadDraft(const std::string& path, Painting& out, std::string& error);

}  // namespace pw
