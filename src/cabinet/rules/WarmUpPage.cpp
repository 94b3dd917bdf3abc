/*
 * Builds the preconnect page in one pass, checking scheme and host first and HTML-escaping the
 * address last.
 */
#include "cabinet/rules/WarmUpPage.h"

namespace cabinet {

namespace {

// Goes character by character, so the ampersand of an entity just added is not escaped again.
std::string attribute(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string warmUpPage(const Url& base) {
  if ((base.scheme != "http" && base.scheme != "https") || base.host.empty()) return "";
  return "<link rel=\"preconnect\" href=\"" + attribute(base.origin() + "/") + "\">";
}

}  // namespace cabinet
