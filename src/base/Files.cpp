/*
 * Reads files whole, replaces them atomically, clears up after interrupted writes, and finds the
 * user's folders. A write goes to a temporary name that carries the writer's process id, then is
 * renamed over the target. The sweeps parse that same name and remove the file only once its
 * writer no longer runs, so the format in `temporaryFor` and the parser in `temporaryWriter` must
 * change together.
 */
#include "base/Files.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>

#include <cctype>
#include <cerrno>
#include <fstream>
#include <random>
#include <sstream>

namespace files {

std::optional<std::string> read(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // A directory can be opened for reading too, so the type is checked, and on the descriptor, so
  // that the file tested is the one read.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string out;
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

// For "window.json" and process 1234 this gives something like "window.json.tmp-1234-9f3a". It
// stays in the target's folder because a rename cannot cross file systems. The random part keeps
// writes of one process apart, and each thread has its own generator, so no lock is needed.
std::filesystem::path temporaryFor(const std::filesystem::path& path, pid_t writer) {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  std::ostringstream suffix;
  suffix << ".tmp-" << writer << '-' << std::hex << rng();
  std::filesystem::path tmp = path;
  tmp += suffix.str();
  return tmp;
}

bool writeAtomic(const std::filesystem::path& path, std::string_view bytes, unsigned mode) {
  const std::filesystem::path tmp = temporaryFor(path, ::getpid());

  // O_EXCL makes an existing file of that name a failure instead of something to overwrite.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, static_cast<mode_t>(mode)) == 0;  // the umask must not widen or narrow it
  size_t done = 0;
  while (ok && done < bytes.size()) {
    // A write may take fewer bytes than asked, so the loop goes on from `done`.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the final name
  // on an incomplete file.
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // Without this a power cut after the rename may bring back the old name.
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  // The outcome of this sync does not change the result, as the new content already stands under
  // its name.
  int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";

// The writer's process id in "NAME.tmp-PID-HEX", or nothing when the name is not one of ours.
std::optional<pid_t> temporaryWriter(const std::string& name, std::string_view base) {
  if (name.size() <= base.size() + kTemporaryMark.size()) return std::nullopt;
  if (name.compare(0, base.size(), base) != 0) return std::nullopt;
  if (name.compare(base.size(), kTemporaryMark.size(), kTemporaryMark) != 0) return std::nullopt;
  std::string_view rest = std::string_view(name).substr(base.size() + kTemporaryMark.size());
  size_t dash = rest.find('-');
  // For "1234-9f3a" the dash is at 4. Both parts must be non-empty, and at most nine digits are
  // taken, so the id fits a 32-bit pid_t.
  if (dash == 0 || dash == std::string_view::npos || dash > 9 || dash + 1 == rest.size()) return std::nullopt;
  long long pid = 0;
  for (char c : rest.substr(0, dash)) {
    if (c < '0' || c > '9') return std::nullopt;
    pid = pid * 10 + (c - '0');
  }
  for (char c : rest.substr(dash + 1))
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  return static_cast<pid_t>(pid);
}

bool writerIsGone(pid_t pid) {
  // A name can carry 0, and `kill` with 0 would address the caller's own process group rather than
  // one process.
  if (pid <= 0) return true;
  if (pid == ::getpid()) return false;  // one of our own writes may be under way
  // Signal 0 sends nothing and only tests for existence. Failure with EPERM means the process runs
  // under another user, so only ESRCH counts as gone.
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// With `base`, only temporaries of that one file are considered; without it, those of any file in
// the folder. Returns how many were removed; a failed removal is not counted and does not stop the
// sweep.
int sweep(Storage& storage, const std::filesystem::path& folder, std::optional<std::string_view> base) {
  int removed = 0;
  for (const std::string& name : storage.list(folder)) {
    std::optional<pid_t> writer;
    if (base) {
      // The last mark is the one the writer added, so a target whose own name contains ".tmp-" is
      // still split correctly. A name that begins with its last mark has no target and is skipped.
      writer = temporaryWriter(name, *base);
    } else if (size_t mark = name.rfind(kTemporaryMark); mark != std::string::npos && mark > 0) {
      writer = temporaryWriter(name, std::string_view(name).substr(0, mark));
    }
    if (!writer || !writerIsGone(*writer)) continue;
    if (storage.remove(folder / name)) ++removed;
  }
  return removed;
}

}  // namespace

int removeStaleTemporaries(Storage& storage, const std::filesystem::path& path) {
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  return sweep(storage, folder, path.filename().string());
}

int removeStaleTemporariesIn(Storage& storage, const std::filesystem::path& folder) {
  return sweep(storage, folder, std::nullopt);
}

// A folder that already exists is a success and keeps its permissions; `mode` applies only to the
// folders created.
bool makeDirs(const std::filesystem::path& path, unsigned mode) {
  return !path.empty() && g_mkdir_with_parents(path.c_str(), static_cast<int>(mode)) == 0;
}

std::filesystem::path homeDir() {
  // GLib takes an empty HOME as it is; that means the account's own folder here.
  if (const char* home = g_get_home_dir(); home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

namespace {
// GLib's value when it is an absolute path (a relative one is to be ignored, the XDG
// specification says), else the default under the home folder.
std::filesystem::path xdg(const char* value, const char* fallback) {
  if (value && g_path_is_absolute(value)) return value;
  return homeDir() / fallback;
}
}  // namespace

std::filesystem::path configHome() { return xdg(g_get_user_config_dir(), ".config"); }
std::filesystem::path dataHome() { return xdg(g_get_user_data_dir(), ".local/share"); }

// Makes a text usable as part of a file name. The percent sign is escaped as well, so that
// different texts stay different: "a/b" becomes "a%2Fb", while "a%2Fb" becomes "a%252Fb".
std::string namePart(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '%')
      out += "%25";
    else if (c == '/')
      out += "%2F";
    else
      out += c;
  }
  return out;
}

bool isValidUtf8(std::string_view bytes) {
  if (bytes.empty()) return true;
  // GLib refuses NUL, which is a character like any other in our files and texts.
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  const char* stop = nullptr;
  // Validation stops at the first byte it refuses. If that is a NUL, the check resumes just after
  // it, so "a", NUL, "b" passes in two rounds; any other stop means broken UTF-8. Comparing with
  // `end` first keeps `*stop` within the text.
  while (!g_utf8_validate_len(at, static_cast<gsize>(end - at), &stop)) {
    if (stop == end || *stop != '\0') return false;
    at = stop + 1;
  }
  return true;
}

}  // namespace files
