#pragma once
// A journey with the accessibility bus up and the client's AT-SPI bridge on, as on a desktop
// where a screen reader may run.
#include "e2e/Journey.h"

namespace e2e {

class AccessibleJourney : public Journey {
 public:
  void SetUp() override {
    Journey::SetUp();
    bus = std::make_unique<Child>(std::vector<std::string>{"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"},
                                  desktop->env(), home / "a11y-bus.log");
    ASSERT_TRUE(waitFor([&] { return owned("org.a11y.Bus"); }, 10)) << files::read(home / "a11y-bus.log").value_or("");
    client->setEnv("GTK_A11Y", "atspi");
    client->setEnv("NO_AT_BRIDGE", "0");
  }
  void TearDown() override {
    Journey::TearDown();
    bus.reset();
  }
  bool owned(const std::string& name) {
    auto r = desktop->run({"/usr/bin/gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                           "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner", name});
    return contains(r.out, "true");
  }

  std::unique_ptr<Child> bus;
};

}  // namespace e2e
