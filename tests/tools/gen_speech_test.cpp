// The speech generator: which clip says what (from the word data and the
// pronunciations), bad data refused with its path, only changed clips
// remade, and the build's clips all there, loadable and of a sane length.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/audio.h"
#include "tests/engine/util.h"
#include "tests/harness.h"

namespace fs = std::filesystem;

namespace {

// The folders come from macros set by the build, so the tests do not depend on the directory they
// are started from.
const fs::path kScript = fs::path(POLLYWICK_SOURCE_DIR) / "tools/gen_speech.sh";
const fs::path kFixtures = fs::path(POLLYWICK_TEST_FIXTURES) / "speech";
// Holds the clips the build has made. Tests that change clips work on a copy.
const fs::path kGenerated = POLLYWICK_GENERATED_DIR;
const fs::path kWords = fs::path(POLLYWICK_SOURCE_DIR) / "resources/words/words.json";
const fs::path kAnimals = fs::path(POLLYWICK_SOURCE_DIR) / "resources/words/animals.json";
const fs::path kPhrases = fs::path(POLLYWICK_SOURCE_DIR) / "resources/speech/phrases.json";

using Result = testutil::Ran;

// The temporary stream is closed at the end of the statement, so the text is on disk before the
// script runs. An existing file is replaced.
void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

// Malformed JSON throws, which googletest reports as a failure of the running test.
nlohmann::json readJson(const fs::path& p) { return nlohmann::json::parse(testutil::readFile(p.string())); }

// Each test gets a fresh folder of its own, so edited data and remade clips cannot leak into
// another test.
struct GenSpeech : ::testing::Test {
  fs::path dir = makeTempDir();
  void TearDown() override { fs::remove_all(dir); }

  Result run(std::vector<std::string> args) {
    args.insert(args.begin(), kScript.string());
    return testutil::runProgram(args, dir.string());
  }
  // The fixture data, with any file swapped for another.
  std::vector<std::string> data(const std::string& words = "", const std::string& animals = "",
                                const std::string& pronunciation = "", const std::string& phrases = "") {
    // An empty argument stands for the fixture file, so a test names only the file it wants to
    // replace.
    return {"--words",         words.empty() ? (kFixtures / "words.json").string() : words,
            "--animals",       animals.empty() ? (kFixtures / "animals.json").string() : animals,
            "--pronunciation", pronunciation.empty() ? (kFixtures / "pronunciation.json").string() : pronunciation,
            "--phrases",       phrases.empty() ? (kFixtures / "phrases.json").string() : phrases};
  }
  // path -> text of each clip that --list announces.
  std::map<std::string, std::string> list(std::vector<std::string> args) {
    args.push_back("--list");
    Result r = run(args);
    // A function that returns a value cannot use ASSERT, so a failure is noted here and parsing
    // goes on with whatever was printed.
    EXPECT_EQ(r.code, 0) << r.err;
    std::map<std::string, std::string> clips;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
      // A line is path, tab, language, tab, text. If there is no tab at all, a + 1 wraps round to
      // 0 and the second search fails too, so checking b covers both missing tabs.
      auto a = line.find('\t'), b = line.find('\t', a + 1);
      EXPECT_NE(b, std::string::npos) << line;
      if (b == std::string::npos) continue;
      // The language column must equal the digit after the first slash of the path. In
      // "formes/1/2", tab, "1", tab, "swimming pool", the tabs are at 10 and 12 and both sides
      // read "1".
      EXPECT_EQ(line.substr(a + 1, b - a - 1), line.substr(line.find('/') + 1, 1)) << "language index " << line;
      // emplace refuses a path it already holds, which shows up a clip that is announced twice.
      EXPECT_TRUE(clips.emplace(line.substr(0, a), line.substr(b + 1)).second) << "twice: " << line;
    }
    return clips;
  }
};

