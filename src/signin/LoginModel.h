#pragma once
#include <functional>
#include <memory>
#include <string>

#include "ui/rules/FieldState.h"
#include "ui/rules/Observable.h"

class Timer;

// The e-mail sign-in: the address, then the six-digit code mailed to it, exchanged for a
// session token. Writes nothing to disk; `onLogin` decides what follows.
class LoginModel : public Observable, public std::enable_shared_from_this<LoginModel> {
 public:
  enum class Step { email, code };
  using OnLogin = std::function<void(const std::string& token, const std::string& email)>;

  static std::shared_ptr<LoginModel> create(std::string note, OnLogin onLogin);
  ~LoginModel();

  Step step() const { return step_; }
  const std::string& email() const { return email_; }
  FieldState emailState() const { return emailState_; }
  const std::string& emailMessage() const { return emailMessage_; }
  bool notFound() const { return notFound_; }
  const std::string& code() const { return code_; }
  FieldState codeState() const { return codeState_; }
  const std::string& codeMessage() const { return codeMessage_; }
  bool busy() const { return busy_; }
  long long resendLeft() const { return resendLeft_; }
  const std::string& note() const { return note_; }
  const std::string& challenge() const { return challenge_; }
  const OnLogin& onLogin() const { return onLogin_; }

  // An edit of the address field: a typed space disappears at once, and any edit clears a
  // previous error or "ok" look.
  void emailEdited(const std::string& value);
  // The code field's digits (the field calls submitCode when all six are there).
  void setCode(const std::string& code);

  // The shell could not store the accepted sign-in: the code step shows why and the operator
  // can try again (a new code) once the folder can be written.
  void notStored();

  void submitEmail();
  void submitCode(const std::string& code);
  void otherEmail();

 private:
  LoginModel(std::string note, OnLogin onLogin);
  void startCountdown(long long seconds);
  void stopCountdown();

  Step step_ = Step::email;
  std::string email_;
  FieldState emailState_ = FieldState::normal;
  std::string emailMessage_;
  bool notFound_ = false;
  std::string code_;
  FieldState codeState_ = FieldState::normal;
  std::string codeMessage_;
  bool busy_ = false;
  long long resendLeft_ = 0;
  std::string note_;
  std::string challenge_;
  std::shared_ptr<Timer> timer_;
  OnLogin onLogin_;
};
