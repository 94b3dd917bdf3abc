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
#include <vector>

#include <glib.h>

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

// The options before the verb, by GLib's parser: only `--help` or `--version`, alone. It stops
// at the verb, so a value such as "-4" or "--x" after it stays a value.
struct Options {
  gboolean help = FALSE, version = FALSE;
  std::vector<std::string> rest;  // the verb and what follows
  bool understood = false;
};

Options parseOptions(int argc, char** argv) {
  Options options;
  const GOptionEntry entries[] = {{"help", 0, 0, G_OPTION_ARG_NONE, &options.help, nullptr, nullptr},
                                  {"version", 0, 0, G_OPTION_ARG_NONE, &options.version, nullptr, nullptr},
                                  {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr}};
  GOptionContext* context = g_option_context_new(nullptr);
  g_option_context_set_help_enabled(context, FALSE);
  g_option_context_set_strict_posix(context, TRUE);
  g_option_context_add_main_entries(context, entries, nullptr);
  std::vector<gchar*> given(argv, argv + argc);
  given.push_back(nullptr);
  gchar** parsed = g_strdupv(given.data());
  options.understood = g_option_context_parse_strv(context, &parsed, nullptr);
  g_option_context_free(context);
  for (gchar** left = parsed + 1; *left; ++left) options.rest.emplace_back(*left);
  g_strfreev(parsed);
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = parseOptions(argc, argv);
  if (!options.understood || (options.help && options.version)) return usage();
  if (options.help || options.version) {
    if (!options.rest.empty()) return usage();
    if (options.help) return std::cout << kUsage, 0;
    return std::cout << "quorix-defaults " << (*buildconfig::kVersion ? buildconfig::kVersion : "0") << "\n", 0;
  }
  if (options.rest.size() < 2) return usage();
  const std::vector<std::string>& args = options.rest;
  const std::string& verb = args[0];
  const std::string& key = args[1];
  PrefsDomain& d = prefs::domain();
  if (verb == "read" && args.size() == 2) {
    auto v = d.object(key);
    if (!v) return std::cerr << "quorix-defaults: " << key << " is not set\n", 1;
    std::cout << show(*v) << "\n";
    return 0;
  }
  if (verb == "delete" && args.size() == 2) {
    d.remove(key);
    return d.object(key) ? 1 : 0;
  }
  if (verb == "write" && args.size() == 3) return write(d, key, "-string", args[2]);
  if (verb == "write" && args.size() == 4) {
    if (write(d, key, args[2], args[3]) != 0) return 1;
    return d.object(key) ? 0 : 1;  // a write that did not land is an error here
  }
  return usage();
}