TEST_F(GenSpeech, ListsAClipForEveryWordAnimalNumberLanguageNameAndPhrase) {
  // The fixtures hold three words, two animals and two phrases, each in three languages: 9 + 6 +
  // 300 numbers + 3 language names + 6 = 324.
  auto clips = list(data());
  EXPECT_EQ(clips.size(), 3u * 3 + 2u * 3 + 100u * 3 + 3 + 2u * 3)
      << "words, animals, numbers, language names, phrases";
  struct Case {
    const char* path;
    const char* says;
  } cases[] = {
      {"formes/1/1", "car"},    // word of column 0 is clip 1
      {"formes/2/3", "avión"},  // accents kept
      {"formes/3/3", "avião"},
      {"formes/1/2", "swimming pool"},  // the pronunciation, not the written form
      {"formes/2/2", "piscina"},
      {"animales/1/0", "zebra"},  // animals keep their index
      {"animales/3/0", "zébra"},  // an override of one language only
      {"animales/2/1", "estrella de mar"},
      {"numeros/1/translate_tts.1", "1"},
      {"numeros/3/translate_tts.100", "100"},
      {"idiomas/1", "English"},
      {"idiomas/2", "Español"},
      {"idiomas/3", "Português"},
      {"frases/1/win", "Good job!"},  // phrases by name
      {"frases/2/win", "¡Bien hecho!"},
      {"frases/3/frog", "Toque na tela!"},
  };
  for (auto c : cases) {
    // Must come before the lookup below, since operator[] would add a missing path with an empty
    // text.
    ASSERT_TRUE(clips.count(c.path)) << c.path;
    EXPECT_EQ(clips[c.path], c.says) << c.path;
  }
  // Three words give clips 1 to 3, so 0 and 4 must be absent; two animals give 0 and 1, so 2 must
  // be.
  EXPECT_FALSE(clips.count("formes/1/0")) << "clips of words count from 1";
  EXPECT_FALSE(clips.count("formes/1/4"));
  EXPECT_FALSE(clips.count("animales/1/2"));
}

TEST_F(GenSpeech, TheRealListsGiveOneClipPerEntry) {
  size_t words = readJson(kWords)["words"].size(), animals = readJson(kAnimals)["animals"].size();
  EXPECT_EQ(words, 137u);
  EXPECT_EQ(animals, 72u);
  size_t phrases = readJson(kPhrases)["en"].size();
  // Without data options the script reads its own default files, which must be the same lists that
  // were counted above.
  auto clips = list({});
  // The single 1 is the language's own name. With 137 words and 72 animals this makes 930 clips
  // plus three for each phrase.
  EXPECT_EQ(clips.size(), 3 * (words + animals + 100 + 1 + phrases));
  for (int lang = 1; lang <= 3; ++lang) {
    // The last clip of each list shows the two ways of counting: words end at 137, animals at 71.
    EXPECT_TRUE(clips.count("formes/" + std::to_string(lang) + "/" + std::to_string(words)));
    EXPECT_TRUE(clips.count("animales/" + std::to_string(lang) + "/" + std::to_string(animals - 1)));
  }
  // A tab or line break inside a text would break the tab-separated lines of the list.
  for (auto& [path, text] : clips) EXPECT_EQ(text.find_first_of("\t\r\n"), std::string::npos) << path;
}

