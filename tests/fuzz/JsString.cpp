/*
 * Checks that text quoted as a script literal reads back unchanged. jsString() quotes the input,
 * looks for sequences that must not stand raw in the literal, then undoes the quoting with the
 * strict decoder here, where an unknown escape or a raw quotation mark or line break is a broken
 * rule. Input that is not UTF-8 ends earlier, with the empty literal as its one accepted result.
 */
#include <string>

#include "Targets.h"
#include "base/Files.h"
#include "cabinet/rules/JsString.h"

namespace fuzz {

namespace {

unsigned hexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  // require(false) aborts, so the return below only satisfies the signature.
  require(false, "a \\u escape holds hex digits");
  return 0;
}

// The size of cp decides the length, and each byte after the first carries six bits: U+20AC
// becomes E2 82 AC.
void appendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// What a script engine reads from the literal, as UTF-8.
std::string decode(const std::string& literal) {
  require(literal.size() >= 2 && literal.front() == '"' && literal.back() == '"', "a literal is quoted");
  std::string out;
  // The bounds leave out the enclosing quotation marks, and an escape consumes its own characters,
  // so a mark seen at the top of the loop is unescaped.
  for (size_t i = 1; i + 1 < literal.size(); ++i) {
    char c = literal[i];
    require(c != '"', "a quotation mark inside is escaped");
    require(c != '\n' && c != '\r', "a line break inside is escaped");
    if (c != '\\') {
      out += c;
      continue;
    }
    // The escaped character must come before the closing mark, so a literal whose last inner
    // character is a lone backslash fails here.
    require(i + 2 < literal.size(), "an escape is complete");
    char e = literal[++i];
    switch (e) {
      case '"': case '\\': case '/': out += e; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        require(i + 4 < literal.size(), "a \\u escape has four digits");
        unsigned cp = 0;
        for (int k = 0; k < 4; ++k) cp = cp * 16 + hexValue(literal[++i]);
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 6 < literal.size() && literal[i + 1] == '\\' &&
            literal[i + 2] == 'u') {
          i += 2;
          unsigned low = 0;
          for (int k = 0; k < 4; ++k) low = low * 16 + hexValue(literal[++i]);
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, cp);
        break;
      }
      default:
        require(false, "only the escapes a script knows");
    }
  }
  return out;
}

}  // namespace

void jsString(std::string_view input) {
  const std::string text(input);
  const std::string literal = cabinet::jsString(text);
  require(literal.find("</") == std::string::npos, "no tag can close inside the literal");
  require(literal.find("\xE2\x80\xA8") == std::string::npos && literal.find("\xE2\x80\xA9") == std::string::npos,
          "U+2028 and U+2029 are escaped");
  if (!files::isValidUtf8(text)) {
    require(literal == "\"\"", "text that is not UTF-8 is the empty literal");
    return;
  }
  require(decode(literal) == text, "the script reads back the very text");
}

}  // namespace fuzz
