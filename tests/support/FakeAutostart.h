#pragma once
// Stands in for launch at login: the test sets whether it is on and whether a change fails; it
// counts the times its settings were opened.
#include "platform/core/Autostart.h"

class FakeAutostart : public Autostart {
 public:
  bool on = false;
  bool fails = false;
  int settingsOpened = 0;

  bool enabled() override { return on; }
  bool enable() override {
    if (fails) return false;
    on = true;
    return true;
  }
  bool disable() override {
    if (fails) return false;
    on = false;
    return true;
  }
  void openSettings() override { ++settingsOpened; }
};
