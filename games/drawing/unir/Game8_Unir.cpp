/*
 * Carries a level from the stored number to the finished outline. start reads the level and
 * loadLevel sets up its dots, picture and line; touches then go through checkTouch until the last
 * dot, when checkWin sets STOP_GAME and either restart loads the next level or openWinLayer ends
 * the round. NEXT_POINT ties the parts together: it is the index of the dot to touch, of its
 * spoken number and of the line's free end. placeLevel holds the layout, so update can run it
 * again after a resize without losing progress.
 */
#include "Game8_Unir.h"

#include <algorithm>
#include <string>

#include "Language.h"
#include "TouchScript.h"
#include "drawing/dots/DotLevels.h"
#include "pollywick/animator.h"
#include "pollywick/api.h"
#include "pollywick/audio.h"
#include "pollywick/kit.h"
#include "pollywick/line.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/particles.h"
#include "pollywick/settings.h"
#include "pollywick/ui.h"

namespace {
const char* kStoredLevel = "GAME8_UNIR";
constexpr int kNumbers = 18;
const pw::Color kWhite{1, 1, 1, 1};
const pw::Color kReached{1, 1, 1, 0.8f};
const pw::Color kClear{1, 1, 1, 0};
// The fade in and the fade out take 3 + 1 = 4 seconds together, the same as kNextLevel, so the
// picture has gone when the next level is loaded. Change them together.
constexpr float kFadeIn = 3, kFadeOut = 1, kNextLevel = 4;
constexpr float kWordDelay = 1.1f, kBurst = 0.45f;
}  // namespace

Game8_Unir::Game8_Unir() {
  const DotLevels& table = DotLevels::shared();
  _ARRAY_FITXES.assign(static_cast<size_t>(TOTAL_LEVELS), 0);
  for (int L = 1; L <= TOTAL_LEVELS; ++L)
    if (const DotLevel* lv = table.level(L)) _ARRAY_FITXES[static_cast<size_t>(L - 1)] = lv->picture;
}

void Game8_Unir::onEnable() { TouchScript::subscribe(this); }
void Game8_Unir::onDisable() { TouchScript::unsubscribe(this); }

pw::SceneObject* Game8_Unir::point(int i) const {
  return zona_crear_puntos && i >= 0 ? zona_crear_puntos->child(static_cast<size_t>(i)) : nullptr;
}

pw::LineDrawer* Game8_Unir::line() const { return lineRenderer ? lineRenderer->line.get() : nullptr; }

void Game8_Unir::start() {
  audioSrc = self();

  int stored = pw::settings().getInt(kStoredLevel, 1);
  // Only this game writes the key; anything outside the table was edited or
  // corrupted, and reading past the table is no answer.
  if (stored < 1 || stored > TOTAL_LEVELS) {
    pw::log().warn(std::string("settings: ") + kStoredLevel + "=" + std::to_string(stored) +
                   " is out of range; using 1");
    stored = 1;
  }
  LEVEL = stored;

  // Entry n - 1 holds the number n, so checkTouch can use NEXT_POINT before raising it: 0 plays
  // "one".
  arraySonidoNumeros.assign(kNumbers, nullptr);
  for (int n = 1; n <= kNumbers; ++n)
    arraySonidoNumeros[static_cast<size_t>(n - 1)] = pw::loadClip(Language::spokenNumber(n));

  // The labels follow the children's order, so a copied point cannot show a wrong number.
  if (zona_crear_puntos)
    for (size_t i = 0; i < zona_crear_puntos->childCount(); ++i)
      if (pw::SceneObject* n = zona_crear_puntos->child(i)->findChild("Number"); n && n->text)
        n->text->text = std::to_string(i + 1);

  // The scene's own widths are kept as a base, because update overwrites the drawers' widths in
  // every frame; scaling the current width instead would compound.
  if (pw::LineDrawer* l = line()) lineWidth_ = l->width;
  if (lineaFondo && lineaFondo->line) backWidth_ = lineaFondo->line->width;
  if (!line()) pw::log().warn("Game8_Unir: lineRenderer has no line drawer");
  if (btnHelpCollider && !btnHelpCollider->collider) pw::log().warn("Game8_Unir: btnHelpCollider has no collider");

  loadLevel();
  // loadLevel ran with STOP_GAME still true, which keeps the marker hidden, so the flag is cleared
  // first and markNext called again.
  STOP_GAME = false;
  markNext();
}

