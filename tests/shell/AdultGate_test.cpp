// The grown-ups' gate before every link that leaves the app: what it asks, how
// a child fails it, how a parent passes it, and a kiosk that opens nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pollywick/object.h"
#include "pollywick/platform.h"
#include "pollywick/settings.h"
#include "pollywick/ui.h"
#include "shell/GameHelper.h"
#include "shell/Language.h"
#include "shell/Links.h"
#include "tests/harness.h"
#include "tests/shell/gate.h"

namespace {

const std::vector<std::string>& links() { return pw::platform().openedLinks(); }

TEST(AdultGate, AsksForTwoNumbersWrittenAsWordsInTheChosenLanguage) {
  struct Case {
    int idioma;
    const char* asked;
  } cases[] = {{1, "Grown-ups only: touch three, then eight."},
               {2, "Solo para adultos: toca el tres y luego el ocho."},
               {3, "Só para adultos: toque no três e depois no oito."}};
  for (auto c : cases) {
    GameHelper::IDIOMA = c.idioma;
    EXPECT_EQ(AdultGate::questionFor(3, 8), c.asked);
  }
  // On screen: never a digit, which a small child might match to a key.
  Harness h("ParentalScreen");
  h.frame();
  for (int i = 0; i < 20; ++i) {
    gate(h).close();
    ASSERT_TRUE(h.tap("Canvas/Page/Links/List/Rate"));
    ASSERT_TRUE(gateShown(h));
    const std::string q = gate(h).question->text;
    EXPECT_EQ(q.find_first_of("0123456789"), std::string::npos) << q;
    EXPECT_NE(gate(h).first, gate(h).second);
  }
}

// Every way out of the app waits behind the gate; the right answer opens it.
TEST(AdultGate, EveryLinkWaitsForTheRightAnswer) {
  struct Case {
    const char* scene;
    const char* opens;  // a dialog to open first, by a method of "Menu"
    const char* button;
    std::string link;
  } cases[] = {
      {"MainMenu", "openRateDialog", "Canvas/RateDialog/Panel/Yes", "details?id="},
      {"ParentalScreen", "", "Canvas/Page/Links/List/Rate", "details?id="},
      {"ParentalScreen", "", "Canvas/Page/Links/List/MoreGames", "search?q=pub:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Harness h(c.scene);
    h.frame();
    if (*c.opens) h.call("Menu", c.opens);
    ASSERT_TRUE(h.tap(c.button));
    h.frame();
    EXPECT_TRUE(gateShown(h)) << "the gate asks first";
    EXPECT_TRUE(links().empty()) << "nothing opened yet";
    if (*c.opens) {
      EXPECT_FALSE(h.object("Canvas/RateDialog")->activeSelf()) << "the dialog is gone";
    }
    answerGate(h);
    EXPECT_FALSE(gateShown(h));
    ASSERT_EQ(links().size(), 1u);
    EXPECT_EQ(links()[0].rfind("https://", 0), 0u);
    EXPECT_NE(links()[0].find(c.link), std::string::npos) << links()[0];
  }
}

// A child touching keys at random: a wrong key asks anew, the third wrong
// one closes the gate, which then stays shut for a while, longer each time;
// the close button always works; nothing opens.
TEST(AdultGate, WrongKeysAskAnewAndTheThirdClosesIt) {
  Harness h("ParentalScreen");
  h.frame();
  ASSERT_TRUE(h.tap("Canvas/Page/Links/List/MoreGames"));
  for (int wrong = 1; wrong <= AdultGate::kTries; ++wrong) {
    SCOPED_TRACE(wrong);
    ASSERT_TRUE(gateShown(h));
    const int first = gate(h).first, second = gate(h).second;
    touchKey(h, first);
    EXPECT_EQ(gate(h).entered, 1);
    touchKey(h, first);  // the first again, not the second
    EXPECT_EQ(gate(h).entered, 0);
    EXPECT_EQ(gate(h).wrong, wrong);
    (void)second;
  }
  EXPECT_FALSE(gateShown(h)) << "three wrong answers close it";
  touchKey(h, gate(h).first);
  EXPECT_TRUE(links().empty());

  // Then shut for a while, or a child tapping at random passes within
  // minutes: it says so, and no key opens it, not even every one in turn.
  auto shut = [&] {
    EXPECT_TRUE(h.tap("Canvas/Page/Links/List/MoreGames"));
    EXPECT_TRUE(gateShown(h));
    EXPECT_EQ(gate(h).question->text, Language::pick(Texts::kGateWait));
    for (int d = 1; d <= 9; ++d) touchKey(h, d);
    EXPECT_TRUE(links().empty());
    EXPECT_TRUE(h.tap(kGate + "/Overlay/Panel/Close"));
  };
  shut();
  h.advance(AdultGate::kShutSeconds - 1);
  ASSERT_TRUE(h.tap("Canvas/Page/Links/List/MoreGames"));
  EXPECT_EQ(gate(h).question->text, Language::pick(Texts::kGateWait));
  // Left open on the wait, it asks by itself once the wait is over.
  h.advance(1.1);
  ASSERT_TRUE(gateShown(h));
  EXPECT_EQ(gate(h).wrong, 0) << "a new try starts afresh";
  EXPECT_NE(gate(h).question->text, Language::pick(Texts::kGateWait));
  EXPECT_EQ(gate(h).question->text, AdultGate::questionFor(gate(h).first, gate(h).second));
  // Three wrong again: shut twice as long.
  for (int wrong = 0; wrong < AdultGate::kTries; ++wrong) touchKey(h, gate(h).first == 1 ? 2 : 1);
  EXPECT_FALSE(gateShown(h));
  EXPECT_NEAR(AdultGate::shutFor(), 2 * AdultGate::kShutSeconds, 0.1);
  h.advance(2 * AdultGate::kShutSeconds + 0.1);
  ASSERT_TRUE(h.tap("Canvas/Page/Links/List/MoreGames"));
  answerGate(h);
  EXPECT_EQ(links().size(), 1u);
  // A right answer forgets the wrong ones: three more shut it for the first time's while.
  ASSERT_TRUE(h.tap("Canvas/Page/Links/List/MoreGames"));
  for (int wrong = 0; wrong < AdultGate::kTries; ++wrong) touchKey(h, gate(h).first == 1 ? 2 : 1);
  EXPECT_NEAR(AdultGate::shutFor(), AdultGate::kShutSeconds, 0.1);
}

// With keys the gate is the same gate: the focus goes into it, a parent
// reaches the two keys and presses them; Escape closes it and gives the
// focus back to the button that asked.
TEST(AdultGate, KeysGoIntoTheGateAndEscapeClosesIt) {
  Harness h("ParentalScreen");
  h.frame();
  ASSERT_TRUE(h.tabTo("Canvas/Page/Links/List/Rate"));
  h.key("enter");
  h.frame();
  ASSERT_TRUE(gateShown(h));
  EXPECT_EQ(h.focus().rfind(kGate + "/", 0), 0u) << h.focus();
  h.key("escape");
  h.frame();
  EXPECT_FALSE(gateShown(h));
  EXPECT_EQ(h.focus(), "Canvas/Page/Links/List/Rate");
  EXPECT_TRUE(links().empty());

  h.key("enter");
  h.frame();
  for (int digit : {gate(h).first, gate(h).second}) {
    ASSERT_TRUE(h.tabTo(kGate + "/Overlay/Panel/Keys/" + std::to_string(digit)));
    h.key("space");
  }
  EXPECT_FALSE(gateShown(h));
  ASSERT_EQ(links().size(), 1u);
}

// A classroom kiosk opens no link at all, gate or none: the rate dialog's yes
// only closes it, and the store buttons ask nothing.
TEST(AdultGate, AKioskOpensNoLink) {
  HarnessOptions o;
  o.kiosk = true;
  {
    Harness h("MainMenu", o);
    h.frame();
    h.call("Menu", "openRateDialog");
    ASSERT_TRUE(h.tap("Canvas/RateDialog/Panel/Yes"));
    EXPECT_FALSE(h.object("Canvas/RateDialog")->activeSelf());
    EXPECT_FALSE(gateShown(h));
  }
  Harness h("ParentalScreen", o);
  h.frame();
  for (const char* m : {"openRate", "openLinkMarvolt"}) {
    ASSERT_TRUE(h.call("Helper", m));
    EXPECT_FALSE(gateShown(h)) << m;
  }
  EXPECT_FALSE(pw::platform().openURL("https://example.org/")) << "not even asked directly";
  EXPECT_TRUE(links().empty());
}

}  // namespace
