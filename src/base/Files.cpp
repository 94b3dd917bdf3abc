/*
 * File helpers built on POSIX calls, reporting failure through return values. Writing goes through
 * a temporary file beside the target, whose name carries the writer's process id; the sweep
 * functions read that id back to remove what dead writers left behind. The suffix built in
 * writeAtomic and the parser in temporaryWriter must therefore change together. The rest finds or
 * makes folders and checks or escapes text.
 */
#include "base/Files.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace files {

std::optional<std::string> read(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  // A directory can be opened for reading too, so the type is checked, and on the descriptor, so
  // that it is the opened file that is judged. An empty regular file gives an empty string, not
  // nullopt.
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

bool writeAtomic(const std::filesystem::path& path, std::string_view bytes, unsigned mode) {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  std::ostringstream suffix;
  suffix << ".tmp-" << ::getpid() << '-' << std::hex << rng();
  std::filesystem::path tmp = path;
  tmp += suffix.str();

  // O_EXCL refuses a name that already exists, so two writers never share a temporary file.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, static_cast<mode_t>(mode)) == 0;  // the umask must not widen or narrow it
  size_t done = 0;
  while (ok && done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    done += static_cast<size_t>(n);
  }
  // The bytes must reach the disk before the rename; otherwise a power cut could leave the final
  // name on an incomplete file.
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  // rename replaces the target in one step within a folder, so readers see the old content or the
  // new, never a mixture.
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // Without this a power cut after the rename may bring back the old name.
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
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
  // Both parts must be present, and nine digits at most keep the id within a 32-bit pid_t. For the
  // base "window.json", "window.json.tmp-1234-9f3a" gives 1234.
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
  // kill gives 0 and negative ids a group meaning, so they are never passed to it.
  if (pid <= 0) return true;
  if (pid == ::getpid()) return false;  // one of our own writes may be under way
  // Signal 0 only tests for existence. A process of another user fails with EPERM, not ESRCH, and
  // so counts as running.
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// With `base` only that file's temporaries are considered, without it those of every name in the
// folder. A folder that can't be opened gives 0, and an error midway ends the sweep with the count
// so far.
int sweep(const std::filesystem::path& folder, std::optional<std::string_view> base) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  int removed = 0;
  for (; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::optional<pid_t> writer;
    if (base) {
      writer = temporaryWriter(name, *base);
    } else if (size_t mark = name.rfind(kTemporaryMark); mark != std::string::npos && mark > 0) {
      writer = temporaryWriter(name, std::string_view(name).substr(0, mark));
    }
    if (!writer || !writerIsGone(*writer)) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace

int removeStaleTemporaries(const std::filesystem::path& path) {
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  return sweep(folder, path.filename().string());
}

int removeStaleTemporariesIn(const std::filesystem::path& folder) { return sweep(folder, std::nullopt); }

bool makeDirs(const std::filesystem::path& path, unsigned mode) {
  if (path.empty()) return false;
  std::filesystem::path current;
  for (const auto& part : path) {
    current /= part;
    // Makes each level in turn: "a/b" makes "a", then "a/b". Existing levels are accepted and keep
    // their mode.
    if (::mkdir(current.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
  }
  // EEXIST also comes back for a plain file, so the final path is checked to be a directory.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::filesystem::path homeDir() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

namespace {
std::filesystem::path xdg(const char* variable, const char* fallback) {
  // A relative value is ignored like an unset one, as the XDG base directory rules ask.
  if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
  return homeDir() / fallback;
}
}  // namespace

std::filesystem::path configHome() { return xdg("XDG_CONFIG_HOME", ".config"); }
std::filesystem::path dataHome() { return xdg("XDG_DATA_HOME", ".local/share"); }

// Makes a text usable as one path component. "%" is escaped as well, so different texts stay
// different: "a/b" becomes "a%2Fb", while a literal "a%2Fb" becomes "a%252Fb".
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

// The lead byte gives the sequence's length and first bits, and each following byte adds six more.
// E2 82 AC starts with 2, then gives 0x82, then 0x20AC. Empty text is valid.
bool isValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t len;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is invalid, and this test keeps the loop below
    // within bounds.
    if (i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
      return false;
    i += len;
  }
  return true;
}

}  // namespace files
