// Writes scene files the one way they are written (engine/scene/scene_json.h):
// in place, or with --check only names the files that differ.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/platform/files.h"
#include "engine/scene/scene_json.h"

namespace {

const char* const kUsage =
    "usage: scene_json [--check] FILE...\n"
    "  Writes each scene file the way scene files are written: one key a line, short lists of\n"
    "  plain values on one line. With --check, changes nothing and names the files that differ\n"
    "  (exit status 1).\n";

// 16 * 2^20 = 16,777,216 bytes, the size limit handed to each read.
constexpr size_t kMaxBytes = 16u << 20;

}  // namespace

int main(int argc, char** argv) {
  bool check = false;
  int first = 1;
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // Recognised only as the first argument; further along, --check would be taken as a file name.
  if (argc > 1 && std::strcmp(argv[1], "--check") == 0) {
    check = true;
    first = 2;
  }
  // Also catches --check with no files: first is 2 and argc is 2, so the exit status is 2, not 1.
  if (first >= argc) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Only ever raised to 1, so one bad file marks the whole run while the remaining files are still
  // processed.
  int status = 0;
  for (int i = first; i < argc; ++i) {
    const std::string path = argv[i];
    std::string text, formatted, error;
    if (!pw::readRegularFile(path, kMaxBytes, text, error)) {
      std::fprintf(stderr, "scene_json: %s: cannot be read (%s)\n", path.c_str(), error.c_str());
      status = 1;
      continue;
    }
    if (!pw::formatSceneText(path, text, formatted, error)) {
      std::fprintf(stderr, "scene_json: %s\n", error.c_str());
      status = 1;
      continue;
    }
    // Must precede both branches: a file already in form is neither named nor rewritten.
    if (formatted == text) continue;
    // Names go to stdout alone, one a line, apart from the errors on stderr.
    if (check) {
      std::printf("%s\n", path.c_str());
      status = 1;
    } else if (!pw::writeFileAtomically(path, formatted, error)) {
      std::fprintf(stderr, "scene_json: cannot write %s (%s)\n", path.c_str(), error.c_str());
      status = 1;
    }
  }
  return status;
}
