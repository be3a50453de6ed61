// The parents' page: store links, sharing, the consent dialog, credits.
#include <gtest/gtest.h>

#include "engine/object.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "engine/ui.h"
#include "shell/GameHelper.h"
#include "shell/Links.h"
#include "tests/harness.h"
#include "tests/shell/fakes.h"

namespace {

TEST(ParentalScreen, LabelsFollowTheChosenLanguage) {
  struct Case {
    int idioma;
    const char *rate, *more, *share, *title;
  } cases[] = {{1, "Rate", "More games", "Share", "For parents"},
               {2, "Puntuar", "Más juegos", "Compartir", "Para madres y padres"},
               {3, "Avalie", "Mais jogos", "Compartilhar", "Para mães e pais"}};
  for (auto c : cases) {
    Harness h;
    GameHelper::IDIOMA = c.idioma;
    ASSERT_TRUE(h.load("ParentalScreen"));
    h.frame();
    EXPECT_EQ(h.object("Canvas/Rate/Label")->text->text, c.rate);
    EXPECT_EQ(h.object("Canvas/MoreGames/Label")->text->text, c.more);
    EXPECT_EQ(h.object("Canvas/Share/Label")->text->text, c.share);
    EXPECT_EQ(h.object("Canvas/Title")->text->text, c.title);
  }
}

TEST(ParentalScreen, ConsentAnswerIsStoredAndTheDialogCloses) {
  for (bool accept : {true, false}) {
    Harness h("ParentalScreen");
    h.frame();
    h.tap("Canvas/Privacy");
    ASSERT_TRUE(h.object("Canvas/Consent")->activeSelf());
    h.tap(accept ? "Canvas/Consent/Panel/Accept" : "Canvas/Consent/Panel/Refuse");
    EXPECT_FALSE(h.object("Canvas/Consent")->activeSelf());
    EXPECT_EQ(GameHelper::GDPR_ACCEPTED, accept);
    EXPECT_EQ(pw::settings().GetInt("GDPR_ACCEPTED", -1), accept ? 1 : 0);
  }
}

TEST(ParentalScreen, StoreButtonsOpenTheStoresWebPages) {
  Harness h("ParentalScreen");
  h.frame();
  h.tap("Canvas/Rate");
  h.tap("Canvas/MoreGames");
  auto links = pw::platform().openedLinks();
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0], desktopAddressOf(GameHelper::URL_ANDROID_MARKET_GAME));
  EXPECT_EQ(links[0].rfind("https://", 0), 0u);
  EXPECT_NE(links[0].find("/store/apps/details?id="), std::string::npos);
  EXPECT_NE(links[1].find("/store/search?q=pub:"), std::string::npos);
}

TEST(Links, OnlyWebAndStoreLinksOpen) {
  GameHelper::ResetStatics();
  struct Case {
    std::string link;
    bool opens;
  } cases[] = {{"https://example.org/page", true},
               {"http://example.org", true},
               {"market://details?id=org.pollywick.app", true},
               {"market://search?q=pub:Marvolt", true},
               {"", false},
               {"file:///etc/passwd", false},
               {"javascript:alert(1)", false},
               {"market://unknown", false},
               {"https://", false},
               {"https:///etc/passwd", false},
               {"https://example.org/a b", false},
               {"https://example.org/\"; rm -rf ~", false},
               {"ftp://example.org", false}};
  for (auto& c : cases) {
    Harness h;
    EXPECT_EQ(openStoreLink(c.link), c.opens) << c.link;
    EXPECT_EQ(pw::platform().openedLinks().size(), c.opens ? 1u : 0u) << c.link;
    if (!c.opens) {
      EXPECT_EQ(h.dump()["log"].back(), "refused link: " + c.link);
    }
  }
}

TEST(Share, AndroidIntentCarriesExactlyTitleTextAndSubjectAsPlainText) {
  Harness h("ParentalScreen");
  auto bridge = std::make_unique<RecordingBridge>();
  RecordingBridge* calls = bridge.get();
  pw::platform().setAndroid(std::move(bridge));
  h.frame();
  h.tap("Canvas/Share");
  const std::string I = "android.content.Intent.";
  std::vector<std::string> expected = {
      "new android.content.Intent",
      "#1 setAction(" + I + "ACTION_SEND)",
      "#1 putExtra(" + I + "EXTRA_TITLE, Pollywick 3)",
      "#1 putExtra(" + I + "EXTRA_TEXT, " + GameHelper::URL_ANDROID_PLAYSTORE_GAME + ")",
      "#1 putExtra(" + I + "EXTRA_SUBJECT, Marvolt games)",
      "#1 setType(text/plain)",
      "#100 startActivity(#1)"};
  EXPECT_EQ(calls->calls, expected);
  EXPECT_TRUE(pw::platform().clipboard().empty());
}

TEST(Share, DesktopCopiesTheLinkAndSaysSoInTheChosenLanguage) {
  struct Case {
    int idioma;
    const char* note;
  } cases[] = {{1, "Link copied! Paste it to share."},
               {2, "¡Enlace copiado! Pégalo para compartirlo."},
               {3, "Link copiado! Cole para compartilhar."}};
  for (auto c : cases) {
    Harness h("ParentalScreen");
    GameHelper::IDIOMA = c.idioma;
    h.frame();
    h.tap("Canvas/Share");
    EXPECT_EQ(pw::platform().clipboard(), GameHelper::URL_ANDROID_PLAYSTORE_GAME);
    EXPECT_EQ(pw::platform().toastText(), c.note);
    h.advance(4);
    EXPECT_TRUE(pw::platform().toastText().empty()) << "the note goes away by itself";
  }
}

TEST(ParentalScreen, ShowsTheCreditsAndGoesHome) {
  Harness h("ParentalScreen");
  h.frame();
  const std::string credits = h.object("Canvas/Credits/Body")->text->text;
  EXPECT_NE(credits.find("CC BY 4.0"), std::string::npos);
  EXPECT_NE(credits.find("Andika"), std::string::npos);
  EXPECT_EQ(credits.find('|'), std::string::npos) << "tables are left out";
  h.tap("Canvas/Home");
  h.frame();
  EXPECT_EQ(h.engine().sceneName(), "MainMenu");
}

}  // namespace