TEST_F(GenSpeech, BadDataIsRefusedWithItsPathAndTheReason) {
  fs::path bad = dir / "bad.json";
  struct Case {
    const char* name;
    const char* content;  // nullptr: the file is missing
    int which;            // 0 words, 1 animals, 2 pronunciation, 3 phrases
    // A part of the expected message, looked for anywhere in the error output.
    const char* reason;
  } cases[] = {
      {"missing file", nullptr, 0, "cannot read"},
      {"not JSON", "{\"words\": [", 0, "not valid JSON"},
      {"wrong shape", "[1, 2]", 0, "expected"},
      {"empty list", "{\"words\": []}", 0, "at least one"},
      {"no Portuguese", "{\"words\": [{\"en\": \"car\", \"es\": \"coche\"}]}", 0, "words[0] has no \"pt\""},
      {"blank name", "{\"animals\": [{\"en\": \"cat\", \"es\": \" \", \"pt\": \"gato\"}]}", 1,
       "animals[0] has no \"es\""},
      {"name with a newline", "{\"animals\": [{\"en\": \"c\\nat\", \"es\": \"gato\", \"pt\": \"gato\"}]}", 1,
       "control character"},
      {"unknown language", "{\"fr\": {}}", 2, "unknown language \"fr\""},
      {"empty pronunciation", "{\"en\": {\"car\": \"\"}}", 2, "\"car\" has no spoken text"},
      {"pronunciation of no word", "{\"es\": {\"car\": \"kar\"}}", 2, "\"es\": \"car\""},
      {"phrases of one language only", "{\"en\": {\"win\": \"Yes!\"}}", 3, "expected"},
      {"a phrase one language lacks",
       "{\"en\": {\"win\": \"Yes!\", \"lose\": \"Oh!\"}, \"es\": {\"win\": \"¡Sí!\"}, \"pt\": {\"win\": \"Sim!\", "
       "\"lose\": \"Ah!\"}}",
       3, "\"es\" names other phrases than \"en\": lose"},
      {"a name that is no file name",
       "{\"en\": {\"../x\": \"Yes!\"}, \"es\": {\"../x\": \"¡Sí!\"}, \"pt\": {\"../x\": \"Sim!\"}}", 3,
       "is not a name"},
  };
  for (auto c : cases) {
    // Clears the file of the case before, so that a case without content really finds none.
    fs::remove(bad);
    if (c.content) writeFile(bad, c.content);
    // One place for each data file, in the order data() takes them. The three left empty fall back
    // to good fixtures, so only the bad file can cause the refusal.
    std::vector<std::string> files(4);
    files[static_cast<size_t>(c.which)] = bad.string();
    auto args = data(files[0], files[1], files[2], files[3]);
    args.push_back("--list");
    Result r = run(args);
    // Bad data ends with 1, wrong usage with 2 as checked below, so a caller can tell them apart.
    EXPECT_EQ(r.code, 1) << c.name;
    EXPECT_NE(r.err.find(bad.string()), std::string::npos) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.name << ": " << r.err;
    // Nothing may be listed before the refusal, not even the entries that were still good.
    EXPECT_TRUE(r.out.empty()) << c.name;
  }
  // A listing writes no clips, so giving it an output folder as well is a usage error.
  Result usage = run({"--list", "outdir"});
  EXPECT_EQ(usage.code, 2);
  EXPECT_NE(usage.err.find("usage"), std::string::npos);
}

