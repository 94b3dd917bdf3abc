// Each screen of the kit as the operator sees it in the main window: the card centred on the
// page. With QUORIX_SCREENS_DIR set, the pictures are saved there (the README shows them).
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/ScreenFrame.h"
#include "signin/LoginView.h"
#include "signin/PinView.h"
#include "store/Pin.h"
#include "store/Prefs.h"
#include "store/Store.h"
#include "support/FakeBiometrics.h"
#include "support/ManualLoop.h"
#include "support/ScriptedService.h"
#include "support/Widgets.h"

namespace {

using widgets::paletteRgb;

constexpr int kWidth = 960, kHeight = 700;

// Checks the picture of a whole window and keeps it when asked to.
void expectCentredCard(widgets::Shown& shown, ScreenFrame& frame, const std::string& name) {
  shown.settle();
  widgets::Picture picture(frame);
  ASSERT_TRUE(picture.valid()) << name;
  auto page = paletteRgb(ui::Color::page), white = widgets::Rgb{255, 255, 255};
  EXPECT_EQ(picture.at(4, 4), page) << name;
  EXPECT_EQ(picture.at(picture.width() - 4, 4), page) << name;
  // The card's white run across its middle: 420 wide, centred.
  int y = 0;
  for (int row = 0; row < picture.height() && !y; ++row)
    if (picture.at(picture.width() / 2, row) == white) y = row + 40;
  ASSERT_GT(y, 0) << name;
  int left = picture.width() / 2, right = picture.width() / 2;
  while (left > 0 && picture.at(left - 1, y) != page) --left;
  while (right < picture.width() - 1 && picture.at(right + 1, y) != page) ++right;
  EXPECT_EQ(right - left + 1, ui::Sheet::kCardWidth) << name;
  EXPECT_NEAR(left, (picture.width() - ui::Sheet::kCardWidth) / 2, 1) << name;
  if (const char* dir = std::getenv("QUORIX_SCREENS_DIR")) {
    EXPECT_TRUE(picture.save(std::string(dir) + "/" + name + ".png"));
  }
}

TEST(KitScreens, SignIn) {
  ui::installStyle();  // fonts first, as at launch: the views pick their face when built
  loopback::isolateProxySettings();
  auto loop = ManualLoop::install();
  ScriptedService service;
  prefs::domain().set("server", service.origin());
  prefs::domain().remove("email");
  ScreenFrame frame(std::make_unique<LoginView>(LoginModel::create("", [](const std::string&, const std::string&) {})));
  auto& view = dynamic_cast<LoginView&>(frame.screen());
  widgets::Shown shown(frame, kWidth, kHeight);
  loop->advance(0.1);  // the address field takes the keyboard
  view.emailEntry().set_text("operator@example.com");
  view.emailEntry().set_position(-1);
  expectCentredCard(shown, frame, "signin-email");

  service.answer("/api/app/login/email", 404, ScriptedService::error("not_found", "not found"));
  view.emailEntry().set_text("new.operator@example.com");
  widgets::pressReturn(view.emailEntry());
  ASSERT_TRUE(loop->waitForPost());
  expectCentredCard(shown, frame, "signin-not-found");

  service.answer("/api/app/login/email", 200, {{"challenge", "c"}, {"resend_after", 60}});
  view.emailEntry().set_text("operator@example.com");
  widgets::pressReturn(view.emailEntry());
  ASSERT_TRUE(loop->waitForPost());
  loop->advance(18);
  view.codeField().input().set_text("48");
  expectCentredCard(shown, frame, "signin-code");
}

TEST(KitScreens, Pin) {
  ui::installStyle();
  auto loop = ManualLoop::install();
  store::remove("pin");
  prefs::domain().remove("touchID");
  prefs::domain().set("email", "operator@example.com");
  Platform platform{.fingerprint = std::make_shared<FakeBiometrics>(true, FakeBiometrics::Replies::dropped), .beep = [] {}};
  {
    ScreenFrame frame(std::make_unique<PinView>(PinModel::create(false, [] {}, [] {}, platform)));
    auto& view = dynamic_cast<PinView&>(frame.screen());
    widgets::Shown shown(frame, kWidth, kHeight);
    loop->advance(0.15);
    view.pinField().input().set_text("12");
    expectCentredCard(shown, frame, "pin-create");

    view.pinField().input().set_text("1234");
    view.pinField().input().set_text("1243");  // the repeat does not match
    expectCentredCard(shown, frame, "pin-confirm-mismatch");
    loop->advance(1);
  }
  store::setPin("2468");
  ScreenFrame frame(std::make_unique<PinView>(PinModel::create(true, [] {}, [] {}, platform)));
  auto& view = dynamic_cast<PinView&>(frame.screen());
  widgets::Shown shown(frame, kWidth, kHeight);
  loop->advance(0.15);
  view.pinField().input().set_text("0");
  expectCentredCard(shown, frame, "pin-unlock");
  loop->drain();
}

}  // namespace
