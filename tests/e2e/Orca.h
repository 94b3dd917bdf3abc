#pragma once
// The screen reader as a blind operator runs it: Orca with its default settings, headless (its
// speech goes to no device), on the test's accessibility bus. Its debug log records each
// utterance, which is what the tests judge by.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "e2e/Client.h"

namespace e2e {

class Orca {
 public:
  Orca(const std::filesystem::path& home, std::map<std::string, std::string> env) : log_(home / "orca-debug.log") {
    const auto dir = home / "orca";
    std::filesystem::create_directories(dir / "prefs");
    env["HOME"] = dir.string();
    env["XDG_CONFIG_HOME"] = (dir / "config").string();
    env["XDG_DATA_HOME"] = (dir / "data").string();
    env["XDG_CACHE_HOME"] = (dir / "cache").string();
    // Orca says nothing without a speech server: Speech Dispatcher, which it starts, with its
    // socket in a folder of the test's and its sound going to ALSA's null device.
    std::filesystem::create_directories(dir / "run");
    std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(dir / "config" / "speech-dispatcher");
    std::ofstream(dir / "config" / "speech-dispatcher" / "speechd.conf") << "AudioOutputMethod \"alsa\"\n";
    std::ofstream(dir / ".asoundrc") << "pcm.!default { type null }\n";
    env["XDG_RUNTIME_DIR"] = (dir / "run").string();
    speechPid_ = dir / "run" / "speech-dispatcher" / "pid" / "speech-dispatcher.pid";
    env["LANG"] = "C.UTF-8";  // its own words in English, the client's in Russian
    // Orca writes its debug log through a buffer unless the log is a terminal: it gets one, and
    // script(1) copies what it writes to the file as it comes.
    const std::string orca = "exec /usr/bin/orca --replace --debug-file=/dev/tty --user-prefs=" + (dir / "prefs").string();
    child_ = std::make_unique<Child>(std::vector<std::string>{"/usr/bin/script", "--quiet", "--flush", "--command", orca,
                                                              log_.string()},
                                     env, home / "orca.out");
    up_ = waitFor([&] { return !said().empty(); }, 30);
  }
  ~Orca() {
    child_.reset();
    // Speech Dispatcher outlives its last client for a while: not past the test.
    std::string pid = files::read(speechPid_).value_or("");
    if (!pid.empty() && pid.find_first_not_of("0123456789\n") == std::string::npos) ::kill(std::stoi(pid), SIGTERM);
  }
  bool up() const { return up_; }

  // Everything said so far, one utterance each.
  std::vector<std::string> said() const {
    std::vector<std::string> out;
    const std::string text = files::read(log_).value_or("");
    static const std::string tag = "SPEECH OUTPUT: '";
    for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at)) {
      at += tag.size();
      size_t end = text.find('\n', at);
      std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // Orca 43: «text'{'established': False}»; Orca 48: «text' {…}».
      auto close = line.rfind("'{");
      if (close == std::string::npos) close = line.rfind("' {");
      if (close == std::string::npos) close = line.rfind('\'');
      out.push_back(close == std::string::npos ? line : line.substr(0, close));
    }
    return out;
  }
  size_t mark() const { return said().size(); }
  std::vector<std::string> since(size_t mark) const {
    auto all = said();
    return {all.begin() + static_cast<long>(std::min(mark, all.size())), all.end()};
  }
  // Waits until something said after `mark` has `part` in it.
  bool waitToSay(const std::string& part, size_t mark = 0, double seconds = 15) const {
    return waitFor(
        [&] {
          for (const auto& line : since(mark))
            if (line.find(part) != std::string::npos) return true;
          return false;
        },
        seconds);
  }
  // What Orca stands on now, from its own record («[password text | name]»); empty when nothing.
  std::string locus() const {
    const std::string text = files::read(log_).value_or("");
    static const std::string cleared = "(being cleared)";
    size_t at = std::string::npos;
    // Orca 43, then Orca 48.
    for (const std::string& tag :
         {std::string("Changing locusOfFocus from "), std::string("Changing locus of focus from "), cleared}) {
      size_t found = text.rfind(tag);
      if (found != std::string::npos && (at == std::string::npos || found > at)) at = found;
    }
    if (at == std::string::npos || text.compare(at, cleared.size(), cleared) == 0) return {};
    const size_t notify = text.find("Notify:", at);
    const size_t to = notify == std::string::npos ? notify : text.rfind(" to ", notify);
    if (to == std::string::npos || to < at) return {};
    return text.substr(to + 4, notify - to - 4);
  }
  std::string transcript(size_t mark = 0) const {
    std::string out;
    for (const auto& line : since(mark)) out += "  «" + line + "»\n";
    return out;
  }

 private:
  std::filesystem::path log_, speechPid_;
  std::unique_ptr<Child> child_;
  bool up_ = false;
};

}  // namespace e2e
