/*
 * Turns the program's arguments into a filled Launch, or into one line of complaint. A single
 * table pairs each value-taking flag with a check that both validates and stores, and
 * parseCommandLine registers those flags with GLib. As the parser meets a flag it calls back into
 * flagValue, which finds the row and runs its check on the shared Parse. The first failed check
 * stops parsing, and the partly filled Launch is then dropped in favour of the complaint.
 */
#include "devservice/CommandLine.h"

#include <glib.h>

#include <charconv>
#include <cmath>
#include <optional>

namespace devservice {

namespace {

// The entire text must be digits with an optional minus: "80x" stops before the end, " 80" and
// "+80" fail at once, and a value too big for long comes back as an error code.
std::optional<long> wholeNumber(const std::string& text) {
  long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> realNumber(const std::string& text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also accepts "inf" and "nan". A NaN would slip past a caller's "<= 0" test, since
  // comparisons with it are false, so non-finite values are refused here.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value))
    return std::nullopt;
  return value;
}

}  // namespace

std::string usage() {
  // This text is separate from kFlags, so a new flag has to be added in both places.
  return "usage: quorix-devservice [--port N] [--operator EMAIL ...] [--code-lifetime SECONDS]\n"
         "                         [--resend-after SECONDS] [--mail-from EMAIL] [--sessions FILE]\n"
         "Serves the stand-in of the Quorix service on 127.0.0.1 (port 0 or none: a free one).\n"
         "Known addresses: operator@example.com, demo@quorix.local and every --operator.\n";
}

namespace {

// Each flag's value, checked as GLib's parser meets it; a complaint ends the parse.
struct Parse {
  Launch launch;
  std::string complaint;
};

using Check = std::optional<std::string> (*)(Launch&, const std::string&);

// Rows hold the name without dashes. A repeated flag overwrites its earlier value, except
// "operator", which accumulates.
const std::pair<const char*, Check> kFlags[] = {
    {"sessions",
     [](Launch& launch, const std::string& text) -> std::optional<std::string> {
       if (text.empty()) return "--sessions needs a file";
       launch.sessionsFile = text;
       return std::nullopt;
     }},
    {"port",
     [](Launch& launch, const std::string& text) -> std::optional<std::string> {
       auto n = wholeNumber(text);
       if (!n || *n < 0 || *n > 65535) return "--port needs a number from 0 to 65535";
       // Narrowing to int loses nothing, because the range was tested on the long first.
       launch.port = static_cast<int>(*n);
       return std::nullopt;
     }},
    {"operator",
     [](Launch& launch, const std::string& text) -> std::optional<std::string> {
       if (foldEmail(text).empty()) return "--operator needs an e-mail address";
       bool known = false;
       // Addresses are compared in folded form but stored as typed; naming one of the default
       // operators again adds nothing.
       for (auto& existing : launch.options.operators) known = known || foldEmail(existing) == foldEmail(text);
       if (!known) launch.options.operators.push_back(text);
       return std::nullopt;
     }},
    {"code-lifetime",
     [](Launch& launch, const std::string& text) -> std::optional<std::string> {
       auto n = realNumber(text);
       if (!n || *n <= 0) return "--code-lifetime needs a number of seconds above 0";
       launch.options.codeLifetime = *n;
       return std::nullopt;
     }},
    {"resend-after",
     [](Launch& launch, const std::string& text) -> std::optional<std::string> {
       auto n = wholeNumber(text);
       if (!n || *n < 0 || *n > 86400) return "--resend-after needs whole seconds from 0 to 86400";
       launch.options.resendAfter = static_cast<int>(*n);
       return std::nullopt;
     }},
    {"mail-from",
     [](Launch& launch, const std::string& text) -> std::optional<std::string> {
       if (text.empty()) return "--mail-from needs an e-mail address";
       launch.options.mailFrom = text;
       return std::nullopt;
     }},
};

gboolean flagValue(const gchar* name, const gchar* value, gpointer data, GError** error) {
  auto& parse = *static_cast<Parse*>(data);
  for (const auto& [flag, check] : kFlags) {
    if (std::string("--") + flag != name) continue;
    if (auto complaint = check(parse.launch, value ? value : "")) {
      // GLib copies the text, so it outlives the local complaint; FALSE with the error set ends
      // the parse.
      g_set_error_literal(error, G_OPTION_ERROR, G_OPTION_ERROR_BAD_VALUE, complaint->c_str());
      return FALSE;
    }
  }
  return TRUE;
}

// Only sets the flag and lets parsing go on, so "--help --port 70000" still ends in the port
// complaint.
gboolean help(const gchar*, const gchar*, gpointer data, GError**) {
  static_cast<Parse*>(data)->launch.help = true;
  return TRUE;
}

}  // namespace

std::variant<Launch, std::string> parseCommandLine(const std::vector<std::string>& args) {
  Parse parse;
  gchar** others = nullptr;
  std::vector<GOptionEntry> entries;
  for (const auto& [flag, check] : kFlags)
    entries.push_back({flag, 0, 0, G_OPTION_ARG_CALLBACK, reinterpret_cast<gpointer>(flagValue), nullptr, nullptr});
  entries.push_back({"help", 'h', G_OPTION_FLAG_NO_ARG, G_OPTION_ARG_CALLBACK, reinterpret_cast<gpointer>(help),
                     nullptr, nullptr});
  entries.push_back({G_OPTION_REMAINING, 0, 0, G_OPTION_ARG_STRING_ARRAY, &others, nullptr, nullptr});
  // The entry with a null name marks the end of the array for GLib.
  entries.push_back({nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr});
  GOptionContext* context = g_option_context_new(nullptr);
  // GLib's built-in help would print its own text and exit the process.
  g_option_context_set_help_enabled(context, FALSE);
  // Both callbacks receive &parse as their data pointer.
  GOptionGroup* group = g_option_group_new(nullptr, nullptr, nullptr, &parse, nullptr);
  g_option_group_add_entries(group, entries.data());
  g_option_context_set_main_group(context, group);
  // GLib treats the first element as the program name and skips it, so a placeholder keeps the
  // first real argument from being lost.
  std::vector<const gchar*> argv{"quorix-devservice"};
  for (const auto& argument : args) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  // GLib's parser takes out what it reads, so it gets a copy of its own.
  gchar** parsed = g_strdupv(const_cast<gchar**>(argv.data()));
  GError* error = nullptr;
  if (!g_option_context_parse_strv(context, &parsed, &error)) {
    parse.complaint = error->message;
    g_error_free(error);
  } else if (others && *others) {
    // Arguments that belong to no flag gather in others, and the first is reported: "--port 80
    // extra" gives "unknown argument: extra".
    parse.complaint = std::string("unknown argument: ") + *others;
  }
  // Frees the group too, which the context has owned since it became the main group.
  g_option_context_free(context);
  g_strfreev(others);
  g_strfreev(parsed);
  if (!parse.complaint.empty()) return parse.complaint;
  return parse.launch;
}

}  // namespace devservice
