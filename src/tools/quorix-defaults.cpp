// Sets the client's preferences from outside, like the macOS `defaults` tool:
//   quorix-defaults write KEY -string V | -int N | -float X | -bool true|false
//   quorix-defaults read KEY
//   quorix-defaults delete KEY
//   quorix-defaults --help | --version
// It resolves the domain from QUORIX_PROFILE and the XDG variables exactly as the client does.
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "BuildConfig.h"
#include "store/Prefs.h"

namespace {

constexpr const char* kUsage =
    "usage: quorix-defaults write KEY -string TEXT | -int N | -float X | -bool true|false\n"
    "       quorix-defaults read KEY\n"
    "       quorix-defaults delete KEY\n"
    "       quorix-defaults --help | --version\n";

int usage() {
  std::cerr << kUsage;
  return 2;
}

std::optional<long long> parseInt(const std::string& s) {
  if (s.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || end != s.c_str() + s.size()) return std::nullopt;
  return v;
}

std::optional<bool> parseBool(const std::string& s) {
  if (s == "true" || s == "yes" || s == "YES" || s == "1") return true;
  if (s == "false" || s == "no" || s == "NO" || s == "0") return false;
  return std::nullopt;
}

std::string show(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  return v.dump();  // numbers in decimal; anything else as JSON
}

int write(PrefsDomain& d, const std::string& key, const std::string& type, const std::string& value) {
  if (type == "-string") {
    d.set(key, value);
  } else if (type == "-int" || type == "-integer") {
    auto v = parseInt(value);
    if (!v) return std::cerr << "quorix-defaults: not an integer: " << value << "\n", 1;
    d.set(key, *v);
  } else if (type == "-float") {
    auto v = prefs::numberFrom(value);
    if (!v) return std::cerr << "quorix-defaults: not a number: " << value << "\n", 1;
    d.set(key, *v);
  } else if (type == "-bool" || type == "-boolean") {
    auto v = parseBool(value);
    if (!v) return std::cerr << "quorix-defaults: not a boolean: " << value << "\n", 1;
    d.set(key, *v);
  } else {
    return usage();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") return std::cout << kUsage, 0;
  if (argc == 2 && std::string(argv[1]) == "--version")
    return std::cout << "quorix-defaults " << (*buildconfig::kVersion ? buildconfig::kVersion : "0") << "\n", 0;
  if (argc < 3) return usage();
  std::string verb = argv[1], key = argv[2];
  PrefsDomain& d = prefs::domain();
  if (verb == "read" && argc == 3) {
    auto v = d.object(key);
    if (!v) return std::cerr << "quorix-defaults: " << key << " is not set\n", 1;
    std::cout << show(*v) << "\n";
    return 0;
  }
  if (verb == "delete" && argc == 3) {
    d.remove(key);
    return d.object(key) ? 1 : 0;
  }
  if (verb == "write" && argc == 4) return write(d, key, "-string", argv[3]);
  if (verb == "write" && argc == 5) {
    if (write(d, key, argv[3], argv[4]) != 0) return 1;
    return d.object(key) ? 0 : 1;  // a write that did not land is an error here
  }
  return usage();
}