Game8_Unir::Square Game8_Unir::squareOn(pw::Vec2 screen) {
  const int W = static_cast<int>(screen.x), H = static_cast<int>(screen.y);
  // The screen's height, centred; an upright screen would push that past its
  // sides, so there the square takes most of the width, clear of the bar and
  // the buttons at the edges, and is centred up and down.
  const int side = std::min(H, static_cast<int>(static_cast<float>(W) * 0.8f));
  // 1920 x 1080 gives side 1080, left 960 - 540 = 420 and bottom 0; an upright 1080 x 1920 gives
  // side 864, left 108 and bottom 528.
  return {static_cast<float>(W / 2 - side / 2), static_cast<float>(H / 2 - side / 2), static_cast<float>(side)};
}

pw::Vec3 Game8_Unir::toScreen(float x, float y, pw::Vec2 screen) {
  const Square q = squareOn(screen);
  return {q.left + x * q.side, q.bottom + y * q.side, 0};
}

void Game8_Unir::loadLevel() {
  const int L = LEVEL;
  const DotLevel* lv = DotLevels::shared().level(L);
  const int picture =
      L >= 1 && L <= static_cast<int>(_ARRAY_FITXES.size()) ? _ARRAY_FITXES[static_cast<size_t>(L - 1)] : 0;
  if (imatge) {
    // Picture numbers are 1-based: picture 5 is _imatges[4]. A number outside the list clears the
    // image, so the last level's picture cannot fade in for this one.
    if (picture >= 1 && picture <= static_cast<int>(_imatges.size())) {
      imatge->picture = _imatges[static_cast<size_t>(picture - 1)];
    } else {
      pw::log().warnOnce("Game8_Unir:picture" + std::to_string(picture),
                         "Game8_Unir: level " + std::to_string(L) + " shows picture " + std::to_string(picture) +
                             " but the scene has " + std::to_string(_imatges.size()));
      imatge->picture.clear();
    }
    imatge.object()->setLocalScale({1, 1, 1});
  }
  soundPalabra = picture >= 1 ? pw::loadClip(Language::spokenWord(picture)) : nullptr;

  DotLevels::Rows rows{};
  // The count decides both which children are shown and when checkWin is due: with 12 dots,
  // children 0 to 11 stay active and the rest are hidden.
  const int c = DotLevels::shared().fillRows(L, rows);
  POINTS_TO_WIN = c;
  if (!lv) pw::log().warnOnce("Game8_Unir:level" + std::to_string(L), "Game8_Unir: no level " + std::to_string(L));

  if (zona_crear_puntos) {
    for (size_t i = 0; i < zona_crear_puntos->childCount(); ++i) {
      pw::SceneObject* p = zona_crear_puntos->child(i);
      const bool used = static_cast<int>(i) < c;
      p->setActive(used);
      if (!used) continue;
      // Undoes what checkTouch did to a reached dot (0.6 scale, fainter colour) and switches off a
      // help animation left running.
      p->setLocalScale({1, 1, 1});
      if (p->image) p->image->color = kWhite;
      if (p->animator) p->animator->enabled = false;
    }
  }
  // Must come before the line is reset below, which starts at the first dot's new position.
  placeLevel();
  if (zona_crear_puntos) zona_crear_puntos->setLocalScale({1.15f, 1, 1.15f});

  if (pw::LineDrawer* l = line()) {
    pw::SceneObject* first = point(0);
    pw::Vec3 start = first ? first->position() : pw::Vec3{};
    start.z = 0;
    // Two vertices are the least the line has: the first dot and the free end. Both start on one
    // spot, so the line has no length until the finger moves on from the first dot.
    if (l->positionCount() < 2) l->setPositionCount(2);
    l->setPosition(0, start);
    l->setPosition(1, start);
  }
  syncFondo();
  markNext();
}