// Starts from a copy of what the build made, so only the edited clips need a voice.
TEST_F(GenSpeech, AChangedWordRemakesOnlyItsClipAndARemovedOneGoes) {
  ASSERT_TRUE(fs::exists(kGenerated / "speech.manifest")) << "the assets target makes it";
  fs::path out = dir / "generated";
  fs::create_directories(out);
  for (const char* group : {"formes", "animales", "numeros", "idiomas", "frases"})
    fs::copy(kGenerated / group, out / group, fs::copy_options::recursive);
  // The manifest has to come along with the clips: it is the record of what each one says.
  fs::copy(kGenerated / "speech.manifest", out / "speech.manifest");

  nlohmann::json words = readJson(kWords);
  const std::string before = words["words"][0]["es"];
  // Picks whichever word differs from the present one, so the edit stays a real change even if the
  // list already says "auto".
  words["words"][0]["es"] = before == "auto" ? "carro" : "auto";
  // Takes the last word because clips are numbered by position; removing an earlier one would
  // shift all the words after it and change their clips too.
  words["words"].erase(words["words"].size() - 1);
  fs::path edited = dir / "words.json";
  writeFile(edited, words.dump());
  // Word 0 is clip 1 and Spanish is language 2, so the edit belongs to formes/2/1. The English
  // clip of the same word serves as the untouched neighbour.
  auto oldTime = fs::last_write_time(out / "formes/2/1.ogg");
  auto untouched = fs::last_write_time(out / "formes/1/1.ogg");

  Result r = run({"--words", edited.string(), out.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  // The opening bracket is part of the match, so that "11 made" cannot pass for one.
  EXPECT_NE(r.out.find("(1 made,"), std::string::npos) << r.out;
  EXPECT_NE(fs::last_write_time(out / "formes/2/1.ogg"), oldTime) << "the new word was spoken";
  EXPECT_EQ(fs::last_write_time(out / "formes/1/1.ogg"), untouched);
  for (int lang = 1; lang <= 3; ++lang)
    EXPECT_FALSE(fs::exists(out / ("formes/" + std::to_string(lang) + "/137.ogg"))) << "no longer listed";
  std::string manifest = testutil::readFile((out / "speech.manifest").string());
  // Language and text end a manifest line, and the tabs and line break around them make sure a
  // whole entry is matched, not part of a longer word.
  EXPECT_NE(manifest.find("\t2\t" + words["words"][0]["es"].get<std::string>() + "\n"), std::string::npos);
  EXPECT_EQ(manifest.find("\t2\t" + before + "\n"), std::string::npos);

  // A second run on the same data must find nothing to do, which shows that the first one left a
  // manifest that agrees with its clips.
  Result again = run({"--words", edited.string(), out.string()});
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_NE(again.out.find("(0 made,"), std::string::npos) << again.out;
  for (auto& e : fs::recursive_directory_iterator(out))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << "left behind: " << e.path();
}

// Every clip the games load, as the engine loads it: present, decodable, and
// of a length that is neither a click nor a ramble.
TEST(GeneratedSpeech, EveryClipIsThereAndOfASaneLength) {
  // Supplies the engine's audio and the log that is checked for problems at the end.
  Harness h;
  size_t words = readJson(kWords)["words"].size(), animals = readJson(kAnimals)["animals"].size();
  std::vector<std::string> paths;
  for (int lang = 1; lang <= 3; ++lang) {
    std::string l = std::to_string(lang);
    // Words run from 1 to their count and animals from 0 to one below it, as the generator numbers
    // them.
    for (size_t n = 1; n <= words; ++n) paths.push_back("formes/" + l + "/" + std::to_string(n));
    for (size_t n = 0; n < animals; ++n) paths.push_back("animales/" + l + "/" + std::to_string(n));
    for (int n = 1; n <= 100; ++n) paths.push_back("numeros/" + l + "/translate_tts." + std::to_string(n));
    paths.push_back("idiomas/" + l);
  }
  for (auto& p : paths) {
    pw::AudioClip* clip = pw::audio().load(p);
    ASSERT_NE(clip, nullptr) << p;
    // A clip object alone is not enough: the chunk holds the decoded sound.
    EXPECT_NE(clip->chunk(), nullptr) << p;
    EXPECT_GE(clip->length(), 0.2f) << p;
    EXPECT_LE(clip->length(), 2.5f) << p;
  }
  // An instruction is one or two short sentences: long enough to be more than
  // a click, short enough for a small child to follow. A letter's name is a
  // word at most.
  const nlohmann::json phrases = readJson(kPhrases);
  for (int lang = 1; lang <= 3; ++lang)
    for (auto& [name, text] : phrases["en"].items()) {
      std::string p = "frases/" + std::to_string(lang) + "/" + name;
      // Added to the list as well, so that the file count at the end includes the phrases.
      paths.push_back(p);
      pw::AudioClip* clip = pw::audio().load(p);
      ASSERT_NE(clip, nullptr) << p;
      EXPECT_NE(clip->chunk(), nullptr) << p;
      // rfind with position 0 can match only at the very start, so this asks whether the name
      // begins with "letter_".
      const bool letter = name.rfind("letter_", 0) == 0;
      EXPECT_GE(clip->length(), letter ? 0.2f : 0.5f) << p;
      EXPECT_LE(clip->length(), letter ? 2.5f : 5.5f) << p;
    }
  // Covers all the loads above, so a warning about a clip that still loaded also fails.
  EXPECT_TRUE(pw::log().problems().empty());
  // The clip pointers taken above must not be used after this.
  pw::audio().unloadAll();

  size_t files = 0;
  for (const char* group : {"formes", "animales", "numeros", "idiomas", "frases"})
    for (auto& e : fs::recursive_directory_iterator(kGenerated / group)) files += e.is_regular_file();
  // Each listed path has loaded by now, so equal counts mean that no other file lies in the group
  // folders. The manifest is outside them and is not counted.
  EXPECT_EQ(files, paths.size()) << "no stray clips";
}

}  // namespace
