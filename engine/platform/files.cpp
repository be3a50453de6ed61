/*
 * Reads files within a size limit and writes them so that a reader sees either the old content or
 * the whole new one. OutputFile writes to a temporary beside the target; commit syncs it, renames
 * it over the target and syncs the folder, while a failure removes it. Devices and FIFOs are
 * written directly instead. Helpers clear out leftover temporaries and lock a folder between
 * processes.
 */
#include "engine/platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace pw {

bool readRegularFile(const std::string& path, size_t maxBytes, std::string& out, std::string& error) {
  // O_NONBLOCK: a FIFO must not block the open; it is refused just after.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? "it is a folder" : "not a regular file";
    ::close(fd);
    return false;
  }
  // An early refusal from the reported size; the loop below counts again because a file can grow
  // while it is read.
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    error = "larger than " + std::to_string(maxBytes >> 20) + " MiB";
    ::close(fd);
    return false;
  }
  out.clear();
  for (char chunk[65536];;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    if (out.size() + static_cast<size_t>(n) > maxBytes) {
      error = "larger than " + std::to_string(maxBytes >> 20) + " MiB";
      ::close(fd);
      return false;
    }
    out.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

// Follows links at the end of the path, so that the rename in commit replaces the file and leaves
// the link in place. A relative target counts from the link's own folder: /a/link to b/c gives
// /a/b/c. The limit of 40 ends a loop of links, and a target that does not exist yet is still
// returned.
std::string landingPlace(const std::string& path) {
  fs::path p(path);
  std::error_code ec;
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++hops) {
    fs::path to = fs::read_symlink(p, ec);
    if (ec) break;
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  return p.string();
}

namespace {

std::string kindOf(mode_t m) {
  if (S_ISDIR(m)) return "a folder";
  if (S_ISBLK(m)) return "a block device";
  if (S_ISSOCK(m)) return "a socket";
  if (S_ISCHR(m)) return "a device";
  if (S_ISFIFO(m)) return "a FIFO";
  return "not a regular file";
}

}  // namespace

bool OutputFile::open(const std::string& path, std::string& error, bool regularOnly) {
  abandon();
  errno_ = 0;
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    if (regularOnly || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
      error = "it is " + kindOf(st.st_mode) + ", not a regular file";
      return false;
    }
    // O_NONBLOCK: a FIFO nobody reads fails at once instead of hanging the run.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
      error = errno == ENXIO ? "nothing reads from it" : std::strerror(errno);
      return false;
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    stream_ = true;
    return true;
  }
  stream_ = false;
  target_ = landingPlace(path);
  fs::path t(target_);
  const std::string dir = t.has_parent_path() ? t.parent_path().string() : ".";
  // The temporary sits in the target's own folder because rename cannot cross file systems.
  std::string tmpl = (fs::path(dir) / ("." + t.filename().string() + ".XXXXXX")).string();
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error = std::strerror(errno);
    return false;
  }
  // mkostemp creates the file as 0600, so it is given the old file's mode, or 0644 when new.
  tmp_ = name.data();
  ::fchmod(fd_, exists ? (st.st_mode & 07777) : 0644);
  return true;
}

// The first error sticks in errno_: later writes fail at once and commit reports it, so callers
// may skip the result here.
bool OutputFile::write(const std::string& bytes) {
  if (fd_ < 0 || errno_) return false;
  for (size_t off = 0; off < bytes.size();) {
    ssize_t n = ::write(fd_, bytes.data() + off, bytes.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno, and errno_ must not stay 0 after a failure.
      errno_ = n < 0 ? errno : EIO;
      return false;
    }
    off += static_cast<size_t>(n);
  }
  return true;
}

bool OutputFile::commit(std::string& error) {
  if (fd_ < 0) {
    error = "not open";
    return false;
  }
  // The data must reach the disk before the rename, or a crash could leave the target's name on an
  // incomplete file. Streams skip this, as they have nothing to rename.
  if (!errno_ && !stream_ && ::fsync(fd_) != 0) errno_ = errno;
  if (::close(fd_) != 0 && !errno_ && !stream_) errno_ = errno;
  // Cleared before any abandon, which would otherwise close the descriptor a second time.
  fd_ = -1;
  if (!errno_ && !stream_ && ::rename(tmp_.c_str(), target_.c_str()) != 0) errno_ = errno;
  if (errno_) {
    error = std::strerror(errno_);
    abandon();
    return false;
  }
  if (!stream_) syncFolder(fs::path(target_).has_parent_path() ? fs::path(target_).parent_path().string() : ".");
  // The temporary's name is gone after the rename; forgetting it keeps a later abandon from
  // unlinking it.
  tmp_.clear();
  return true;
}

void OutputFile::abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tmp_.empty()) ::unlink(tmp_.c_str());
  tmp_.clear();
}

bool writeOutput(const std::string& path, const std::string& bytes, std::string& error) {
  OutputFile out;
  if (!out.open(path, error)) return false;
  out.write(bytes);
  return out.commit(error);
}

bool writeFileAtomically(const std::string& path, const std::string& text, std::string& error) {
  OutputFile out;
  if (!out.open(path, error, true)) return false;
  out.write(text);
  return out.commit(error);
}

// Returns 0 or an errno value. On success the synced file stays under tmp for the caller to use;
// on failure it is removed, though tmp still holds its name. A nonzero fault forces that error
// once the file exists.
int writeTemporary(const std::string& dir, const std::string& stem, const std::string& bytes, std::string& tmp,
                   int fault) {
  tmp.clear();
  std::string tmpl = (fs::path(dir) / ("." + stem + ".XXXXXX")).string();
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  tmp = name.data();
  // Takes the error by value, so close and unlink cannot overwrite errno first.
  auto fail = [&](int e) {
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    return e;
  };
  ::fchmod(fd, 0644);
  if (fault) return fail(fault);
  for (size_t off = 0; off < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(n < 0 ? errno : EIO);
    off += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) return fail(errno);
  int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail(errno);
  return 0;
}

void removeStaleTemporaries(const std::string& dir, const std::function<bool(const std::string& stem)>& ours,
                            double minAgeSeconds) {
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // "." + stem + "." + six letters or digits
    if (name.size() < 9 || name[0] != '.' || name[name.size() - 7] != '.' ||
        !std::all_of(name.end() - 6, name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
      continue;
    // ".save.Ab12Cd" has 12 characters: the second dot is at 5 and the stem is the 4 from index 1,
    // "save".
    if (!ours(name.substr(1, name.size() - 8))) continue;
    std::error_code kind;
    if (it->symlink_status(kind).type() != fs::file_type::regular) continue;
    const auto changed = fs::last_write_time(it->path(), kind);
    // The minimum age spares temporaries that another process may still be writing.
    if (kind || std::chrono::duration<double>(now - changed).count() < minAgeSeconds) continue;
    fs::remove(it->path(), kind);
  }
}

namespace {
std::atomic<unsigned long> gDurable{0};
}

unsigned long durableWrites() { return gDurable.load(); }

// A rename survives a crash only once its folder is synced. This is best effort: failures are not
// reported, and the count rises either way.
void syncFolder(const std::string& dir) {
  gDurable.fetch_add(1);
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

// Waits until other holders let go. The lock is advisory and belongs to this descriptor, so a
// second FolderLock on the same folder waits even within one process.
FolderLock::FolderLock(const std::string& dir) : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (fd_ >= 0) ::flock(fd_, LOCK_EX);
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // and with it the lock
}

}  // namespace pw