// Puts the points and the picture where the current screen wants them; the
// picture's box is in the same units as the points, so the outline meets it.
void Game8_Unir::placeLevel() {
  const pw::Vec2 screen = pw::screenSize();
  laidOutFor_ = screen;
  auto fit = [](pw::SceneObject* o, pw::Vec3 lo, pw::Vec3 hi) {
    if (!o) return;
    // The corners are in screen pixels while the size is in the parent's units, so a box 400
    // pixels wide under a parent scaled by 2 gets a width of 200. The tiny minimum avoids a
    // division by zero.
    pw::Vec2 s = o->parent() ? o->parent()->lossyScale() : pw::Vec2{1, 1};
    o->setPosition((lo + hi) * 0.5f);
    o->setSize({(hi.x - lo.x) / std::max(s.x, 1e-6f), (hi.y - lo.y) / std::max(s.y, 1e-6f)});
  };
  // The dots, their glow and the line grow with the square, not with the
  // interface: on a 4:3 screen the square is relatively taller.
  const float k = squareScale();
  if (pw::SceneObject* holder = zona_crear_puntos ? zona_crear_puntos->parent() : nullptr;
      holder && !holder->isCanvas) {
    // Dividing by the scale above makes the holder's scale on screen come out as k: with k = 0.8
    // under a scale of 2 it is set to 0.4.
    const pw::Vec2 above = holder->parent() ? holder->parent()->lossyScale() : pw::Vec2{1, 1};
    holder->setLocalScale({k / std::max(above.x, 1e-6f), k / std::max(above.y, 1e-6f), 1});
  }
  fit(hoja.object(), toScreen(0.01f, 0.01f, screen), toScreen(0.99f, 0.99f, screen));
  const DotLevel* lv = DotLevels::shared().level(LEVEL);
  if (!lv) return;
  for (size_t i = 0; i < lv->points.size(); ++i)
    if (pw::SceneObject* p = point(static_cast<int>(i)))
      p->setPosition(toScreen(lv->points[i][0], lv->points[i][1], screen));

  const auto& box = lv->pictureBox;
  const pw::Vec3 lo = toScreen(box[0], box[1], screen), hi = toScreen(box[2], box[3], screen);
  fit(imatge.object(), lo, hi);
  fit(celebracion.object(), lo, hi);
}

void Game8_Unir::update() {
  const pw::Vec2 screen = pw::screenSize();
  if (screen != laidOutFor_ && laidOutFor_.x > 0 && laidOutFor_.y > 0) {
    // A resized window (F11) keeps the level as far as it got: the fixed
    // points follow their dots, the free end keeps its place on the square.
    const pw::Vec2 old = laidOutFor_;
    // placeLevel overwrites laidOutFor_, hence the copy above, and it has to move the dots before
    // the line reads their positions.
    placeLevel();
    if (pw::LineDrawer* l = line()) {
      const Square was = squareOn(old);
      for (int i = 0; i < l->positionCount(); ++i) {
        if (pw::SceneObject* p = point(i); p && i < NEXT_POINT) {
          l->setPosition(i, p->position());
        } else {
          // Going from 1920 x 1080 to 1280 x 720, a free end at x = 690 is (690 - 420) / 1080 =
          // 0.25 across the old square and lands at 280 + 0.25 * 720 = 460.
          pw::Vec3 q = l->points[static_cast<size_t>(i)];
          l->setPosition(i, toScreen((q.x - was.left) / was.side, (q.y - was.bottom) / was.side, screen));
        }
      }
      // Before the first touch no vertex is fixed, so the loop above rescaled them all; they go
      // back exactly onto the first dot.
      if (NEXT_POINT == 0 && point(0))
        for (int i = 0; i < l->positionCount(); ++i) l->setPosition(i, point(0)->position());
    }
    markNext();
  }
  const float k = squareScale();
  if (pw::LineDrawer* l = line()) l->width = lineWidth_ * k;
  if (lineaFondo && lineaFondo->line) lineaFondo->line->width = backWidth_ * k;
  syncFondo();
}

float Game8_Unir::squareScale() { return squareOn(pw::screenSize()).side / 1080.f; }

void Game8_Unir::OnTouchBegin(TouchEventData& eventData) {
  if (!STOP_GAME) checkTouch(eventData);
}

// A move is treated like a new touch, so one finger can slide through dot after dot without
// lifting.
void Game8_Unir::OnTouchMove(TouchEventData& eventData) {
  if (!STOP_GAME) checkTouch(eventData);
}

// A lifted finger leaves the free end where it was.
void Game8_Unir::OnTouchEnd(TouchEventData&) {}

