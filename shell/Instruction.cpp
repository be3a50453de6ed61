#include "Instruction.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "GameHelper.h"
#include "TouchScript.h"
#include "pollywick/api.h"
#include "pollywick/audio.h"
#include "pollywick/object.h"
#include "pollywick/ui.h"

std::string Instruction::clipOf(const std::string& phrase) {
  const int l = GameHelper::IDIOMA >= 1 && GameHelper::IDIOMA <= 3 ? GameHelper::IDIOMA : 1;
  return "frases/" + std::to_string(l) + "/" + phrase;
}

void Instruction::start() {
  audioSrc = self();
  if (phrase.empty()) return;
  clip_ = pw::loadClip(clipOf(phrase));
  invoke("speak", delay);
}

void Instruction::speak() {
  if (!audioSrc || !clip_) return;
  // Asked again while speaking: from the start, not twice over itself.
  audioSrc->stop();
  audioSrc->playOneShot(clip_);
}

// ---- The hand ------------------------------------------------------------------

namespace {
struct Key {
  float t, along, press, alpha;
};
// A tap: comes in over the spot, presses it, lifts, waits, fades.
constexpr Key kTapKeys[] = {{0, 0, 0, 0},     {0.25f, 0, 0, 1}, {0.45f, 0, 1, 1},
                            {0.65f, 0, 0, 1}, {1.1f, 0, 0, 1},  {DemoHand::kTapLoop, 0, 0, 0}};
// A drag: comes in over the first thing, presses it, carries it to the
// second, lets go, fades, and waits a moment.
constexpr Key kDragKeys[] = {{0, 0, 0, 0},
                             {0.3f, 0, 0, 1},
                             {0.5f, 0, 1, 1},
                             {1.6f, 1, 1, 1},
                             {1.8f, 1, 0, 1},
                             {2.2f, 1, 0, 0},
                             {DemoHand::kDragLoop, 1, 0, 0}};

float smooth(float k) {
  k = std::clamp(k, 0.f, 1.f);
  return k * k * (3 - 2 * k);
}
pw::Vec2 mix(pw::Vec2 a, pw::Vec2 b, float k) { return a + (b - a) * k; }
}  // namespace

void DemoHand::onEnable() { TouchScript::subscribe(this); }
void DemoHand::onDisable() { TouchScript::unsubscribe(this); }

void DemoHand::start() {
  pose(spot(), 0, 0);
  if (tapAtStart) begin(false);
}

void DemoHand::drag(pw::ObjectRef from, pw::ObjectRef to) {
  from_ = from;
  to_ = to;
  begin(true);
}

void DemoHand::tapOn(pw::ObjectRef target) {
  from_ = target;
  to_ = {};
  begin(false);
}

void DemoHand::begin(bool dragging) {
  if (touched_) return;  // the child has started playing
  dragging_ = dragging;
  showing_ = true;
  pose(spot(), 0, 0);
  // One tween for the whole show, so the engine knows the screen moves: its
  // value is the time into the gesture, waiting below zero.
  const float loop = dragging_ ? kDragLoop : kTapLoop;
  const float length = loop * static_cast<float>(std::max(1, loops));
  tweenValue(
      self(), "DemoHand", -startDelay, length, startDelay + length, pw::Ease::Linear,
      [this, loop](float t) { step(t < 0 ? -1 : std::fmod(t, loop)); }, [this] { hide(); });
}

void DemoHand::hide() {
  showing_ = false;
  stopTween(self(), "DemoHand");
  pose(gameObject().position().xy(), 0, 0);
  if (pw::SceneObject* c = gameObject().findChild("Carried")) c->setActive(false);
}

pw::Vec2 DemoHand::spot() {
  if (from_) return from_->worldCenter();
  pw::SceneObject& o = gameObject();
  const pw::Vec3 was = o.localPosition();
  o.applyLayout();
  const pw::Vec2 at = o.position().xy();
  o.setLocalPosition(was);
  return at;
}

void DemoHand::OnTouchBegin(TouchEventData&) {
  touched_ = true;
  if (showing()) hide();
}

// The fingertip at `at`, pressed in by `press` (0 .. 1), at opacity `alpha`.
void DemoHand::pose(pw::Vec2 at, float press, float alpha) {
  const float lift = 46 * pw::canvasScale() * (1 - press);
  gameObject().setPosition({at.x, at.y + lift, 0});
  const float s = 1 - 0.12f * press;
  gameObject().setLocalScale({s, s, 1});
  pw::SceneObject* picture = gameObject().image ? &gameObject() : gameObject().findChild("Picture");
  if (picture && picture->image) picture->image->color.a = alpha;
}

// `t` seconds into one loop of the gesture; below zero, not shown yet.
void DemoHand::step(float t) {
  // What it shows may have gone (a new board, a popped balloon): then it goes too.
  if ((dragging_ && (!from_ || !to_)) || (!dragging_ && from_.id() && !from_)) {
    hide();
    return;
  }
  if (t < 0) return;
  // Between two keys everything eases; `along` goes from the first thing (0)
  // to the second (1).
  const std::span<const Key> keys = dragging_ ? std::span<const Key>(kDragKeys) : std::span<const Key>(kTapKeys);
  size_t k = 1;
  while (k + 1 < keys.size() && keys[k].t < t) ++k;
  const Key &p = keys[k - 1], &q = keys[k];
  const float e = smooth((t - p.t) / std::max(1e-6f, q.t - p.t));
  auto at = [&](float x, float y) { return x + (y - x) * e; };
  const pw::Vec2 a = dragging_ ? from_->worldCenter() : spot();
  const pw::Vec2 b = dragging_ ? to_->worldCenter() : a;
  const float press = at(p.press, q.press), alpha = at(p.alpha, q.alpha);
  pose(mix(a, b, at(p.along, q.along)), press, alpha);
  if (dragging_) carry(press * alpha);
}

// While the finger is down a copy of what it drags comes along, as large as
// the original, under the finger.
void DemoHand::carry(float alpha) {
  pw::SceneObject* c = gameObject().findChild("Carried");
  if (!c || !c->image || !from_->image) return;
  c->setActive(alpha > 0.01f);
  c->image->picture = from_->image->picture;
  c->image->color = {1, 1, 1, alpha * 0.9f};
  const pw::Vec2 own = gameObject().lossyScale(), theirs = from_->lossyScale();
  if (own.x > 0 && own.y > 0) c->setSize({from_->size().x * theirs.x / own.x, from_->size().y * theirs.y / own.y});
}

static const bool registeredInstruction = pw::ScriptClass<Instruction>("Instruction")
                                              .field("phrase", &Instruction::phrase)
                                              .field("delay", &Instruction::delay)
                                              .runtimeField("audioSrc", &Instruction::audioSrc)
                                              .method("speak", &Instruction::speak);
static const bool registeredHand = pw::ScriptClass<DemoHand>("DemoHand")
                                       .field("tapAtStart", &DemoHand::tapAtStart)
                                       .field("startDelay", &DemoHand::startDelay)
                                       .field("loops", &DemoHand::loops)
                                       .method("hide", &DemoHand::hide);
