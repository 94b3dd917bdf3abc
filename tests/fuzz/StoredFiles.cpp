/*
 * Runs the readers of stored data on arbitrary contents. storedFiles() takes the first byte modulo
 * 4 as the kind and hands the rest to the preferences, the PIN record parser, the UTF-8 check or
 * the window state parser. The preferences branch also goes through a scratch file, so that
 * PrefsDomain reads what the parser accepted.
 */
#include <cmath>
#include <filesystem>

#include "Targets.h"
#include "app/rules/WindowState.h"
#include "base/Files.h"
#include "store/Pin.h"
#include "store/Prefs.h"

namespace fuzz {

namespace {

std::filesystem::path scratchFile() { return scratchFolder() / "domain.json"; }

void preferences(std::string_view text) {
  auto values = prefs::parseDomain(text);
  if (!values) return;  // kept aside and read as empty: covered by the unit tests
  require(values->is_object(), "a domain is an object");
  // Writes the original text and not the parsed values, so the domain below starts from the very
  // bytes parseDomain took.
  require(files::writeAtomic(scratchFile(), text, 0600), "the scratch file is written");
  PrefsDomain domain(scratchFile());
  // Each key goes through all four getters whatever its value's type, so reads of the wrong type
  // are exercised too.
  for (auto& [key, value] : values->items()) {
    (void)value;
    (void)domain.string(key);
    (void)domain.boolean(key);
    require(std::isfinite(domain.real(key)), "a real read is finite");
    (void)domain.integer(key);
  }
  // The counter reads as a number whatever the file holds, and a try moves it on.
  long long failures = domain.integer("pinFailures");
  // The upper bound keeps the addition far from overflow: 999 is still raised to 1000, while 1000
  // is left alone.
  if (failures >= 0 && failures < 1000) {
    require(domain.set("pinFailures", failures + 1), "the counter is written");
    require(domain.integer("pinFailures") == failures + 1, "the counter reads back");
  }
}

}  // namespace

void storedFiles(std::string_view input) {
  if (input.empty()) return;
  const unsigned char kind = static_cast<unsigned char>(input[0]) % 4;
  const std::string_view bytes = input.substr(1);
  switch (kind) {
    case 0:
      preferences(bytes);
      break;
    case 1: {
      auto record = store::parsePinRecord(bytes);
      // The equality works both ways: the right length must be read, and another length must be
      // refused.
      require(record.has_value() == (bytes.size() == store::kSaltLength + store::kKeyLength),
              "a PIN record is exactly 48 bytes");
      if (record) require(record->salt.size() == 16 && record->key.size() == 32, "salt and key split");
      break;
    }
    case 2: {
      bool valid = files::isValidUtf8(bytes);
      if (valid) {
        // Valid UTF-8 cut at a boundary stays valid.
        size_t cut = bytes.size() / 2;
        while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
        // The cut has moved back over continuation bytes: for C3 A9 61 it starts at 1, inside the
        // letter, and ends at 0, leaving an empty prefix.
        require(files::isValidUtf8(bytes.substr(0, cut)), "a prefix at a boundary is valid");
      }
      break;
    }
    case 3: {
      auto state = WindowState::parse(std::string(bytes));
      require(state.width >= WindowState::kMinWidth && state.height >= WindowState::kMinHeight,
              "the window is never smaller than its minimum");
      require(state.width <= 16384 && state.height <= 16384, "the window fits a screen");
      // Compares two parsed states and not the texts, so limits applied in the first parse must
      // survive a second one unchanged.
      auto again = WindowState::parse(state.format());
      require(again.width == state.width && again.height == state.height && again.maximized == state.maximized,
              "a saved state reads back");
      break;
    }
  }
}

}  // namespace fuzz