// A touch either reaches the next dot or drags the free end; touching a dot out of turn counts as
// dragging.
void Game8_Unir::checkTouch(TouchEventData& eventData) {
  const pw::Vec2 P = eventData.position;
  if (btnHelpCollider && pw::hitTest(btnHelpCollider, P)) return;
  pw::LineDrawer* l = line();

  pw::SceneObject* next = NEXT_POINT < POINTS_TO_WIN ? point(NEXT_POINT) : nullptr;
  if (next && pw::hitTest(next, P)) {
    if (NEXT_POINT < static_cast<int>(arraySonidoNumeros.size()))
      pw::play(audioSrc, arraySonidoNumeros[static_cast<size_t>(NEXT_POINT)]);
    if (next->animator) next->animator->enabled = false;
    if (next->image) next->image->color = kReached;
    next->setLocalScale({0.6f, 0.6f, 0.6f});
    posWorld = next->position();
    posWorld.z = 0;
    // The free end is pinned to the dot, then a new free end is added on the same spot. On the
    // third dot NEXT_POINT is 2: vertex 2 is fixed, NEXT_POINT becomes 3, and the line grows to
    // four vertices with vertex 3 free.
    if (l) l->setPosition(NEXT_POINT, posWorld);
    NEXT_POINT += 1;
    if (l) {
      l->setPositionCount(NEXT_POINT + 1);
      l->setPosition(NEXT_POINT, posWorld);
    }
    if (NEXT_POINT == POINTS_TO_WIN) {
      checkWin();
    } else {
      markNext();
    }
    syncFondo();
    return;
  }
  if (NEXT_POINT == 0) return;
  posWorld = {P.x, P.y, 0};
  if (l) l->setPosition(NEXT_POINT, posWorld);
  syncFondo();
}

// STOP_GAME goes up first: it shuts out further touches and makes markNext hide the marker.
void Game8_Unir::checkWin() {
  STOP_GAME = true;
  markNext();
  // Must precede the progressFull test below. From an empty bar two wins give 0.68 and the third
  // 1.02.
  pw::addProgress(progress, kLevelGain);
  // The spare vertex still lies on the last dot, so the loop closes from there to the first.
  if (pw::LineDrawer* l = line()) l->loop = true;
  pw::play(audioSrc, soundComplete);

  if (imatge) {
    tweenColor(
        imatge, "ColorChange", imatge->color, kWhite, kFadeIn, pw::Ease::OutQuad,
        [this](pw::Color c) { imatge->color = c; },
        [this] {
          tweenColor(imatge, "ColorChange2", imatge->color, kClear, kFadeOut, pw::Ease::OutQuad,
                     [this](pw::Color c) { imatge->color = c; });
        });
    // The picture grows into place as it appears: the moment the child worked for.
    tweenValue(imatge, "Pop", 0.8f, 1.f, 0.7f, pw::Ease::OutQuad, [this](float s) {
      imatge.object()->setLocalScale({s, s, 1});
    });
  }
  if (celebracion && celebracion->particles) {
    celebracion->particles->play();
    invoke("pararCelebracion", kBurst);
  }
  invoke("decirPalabra", kWordDelay);

  // The level moves on once per win in either branch. Here it is stored at once, because restart,
  // which does it otherwise, will not run.
  if (pw::progressFull(progress)) {
    advanceLevel();
    startCoroutine("openWinLayer", kNextLevel);
  } else {
    startCoroutine("restart", kNextLevel);
  }
}

void Game8_Unir::activeHelp() {
  if (STOP_GAME) return;
  if (pw::SceneObject* p = point(NEXT_POINT); p && p->animator) p->animator->enabled = true;
}

void Game8_Unir::decirPalabra() { pw::play(audioSrc, soundPalabra); }

void Game8_Unir::pararCelebracion() {
  if (celebracion && celebracion->particles) celebracion->particles->stop();
}

void Game8_Unir::advanceLevel() {
  // Wraps at the end of the table: 130 gives 131, and 131 gives 1. The result is saved at once, so
  // start resumes there.
  LEVEL = LEVEL >= TOTAL_LEVELS || LEVEL < 1 ? 1 : LEVEL + 1;
  pw::settings().setInt(kStoredLevel, LEVEL);
}

