// The word games' pictures: one per word number and one per letter-table
// position, each drawable by the picture loader, with a transparent
// background, and no two alike.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "games/words/wordlist/WordList.h"
#include "pollywick/paths.h"
#include "tests/engine/util.h"

namespace {

// Checks one picture and returns its file's text; "" when it is unusable. A
// blank one (the space between two words) must draw nothing at all.
std::string checkPicture(const std::string& rel, bool blank = false) {
  SCOPED_TRACE(rel);
  std::string path = pw::findResource(rel, {".svg"});
  EXPECT_FALSE(path.empty()) << "missing";
  if (path.empty()) return "";
  std::string text = testutil::readFile(path);
  // The loader silently leaves these out, so a picture using them draws wrong.
  for (const char* unsupported : {"<text", "<filter", "<mask", "Gradient", "<image", "<use"})
    EXPECT_EQ(text.find(unsupported), std::string::npos) << unsupported;
  SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
  SDL_Surface* raw = IMG_LoadSizedSVG_RW(rw, 64, 64);
  SDL_RWclose(rw);
  EXPECT_NE(raw, nullptr) << IMG_GetError();
  if (!raw) return "";
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  int clear = 0, solid = 0;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      uint8_t a = static_cast<uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3];
      clear += a == 0;
      solid += a == 255;
    }
  const int total = s->w * s->h;
  SDL_FreeSurface(s);
  if (blank) {
    EXPECT_EQ(clear, total) << "a space shows nothing";
    return text;
  }
  EXPECT_GT(solid, total / 10) << "draws too little to be seen";
  EXPECT_GT(clear, 0) << "background is not transparent";
  return text;
}

TEST(WordPictures, PathsFollowTheNumbers) {
  EXPECT_EQ(wordPicture(0), "words/000");
  EXPECT_EQ(wordPicture(101), "words/101");
  EXPECT_EQ(letterPicture(7), "letters/07");
  EXPECT_EQ(letterPicture(39), "letters/39");
}

TEST(WordPictures, EveryWordHasItsOwnDrawablePicture) {
  std::map<std::string, int> seen;
  for (int i = 0; i < WordList::kWords; ++i) {
    std::string text = checkPicture("images/" + wordPicture(i));
    if (text.empty()) continue;
    auto [it, fresh] = seen.emplace(text, i);
    EXPECT_TRUE(fresh) << "words " << it->second << " and " << i << " show the same picture";
  }
  EXPECT_EQ(pw::findResource("images/" + wordPicture(WordList::kWords), {".svg"}), "") << "no picture past the list";
}

TEST(WordPictures, EveryLetterKeyHasItsOwnTile) {
  const std::vector<int>& keys = WordList::shared()->letters();
  ASSERT_EQ(keys.size(), static_cast<size_t>(WordList::kLetters));
  std::map<std::string, int> seen;
  for (int i = 0; i < WordList::kLetters; ++i) {
    std::string text = checkPicture("images/" + letterPicture(i), keys[static_cast<size_t>(i)] == ' ');
    if (text.empty()) continue;
    auto [it, fresh] = seen.emplace(text, i);
    EXPECT_TRUE(fresh) << "letters " << it->second << " and " << i << " share a tile";
  }
}

}  // namespace
