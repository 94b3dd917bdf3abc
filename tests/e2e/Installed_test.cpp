// The installed package as an operator meets it: started from its desktop entry, signed in,
// launch at login turned on from the setup card. Run by scripts/package-test.sh (label
// `package`) once the package is installed, with QUORIX_PROGRAM_DIR=/usr/bin.
#include <gtest/gtest.h>

#include <cstdint>

#include "BuildConfig.h"
#include "e2e/Journey.h"

namespace {

using e2e::contains;
using e2e::waitFor;
namespace fs = std::filesystem;

const fs::path kEntry = fs::path("/usr/share/applications") / (std::string(buildconfig::kBundleId) + ".desktop");

// The client's X window as the screen shows it, from xwd.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB
};

std::uint32_t bigEndian(const std::string& bytes, size_t at) {
  return (std::uint32_t(std::uint8_t(bytes[at])) << 24) | (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
         (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint32_t(std::uint8_t(bytes[at + 3]));
}

std::optional<Picture> grab(const std::string& window) {
  auto dump = runProcess({"/usr/bin/xwd", "-silent", "-id", window});
  const std::string& b = dump.out;
  if (dump.exitCode != 0 || b.size() < 100) return std::nullopt;
  // The XWD header: 25 big-endian words; 32 bits a pixel in the server's byte order.
  std::uint32_t headerSize = bigEndian(b, 0), width = bigEndian(b, 16), height = bigEndian(b, 20);
  std::uint32_t byteOrder = bigEndian(b, 28), bitsPerPixel = bigEndian(b, 44), bytesPerLine = bigEndian(b, 48);
  std::uint32_t colors = bigEndian(b, 76);
  size_t start = headerSize + size_t(colors) * 12;
  if (bitsPerPixel != 32 || b.size() < start + size_t(bytesPerLine) * height) return std::nullopt;
  Picture p{int(width), int(height), {}};
  p.pixels.reserve(size_t(width) * height);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const char* px = b.data() + start + size_t(y) * bytesPerLine + size_t(x) * 4;
      std::uint32_t v = byteOrder ? bigEndian(std::string(px, 4), 0)
                                  : (std::uint32_t(std::uint8_t(px[3])) << 24) | (std::uint32_t(std::uint8_t(px[2])) << 16) |
                                        (std::uint32_t(std::uint8_t(px[1])) << 8) | std::uint32_t(std::uint8_t(px[0]));
      p.pixels.push_back(v & 0xFFFFFF);
    }
  return p;
}

// The middle of the card's dark button: the rows in the window's middle band where most
// pixels are the kit's ink colour (the rail is at the left edge, text rows are thin).
std::optional<std::pair<int, int>> darkButton(const Picture& p) {
  auto ink = [](std::uint32_t v) {
    int r = int(v >> 16), g = int((v >> 8) & 0xFF), b = int(v & 0xFF);
    return std::abs(r - 35) < 12 && std::abs(g - 38) < 12 && std::abs(b - 43) < 12;
  };
  int left = p.width / 2 - 150, right = p.width / 2 + 150;
  if (left < 0) return std::nullopt;
  int first = -1, last = -1;
  for (int y = 0; y < p.height; ++y) {
    int count = 0;
    for (int x = left; x < right; ++x) count += ink(p.pixels[size_t(y) * p.width + x]);
    bool row = count > (right - left) * 6 / 10;
    if (row && first < 0) first = y;
    if (row) last = y;
    if (!row && first >= 0 && y - last > 2) break;
  }
  if (first < 0 || last - first < 10) return std::nullopt;
  return std::make_pair(p.width / 2, (first + last) / 2);
}

std::optional<std::pair<int, int>> screenOrigin(const std::string& window) {
  auto info = runProcess({"/usr/bin/xwininfo", "-id", window}).out;
  static const std::regex x("Absolute upper-left X: +(-?[0-9]+)"), y("Absolute upper-left Y: +(-?[0-9]+)");
  std::smatch mx, my;
  if (!std::regex_search(info, mx, x) || !std::regex_search(info, my, y)) return std::nullopt;
  return std::make_pair(std::stoi(mx[1]), std::stoi(my[1]));
}

class Installed : public e2e::Journey {
 public:
  void SetUp() override {
    if (!fs::exists(kEntry) || e2e::programDir() == e2e::buildDir())
      GTEST_SKIP() << "the package is not installed (scripts/package-test.sh installs it)";
    Journey::SetUp();
    client->launchFrom(kEntry);
  }
  void TearDown() override {
    // The operator's files, kept for the check after the package is removed.
    if (const char* keep = std::getenv("QUORIX_PACKAGE_HOME"); keep && *keep && client) {
      client->stop();
      for (const char* folder : {".config", ".local/share"}) {
        std::error_code ec;
        fs::create_directories(fs::path(keep) / folder, ec);
        fs::copy(client->home() / "home" / folder, fs::path(keep) / folder,
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
        EXPECT_FALSE(ec) << folder << ": " << ec.message();
      }
    }
    Journey::TearDown();
  }
  std::string window() {
    std::string id;
    waitFor([&] { return !(id = client->mainWindow()).empty(); });
    return id;
  }
};

TEST_F(Installed, TheDesktopEntryStartsTheInstalledClientAndTheSetupCardTurnsOnLaunchAtLogin) {
  signInWithNewPin("2468");
  // The running client is the installed program.
  ASSERT_GT(client->pid(), 0);
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(client->pid()) + "/exe"), fs::path("/usr/bin/quorix"));
  std::string id = window();
  ASSERT_FALSE(id.empty()) << "no window of the launched client";

  // The setup card's launch step (notifications are allowed: a daemon is on the bus).
  std::optional<std::pair<int, int>> button;
  ASSERT_TRUE(waitFor([&] {
    auto picture = grab(id);
    return picture && (button = darkButton(*picture)).has_value();
  })) << "no setup card with its button";
  auto origin = screenOrigin(id);
  ASSERT_TRUE(origin);
  runProcess({"/usr/bin/xdotool", "mousemove", std::to_string(origin->first + button->first),
              std::to_string(origin->second + button->second), "click", "1"});

  auto entry = client->home() / "home/.config/autostart" / (client->applicationId() + ".desktop");
  ASSERT_TRUE(waitFor([&] { return fs::exists(entry); })) << entry;
  auto text = files::read(entry).value_or("");
  static const std::regex exec("\\nExec=([^\\n]*)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(text, m, exec)) << text;
  std::string line = m[1];
  EXPECT_TRUE(line == "/usr/bin/quorix" || line.ends_with(" /usr/bin/quorix")) << line;
  // The card stores the answer just after writing the entry.
  EXPECT_TRUE(waitFor([&] { return client->preference("launchAsked") == "true"; }, 10));
}

}  // namespace
