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

// A new file of its own in dir ("." + stem + ".XXXXXX", so two writers never
// share one) holding bytes, synced and closed: 0 with tmp set to its path.
// Else the errno, and nothing is left behind; tmp is empty when the file
// could not even be made. fault stands in for a write error (tests).
int writeTemporary(const std::string& dir, const std::string& stem, const std::string& bytes, std::string& tmp,
                   int fault = 0);

// A rename or link into dir is durable only once dir itself is synced.
void syncFolder(const std::string& dir);
// How many folders have been synced so far: a host whose files live in
// memory (a browser's) copies them to its lasting store when this moves.
unsigned long durableWrites();

}  // namespace pw
