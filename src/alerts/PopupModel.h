#pragma once
#include <glib/gi18n.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "chat/IncomingMessage.h"
#include "ui/rules/Observable.h"

// What the incoming-message popup shows and does; the panel and its view only draw it.
//
// The card never drops a reply the operator is typing: while the quick row holds text that
// has not been sent yet, newer messages wait in order behind the card (one per conversation,
// the newest), and the card says how many. Sending it, closing the card or «Позже» bring the
// next waiting one. Once a send was tried, a new message replaces the card again. A new
// message of the conversation on the card updates the card in place while it holds text.
class PopupModel : public Observable {
 public:
  // What `show` did with a message.
  enum class Shown { replaced, updated, waiting };

  const std::optional<IncomingMessage>& message() const { return message_; }
  bool quick() const { return quick_; }
  const std::string& text() const { return text_; }
  bool sending() const { return sending_; }
  const std::string& error() const { return error_; }
  // The messages waiting behind the card, oldest first.
  const std::deque<IncomingMessage>& waiting() const { return waiting_; }
  // The quick row holds text the operator has not tried to send.
  bool holding() const;

  std::function<void(const IncomingMessage&)> onAnswer = [](const IncomingMessage&) {};
  std::function<void(const IncomingMessage&, const std::string&)> onReply = [](const IncomingMessage&,
                                                                               const std::string&) {};
  std::function<void()> onClose = [] {};

  // A new message: it replaces whatever was shown (with a closed quick row), unless the card
  // holds typed text: then it updates the card (same conversation) or waits.
  Shown show(const IncomingMessage& message);
  // A message kept back (do-not-disturb): it waits, and the card on show is left as it is.
  void hold(const IncomingMessage& message);
  // The card goes: the first waiting message takes its place. False when none waited (the
  // popup is then empty).
  bool next();
  // Nothing shown, nothing waiting.
  void clear();
  // A reply typed elsewhere (a notification) failed: the card of that message, with the text
  // and the error, as if it had been typed here. Waits behind a card that holds typed text.
  Shown showFailedReply(const IncomingMessage& message, const std::string& text, const std::string& error);

  void setMessage(std::optional<IncomingMessage> message);
  void setQuick(bool quick);
  void setText(const std::string& text);
  void setSending(bool sending);
  // Sends the trimmed text unless it is blank or a reply is already on its way.
  bool send(const IncomingMessage& message);
  // The page's verdict on the last reply. True when the card is to go (the next waiting
  // message, if any, is then on show).
  bool replied(bool ok, const std::optional<std::string>& message);

  static constexpr const char* kSendFailed = N_("Не удалось отправить");

 private:
  void replace(const IncomingMessage& message);
  // Keeps `message` in the queue: in the place of its conversation's older one, else last.
  void enqueue(const IncomingMessage& message);

  std::optional<IncomingMessage> message_;
  bool quick_ = false;
  std::string text_;
  bool sending_ = false;
  std::string error_;
  bool tried_ = false;  // the text in the row has been sent (whatever came of it)
  std::deque<IncomingMessage> waiting_;
};
