/*
 * Signs operators in with six-digit codes sent to an in-memory mailbox. requestCode() checks the
 * address against operators_, applies the resend wait, retires older challenges and files a new
 * one with its mail; submitCode() later takes the challenge id with the code and gives back the
 * registered address. Lookups go by the folded address, while challenges and mails carry the
 * registered spelling. The tables that change after construction are touched only under mutex_.
 */
#include "devservice/SignIn.h"

#include <algorithm>
#include <cmath>

#include "devservice/Http.h"
#include "devservice/Random.h"

namespace devservice {

namespace {

const ServiceError kInvalidChallenge{400, "invalid_challenge",
                                     "Запрос кода не найден — запросите новый код"};
const ServiceError kExpired{410, "code_expired", "Код устарел — запросите новый"};
const ServiceError kWrongCode{400, "wrong_code", "Неверный код"};

// Whole minutes are told in minutes and all else in seconds: 300 gives 5 minutes, 90 stays 90
// seconds.
std::string lifetimeText(double seconds) {
  long whole = std::lround(seconds);
  if (whole >= 60 && whole % 60 == 0) return ruCount(whole / 60, "минуту", "минуты", "минут");
  return ruCount(whole, "секунду", "секунды", "секунд");
}

}  // namespace

// Bytes outside A to Z pass unchanged, so non-ASCII letters keep their case. A blank address gives
// an empty string, which requestCode() refuses.
std::string foldEmail(std::string_view email) {
  const char* space = " \t\r\n\v\f";
  auto b = email.find_first_not_of(space);
  if (b == std::string_view::npos) return {};
  auto e = email.find_last_not_of(space);
  std::string out(email.substr(b, e - b + 1));
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

SignIn::SignIn(Settings settings) : settings_(std::move(settings)) {
  for (auto& address : settings_.operators) {
    auto folded = foldEmail(address);
    // Of two spellings that fold alike, emplace() keeps the first.
    if (!folded.empty()) operators_.emplace(folded, address);
  }
}

std::variant<SignIn::Issued, ServiceError> SignIn::requestCode(std::string_view email) {
  auto folded = foldEmail(email);
  if (folded.empty()) return ServiceError{422, "invalid", "Укажите адрес почты"};

  std::lock_guard lock(mutex_);
  auto known = operators_.find(folded);
  if (known == operators_.end())
    return ServiceError{404, "not_found", "Пользователь с такой почтой не найден"};

  double now = settings_.clock();
  if (auto last = lastIssued_.find(folded); last != lastIssued_.end()) {
    // With a wait of 30 and 12.4 seconds gone, 17.6 remain and the reply says 18: rounding down
    // would send the client back too early.
    double wait = settings_.resendAfter - (now - last->second);
    if (wait > 0) {
      long left = std::max(1L, static_cast<long>(std::ceil(wait)));
      return ServiceError{
          429, "too_many_requests",
          "Новый код можно запросить через " + ruCount(left, "секунду", "секунды", "секунд")};
    }
  }

  // Spent challenges stay in the map, so an old code is answered with kExpired and not
  // kInvalidChallenge. Plain comparison is enough, as both spellings come from operators_.
  for (auto& [id, c] : challenges_)
    if (c.email == known->second) c.spent = true;

  Issued issued{randomHex(16), known->second, randomDigits(6), settings_.resendAfter};
  challenges_[issued.challenge] = Challenge{issued.email, issued.code, now};
  lastIssued_[folded] = now;
  mails_.push_back(Mail{issued.email, settings_.mailFrom, "Код для входа в Quorix",
                        "Здравствуйте!\n\nВаш код для входа в Quorix: " + issued.code +
                            "\n\nКод действует " + lifetimeText(settings_.codeLifetime) +
                            ". Если вы не запрашивали вход, просто не отвечайте на это письмо.",
                        issued.code, now});
  return issued;
}

std::variant<std::string, ServiceError> SignIn::submitCode(const std::string& challenge,
                                                           const std::string& code) {
  std::lock_guard lock(mutex_);
  auto found = challenges_.find(challenge);
  if (found == challenges_.end()) return kInvalidChallenge;
  auto& c = found->second;
  // Tested before the code itself, so even the right code fails on a spent challenge. An age
  // exactly equal to codeLifetime still passes.
  if (c.spent || settings_.clock() - c.issuedAt > settings_.codeLifetime) return kExpired;
  if (code != c.code) {
    // The fifth wrong try burns the challenge but still answers kWrongCode; from the sixth on the
    // answer is kExpired.
    if (++c.wrongTries >= kMaxWrongTries) c.spent = true;
    return kWrongCode;
  }
  c.spent = true;
  return c.email;
}

std::vector<SignIn::Mail> SignIn::mailbox(std::optional<std::string_view> email) const {
  std::lock_guard lock(mutex_);
  if (!email) return mails_;
  auto folded = foldEmail(*email);
  std::vector<Mail> out;
  for (auto& m : mails_)
    if (foldEmail(m.to) == folded) out.push_back(m);
  return out;
}

}  // namespace devservice
