#pragma once
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

#include "devservice/ServiceError.h"

namespace devservice {

// The conversations the cabinet page shows and the numbered feed of what happened to them.
// One shared desk: every operator of this stand-in sees the same conversations. Tabs are
// "queue" (waiting for an operator) and "mine" (taken by or handed over to the operator).
// Thread-safe; the clock is read under its lock.
class Cabinet {
 public:
  static constexpr size_t kDialogLimit = 200;
  static constexpr size_t kMessageLimit = 500;  // per conversation, oldest dropped
  static constexpr size_t kEventLimit = 1000;   // feed entries kept
  static constexpr size_t kRecordLimit = 1000;  // replies and answers kept for /dev
  static constexpr size_t kTextLimit = 4000;    // bytes of one message
  static constexpr size_t kNameLimit = 100;     // bytes of a visitor, site or colleague name

  struct Posted {
    std::string dialog;
    std::string tab;
    long long seq;  // the feed entry that reports it
  };

  struct ReplyPlan {
    int times;
    int status;
    std::string message;
  };

  explicit Cabinet(std::function<double()> clock);

  // A few read conversations, so the page has something to show at first start.
  void seed();

  // A visitor writes into a conversation, or starts one when none is named.
  std::variant<Posted, ServiceError> visitorWrites(const std::optional<std::string>& dialog,
                                                   const std::optional<std::string>& visitor,
                                                   const std::optional<std::string>& site,
                                                   const std::string& text);
  // A colleague hands a conversation over to the operator: the one named, else the newest
  // waiting one, else a new one.
  std::variant<Posted, ServiceError> handOver(const std::optional<std::string>& dialog,
                                              const std::optional<std::string>& from,
                                              const std::optional<std::string>& note);

  // The operator's side; each gives the conversation's summary.
  std::variant<nlohmann::json, ServiceError> answer(const std::string& dialog,
                                                    const std::string& tab,
                                                    const std::string& operatorEmail);
  std::variant<nlohmann::json, ServiceError> reply(const std::string& dialog,
                                                   const std::string& tab,
                                                   const std::string& text,
                                                   const std::string& operatorEmail);
  std::variant<nlohmann::json, ServiceError> markRead(const std::string& dialog);

  // {"now", "last", "unread", "inbox", "dialogs": summaries, newest first}
  nlohmann::json state() const;
  // {"now", "last", "events"}; "reset" true when entries after `after` are no longer kept
  // (or never were), so the page reloads the state.
  nlohmann::json events(long long after) const;
  // When the entry `seq` first went out in a reply to the page's poll; absent: not yet.
  std::optional<double> servedAt(long long seq) const;
  // A summary with "messages", or nothing for an unknown id.
  std::optional<nlohmann::json> conversation(const std::string& dialog) const;

  // The next `times` replies (0 clears) answer `status` with `message`.
  void failReplies(ReplyPlan plan);
  nlohmann::json replies() const;  // accepted replies, oldest first
  nlohmann::json answers() const;
  nlohmann::json conversations() const;  // every conversation with its messages

 private:
  struct Message {
    long long id;
    std::string from;  // "visitor", "operator" or "system"
    std::string text;
    double at;
  };
  struct Dialog {
    std::string id;
    std::string tab;
    std::string visitor;
    std::string site;
    int unread = 0;
    bool handoff = false;
    std::string handedBy;
    std::deque<Message> messages;
    double updated = 0;
  };

  Dialog* find(const std::string& id);
  const Dialog* find(const std::string& id) const;
  Dialog& open(const std::optional<std::string>& visitor, const std::optional<std::string>& site);
  void add(Dialog& d, const std::string& from, const std::string& text);
  long long publish(const std::string& kind, const Dialog& d, const Message* message);
  nlohmann::json summary(const Dialog& d) const;
  nlohmann::json totals() const;
  void remember(std::deque<nlohmann::json>& records, nlohmann::json record);

  std::function<double()> clock_;
  mutable std::mutex mutex_;
  std::map<std::string, Dialog> dialogs_;
  std::deque<nlohmann::json> events_;
  // When each kept entry first went out to a poll, for the benchmark's popup row.
  mutable std::map<long long, double> served_;
  long long lastEvent_ = 0;
  long long nextDialog_ = 101;
  long long nextMessage_ = 1;
  unsigned newcomers_ = 0;  // picks default visitor names in turn
  std::optional<ReplyPlan> replyPlan_;
  std::deque<nlohmann::json> replies_;
  std::deque<nlohmann::json> answers_;
};

}  // namespace devservice
