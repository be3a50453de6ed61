// The finger-painting canvas: a page of fixed resolution shown in its
// object's rectangle, painted by strokes kept as records (points, colour,
// width), one per finger. The newest records can be undone; older ones are
// flattened into the pixels of the page under them, so an undo redraws a few
// records over those pixels, whatever the painting's size, and the draft
// stays as small. Also the page's PNG save and its draft, off the main thread.
#pragma once
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pollywick/background.h"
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

// Pixels of a whole page: RGBA, 4 bytes a pixel, rows from the top. Never
// changed once made, so threads share them.
struct PagePixels {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  uint64_t serial = 0;  // a new one for every page of pixels made
  std::string file;     // the draft's base file it was read from, if it was
};

struct Painting {
  int width = 1920, height = 1080;
  Color paper{1, 1, 1, 1};
  // What undo no longer reaches, flattened; null while that is plain paper.
  std::shared_ptr<const PagePixels> base;
  std::vector<Stroke> strokes;  // over the base, oldest first
};

// How many of the newest records undo can always take back. Past this and a
// batch more, the oldest are flattened into the base, a batch at a time.
constexpr size_t kUndoSteps = 20;
constexpr size_t kFlattenBatch = 10;
// The first `count` records drawn into the base and dropped; a clear among
// them leaves plain paper and what came before it goes.
void flattenRecords(Painting& p, size_t count);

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

  // The newest finished record goes; strokes still being painted go on.
  // False when there is none.
  bool undo();
  void clear();  // a record too, so it can be undone
  void replace(Painting p);
  size_t recordCount() const { return painting.strokes.size(); }
  bool blank() const;
  // Counts every change worth keeping: a record finished, undone or cleared.
  uint64_t changes() const { return changes_; }
  // Records flattened into the base since the page was last replaced.
  uint64_t flattened() const { return flattened_; }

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
  // Once no finger paints, the oldest records past the undo steps are flattened.
  void settle();
  std::map<int, Finger> active_;
  uint64_t epoch_ = 1;
  uint64_t points_ = 0;
  uint64_t changes_ = 0;
  uint64_t flattened_ = 0;
};

// ---- Saving --------------------------------------------------------------

// The page at full resolution as 32-bit RGBA PNG bytes: the base and the records over it.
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
  bool start(Painting p, std::string folder, std::string base);
  bool running() const { return task_.running(); }
  // True once, when a started save has ended: ok, path and error tell how.
  bool finished(bool& ok, std::string& path, std::string& error);
  void wait() { task_.wait(); }

 private:
  bool ok_ = false;
  std::string path_, error_;
  BackgroundTask task_;  // last: it goes first, waiting for the thread that writes the fields above
};

// ---- Drafts --------------------------------------------------------------

// The records as JSON; baseFile, when not empty, names the PNG of the base
// beside the draft.
std::string paintingToJson(const Painting& p, const std::string& baseFile = "");
// False with the reason when the text is not a painting; baseFile is the
// base's file named in it, "" when none.
bool paintingFromJson(const std::string& text, Painting& out, std::string& error, std::string* baseFile = nullptr);
// The draft at path, and its base as a PNG beside it (named after the base,
// so the draft never names a file not yet whole); bases no draft names go.
bool saveDraft(const std::string& path, const Painting& p, std::string& error);
// A missing draft is a blank page (true); a bad one, or one whose base is
// missing or bad, is moved aside as path + ".bad" and reported.
bool loadDraft(const std::string& path, Painting& out, std::string& error);
// Keeps the draft at path as path + ".bad" (moved, or copied when the game
// goes on with it), with the pages beside it; returns that name, "" on failure.
std::string setDraftAside(const std::string& path, bool keepOriginal);

// What writers of the draft beside path, and of pictures in the album,
// left half-written when the app was killed mid-write: removed once they
// are old enough not to be another instance's write under way.
void removeHalfWritten(const std::string& draftPath, const std::string& album);

// Keeps the draft on a thread of its own: the newest painting handed over
// is written, atomically, while the game goes on.
class DraftKeeper {
 public:
  explicit DraftKeeper(std::string path) : path_(std::move(path)) {}
  ~DraftKeeper() { flush(); }
  DraftKeeper(const DraftKeeper&) = delete;
  DraftKeeper& operator=(const DraftKeeper&) = delete;
  void keep(const Painting& p);  // a copy; the records are few, the base shared
  void flush();                  // returns once all that was handed over is written
  // A failure, once for a run of failed writes; "" when none.
  std::string takeError();

 private:
  void write();
  std::string path_;
  std::mutex m_;
  Painting pending_;
  bool hasPending_ = false, busy_ = false;
  bool failing_ = false;  // the last write failed
  std::string error_;
  BackgroundTask task_;  // last: it goes first, waiting for its thread
};

}  // namespace pw
