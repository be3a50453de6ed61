// Touch dispatch: the three events, their order, and lists that change
// while a dispatch runs.
#include <gtest/gtest.h>

#include "engine/core/tree.h"
#include "engine/input/input.h"
#include "pollywick/object.h"
#include "pollywick/script.h"
#include "shell/TouchScript.h"
#include "tests/harness.h"

namespace {

// Handlers belong to scripts on objects, as the games' do.
struct Recorder : pw::Script {
  // The log of calls in the order they came. Tests clear it between steps to look at one frame at
  // a time.
  std::vector<std::string> seen;
  void begin(TouchEventData& d) { seen.push_back("begin " + text(d)); }
  void move(TouchEventData& d) { seen.push_back("move " + text(d)); }
  void end(TouchEventData& d) { seen.push_back("end " + text(d)); }
  static std::string text(const TouchEventData& d) {
    // Gives entries such as "begin 1@10,20". The casts drop fractions, so the tests use whole
    // coordinates.
    return std::to_string(d.fingerId) + "@" + std::to_string(static_cast<int>(d.position.x)) + "," +
           std::to_string(static_cast<int>(d.position.y));
  }
  // Adds one entry to each of the three lists every time it is called, with no check for an
  // earlier one. The lists are static, so all dispatchers share them.
  void subscribe() {
    TouchScript::OnTouchBegin += OnClickEvent::of<&Recorder::begin>(this);
    TouchScript::OnTouchMove += OnClickEvent::of<&Recorder::move>(this);
    TouchScript::OnTouchEnd += OnClickEvent::of<&Recorder::end>(this);
  }
};
// Registers the type by name before any test runs; add() looks it up under exactly this name.
const bool registered = pw::ScriptClass<Recorder>("TouchRecorder");

// A scene holding dispatchers and recorders only, built in code.
struct Dispatch : ::testing::Test {
  Harness h;
  // Must stay below h: members are initialised in the order they are declared, and add() already
  // needs the harness.
  Recorder& rec = add<Recorder>("Recorder", "TouchRecorder");
  template <class T> T& add(const char* name, const char* type) {
    auto* o = pw::SceneTree::addChild(h.engine().root(), std::make_unique<pw::SceneObject>(name));
    const pw::ScriptType* t = pw::ScriptRegistry::instance().find(type);
    // The cast is not checked, so T has to be the class registered under the given type name.
    T& made = *static_cast<T*>(pw::SceneTree::addScript(*o, *t));
    // Comes after addScript, so that the object is activated with the script already on it.
    o->setActive(false);
    o->setActive(true);
    return made;
  }
  void addDispatcher() { add<TouchScript>("Touch", "TouchScript"); }
};

TEST_F(Dispatch, PhasesMapToTheThreeEventsInTouchListOrder) {
  addDispatcher();
  rec.subscribe();
  pw::inputDevice().pointerDown(1, {10, 20});
  pw::inputDevice().pointerDown(2, {30, 40});
  h.frame();
  EXPECT_EQ(rec.seen, (std::vector<std::string>{"begin 1@10,20", "begin 2@30,40"}));
  rec.seen.clear();
  h.frame();  // both held still
  EXPECT_TRUE(rec.seen.empty());
  pw::inputDevice().pointerMove(2, {35, 45});
  // Finger 1 is lifted after finger 2 has moved, yet its end is expected first: the order is that
  // of the touch list, not that of the input calls. A cancelled touch counts as an ended one.
  pw::inputDevice().pointerUp(1, {10, 20}, /*cancelled=*/true);
  h.frame();
  EXPECT_EQ(rec.seen, (std::vector<std::string>{"end 1@10,20", "move 2@35,45"}));
  rec.seen.clear();
  pw::inputDevice().pointerUp(2, {35, 45});
  h.frame();
  // The extra frame shows that an end is raised once and not repeated.
  h.frame();
  EXPECT_EQ(rec.seen, (std::vector<std::string>{"end 2@35,45"}));
}

TEST_F(Dispatch, SubscribedTwiceIsCalledTwiceAndUnsubscribeRemovesOne) {
  addDispatcher();
  rec.subscribe();
  TouchScript::OnTouchBegin += OnClickEvent::of<&Recorder::begin>(&rec);
  pw::inputDevice().pointerDown(0, {1, 1});
  h.frame();
  EXPECT_EQ(rec.seen.size(), 2u);
  TouchScript::OnTouchBegin -= OnClickEvent::of<&Recorder::begin>(&rec);
  TouchScript::OnTouchBegin -= OnClickEvent::of<&Recorder::end>(&rec);  // not in the list: no change
  // Two begin entries less one leaves one. The second removal named a different method and so
  // matched nothing.
  EXPECT_EQ(TouchScript::OnTouchBegin.size(), 1u);
}

TEST_F(Dispatch, AHandlerThatUnsubscribesDuringDispatchDoesNotStopTheOthers) {
  struct SelfRemoving : Recorder {
    Recorder* rec = nullptr;
    void quit(TouchEventData&) {
      // Takes both this handler and the recorder's off the list while that list is being called.
      TouchScript::OnTouchBegin -= OnClickEvent::of<&SelfRemoving::quit>(this);
      TouchScript::OnTouchBegin -= OnClickEvent::of<&Recorder::begin>(rec);
    }
  };
  [[maybe_unused]] static const bool reg = pw::ScriptClass<SelfRemoving>("TouchQuitter");
  auto& quitter = add<SelfRemoving>("Quitter", "TouchQuitter");
  quitter.rec = &rec;
  addDispatcher();
  // Subscribed before the recorder so that it runs first; the other way round, the recorder would
  // have been called before its removal and the test would prove nothing.
  TouchScript::OnTouchBegin += OnClickEvent::of<&SelfRemoving::quit>(&quitter);
  rec.subscribe();
  pw::inputDevice().pointerDown(0, {5, 5});
  h.frame();
  EXPECT_EQ(rec.seen.size(), 1u) << "the list the dispatch started with is called in full";
  EXPECT_EQ(TouchScript::OnTouchBegin.size(), 0u);
}

TEST_F(Dispatch, WithoutHandlersTouchesAreDroppedAndReachNoLaterHandler) {
  addDispatcher();
  pw::inputDevice().pointerDown(0, {5, 5});
  h.frame();
  pw::inputDevice().pointerMove(0, {6, 6});
  h.frame();
  EXPECT_EQ(TouchScript::OnTouchBegin.size(), 0u);
  rec.subscribe();
  h.frame();  // the finger is held still: its old begin and move are not replayed
  EXPECT_TRUE(rec.seen.empty());
  pw::inputDevice().pointerUp(0, {6, 6});
  h.frame();
  // The end arrives without a begin or move before it. A handler that subscribes in the middle of
  // a touch must cope with that.
  EXPECT_EQ(rec.seen, (std::vector<std::string>{"end 0@6,6"}));
}

TEST_F(Dispatch, FramesWithoutTouchesRaiseNothing) {
  addDispatcher();
  rec.subscribe();
  h.advance(0.5);
  EXPECT_TRUE(rec.seen.empty());
}

TEST_F(Dispatch, AHandlerWhoseObjectIsDestroyedIsNeverCalled) {
  auto& doomed = add<Recorder>("Doomed", "TouchRecorder");
  addDispatcher();
  // Subscribed ahead of the live recorder, so a dead entry stands in front of one that must still
  // be reached.
  doomed.subscribe();  // and never unsubscribes
  rec.subscribe();
  h.engine().destroy(h.object("Doomed"));
  pw::inputDevice().pointerDown(0, {5, 5});
  h.frame();  // the destroyed recorder is freed at the end of this frame; ASan would catch a call after it
  pw::inputDevice().pointerUp(0, {5, 5});
  h.frame();
  EXPECT_EQ(rec.seen, (std::vector<std::string>{"begin 0@5,5", "end 0@5,5"}));
  rec.subscribe();  // a new subscription drops the dead entries
  // Both entries belong to the live recorder, from its two subscriptions; the destroyed one's is
  // gone.
  EXPECT_EQ(TouchScript::OnTouchBegin.size(), 2u);
}

TEST_F(Dispatch, TwoDispatchersRaiseEveryEventTwice) {
  addDispatcher();
  addDispatcher();
  rec.subscribe();
  pw::inputDevice().pointerDown(0, {5, 5});
  h.frame();
  // Each dispatcher reads the same touch and calls the same shared list, so a scene should hold
  // just one.
  EXPECT_EQ(rec.seen.size(), 2u);
}

}  // namespace
