/*
 * Runs the painting page: touches become strokes or stamps on a pw::PaintCanvas, buttons choose
 * what the next touch does, and the work is kept as a draft or saved as a picture. start() finds
 * the canvas and restores the draft; from then on update() compares the canvas's change counter
 * with keptChanges_ and hands new work to the draft keeper. A non-empty stampPicture on the canvas
 * means stamping, and backToPainting() ends it. Saving is a coroutine that waits for the writer,
 * with IS_SAVING_PHOTO letting one run at a time. The registration at the end ties names to
 * members.
 */
#include "Game4_Paint.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "Language.h"
#include "TouchScript.h"
#include "pollywick/api.h"
#include "pollywick/audio.h"
#include "pollywick/clock.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/paint_canvas.h"
#include "pollywick/paths.h"
#include "pollywick/platform.h"
#include "pollywick/ui.h"

// Defaulted here, where PictureSave and DraftKeeper are complete types, as deleting them through a
// unique_ptr requires.
Game4_Paint::~Game4_Paint() = default;

void Game4_Paint::awake() {
  saver_ = std::make_unique<pw::PictureSave>();
  // The keeper writes to the same getDraftPath() that start() reads and dropUnknownStamps() sets
  // aside, so the path must not vary during a visit.
  drafts_ = std::make_unique<pw::DraftKeeper>(getDraftPath());
}

void Game4_Paint::onEnable() { TouchScript::subscribe(this); }

void Game4_Paint::onDisable() {
  TouchScript::unsubscribe(this);
  // Leaving the scene or closing the app: the painting stays as a draft, and
  // a save under way is finished, not cut off.
  keepDraft();
  if (saver_) saver_->wait();
}

void Game4_Paint::start() {
  pw::SceneObject* c = pw::PaintCanvas::current();
  // Without a canvas paintCanvas stays null, canvas() returns nullptr, and the touch and button
  // handlers that need it do nothing.
  if (!c) {
    pw::log().error("PaintCanvas not assigned (" + gameObject().path() + ")");
    return;
  }
  paintCanvas = c;
  // Comes before this visit's first draft or save, so it cannot meet a file this script is still
  // writing.
  pw::removeHalfWritten(getDraftPath(), getAlbumDirectory());
  // loadDraft() works on a copy, so a draft that cannot be read leaves the canvas as it was.
  pw::Painting draft = c->paint->painting;
  std::string error;
  if (!pw::loadDraft(getDraftPath(), draft, error)) {
    pw::log().warn("cannot read the painting draft " + getDraftPath() + ": " + error);
  } else if (!draft.strokes.empty() || draft.base) {
    // Done before replace(), so the canvas is not handed a stamp the picker lacks.
    dropUnknownStamps(draft);
    c->paint->replace(std::move(draft));
  }
  // A draft that came back flattened (one of an earlier version) is kept anew.
  keptChanges_ = c->paint->flattened() > 0 ? 0 : c->paint->changes();
  // Set whether or not a draft was found. Until then neither keepDraft() nor update() hands over a
  // painting, which keeps the empty page from replacing a draft not yet read.
  draftRestored_ = true;
  if (!colores.empty()) onClickColor(0);
  // Picks the second brush, or the first if there is only one: three widths give index 1, one
  // gives 0. The empty case is tested first because size() - 1 would wrap round; its index 0 is
  // then refused by onClickPincel().
  onClickPincel(static_cast<int>(std::min<size_t>(1, anchos.empty() ? 0 : anchos.size() - 1)));
}

pw::PaintCanvas* Game4_Paint::canvas() const { return paintCanvas ? paintCanvas->paint.get() : nullptr; }

// Leaving: the draft is written before the scene goes.
void Game4_Paint::keepDraft() {
  pw::PaintCanvas* c = canvas();
  // Before start() has read the old draft, there is nothing of this visit to keep.
  if (!c || !draftRestored_ || !drafts_) return;
  // Skipped when update() has already handed over the latest change. The flush below still runs,
  // as that painting may not be on the disk yet.
  if (c->changes() != keptChanges_) drafts_->keep(c->painting);
  keptChanges_ = c->changes();
  drafts_->flush();
  // Asked after the flush, so a failure of this last write is reported too.
  std::string error = drafts_->takeError();
  if (!error.empty()) pw::log().error("cannot keep the painting draft " + getDraftPath() + ": " + error);
}

// Away in the background the app may be closed without notice: the draft is
// kept on the way out.
void Game4_Paint::onApplicationPause(bool paused) {
  if (paused) keepDraft();
}

