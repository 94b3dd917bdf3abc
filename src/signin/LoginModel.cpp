/*
 * Runs a two-step sign-in: the address is posted and brings a challenge, then the code is posted
 * with that challenge and brings the token handed to onLogin_. Request callbacks hold the model
 * strongly, while the countdown holds it weakly. busy_ covers the time a request is in flight, and
 * submitCode() refuses to start during it. Failures stay on the current step as a field state and
 * a message.
 */
#include "signin/LoginModel.h"

#include <glib/gi18n.h>

#include <algorithm>
#include <climits>

#include "platform/core/Guard.h"
#include "platform/core/MainLoop.h"
#include "platform/core/Translation.h"
#include "service/API.h"
#include "signin/rules/EmailText.h"
#include "store/Prefs.h"
#include "store/Store.h"
#include "store/PrefKeys.h"

using nlohmann::json;

namespace {
// Seconds for which the accepted state stays on screen before onLogin_ runs.
constexpr double kAcceptedPause = 0.4;
constexpr long long kDefaultResend = 60;
}  // namespace

std::shared_ptr<LoginModel> LoginModel::create(std::string note, OnLogin onLogin) {
  // The model must be owned by a shared_ptr from the start: shared_from_this() and
  // weak_from_this() are used below.
  return std::shared_ptr<LoginModel>(new LoginModel(std::move(note), std::move(onLogin)));
}

LoginModel::LoginModel(std::string note, OnLogin onLogin)
    : email_(prefs::domain().string(prefs::keys::kEmail)),
      // The shell's and the navigation policy's notes are message ids.
      note_(note.empty() ? std::string() : _(note.c_str())),
      onLogin_(std::move(onLogin)) {}

LoginModel::~LoginModel() { stopCountdown(); }

void LoginModel::emailEdited(const std::string& value) {
  std::string cleaned = signin::cleanEmail(value);
  assign(email_, cleaned);
  // An earlier verdict is cleared only by text that needed no cleaning; if cleaning changed it,
  // the message stays.
  if (cleaned == value && emailState_ != FieldState::normal) {
    assign(emailState_, FieldState::normal);
    assign(emailMessage_, std::string());
    assign(notFound_, false);
  }
}

void LoginModel::setCode(const std::string& code) { assign(code_, code); }

void LoginModel::submitEmail() {
  // Cleaned again because the address may come straight from the preferences, without passing
  // emailEdited().
  assign(email_, signin::cleanEmail(email_));
  if (!signin::looksLikeEmail(email_)) {
    assign(emailState_, FieldState::error);
    assign(emailMessage_, std::string(_("Проверьте адрес почты")));
    assign(notFound_, false);
    return;
  }
  assign(busy_, true);
  // The reply keeps the model alive: a request in flight always reaches it.
  auto self = shared_from_this();
  api::request("/api/app/login/email", "POST", json{{"email", email_}}, std::nullopt, [self](APIResult result) {
    if (auto* reply = std::get_if<json>(&result)) {
      auto challenge = reply->find("challenge");
      // get<std::string>() throws on another JSON type, so the type is tested first and a missing
      // challenge becomes an empty string.
      self->challenge_ = challenge != reply->end() && challenge->is_string() ? challenge->get<std::string>() : "";
      self->assign(self->emailState_, FieldState::ok);
      self->assign(self->emailMessage_, std::string());
      self->assign(self->notFound_, false);
      // The code fields are reset before step_ changes, so a listener that reacts to the new step
      // finds them empty after a repeated request too.
      self->assign(self->code_, std::string());
      self->assign(self->codeState_, FieldState::normal);
      self->assign(self->codeMessage_, std::string());
      self->assign(self->step_, Step::code);
      auto resend = reply->find("resend_after");
      // Only a JSON integer replaces the default: 30 is taken, 30.5 or "30" leaves 60. An unsigned
      // value above LLONG_MAX is capped, as the cast would otherwise turn it negative.
      long long seconds = kDefaultResend;
      if (resend != reply->end() && resend->is_number_integer())
        seconds = resend->is_number_unsigned() ? static_cast<long long>(std::min<unsigned long long>(
                                                     resend->get<unsigned long long>(), LLONG_MAX))
                                               : resend->get<long long>();
      self->startCountdown(seconds);
    } else if (auto* error = std::get_if<APIError>(&result)) {
      self->assign(self->emailState_, FieldState::error);
      // Only not_found gets a text of its own; other errors show the message that came with them.
      bool notFound = error->code && *error->code == "not_found";
      self->assign(self->notFound_, notFound);
      self->assign(self->emailMessage_, notFound ? std::string(_("Такой почты нет в Quorix")) : error->message);
    }
    self->assign(self->busy_, false);
  });
}

