/*
 * Switches starting at login on and off by writing, reading and removing one desktop entry in the
 * user's autostart folder. Nothing about the state is cached: each query reads the file again, so
 * a change made by the desktop or by hand counts at the next call. For writing, the entry's fields
 * pass through quoteArgument() and execLine() into entryText(), whose result enable() puts on
 * disk.
 */
#include "platform/linux/XdgAutostart.h"

#include <glib.h>

#include <system_error>

#include "platform/core/GObjectPtr.h"
#include "base/Files.h"

namespace {

constexpr const char* kGroup = "Desktop Entry";
constexpr std::string_view kDeleted = " (deleted)";
using KeyFile = GOwned<GKeyFile, g_key_file_free>;

// The characters the Exec key reserves: an argument holding one is quoted.
bool reserved(char c) {
  switch (c) {
    case ' ': case '\t': case '\n': case '"': case '\'': case '\\': case '>': case '<': case '~':
    case '|': case '&': case ';': case '$': case '*': case '?': case '#': case '(': case ')':
    case '`':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::filesystem::path runningProgram() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  std::string text = path.string();
  // The kernel adds this suffix once the running program's file has been unlinked. The shortened
  // path is taken only if something exists there now, as after an upgrade: "/usr/bin/app
  // (deleted)" gives "/usr/bin/app". Otherwise the path stays as read.
  if (text.size() > kDeleted.size() && text.ends_with(kDeleted)) {
    std::filesystem::path replaced = text.substr(0, text.size() - kDeleted.size());
    if (std::filesystem::exists(replaced, ec)) return replaced;
  }
  return path;
}

XdgAutostart::XdgAutostart(Entry entry, std::function<void()> openSettings)
    : entry_(std::move(entry)), openSettings_(std::move(openSettings)) {}

XdgAutostart XdgAutostart::forThisProgram(const std::string& applicationId, const std::string& icon,
                                          const std::optional<std::string>& profile,
                                          std::function<void()> openSettings) {
  return XdgAutostart({applicationId, "Quorix", icon, runningProgram(), profile}, std::move(openSettings));
}

std::filesystem::path XdgAutostart::file() const {
  return files::configHome() / "autostart" / (entry_.applicationId + ".desktop");
}

std::string XdgAutostart::quoteArgument(const std::string& argument) {
  // An empty argument needs quotes as well, or it would vanish from the command line.
  bool quote = argument.empty();
  for (char c : argument) quote = quote || reserved(c);
  std::string out;
  if (quote) out += '"';
  for (char c : argument) {
    // In Exec a "%" starts a field code, so it is doubled with or without quotes. For example, a
    // b$c% comes out as "a b\$c%%", quotes included.
    if (c == '%') {
      out += "%%";
      continue;
    }
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    out += c;
  }
  if (quote) out += '"';
  return out;
}

std::string XdgAutostart::execLine(const Entry& entry) {
  std::string line;
  // The assignment is quoted as one argument: a profile named my work gives env "QUORIX_PROFILE=my
  // work" and then the program.
  if (entry.profile) line = "env " + quoteArgument("QUORIX_PROFILE=" + *entry.profile) + " ";
  return line + quoteArgument(entry.program.string());
}

std::string XdgAutostart::entryText(const Entry& entry) {
  KeyFile owned(g_key_file_new());
  GKeyFile* keys = owned.get();
  // set_string adds the key file's own escapes (a backslash doubled, a line break as \n).
  g_key_file_set_string(keys, kGroup, "Type", "Application");
  g_key_file_set_string(keys, kGroup, "Name", entry.name.c_str());
  g_key_file_set_string(keys, kGroup, "Exec", execLine(entry).c_str());
  if (!entry.icon.empty()) g_key_file_set_string(keys, kGroup, "Icon", entry.icon.c_str());
  g_key_file_set_boolean(keys, kGroup, "Terminal", FALSE);
  gsize length = 0;
  GCharPtr data(g_key_file_to_data(keys, &length, nullptr));
  return std::string(data ? data.get() : "", data ? length : 0);
}

bool XdgAutostart::enabled() {
  KeyFile keys(g_key_file_new());
  // A file that is missing, does not parse or lacks the group counts as off.
  if (!g_key_file_load_from_file(keys.get(), file().c_str(), G_KEY_FILE_NONE, nullptr) ||
      !g_key_file_has_group(keys.get(), kGroup))
    return false;
  GCharPtr hidden(g_key_file_get_value(keys.get(), kGroup, "Hidden", nullptr));
  return !hidden || std::string(hidden.get()) != "true";
}

bool XdgAutostart::enable() {
  // A key file holds UTF-8 only: a path or profile that is not cannot be written down.
  std::string program = entry_.program.string();
  // The program is empty when runningProgram() could not read the link. All refusals come before
  // the disk is touched, so an existing entry stays as it was.
  if (program.empty() || !files::isValidUtf8(program) ||
      (entry_.profile && !files::isValidUtf8(*entry_.profile)) || !files::isValidUtf8(entry_.applicationId))
    return false;
  auto path = file();
  return files::makeDirs(path.parent_path(), 0700) && files::writeAtomic(path, entryText(entry_), 0644);
}

bool XdgAutostart::disable() {
  std::error_code ec;
  // Removing a file that is not there sets no error, so disabling twice succeeds.
  std::filesystem::remove(file(), ec);
  return !ec;
}

void XdgAutostart::openSettings() {
  if (openSettings_) openSettings_();
}