void Game4_Paint::update() {
  // A finished stroke, a stamp, an undo or a clear: on the disk a moment later.
  if (pw::PaintCanvas* c = canvas(); c && drafts_ && draftRestored_ && c->changes() != keptChanges_) {
    // The counter moves on at the hand-over, so an unchanged painting is handed over once and not
    // every frame.
    keptChanges_ = c->changes();
    drafts_->keep(c->painting);
  }
  if (drafts_) {
    std::string error = drafts_->takeError();
    if (!error.empty()) pw::log().error("cannot keep the painting draft " + getDraftPath() + ": " + error);
  }
  // holding_ is negative while the clear button is up and otherwise counts the seconds held.
  // Unscaled time keeps the hold equally long if the game's time is slowed or stopped.
  if (holding_ >= 0) {
    holding_ += pw::gameTime().unscaledDeltaTime;
    if (anilloBorrar) anilloBorrar->fillAmount = std::min(1.f, holding_ / kHoldToClear);
    if (holding_ >= kHoldToClear) {
      // Ended before clearing, so one long press clears once; only a new onDownBorrar() starts
      // another count.
      holding_ = -1;
      if (anilloBorrar) anilloBorrar->fillAmount = 0;
      borrarTodo();
    }
  }
}

// ---- Painting ---------------------------------------------------------------

void Game4_Paint::OnTouchBegin(TouchEventData& eventData) {
  pw::PaintCanvas* c = canvas();
  // The picker lies over the page: its touches choose, they do not paint.
  if (!c || (panelSellos && panelSellos->activeInHierarchy())) return;
  // touchBegin() stands first in the condition, so the touch reaches the canvas even with no sound
  // set. A brush stroke begins silently, since stampPicture is empty then.
  if (c->touchBegin(*paintCanvas.object(), eventData.fingerId, eventData.position) && !c->stampPicture.empty() &&
      soundSello)
    self()->audioPlayer().playOneShot(soundSello);
}

void Game4_Paint::OnTouchMove(TouchEventData& eventData) {
  // Not held back by an open picker, unlike OnTouchBegin(), so a stroke begun before it opened can
  // still go on and end.
  if (pw::PaintCanvas* c = canvas()) c->touchMove(*paintCanvas.object(), eventData.fingerId, eventData.position);
}

void Game4_Paint::OnTouchEnd(TouchEventData& eventData) {
  if (pw::PaintCanvas* c = canvas()) {
    // touchEnd() gets only the finger, so the lifting point is passed as a last move first;
    // otherwise the stroke could stop short of it.
    c->touchMove(*paintCanvas.object(), eventData.fingerId, eventData.position);
    c->touchEnd(eventData.fingerId);
  }
}

void Game4_Paint::mark(pw::ObjectRef marker, pw::ObjectRef on) {
  if (!marker || !on) return;
  marker->setActive(true);
  marker->setPosition(on->position());
  on->setLocalScale({1, 1, 1});
  tweenVector(on, "elegir", {1.25f, 1.25f, 1}, {1, 1, 1}, 0.25f, pw::Ease::OutQuad, [on](pw::Vec3 s) {
    // Tested again because the tween outlives this call and the button may be gone by then.
    if (on) on->setLocalScale(s);
  });
}

void Game4_Paint::onClickColor(int i) {
  pw::PaintCanvas* c = canvas();
  if (!c || i < 0 || static_cast<size_t>(i) >= colores.size() || !colores[static_cast<size_t>(i)]) return;
  // Ends stamping before the marker moves, since it also shows the colour and brush markers again.
  backToPainting();
  pw::ObjectRef b = colores[static_cast<size_t>(i)];
  // The palette is the buttons' own image colours. Alpha is then forced to 1, so a
  // half-transparent button still gives opaque paint.
  if (b->image) c->brushColor = b->image->color;
  c->brushColor.a = 1;
  mark(marcaColor, b);
  // Each brush button's dot shows the colour it will paint with.
  for (pw::ObjectRef p : pinceles)
    if (p)
      if (pw::SceneObject* dot = p->findChild("Dot"))
        if (dot->image) dot->image->color = c->brushColor;
}

