// The site's files (site/, compiled in) and the placeholders filled in as they are served.
#include "devservice/SiteAssets.h"

#include <string>

#include "SiteFiles.h"

namespace devservice::assets {

namespace {

// The search resumes behind the inserted text, so a value that contains its own key is not
// expanded again. The key must not be empty: it would match at every position and the loop would
// not end.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Fills the first occurrence only; a page without the key comes back unchanged.
std::string filled(std::string page, std::string_view key, std::string_view value) {
  if (auto at = page.find(key); at != std::string::npos) page.replace(at, key.size(), value);
  return page;
}

}  // namespace

// Each input character is looked at once, so the ampersand of an entity just written is not
// escaped again. UTF-8 letters pass through whole, since none of their bytes equals an ASCII
// character.
std::string htmlEscaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string cabinetPage(std::string_view operatorEmail) {
  std::string page(site::cabinet_html());
  // The avatar letter: the address's first character when it is plain ASCII.
  std::string initial = "•";
  // The cast matters where char is signed: a byte such as 0xD0 would be negative there and pass
  // the test, leaving a fragment of a UTF-8 letter in the page.
  if (!operatorEmail.empty() && static_cast<unsigned char>(operatorEmail[0]) < 0x80) {
    char c = operatorEmail[0];
    initial = std::string(1, c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  // The bridge goes in last: nothing inside it is a placeholder.
  replaceAll(page, "{{operator}}", htmlEscaped(operatorEmail));
  // An address may begin with a markup character such as &, so the single letter is escaped too.
  replaceAll(page, "{{initial}}", htmlEscaped(initial));
  replaceAll(page, "{{bridge}}", bridgeScript());
  return page;
}

std::string loginPage(bool elsewhere) {
  return filled(std::string(site::login_html()), "{{note}}",
                elsewhere ? "Вы вошли в Quorix на другом устройстве, поэтому здесь вход закрыт. "
                            "Один вход работает только на одном устройстве."
                          : "Войдите снова, чтобы вернуться к диалогам.");
}

std::string downloadPage(std::string_view version) {
  return filled(std::string(site::download_html()), "{{version}}", htmlEscaped(version));
}

std::string_view bridgeScript() { return site::bridge_js(); }
std::string_view cabinetScript() { return site::cabinet_js(); }
std::string_view loginScript() { return site::login_js(); }
std::string_view stylesheet() { return site::cabinet_css(); }
std::string_view logoSvg() { return site::logo_svg(); }

}  // namespace devservice::assets
