#include <gtest/gtest.h>
#include <gtkmm/init.h>
#include <gtk/gtk.h>

#include <filesystem>

#include "engine/WebKitEngine.h"
#include "platform/linux/DesktopWindowSystem.h"
#include "support/Language.h"
#include "support/TempHome.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Listing the tests (ctest does it for every label) needs no display.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  auto root = TempHome::setUp();
  InLanguage::setUpProcess();
  if (!gtk_init_check()) {
    fprintf(stderr, "no display: the GUI tests need one (the test command runs them under Xvfb)\n");
    return 1;
  }
  Gtk::init_gtkmm_internals();
  // Windows are placed as the client places them.
  WindowSystem::install(std::make_shared<DesktopWindowSystem>());
  // The engine is linked in, not loaded as the program loads it.
  CabinetEngine::install(&webKitEngine());
  int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return rc;
}
