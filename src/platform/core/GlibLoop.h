/*
 * Declares the GLib-backed loop, whose post and postIdle differ only in the priority of the source
 * they add.
 */
#pragma once
#include "platform/core/MainLoop.h"

// MainLoop on GLib's default main context.
class GlibLoop : public MainLoop {
 public:
  void post(std::function<void()> task) override;
  void postIdle(std::function<void()> task) override;
  std::shared_ptr<Timer> after(double seconds, std::function<void()> task) override;
  std::shared_ptr<Timer> every(double seconds, std::function<void()> task) override;
};