void Game4_Paint::onClickGoma() {
  pw::PaintCanvas* c = canvas();
  if (!c) return;
  backToPainting();
  // The eraser is a brush in the paper's colour: it covers what is there and removes no strokes.
  c->brushColor = c->painting.paper;
  mark(marcaColor, goma);
  // The dots turn light grey here, as the real brush colour is now the paper's.
  for (pw::ObjectRef p : pinceles)
    if (p)
      if (pw::SceneObject* dot = p->findChild("Dot"))
        if (dot->image) dot->image->color = {0.78f, 0.8f, 0.84f, 1};
}

void Game4_Paint::onClickPincel(int i) {
  pw::PaintCanvas* c = canvas();
  if (!c || i < 0 || static_cast<size_t>(i) >= anchos.size()) return;
  backToPainting();
  c->brushWidth = anchos[static_cast<size_t>(i)];
  // The index is checked against both lists: a width without a button of its own still takes
  // effect, only unmarked.
  if (static_cast<size_t>(i) < pinceles.size()) mark(marcaPincel, pinceles[static_cast<size_t>(i)]);
}

void Game4_Paint::onClickUndo() {
  pw::PaintCanvas* c = canvas();
  // The sound is tested last, so undo() runs without one, and nothing plays when it returns false.
  if (c && c->undo() && soundUndo) self()->audioPlayer().playOneShot(soundUndo);
}

void Game4_Paint::onDownBorrar() {
  // A blank page starts no hold, so the ring does not fill for nothing.
  if (canvas() && !canvas()->blank()) holding_ = 0;
}

void Game4_Paint::onUpBorrar() {
  // Letting go early abandons the count; the next press starts again from 0.
  holding_ = -1;
  if (anilloBorrar) anilloBorrar->fillAmount = 0;
}

void Game4_Paint::borrarTodo() {
  pw::PaintCanvas* c = canvas();
  // Asked again at the end of the hold, since the page may have changed since the press.
  if (!c || c->blank()) return;
  c->clear();
  if (soundClear) self()->audioPlayer().playOneShot(soundClear);
}

// ---- Stamps ----------------------------------------------------------------

std::vector<std::string> Game4_Paint::stampPictures() const {
  // onClickSello() uses a button's number as the index into this list, and buttons without an Icon
  // image are skipped. The numbers agree only while each entry of sellos has one.
  std::vector<std::string> out;
  for (pw::ObjectRef b : sellos)
    if (b)
      if (pw::SceneObject* icon = b->findChild("Icon"))
        if (icon->image) out.push_back(icon->image->picture);
  return out;
}

void Game4_Paint::onClickSellos() {
  if (!panelSellos) return;
  panelSellos->setActive(!panelSellos->activeSelf());
}

void Game4_Paint::cerrarSellos() {
  if (panelSellos) panelSellos->setActive(false);
}

void Game4_Paint::onClickSello(int i) {
  pw::PaintCanvas* c = canvas();
  std::vector<std::string> pictures = stampPictures();
  if (!c || i < 0 || static_cast<size_t>(i) >= pictures.size()) return;
  c->stampPicture = pictures[static_cast<size_t>(i)];
  // tamanoSello is a share of the page's height: 0.2 on a page 1000 high gives a stamp size of
  // 200.
  c->stampSize = tamanoSello * static_cast<float>(c->painting.height);
  // The picker's button takes on the chosen picture, and keeps it after the child returns to
  // painting.
  if (botonSellos)
    if (pw::SceneObject* icon = botonSellos->findChild("Icon"))
      if (icon->image) icon->image->picture = c->stampPicture;
  // Only the stamp shows as chosen; a colour or a brush brings the marks back.
  if (marcaColor) marcaColor->setActive(false);
  if (marcaPincel) marcaPincel->setActive(false);
  mark(marcaSello, botonSellos);
  cerrarSellos();
}

// Clearing stampPicture is what turns touches back into strokes. Colour and width were untouched
// by the stamp, so both markers return where mark() last put them: choosing a brush after a stamp
// keeps the earlier colour.
void Game4_Paint::backToPainting() {
  if (pw::PaintCanvas* c = canvas()) c->stampPicture.clear();
  if (marcaSello) marcaSello->setActive(false);
  if (marcaColor) marcaColor->setActive(true);
  if (marcaPincel) marcaPincel->setActive(true);
}

