// UI components: images (picture, colour, fill amount), text labels and
// buttons with click and pointer-down/up bindings, laid out on a canvas that
// scales a 1920x1080 reference to the window.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "pollywick/handle.h"
#include "pollywick/math.h"
#include "pollywick/render_hash.h"
#include "pollywick/script.h"

namespace pw {

class SceneObject;
class AudioClip;

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
enum class Shape { Picture, RoundRect, Circle };
enum class Fit { Stretch, Contain, Cover };

struct Image {
  std::string picture;  // resource path under images/, without extension
  Color color;
  Shape shape = Shape::Picture;  // RoundRect and Circle are drawn, not loaded
  float cornerRadius = 0;        // reference units, for RoundRect
  Fit fit = Fit::Contain;
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;
  bool fillClockwise = true;
  bool raycastTarget = true;
  Vec2 shadowOffset;  // a soft darker copy drawn underneath, when non-zero
  Color shadowColor{0, 0, 0, 0.18f};
  // Textured background: the picture repeats, shifted by the offset (in tiles).
  bool tiled = false;
  Vec2 textureOffset;
  Vec2 tiling{1, 1};

  // Feeds the frame cache everything above that shows on screen. Adding a
  // field? Name it in the binding (it stops compiling until you do) and hash it.
  // Without the offset, where the renderer hashes where the tiles fall instead.
  void hashDrawable(FrameHash& h, bool withOffset = true) const {
    // raycast says where touches land, not what is drawn.
    [[maybe_unused]] const auto& [pic, col, shp, corner, ft, method, amount, clockwise, raycast, shadow, shadowCol,
                                  tile, offset, tiles] = *this;
    h.all(pic, col, shp, corner, ft, method, amount, clockwise, shadow, shadowCol, tile, tiles);
    if (withOffset) h.add(offset);
  }
};

enum class TextAlign { Left, Center, Right };

struct Text {
  std::string text;
  float fontSize = 48;  // reference units
  Color color{0.2f, 0.2f, 0.25f, 1};
  TextAlign align = TextAlign::Center;
  bool bold = true;
  float outline = 0;  // reference units
  Color outlineColor{1, 1, 1, 1};
  bool wrap = true;

  // Feeds the frame cache everything above. Adding a field? Name it in the
  // binding (it stops compiling until you do) and hash it.
  void hashDrawable(FrameHash& h) const {
    const auto& [str, size, col, al, heavy, out, outCol, wrapped] = *this;
    h.all(str, size, col, al, heavy, out, outCol, wrapped);
  }
};

// A button binding written in the scene: method on a script of an object.
// The target is held by id: a binding to an object that has gone does nothing.
struct Binding {
  ObjectRef target;
  Script* script = nullptr;
  const MethodDesc* method = nullptr;
  MethodArg arg;
  void fire() const {
    if (script && method && target) method->call(*script, arg);
  }
};

// A listener added at run time by a script, which owns it.
struct ClickListener {
  uint64_t owner = 0;
  std::function<void()> call;
  void fire() const {
    if (call && (!owner || resolveObject(owner))) call();
  }
};

struct Button {
  std::vector<Binding> onClick;
  std::vector<Binding> onPointerDown;
  std::vector<Binding> onPointerUp;
  std::vector<ClickListener> clickListeners;  // added at run time
  bool interactable = true;
  float pressScale = 0.94f;    // instant visual answer to a touch
  AudioClip* sound = nullptr;  // and an instant sound, on the button's own player
  bool pressed = false;
};

}  // namespace pw
