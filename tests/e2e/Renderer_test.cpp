// GTK's renderer as the client picks it: on Xvfb the GL is Mesa's llvmpipe (the processor's), so
// the client draws with Cairo, and its window looks as it does with the GL renderer the user
// can still ask for.
#include <gtest/gtest.h>

#include "e2e/Journey.h"
#include "e2e/XwdPicture.h"

namespace {

using e2e::waitFor;
using e2e::XwdPicture;

const e2e::Rgb kPage{243, 244, 246}, kWhite{255, 255, 255};

class Renderer : public e2e::Journey {
 protected:
  // The sign-in screen as the X server shows it, with the renderer the client reports.
  std::pair<std::string, std::optional<XwdPicture>> signInScreen() {
    client->start();
    waitForFocusedField();
    auto renderer = client->ask("renderer");
    std::string window;
    EXPECT_TRUE(waitFor([&] { return !(window = client->mainWindow()).empty(); }));
    auto shot = XwdPicture::parse(runProcess({"/usr/bin/xwd", "-silent", "-id", window}).out);
    client->stop();
    return {renderer.value_or("<none>"), shot};
  }
};

TEST_F(Renderer, OnSoftwareGlCairoDrawsTheWindowAsTheGlRendererDoes) {
  auto [chosen, cairo] = signInScreen();
  EXPECT_EQ(chosen, "GskCairoRenderer");
  ASSERT_TRUE(cairo);
  // The page colour beside the card, the white card in the middle, dark text on it.
  const int w = cairo->width(), h = cairo->height();
  EXPECT_TRUE(cairo->at(30, h / 2).near(kPage, 3));
  int white = 0, dark = 0;
  for (int y = 0; y < h; ++y)
    for (int x = w / 2 - 200; x < w / 2 + 200; ++x) {
      auto c = cairo->at(x, y);
      if (c.near(kWhite, 2)) ++white;
      if (c.r < 90 && c.g < 90 && c.b < 90) ++dark;
    }
  EXPECT_GT(white, 400 * 250);
  EXPECT_GT(dark, 2000);

  // The user's own GSK_RENDERER is kept, and draws the same picture.
  client->setEnv("GSK_RENDERER", "gl");
  auto [asked, gl] = signInScreen();
  EXPECT_NE(asked, "GskCairoRenderer");
  EXPECT_NE(asked.find("GLRenderer"), std::string::npos) << asked;
  ASSERT_TRUE(gl);
  ASSERT_EQ(gl->width(), w);
  ASSERT_EQ(gl->height(), h);
  int differ = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (!cairo->at(x, y).near(gl->at(x, y), 24)) ++differ;
  EXPECT_LT(differ, w * h / 100) << differ << " of " << w * h << " pixels differ";
}

}  // namespace
