// Touch dispatch: the three events, their order, and lists that change
// while a dispatch runs.
#include <gtest/gtest.h>

#include "engine/input.h"
#include "engine/object.h"
#include "engine/script.h"
#include "shell/TouchScript.h"
#include "tests/harness.h"

namespace {

struct Recorder {
  std::vector<std::string> seen;
  void begin(TouchEventData& d) { seen.push_back("begin " + text(d)); }
  void move(TouchEventData& d) { seen.push_back("move " + text(d)); }
  void end(TouchEventData& d) { seen.push_back("end " + text(d)); }
  static std::string text(const TouchEventData& d) {
    return std::to_string(d.fingerId) + "@" + std::to_string(static_cast<int>(d.position.x)) + "," +
           std::to_string(static_cast<int>(d.position.y));
  }
  void subscribe() {
    TouchScript::OnTouchBegin += OnClickEvent::of<&Recorder::begin>(this);
    TouchScript::OnTouchMove += OnClickEvent::of<&Recorder::move>(this);
    TouchScript::OnTouchEnd += OnClickEvent::of<&Recorder::end>(this);
  }
};

// A scene holding dispatchers only, built in code.
struct Dispatch : ::testing::Test {
  Harness h;
  Recorder rec;
  void addDispatcher() {
    auto* o = h.engine().root().addChild(std::make_unique<pw::SceneObject>("Touch"));
    const pw::ScriptType* t = pw::ScriptRegistry::instance().find("TouchScript");
    auto s = t->create();
    pw::ScriptRegistry::attach(*s, *o, *t);
    o->addScript(std::move(s));
    o->setActive(false);
    o->setActive(true);
  }
};

TEST_F(Dispatch, PhasesMapToTheThreeEventsInTouchListOrder) {
  addDispatcher();
  rec.subscribe();
  pw::input().pointerDown(1, {10, 20});
  pw::input().pointerDown(2, {30, 40});
  h.frame();
  EXPECT_EQ(rec.seen, (std::vector<std::string>{"begin 1@10,20", "begin 2@30,40"}));
  rec.seen.clear();
  h.frame();  // both held still
  EXPECT_TRUE(rec.seen.empty());
  pw::input().pointerMove(2, {35, 45});
  pw::input().pointerUp(1, {10, 20}, /*cancelled=*/true);
  h.frame();
  EXPECT_EQ(rec.seen, (std::vector<std::string>{"end 1@10,20", "move 2@35,45"}));
  rec.seen.clear();
  pw::input().pointerUp(2, {35, 45});
  h.frame();
  h.frame();
  EXPECT_EQ(rec.seen, (std::vector<std::string>{"end 2@35,45"}));
}

TEST_F(Dispatch, SubscribedTwiceIsCalledTwiceAndUnsubscribeRemovesOne) {
  addDispatcher();
  rec.subscribe();
  TouchScript::OnTouchBegin += OnClickEvent::of<&Recorder::begin>(&rec);
  pw::input().pointerDown(0, {1, 1});
  h.frame();
  EXPECT_EQ(rec.seen.size(), 2u);
  TouchScript::OnTouchBegin -= OnClickEvent::of<&Recorder::begin>(&rec);
  TouchScript::OnTouchBegin -= OnClickEvent::of<&Recorder::end>(&rec);  // not in the list: no change
  EXPECT_EQ(TouchScript::OnTouchBegin.size(), 1u);
}

TEST_F(Dispatch, AHandlerThatUnsubscribesDuringDispatchDoesNotStopTheOthers) {
  struct SelfRemoving {
    Recorder* rec;
    void begin(TouchEventData&) {
      TouchScript::OnTouchBegin -= OnClickEvent::of<&SelfRemoving::begin>(this);
      TouchScript::OnTouchBegin -= OnClickEvent::of<&Recorder::begin>(rec);
    }
  } quitter{&rec};
  addDispatcher();
  TouchScript::OnTouchBegin += OnClickEvent::of<&SelfRemoving::begin>(&quitter);
  rec.subscribe();
  pw::input().pointerDown(0, {5, 5});
  h.frame();
  EXPECT_EQ(rec.seen.size(), 1u) << "the list the dispatch started with is called in full";
  EXPECT_EQ(TouchScript::OnTouchBegin.size(), 0u);
}

TEST_F(Dispatch, NoHandlersOrNoTouchesRaiseNothing) {
  addDispatcher();
  pw::input().pointerDown(0, {5, 5});
  h.frame();  // read and dropped
  rec.subscribe();
  h.frame();
  EXPECT_TRUE(rec.seen.empty());
}

TEST_F(Dispatch, TwoDispatchersRaiseEveryEventTwice) {
  addDispatcher();
  addDispatcher();
  rec.subscribe();
  pw::input().pointerDown(0, {5, 5});
  h.frame();
  EXPECT_EQ(rec.seen.size(), 2u);
}

}  // namespace
