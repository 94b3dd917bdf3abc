#pragma once

// Launching the client when the operator logs in to the desktop.
class Autostart {
 public:
  virtual ~Autostart() = default;
  virtual bool enabled() = 0;
  // False when the change could not be made; `enabled()` then tells what holds.
  virtual bool enable() = 0;
  virtual bool disable() = 0;
  // The desktop's own list of programs started at login, when it has one; otherwise nothing.
  virtual void openSettings() = 0;
};
