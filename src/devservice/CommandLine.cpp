/*
 * Turns the argument list into a Launch, or into a one-line complaint at the first argument that
 * does not fit. A single left-to-right pass splits off an inline value, matches the flag, fetches
 * its value on demand and checks the range before storing it. The number helpers only judge
 * whether the text is a number; limits belong to each flag's branch. Flags that are absent keep
 * the defaults Launch starts with.
 */
#include "devservice/CommandLine.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace devservice {

namespace {

// The text must be used up entirely: "80" gives 80, while "80a", "+80", an empty text or an
// overflow gives nothing. Negative numbers pass, so callers check the range.
std::optional<long> wholeNumber(const std::string& text) {
  long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> realNumber(const std::string& text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also accepts "inf" and "nan"; a NaN would slip past the caller's `<= 0` test, since
  // comparisons with it are false.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value))
    return std::nullopt;
  return value;
}

}  // namespace

std::string usage() {
  return "usage: quorix-devservice [--port N] [--operator EMAIL ...] [--code-lifetime SECONDS]\n"
         "                         [--resend-after SECONDS] [--mail-from EMAIL] [--sessions FILE]\n"
         "Serves the stand-in of the Quorix service on 127.0.0.1 (port 0 or none: a free one).\n"
         "Known addresses: operator@example.com, demo@quorix.local and every --operator.\n";
}

std::variant<Launch, std::string> parseCommandLine(const std::vector<std::string>& args) {
  Launch launch;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string flag = args[i];
    std::optional<std::string> inlineValue;
    // Only the first "=" splits: "--sessions=a=b" becomes the flag "--sessions" with the value
    // "a=b".
    if (auto eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
      inlineValue = flag.substr(eq + 1);
      flag.resize(eq);
    }
    if (flag == "--help" || flag == "-h") {
      // Parsing goes on, so a bad argument after --help still ends in a complaint.
      launch.help = true;
      continue;
    }
    // Taking the next argument advances `i`, so the loop does not read it again as a flag. Call
    // this at most once per flag; it takes even a text that starts with "--".
    auto value = [&]() -> std::optional<std::string> {
      if (inlineValue) return inlineValue;
      if (i + 1 < args.size()) return args[++i];
      return std::nullopt;
    };

    if (flag == "--sessions") {
      auto text = value();
      if (!text || text->empty()) return "--sessions needs a file";
      launch.sessionsFile = *text;
      continue;
    }
    if (flag == "--port") {
      auto text = value();
      if (!text) return "--port needs a number";
      auto n = wholeNumber(*text);
      if (!n || *n < 0 || *n > 65535) return "--port needs a number from 0 to 65535";
      launch.port = static_cast<int>(*n);
    } else if (flag == "--operator") {
      auto text = value();
      if (!text || foldEmail(*text).empty()) return "--operator needs an e-mail address";
      // Addresses are compared in folded form but stored as typed, so the first spelling stays.
      bool known = false;
      for (auto& existing : launch.options.operators)
        known = known || foldEmail(existing) == foldEmail(*text);
      if (!known) launch.options.operators.push_back(*text);
    } else if (flag == "--code-lifetime") {
      auto text = value();
      auto n = text ? realNumber(*text) : std::nullopt;
      if (!n || *n <= 0) return "--code-lifetime needs a number of seconds above 0";
      launch.options.codeLifetime = *n;
    } else if (flag == "--resend-after") {
      auto text = value();
      auto n = text ? wholeNumber(*text) : std::nullopt;
      if (!n || *n < 0 || *n > 86400) return "--resend-after needs whole seconds from 0 to 86400";
      launch.options.resendAfter = static_cast<int>(*n);
    } else if (flag == "--mail-from") {
      auto text = value();
      if (!text || text->empty()) return "--mail-from needs an e-mail address";
      launch.options.mailFrom = *text;
    } else {
      // No value was fetched on this path, so `i` still points at the offending argument, quoted
      // whole with any "=value".
      return "unknown argument: " + args[i];
    }
  }
  return launch;
}

}  // namespace devservice
