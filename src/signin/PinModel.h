#pragma once
#include <sigc++/signal.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Facades.h"
#include "ui/rules/FieldState.h"

// One pass through the PIN: create then confirm a new PIN, or unlock with the existing one
// (or a fingerprint). Used once; the shell decides what `onDone` and `onForgot` do.
class PinModel : public std::enable_shared_from_this<PinModel> {
 public:
  enum class Mode { create, confirm, unlock };

  static std::shared_ptr<PinModel> create(bool unlock, std::function<void()> onDone,
                                          std::function<void()> onForgot, const Facades& platform = facades());

  sigc::signal<void()> changed;

  Mode mode() const { return mode_; }
  const std::string& pin() const { return pin_; }
  FieldState state() const { return state_; }
  const std::string& message() const { return message_; }
  bool useTouchID() const { return useTouchID_; }
  bool touchIDAvailable() const { return touchIDAvailable_; }

  void setPin(const std::string& pin);
  void setUseTouchID(bool on);
  // The digit field's completion with all four digits.
  void entered(const std::string& pin);
  void touchID();
  // The link "Забыли ПИН-код? Войти по почте".
  void forgot();

 private:
  PinModel(bool unlock, std::function<void()> onDone, std::function<void()> onForgot, const Facades& platform);
  void finish();
  void fail(const std::string& message);
  template <class T>
  void assign(T& field, T value);

  Mode mode_;
  std::string pin_;
  FieldState state_ = FieldState::normal;
  std::string message_;
  bool useTouchID_;
  std::string first_;
  bool touchIDAvailable_;
  std::function<void()> onDone_, onForgot_;
  Facades platform_;
};
