#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "devservice/ServiceError.h"

namespace devservice {

// How addresses are compared: surrounding whitespace dropped, ASCII letters folded.
std::string foldEmail(std::string_view email);

// The e-mail sign-in desk: known operators, outstanding codes and the mailbox they are
// "sent" to. Thread-safe; the clock is read under its lock.
class SignIn {
 public:
  struct Settings {
    std::vector<std::string> operators;
    double codeLifetime = 300;
    int resendAfter = 30;
    std::string mailFrom;
    std::function<double()> clock;
  };

  struct Issued {
    std::string challenge;
    std::string email;  // as registered
    std::string code;
    int resendAfter;
  };

  struct Mail {
    std::string to, from, subject, text, code;
    double at;
  };

  static constexpr int kMaxWrongTries = 5;

  explicit SignIn(Settings settings);

  // A new code for a known address; earlier codes of that address stop working.
  std::variant<Issued, ServiceError> requestCode(std::string_view email);
  // The registered address when the code matches a live challenge.
  std::variant<std::string, ServiceError> submitCode(const std::string& challenge,
                                                     const std::string& code);

  // Mails newest last; all of them when no address is given.
  std::vector<Mail> mailbox(std::optional<std::string_view> email) const;

 private:
  struct Challenge {
    std::string email;
    std::string code;
    double issuedAt;
    int wrongTries = 0;
    bool spent = false;  // used, superseded or burnt by wrong tries
  };

  Settings settings_;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> operators_;  // folded → as registered
  std::map<std::string, Challenge> challenges_;
  std::map<std::string, double> lastIssued_;  // folded address → clock
  std::vector<Mail> mails_;
};

}  // namespace devservice