void LoginModel::submitCode(const std::string& code) {
  // Keeps a code submitted twice in a row from being sent twice.
  if (busy_) return;
  assign(busy_, true);
  auto self = shared_from_this();
  api::request("/api/app/login/code", "POST", json{{"challenge", challenge_}, {"code", code}}, std::nullopt,
               [self](APIResult result) {
                 if (auto* reply = std::get_if<json>(&result)) {
                   self->assign(self->codeState_, FieldState::ok);
                   self->assign(self->codeMessage_, std::string(_("Код верный")));
                   auto token = reply->find("token");
                   std::string tokenText = token != reply->end() && token->is_string() ? token->get<std::string>() : "";
                   // The typed address is the fallback when the reply has no user object with a
                   // string email.
                   std::string address = self->email_;
                   auto user = reply->find("user");
                   if (user != reply->end() && user->is_object()) {
                     auto email = user->find("email");
                     if (email != user->end() && email->is_string()) address = email->get<std::string>();
                   }
                   // busy_ stays true through the pause and is cleared after onLogin_, so another
                   // code cannot be submitted meanwhile. The early return below skips the common
                   // reset for this reason.
                   MainLoop::current().after(kAcceptedPause, [self, tokenText, address] {
                     if (self->onLogin_) self->onLogin_(tokenText, address);
                     self->assign(self->busy_, false);
                   });
                   return;
                 }
                 if (auto* error = std::get_if<APIError>(&result)) {
                   self->assign(self->codeState_, FieldState::error);
                   self->assign(self->codeMessage_, error->message);
                   // An expired code ends the wait at once; the running timer finds the count
                   // below 1 at its next tick and stops.
                   if (error->code && *error->code == "code_expired") self->assign(self->resendLeft_, 0LL);
                   self->assign(self->code_, std::string());
                 }
                 self->assign(self->busy_, false);
               });
}

void LoginModel::notStored() {
  assign(codeState_, FieldState::error);
  assign(codeMessage_, i18n::fill(_("Не удалось сохранить вход в {}. Освободите место на диске или проверьте права на "
                                    "папку"),
                                  {store::dir().string()}));
  assign(code_, std::string());
}

// Keeps email_, so the address can be corrected instead of typed again.
void LoginModel::otherEmail() {
  assign(step_, Step::email);
  assign(emailState_, FieldState::normal);
  assign(emailMessage_, std::string());
  stopCountdown();
}

void LoginModel::startCountdown(long long seconds) {
  assign(resendLeft_, seconds);
  // Ends an earlier countdown first, or two timers would both subtract. From 2, the count reads 1
  // after a second and 0 after two, when the timer stops.
  stopCountdown();
  // Once the model is gone its destructor has stopped the timer.
  timer_ = MainLoop::current().every(1.0, guarded(weak_from_this(), [](LoginModel& self) {
    self.assign(self.resendLeft_, self.resendLeft_ - 1);
    if (self.resendLeft_ < 1) self.stopCountdown();
  }));
}

void LoginModel::stopCountdown() {
  // Dropping the pointer after the cancel makes repeated calls harmless, as when the destructor
  // follows a finished countdown.
  if (timer_) timer_->cancel();
  timer_.reset();
}