pw::Routine Game8_Unir::restart(float time) {
  // Touches stay shut out during the wait, as STOP_GAME is cleared only near the end, once
  // NEXT_POINT, the line and the dots belong to the new level.
  co_await pw::seconds(time);
  advanceLevel();
  if (imatge) imatge->color = kClear;
  NEXT_POINT = 0;
  if (pw::LineDrawer* l = line()) {
    l->loop = false;
    l->setPositionCount(2);
  }
  loadLevel();
  STOP_GAME = false;
  markNext();
}

pw::Routine Game8_Unir::openWinLayer(float time) { return pw::openAfter(time, WinLayer); }

// Call it after NEXT_POINT, STOP_GAME or the layout changes, as it does not follow them by itself.
void Game8_Unir::markNext() {
  if (!marcaSiguiente) return;
  pw::SceneObject* p = point(NEXT_POINT);
  const bool show = !STOP_GAME && p && NEXT_POINT < POINTS_TO_WIN;
  marcaSiguiente->setActive(show);
  if (show) marcaSiguiente->setPosition(p->position());
}

// The pale line under the drawn one follows it in the same frame.
void Game8_Unir::syncFondo() {
  pw::LineDrawer* l = line();
  if (!l || !lineaFondo || !lineaFondo->line) return;
  lineaFondo->line->points = l->points;
  lineaFondo->line->loop = l->loop;
}

namespace {
std::vector<std::string> pointChildren() {
  std::vector<std::string> out;
  for (int i = 1; i <= Game8_Unir::kPoints; ++i) out.push_back(std::to_string(i));
  for (int i = 1; i <= Game8_Unir::kPoints; ++i) out.push_back(std::to_string(i) + "/Number");
  return out;
}
}  // namespace

// The names given to invoke and startCoroutine above, such as "restart" and "decirPalabra", are
// tied to their methods here, so rename both together.
static const bool registered = pw::ScriptClass<Game8_Unir>("Game8_Unir")
                                   .field("WinLayer", &Game8_Unir::WinLayer)
                                   .runtimeField("STOP_GAME", &Game8_Unir::STOP_GAME)
                                   .field("progress", &Game8_Unir::progress)
                                   .field("_imatges", &Game8_Unir::_imatges)
                                   .runtimeField("NEXT_POINT", &Game8_Unir::NEXT_POINT)
                                   .runtimeField("POINTS_TO_WIN", &Game8_Unir::POINTS_TO_WIN)
                                   .runtimeField("TOTAL_LEVELS", &Game8_Unir::TOTAL_LEVELS)
                                   .runtimeField("LEVEL", &Game8_Unir::LEVEL)
                                   .runtimeField("_ARRAY_FITXES", &Game8_Unir::_ARRAY_FITXES)
                                   .field("imatge", &Game8_Unir::imatge)
                                   .field("zona_crear_puntos", &Game8_Unir::zona_crear_puntos)
                                   .needsChildren(pointChildren())
                                   .field("btnHelpCollider", &Game8_Unir::btnHelpCollider)
                                   .field("lineRenderer", &Game8_Unir::lineRenderer)
                                   .runtimeField("posWorld", &Game8_Unir::posWorld)
                                   .runtimeField("arraySonidoNumeros", &Game8_Unir::arraySonidoNumeros)
                                   .field("soundComplete", &Game8_Unir::soundComplete)
                                   .runtimeField("audioSrc", &Game8_Unir::audioSrc)
                                   .field("marcaSiguiente", &Game8_Unir::marcaSiguiente)
                                   .field("lineaFondo", &Game8_Unir::lineaFondo)
                                   .field("celebracion", &Game8_Unir::celebracion)
                                   .field("hoja", &Game8_Unir::hoja)
                                   .runtimeField("soundPalabra", &Game8_Unir::soundPalabra)
                                   .method("loadLevel", &Game8_Unir::loadLevel)
                                   .method("checkWin", &Game8_Unir::checkWin)
                                   .method("activeHelp", &Game8_Unir::activeHelp)
                                   .method("decirPalabra", &Game8_Unir::decirPalabra)
                                   .method("pararCelebracion", &Game8_Unir::pararCelebracion)
                                   .routine("restart", &Game8_Unir::restart)
                                   .routine("openWinLayer", &Game8_Unir::openWinLayer);
