// Free painting: the canvas takes the fingers on the page; around it the
// palette, the eraser, three brush sizes, stamps of the word pictures, undo,
// a clear that is held for a moment, the house button, and the save into the
// Pictures folder. The painting is kept as a draft a moment after every
// stroke, so it comes back after the scene or the app has gone, however.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "pollywick/script.h"

namespace pw {
class PaintCanvas;
struct Painting;
class PictureSave;
class DraftKeeper;
class AudioClip;
}  // namespace pw
struct TouchEventData;

class Game4_Paint : public pw::Script {
 public:
  pw::ObjectRef panelSalir;
  pw::ObjectRef paintCanvas;  // the object that holds the canvas
  int index = 0;
  bool IS_SAVING_PHOTO = false;
  pw::ObjectRef savePhoto;
  // The scene's buttons: colour swatches (their image colour is the paint),
  // the eraser, the brush sizes with their widths, and the marks that show
  // which is chosen.
  std::vector<pw::ObjectRef> colores;
  pw::ObjectRef goma;
  std::vector<pw::ObjectRef> pinceles;
  std::vector<float> anchos;
  pw::ObjectRef marcaColor;
  pw::ObjectRef marcaPincel;
  pw::ImageRef anilloBorrar;  // fills while the clear button is held
  pw::ObjectRef flash;        // a white flash over the page when it is saved
  // Stamps: the picker's buttons (each one's Icon picture is its stamp), the
  // button that opens the picker and shows the chosen stamp, its mark, and
  // how big a stamp is as a part of the page's height.
  std::vector<pw::ObjectRef> sellos;
  pw::ObjectRef botonSellos;
  pw::ObjectRef marcaSello;
  pw::ObjectRef panelSellos;
  float tamanoSello = 0.2f;
  pw::AudioClip* soundSello = nullptr;
  pw::AudioClip* soundSave = nullptr;
  pw::AudioClip* soundClear = nullptr;
  pw::AudioClip* soundUndo = nullptr;
  // A save that failed: the save button shakes with this soft sound; the
  // words are for the parent.
  pw::ObjectRef botonGuardar;
  pw::AudioClip* soundSaveFailed = nullptr;

  // How long the clear button must be held: a tap, or two, never clears.
  static constexpr float kHoldToClear = 1.2f;

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void start() override;
  void update() override;
  void onApplicationPause(bool paused) override;

  void onclickLoadMainMenu();
  void onClickSave();
  pw::Routine savePhotoAndroid(float paintMode);
  pw::Routine savePhotoMac(float paintMode);
  static std::string getPhotoName();
  static std::string getPhotoDirectory();
  // The album: the TinyTrail folder of the user's Pictures folder.
  static std::string getAlbumDirectory();
  static std::string getDraftPath();

  void onClickColor(int i);
  void onClickGoma();
  void onClickPincel(int i);
  void onClickUndo();
  void onDownBorrar();
  void onUpBorrar();
  void borrarTodo();
  void onClickSellos();  // opens the picker, or closes it when open
  void cerrarSellos();
  void onClickSello(int i);
  // The pictures the stamps may be: a draft naming another is not drawn.
  std::vector<std::string> stampPictures() const;

  void OnTouchBegin(TouchEventData& eventData);
  void OnTouchMove(TouchEventData& eventData);
  void OnTouchEnd(TouchEventData& eventData);

  ~Game4_Paint() override;

 private:
  pw::PaintCanvas* canvas() const;
  void keepDraft();
  void saveFailed();
  void mark(pw::ObjectRef marker, pw::ObjectRef on);
  void backToPainting();
  void dropUnknownStamps(pw::Painting& p);
  std::unique_ptr<pw::PictureSave> saver_;
  std::unique_ptr<pw::DraftKeeper> drafts_;
  uint64_t keptChanges_ = 0;  // the canvas's change count the draft has
  float holding_ = -1;        // seconds the clear button has been held, -1 when not
  bool draftRestored_ = false;
};