// A draft may name a stamp this build does not have (edited by hand, or from
// another version): the rest of the painting comes back, and the draft as it
// was is kept beside it, so nothing is lost.
void Game4_Paint::dropUnknownStamps(pw::Painting& p) {
  std::vector<std::string> known = stampPictures();
  std::string unknown;
  std::erase_if(p.strokes, [&](const pw::Stroke& s) {
    // An empty stamp name means a plain brush stroke, which stays.
    if (s.stamp.empty() || std::find(known.begin(), known.end(), s.stamp) != known.end()) return false;
    std::string quoted = "\"" + s.stamp + "\"";
    // Each name is listed once. The quotes make the search match whole names: with "catfish"
    // listed, "cat" is still found to be new.
    if (unknown.find(quoted) == std::string::npos) unknown += (unknown.empty() ? "" : ", ") + quoted;
    return true;
  });
  if (unknown.empty()) return;
  // Called while start() has not yet set draftRestored_, so the reduced painting cannot have
  // overwritten the draft.
  std::string path = getDraftPath(), aside = pw::setDraftAside(path, true);
  pw::log().warn("painting draft " + path + ": stamps that are not in the set left out: " + unknown +
                 (aside.empty() ? "" : " (the draft as it was is kept as " + aside + ")"));
}

// ---- Leaving and saving ---------------------------------------------------------

void Game4_Paint::onclickLoadMainMenu() { pw::requestScene("MainMenu"); }

void Game4_Paint::onClickSave() {
  if (IS_SAVING_PHOTO) return;
  // Set before the coroutine starts, so a second press in the meantime is dropped. Each way out of
  // savePhotoAndroid() must reset it, or the button stays dead.
  IS_SAVING_PHOTO = true;
  // Found by name: the string must match the routine registered at the end of the file. The 0 is
  // its unused paintMode.
  startCoroutine("savePhotoAndroid", 0);
}

std::string Game4_Paint::getPhotoName() { return "picture_" + pw::platform().localTime("%Y-%m-%d_%H-%M-%S") + ".png"; }

std::string Game4_Paint::getPhotoDirectory() { return pw::xdgDataHome() + "/pollywick/screenshots/"; }

std::string Game4_Paint::getAlbumDirectory() { return pw::picturesDir() + "/TinyTrail"; }

std::string Game4_Paint::getDraftPath() { return pw::xdgDataHome() + "/pollywick/painting-draft.json"; }

// One routine for every build: the picture is drawn from the strokes at the
// page's full resolution, encoded and written on its own thread into the
// album under a name no other picture has; only Android then tells its media
// scanner. A failure says so to the parent and lets the child try again.
pw::Routine Game4_Paint::savePhotoAndroid(float /*paintMode*/) {
  pw::PaintCanvas* c = canvas();
  if (!c || !saver_) {
    IS_SAVING_PHOTO = false;
    co_return;
  }
  std::string name = getPhotoName();
  // Cuts the four characters of ".png", because the saver takes a base name; a longer ending in
  // getPhotoName() would need another count here.
  std::string base = name.substr(0, name.size() - 4);
  std::string folder = getAlbumDirectory();
  if (!saver_->start(c->painting, folder, base)) {
    IS_SAVING_PHOTO = false;
    co_return;
  }
  // Filled in by finished(), which is asked once a frame so that the game keeps running while the
  // picture is written.
  bool ok = false;
  std::string path, error;
  while (!saver_->finished(ok, path, error)) co_await pw::next_frame();
  if (!ok) {
    pw::log().error("cannot save the picture: " + error);
    pw::platform().toast(Language::pick(Texts::kPictureNotSaved), 4);
    saveFailed();
    IS_SAVING_PHOTO = false;
    co_return;
  }
  // The shutter and the flash once the picture is safely written, not before.
  if (flash) {
    flash->setActive(true);
    // Fades the overlay from 0.85 to clear, then switches it off. The callbacks hold their own
    // copy of the reference and test it, as the fade goes on after this routine has ended.
    tweenValue(
        flash, "flash", 0.85f, 0, 0.45f, pw::Ease::OutQuad,
        [f = flash](float a) {
          if (f && f->image) f->image->color.a = a;
        },
        [f = flash] {
          if (f) f->setActive(false);
        });
  }
  if (soundSave) self()->audioPlayer().playOneShot(soundSave);
  pw::log().debug("Path:" + path);
  pw::platform().toast(Language::pick(Texts::kPictureSaved));
  pw::platform().host().pictureSaved(path);
  // android() is null elsewhere, which skips the block. Each call argument pairs a text with an
  // object handle, one of them left empty or 0: the path becomes a Uri, the Uri goes into the
  // Intent, and the activity broadcasts that.
  if (pw::AndroidBridge* a = pw::platform().android()) {
    int uri = a->newObject("android.net.Uri");
    a->call(uri, "parse", {{"file://" + path, 0}});
    int intent = a->newObject("android.content.Intent");
    a->call(intent, "<init>", {{"android.intent.action.MEDIA_SCANNER_SCAN_FILE", 0}, {"", uri}});
    a->call(a->currentActivity(), "sendBroadcast", {{"", intent}});
  }
  IS_SAVING_PHOTO = false;
}

