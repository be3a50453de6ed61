// Reading and writing the app's own small files safely: only regular files
// are read, up to a size; writes go to a unique temporary file beside the
// target, are synced, then renamed over it, so a reader never sees half a file.
#pragma once
#include <cstddef>
#include <string>

namespace pw {

// Reads a regular file of at most maxBytes (a FIFO, a device or a folder is
// refused without blocking); false with the reason in error.
bool readRegularFile(const std::string& path, size_t maxBytes, std::string& out, std::string& error);

// Writes text to path atomically. A path that is a symbolic link is written
// through to its target, so the link stays. False with the reason in error;
// no temporary file is left behind.
bool writeFileAtomically(const std::string& path, const std::string& text, std::string& error);

}  // namespace pw
