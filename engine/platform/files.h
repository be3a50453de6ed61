// Reading and writing files safely: only regular files are read, up to a
// size; writes go to a unique temporary file beside the target, are synced,
// then renamed over it, so a reader never sees half a file; a device or FIFO
// given as an output is written as a stream, never replaced.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace pw {

// Reads a regular file of at most maxBytes (a FIFO, a device or a folder is
// refused without blocking); false with the reason in error.
bool readRegularFile(const std::string& path, size_t maxBytes, std::string& out, std::string& error);

// Writes text to path atomically. A path that is a symbolic link is written
// through to its target, so the link stays, even when the target does not
// exist yet; an existing file keeps its permissions. Only a regular file is
// replaced. False with the reason in error; no temporary file is left behind.
bool writeFileAtomically(const std::string& path, const std::string& text, std::string& error);

// Where a write to path lands: path itself, or what its chain of links
// names, followed even when the last one dangles (the file is made there).
std::string landingPlace(const std::string& path);

// What the user named as an output (a dump, a screenshot, stats), written
// piece by piece: a regular file, or a new one, through a temporary beside it
// that commit() renames over it, so it is whole or untouched; a character
// device or a FIFO (/dev/null, /dev/stdout, a pipe) as a stream, never
// replaced; anything else refused. A failed write (a full disk) fails
// commit(), and nothing partial is left.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile() { abandon(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // regularOnly: a device or FIFO is refused too (the app's own files).
  bool open(const std::string& path, std::string& error, bool regularOnly = false);
  // False once any write has failed; commit() then says why.
  bool write(const std::string& bytes);
  bool commit(std::string& error);
  // Drops what was written: the temporary goes, the target stays as it was.
  void abandon();

 private:
  int fd_ = -1;
  int errno_ = 0;
  bool stream_ = false;
  std::string target_, tmp_;
};

// OutputFile in one go; error is the reason alone, for the caller to name the file.
bool writeOutput(const std::string& path, const std::string& bytes, std::string& error);

// A new file of its own in dir ("." + stem + ".XXXXXX", so two writers never
// share one) holding bytes, synced and closed: 0 with tmp set to its path.
// Else the errno, and nothing is left behind; tmp is empty when the file
// could not even be made. fault stands in for a write error (tests).
int writeTemporary(const std::string& dir, const std::string& stem, const std::string& bytes, std::string& tmp,
                   int fault = 0);

// Removes the temporaries (as writeTemporary and OutputFile name them) that
// a writer killed mid-write left in dir: regular files whose stem `ours`
// takes, untouched for at least minAgeSeconds, so a live writer's stays.
void removeStaleTemporaries(const std::string& dir, const std::function<bool(const std::string& stem)>& ours,
                            double minAgeSeconds);

// Held while an instance reads and rewrites files in dir that belong
// together (the settings; a draft and the page it names), and while stale
// temporaries there are cleared: the folder is locked, not a file, which a
// rename replaces. Other processes, and other locks of this one, wait.
class FolderLock {
 public:
  explicit FolderLock(const std::string& dir);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

// A rename or link into dir is durable only once dir itself is synced.
void syncFolder(const std::string& dir);
// How many folders have been synced so far: a host whose files live in
// memory (a browser's) copies them to its lasting store when this moves.
unsigned long durableWrites();

}  // namespace pw
