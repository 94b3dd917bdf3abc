#pragma once
#include <functional>
#include <memory>

#include "platform/core/Biometrics.h"

// What the system offers the models, chosen in one place: the real implementations by
// default; the GTK layer fills in what needs a display, tests put fakes in.
struct Facades {
  std::shared_ptr<Biometrics> biometrics;
  std::function<void()> beep;  // the system alert sound
};

Facades& facades();
