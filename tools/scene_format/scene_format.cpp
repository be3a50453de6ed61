// Writes the scene format's reference, made from the engine's key tables,
// into the README between its markers (or prints it), so what the README
// says a scene may hold is what the loader takes.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/platform/files.h"
#include "engine/scene/schema.h"

namespace {

const char* const kUsage =
    "usage: scene_format [FILE]\n"
    "  Prints the scene format's reference (Markdown), made from the loader's key tables.\n"
    "  With FILE (the README), replaces what stands between its scene-format markers.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const std::string reference = pw::schema::reference();
  if (argc == 1) {
    std::fputs(reference.c_str(), stdout);
    return 0;
  }
  if (argc > 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string path = argv[1];
  std::string text, error;
  const bool read = pw::readRegularFile(path, 16u << 20, text, error);
  const size_t begin = text.find(pw::schema::kReferenceBegin);
  const size_t end = text.find(pw::schema::kReferenceEnd);
  if (!read || begin == std::string::npos || end == std::string::npos || end < begin) {
    std::fprintf(stderr, "scene_format: %s: no %s ... %s markers to write between\n", path.c_str(),
                 std::string(pw::schema::kReferenceBegin).c_str(), std::string(pw::schema::kReferenceEnd).c_str());
    return 1;
  }
  size_t after = end + pw::schema::kReferenceEnd.size();
  if (after < text.size() && text[after] == '\n') ++after;
  text.replace(begin, after - begin, reference);
  if (!pw::writeFileAtomically(path, text, error)) {
    std::fprintf(stderr, "scene_format: cannot write %s (%s)\n", path.c_str(), error.c_str());
    return 1;
  }
  return 0;
}
