#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/Autostart.h"

// An XDG autostart entry, $XDG_CONFIG_HOME/autostart/<application id>.desktop, that starts this
// program (with its profile in the environment when one is set). Enabled exactly when the
// entry exists, reads as a desktop entry and is not Hidden=true. The entry is written whole
// and renamed into place; disabling removes it.
class XdgAutostart : public Autostart {
 public:
  struct Entry {
    std::string applicationId;  // names the file
    std::string name;           // Name=
    std::string icon;           // Icon=
    std::filesystem::path program;
    std::optional<std::string> profile;  // QUORIX_PROFILE for the started client
  };

  // `openSettings` opens the desktop's list of programs started at login; may be empty.
  explicit XdgAutostart(Entry entry, std::function<void()> openSettings = {});
  // The running program (/proc/self/exe) under this application id and profile.
  static XdgAutostart forThisProgram(const std::string& applicationId, const std::string& icon,
                                     const std::optional<std::string>& profile,
                                     std::function<void()> openSettings = {});

  bool enabled() override;
  bool enable() override;
  bool disable() override;
  void openSettings() override;

  std::filesystem::path file() const;
  const Entry& entry() const { return entry_; }

  // The desktop entry's text, and its Exec value before the key file's own escaping.
  static std::string entryText(const Entry& entry);
  static std::string execLine(const Entry& entry);
  // One Exec argument: quoted and escaped when it holds a reserved character, "%" doubled.
  static std::string quoteArgument(const std::string& argument);

 private:
  Entry entry_;
  std::function<void()> openSettings_;
};

// The running program's path: /proc/self/exe, without the " (deleted)" an upgrade leaves.
std::filesystem::path runningProgram();
