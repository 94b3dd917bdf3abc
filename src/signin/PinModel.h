#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Platform.h"
#include "platform/core/Biometrics.h"
#include "store/Pin.h"
#include "ui/rules/FieldState.h"
#include "ui/rules/Observable.h"

// One pass through the PIN: create then confirm a new PIN, or unlock with the existing one
// (or a fingerprint). Used once; the shell decides what `onDone` and `onForgot` do.
class PinModel : public Observable, public std::enable_shared_from_this<PinModel> {
 public:
  enum class Mode { create, confirm, unlock };

  // Uses the platform's fingerprint reader and beep; either may be null.
  static std::shared_ptr<PinModel> create(bool unlock, std::function<void()> onDone,
                                          std::function<void()> onForgot, const Platform& platform);

  Mode mode() const { return mode_; }
  const std::string& pin() const { return pin_; }
  FieldState state() const { return state_; }
  const std::string& message() const { return message_; }
  // A PIN is being stored or compared (off the main thread); digits entered meanwhile are ignored.
  bool busy() const { return busy_; }
  bool useFingerprint() const { return useFingerprint_; }
  // False until the reader has answered: the screen shows the switch and the link once it has.
  bool fingerprintAvailable() const { return fingerprintAvailable_; }

  void setPin(const std::string& pin);
  void setUseFingerprint(bool on);
  // The digit field's completion with all four digits. Storing and comparing a PIN run on a
  // worker thread; their outcome arrives on the main loop.
  void entered(const std::string& pin);
  // Asked before the reader has said whether it is there, the prompt opens when it has.
  void unlockWithFingerprint();
  // The link "Забыли ПИН-код? Войти по почте".
  void forgot();

  // Called at once when a PIN or a fingerprint is accepted, before the pause that ends in
  // onDone: what the next screen needs can start meanwhile. May be empty.
  std::function<void()> onAccepted;

 private:
  PinModel(bool unlock, std::function<void()> onDone, std::function<void()> onForgot, const Platform& platform);
  void finish();
  void fail(const std::string& message);
  void stored(bool ok);
  void checked(store::PinCheck result);
  void fingerprintAnswered(bool available);

  Mode mode_;
  std::string pin_;
  FieldState state_ = FieldState::normal;
  std::string message_;
  bool busy_ = false;
  bool useFingerprint_;
  std::string first_;
  bool fingerprintAvailable_ = false;
  bool fingerprintKnown_ = false;
  bool promptWanted_ = false;
  std::function<void()> onDone_, onForgot_;
  std::shared_ptr<Biometrics> fingerprint_;
  std::function<void()> beep_;
};
