#pragma once
#include <functional>
#include <optional>
#include <string>

#include "chat/IncomingMessage.h"
#include "ui/rules/Observable.h"

// What the incoming-message popup shows and does; the panel and its view only draw it.
class PopupModel : public Observable {
 public:
  const std::optional<IncomingMessage>& message() const { return message_; }
  bool quick() const { return quick_; }
  const std::string& text() const { return text_; }
  bool sending() const { return sending_; }
  const std::string& error() const { return error_; }

  std::function<void(const IncomingMessage&)> onAnswer = [](const IncomingMessage&) {};
  std::function<void(const IncomingMessage&, const std::string&)> onReply = [](const IncomingMessage&,
                                                                               const std::string&) {};
  std::function<void()> onClose = [] {};

  // A new message replaces whatever was shown, with a closed quick row.
  void show(const IncomingMessage& message);
  void setMessage(std::optional<IncomingMessage> message);
  void setQuick(bool quick);
  void setText(const std::string& text);
  void setSending(bool sending);
  // Sends the trimmed text unless it is blank or a reply is already on its way.
  bool send(const IncomingMessage& message);
  // The page's verdict on the last reply. True when the popup is to hide.
  bool replied(bool ok, const std::optional<std::string>& message);

 private:
  std::optional<IncomingMessage> message_;
  bool quick_ = false;
  std::string text_;
  bool sending_ = false;
  std::string error_;
};
