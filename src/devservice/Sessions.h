#pragma once
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devservice {

// Operator sessions keyed by their token (the "quorix_sid" cookie). Tokens never leave
// this class except to the one who signed in. Thread-safe.
class Sessions {
 public:
  std::string open(const std::string& email);
  std::optional<std::string> emailOf(const std::string& token) const;
  // Ends one session; false when it was not live.
  bool close(const std::string& token, const std::string& reason = "signed_out");
  // Ends every session, or those of one address (compared folded); gives how many ended.
  size_t revoke(std::optional<std::string_view> email, const std::string& reason);
  // Why a once-live token no longer works ("signed_out", "revoked", "elsewhere", ...), so
  // pages can send the browser to the right sign-in screen.
  std::optional<std::string> endReason(const std::string& token) const;
  // One address per live session, oldest first.
  std::vector<std::string> liveEmails() const;
  // Keeps the live sessions in a file (0600) so that a restarted service still knows them;
  // reads what the file holds now.
  void keepIn(std::filesystem::path file);

 private:
  void save() const;  // with mutex_ held
  std::filesystem::path file_;
  struct Session {
    std::string email;
    unsigned long long seq;
  };
  mutable std::mutex mutex_;
  std::map<std::string, Session> live_;
  std::map<std::string, std::string> ended_;
  unsigned long long seq_ = 0;
};

}  // namespace devservice
