// Object lifetime: what a script kept or registered (handles, tweens, timed
// routines, delayed calls, click listeners) never reaches an object once it
// is destroyed, and a click that destroys its own button or leaves the scene
// is safe. Run under AddressSanitizer, any call into a freed script fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/scheduler.h"
#include "engine/core/tween.h"
#include "pollywick/api.h"
#include "pollywick/object.h"
#include "pollywick/script.h"
#include "pollywick/ui.h"
#include "tests/harness.h"

namespace {

// A probe script on the Owner object holds handles to two other objects and counts each note it
// makes, so a test can tell whether anything still reaches it. The fixture loads the scene, zeroes
// the counter and runs one frame. Tests then start work through the script, destroy one of the
// objects involved, let time pass and check that the count stood still.
struct LifeProbe : pw::Script {
  pw::ObjectRef target;
  pw::ObjectRef button;
  std::vector<std::string> seen;  // lives in the script: a call after it is freed is a use-after-free
  // Static, so that it can still be read once the script itself has been freed.
  static int calls;

  void note(std::string what) {
    seen.push_back(what);
    ++calls;
  }
  // The tween hangs on target, but both callbacks capture this script, so the death of either
  // object has to end it.
  void tweenTarget() {
    tweenValue(
        target, "slide", 0, 1, 1.f, pw::Ease::Linear, [this](float) { note("progress"); }, [this] { note("done"); });
  }
  void listen() {
    addClickListener(button, [this] { note("listener"); });
  }
  // The note comes before the destroys, so a click that gets here counts exactly once.
  void destroyEverything() {
    note("destroy");
    pw::destroy(button);
    pw::destroy(self());
  }
  void leave() { pw::requestScene("TestLayout"); }
  void later() { note("later"); }
  // Everything after the wait uses the script's members, so resuming the routine once the script
  // is gone would touch freed memory.
  pw::Routine waitThenNote(float t) {
    co_await pw::seconds(t);
    note("woke");
  }
};
int LifeProbe::calls = 0;
// These strings are the names by which startCoroutine("waitThenNote") and invoke("later") find the
// members, so renaming one means changing both places.
const bool registered = pw::ScriptClass<LifeProbe>("LifeProbe")
                            .field("target", &LifeProbe::target)
                            .field("button", &LifeProbe::button)
                            .method("destroyEverything", &LifeProbe::destroyEverything)
                            .method("note", &LifeProbe::note)
                            .method("leave", &LifeProbe::leave)
                            .method("later", &LifeProbe::later)
                            .routine("waitThenNote", &LifeProbe::waitThenNote);

struct Lifetime : ::testing::Test {
  Harness h{"TestLifetime"};
  // Declared after the harness because it is looked up in it. It refers straight to the script and
  // dangles once Owner is freed; from then on tests may only use the static counter.
  LifeProbe& probe = *h.object("Owner")->script<LifeProbe>();
  void SetUp() override {
    LifeProbe::calls = 0;
    h.frame();
  }
};

TEST_F(Lifetime, AHandleResolvesToNothingFromTheMomentItsObjectIsDestroyed) {
  pw::ObjectRef t = probe.target;
  ASSERT_TRUE(t);
  pw::ImageRef knobImage = probe.button;
  ASSERT_NE(knobImage.get(), nullptr);
  EXPECT_EQ(pw::Ref<pw::Text>(probe.button).get(), nullptr) << "a component the object lacks";
  pw::destroy(t);
  EXPECT_FALSE(t) << "asked for: gone at once, freed at the end of the frame";
  h.frame();
  EXPECT_FALSE(t);
  EXPECT_EQ(h.fields("LifeProbe")["target"], nullptr);
}

TEST_F(Lifetime, APlayerHandleIsTrueWhileItsObjectLivesAndAskingMakesNoPlayer) {
  pw::SceneObject* target = probe.target.get();
  ASSERT_FALSE(target->audio) << "the fixture's target has no player yet";
  pw::PlayerRef player = probe.target;
  EXPECT_TRUE(player);
  EXPECT_FALSE(target->audio) << "testing the handle made a player";
  // A null clip will do: the test is about the player coming into being, not about sound.
  player->playOneShot(nullptr);
  EXPECT_TRUE(target->audio) << "playing makes it";
  pw::destroy(probe.target);
  EXPECT_FALSE(player);
}
TEST_F(Lifetime, ATweenStopsWithItsTargetOrWithTheScriptThatStartedIt) {
  enum Gone { TheTarget, TheOwner };
  for (Gone gone : {TheTarget, TheOwner}) {
    SCOPED_TRACE(gone == TheTarget ? "target destroyed" : "owner destroyed");
    // Each round destroys an object of the scene, so the next needs a fresh one.
    Harness run("TestLifetime");
    LifeProbe::calls = 0;
    run.object("Owner")->script<LifeProbe>()->tweenTarget();
    // A quarter of the way through the one-second tween: progress has been noted, completion has
    // not. The two seconds run later go well past its end.
    run.advance(0.25);
    int before = LifeProbe::calls;
    EXPECT_GT(before, 0);
    pw::destroy(pw::find(gone == TheTarget ? "Target" : "Owner"));
    run.advance(2);
    EXPECT_EQ(LifeProbe::calls, before) << "no progress or completion after the object went";
    // The tween must be removed, not merely kept quiet.
    EXPECT_EQ(pw::tweens().count(), 0u);
  }
}

TEST_F(Lifetime, RoutinesAndDelayedCallsOfADestroyedObjectNeverRun) {
  probe.startCoroutine("waitThenNote", 0.5f);
  probe.invoke("later", 0.5f);
  probe.invokeRepeating("later", 0.25f, 0.25f);
  // Stops short of the earliest due time, 0.25, so all three calls are still pending when their
  // owner goes. The two seconds after that pass every due time.
  h.advance(0.125);
  pw::destroy(probe.self());
  h.advance(2);
  EXPECT_EQ(LifeProbe::calls, 0);
  EXPECT_EQ(pw::scheduler().routineCount(), 0u);
  EXPECT_EQ(pw::scheduler().invokeCount(), 0u);
}

TEST_F(Lifetime, AClickThatDestroysItsButtonAndScriptStopsThere) {
  probe.listen();
  ASSERT_TRUE(h.tap("Canvas/Knob"));
  EXPECT_EQ(LifeProbe::calls, 1) << "the destroying binding ran; the second binding and the listener did not";
  EXPECT_EQ(h.object("Canvas/Knob"), nullptr);
  EXPECT_EQ(h.object("Owner"), nullptr);
}

TEST_F(Lifetime, AListenerOwnedByADestroyedScriptIsNeverCalled) {
  probe.listen();
  // The frame that follows lets the object be freed before the tap, so the click meets a script
  // that is really gone.
  h.engine().destroy(h.object("Owner"));
  h.frame();
  // The button stays; its bindings name the gone script and do nothing.
  ASSERT_TRUE(h.tap("Canvas/Knob"));
  EXPECT_EQ(LifeProbe::calls, 0);
  EXPECT_NE(h.object("Canvas/Knob"), nullptr);
}

TEST_F(Lifetime, AClickThatLeavesTheSceneChangesItAtTheEndOfTheFrame) {
  ASSERT_TRUE(h.tap("Canvas/Leave"));
  // The change is already visible when tap returns; the extra frame shows that the new scene runs.
  EXPECT_EQ(h.engine().sceneName(), "TestLayout");
  h.frame();
}

}  // namespace