// Gentle and wordless for the child: the button shakes its head with a soft
// sound; the toast's words are for the parent.
void Game4_Paint::saveFailed() {
  // Comes before the button check, so a failure is heard even where no button is set.
  if (soundSaveFailed) self()->audioPlayer().playOneShot(soundSaveFailed);
  if (!botonGuardar) return;
  tweenValue(
      botonGuardar, "shake", 0, 1, 0.5f, pw::Ease::Linear,
      [b = botonGuardar](float t) {
        // Three full swings that die away as t goes from 0 to 1: at t = 1/12 the sine is 1 and the
        // angle 14 × 11/12, about 12.8; at t = 1 it is 0.
        if (b) b->setLocalRotation(14.f * (1 - t) * std::sin(t * 6.2832f * 3));
      },
      [b = botonGuardar] {
        if (b) b->setLocalRotation(0);
      });
}

// Not a coroutine itself: it hands back the other routine, so a change there serves both names.
pw::Routine Game4_Paint::savePhotoMac(float paintMode) { return savePhotoAndroid(paintMode); }

// The variable exists for its initialiser, which registers the class during static initialisation.
// The strings are lookup names, so renaming one breaks whatever asks for it, as onClickSave()
// does. paintCanvas is a runtimeField and is filled by start().
static const bool registered = pw::ScriptClass<Game4_Paint>("Game4_Paint")
                                   .field("panelSalir", &Game4_Paint::panelSalir)
                                   .runtimeField("paintCanvas", &Game4_Paint::paintCanvas)
                                   .field("index", &Game4_Paint::index)
                                   .field("IS_SAVING_PHOTO", &Game4_Paint::IS_SAVING_PHOTO)
                                   .field("savePhoto", &Game4_Paint::savePhoto)
                                   .field("colores", &Game4_Paint::colores)
                                   .field("goma", &Game4_Paint::goma)
                                   .field("pinceles", &Game4_Paint::pinceles)
                                   .field("anchos", &Game4_Paint::anchos)
                                   .field("marcaColor", &Game4_Paint::marcaColor)
                                   .field("marcaPincel", &Game4_Paint::marcaPincel)
                                   .field("anilloBorrar", &Game4_Paint::anilloBorrar)
                                   .field("flash", &Game4_Paint::flash)
                                   .field("sellos", &Game4_Paint::sellos)
                                   .field("botonSellos", &Game4_Paint::botonSellos)
                                   .field("marcaSello", &Game4_Paint::marcaSello)
                                   .field("panelSellos", &Game4_Paint::panelSellos)
                                   .field("tamanoSello", &Game4_Paint::tamanoSello)
                                   .field("soundSello", &Game4_Paint::soundSello)
                                   .field("soundSave", &Game4_Paint::soundSave)
                                   .field("soundClear", &Game4_Paint::soundClear)
                                   .field("soundUndo", &Game4_Paint::soundUndo)
                                   .field("botonGuardar", &Game4_Paint::botonGuardar)
                                   .field("soundSaveFailed", &Game4_Paint::soundSaveFailed)
                                   .method("onclickLoadMainMenu", &Game4_Paint::onclickLoadMainMenu)
                                   .method("onClickSave", &Game4_Paint::onClickSave)
                                   .method("onClickColor", &Game4_Paint::onClickColor)
                                   .method("onClickGoma", &Game4_Paint::onClickGoma)
                                   .method("onClickPincel", &Game4_Paint::onClickPincel)
                                   .method("onClickUndo", &Game4_Paint::onClickUndo)
                                   .method("onDownBorrar", &Game4_Paint::onDownBorrar)
                                   .method("onUpBorrar", &Game4_Paint::onUpBorrar)
                                   .method("onClickSellos", &Game4_Paint::onClickSellos)
                                   .method("cerrarSellos", &Game4_Paint::cerrarSellos)
                                   .method("onClickSello", &Game4_Paint::onClickSello)
                                   .routine("savePhotoAndroid", &Game4_Paint::savePhotoAndroid)
                                   .routine("savePhotoMac", &Game4_Paint::savePhotoMac);
