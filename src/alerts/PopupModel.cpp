/*
 * Keeps the message on the popup card, the queue of messages behind it and the reply typed in the
 * quick row. A new or failed-reply message asks holding() first: typed, untried text sends it to
 * the queue or updates the card in place, otherwise replace() starts the card afresh. next()
 * brings the front of the queue onto the card through the same replace().
 */
#include "alerts/PopupModel.h"

#include <algorithm>

#include "alerts/rules/AlertRules.h"

namespace {
bool sameConversation(const IncomingMessage& a, const IncomingMessage& b) { return a.id == b.id && a.tab == b.tab; }
}  // namespace

// Blank text does not hold the card, and neither does text whose send failed: tried_ stays true
// until setText() gets a different text.
bool PopupModel::holding() const {
  return message_ && quick_ && !sending_ && !tried_ && !alerts::trimmed(text_).empty();
}

// Emits nothing itself, so a caller can finish filling the row before it tells the listeners.
void PopupModel::replace(const IncomingMessage& message) {
  message_ = message;  // always a redraw: the same content again still resets the popup
  quick_ = false;
  text_.clear();
  error_.clear();
  sending_ = false;
  tried_ = false;
  // The card now shows this conversation: an older message of it no longer waits.
  std::erase_if(waiting_, [&](const IncomingMessage& m) { return sameConversation(m, message); });
}

void PopupModel::enqueue(const IncomingMessage& message) {
  auto it = std::find_if(waiting_.begin(), waiting_.end(),
                         [&](const IncomingMessage& m) { return sameConversation(m, message); });
  // A newer message keeps its conversation's turn: with A then B waiting, another A leaves the
  // order A, B.
  if (it != waiting_.end())
    *it = message;
  else
    waiting_.push_back(message);
}

PopupModel::Shown PopupModel::show(const IncomingMessage& message) {
  if (holding()) {
    if (sameConversation(*message_, message)) {
      message_ = message;
      changed.emit();
      return Shown::updated;
    }
    enqueue(message);
    changed.emit();
    return Shown::waiting;
  }
  replace(message);
  changed.emit();
  return Shown::replaced;
}

// With no card on show the message still only joins the queue; Popup::release() takes it from
// there through next().
void PopupModel::hold(const IncomingMessage& message) {
  if (message_ && sameConversation(*message_, message))
    message_ = message;
  else
    enqueue(message);
  changed.emit();
}

bool PopupModel::next() {
  if (waiting_.empty()) {
    // Only the message goes. The quick flag, text and error stay until the next replace(), and
    // cannot hold the card because holding() needs a message.
    setMessage(std::nullopt);
    return false;
  }
  // A copy, since pop_front() destroys the element.
  IncomingMessage first = waiting_.front();
  waiting_.pop_front();
  replace(first);
  changed.emit();
  return true;
}

void PopupModel::clear() {
  waiting_.clear();
  message_.reset();
  changed.emit();
}

PopupModel::Shown PopupModel::showFailedReply(const IncomingMessage& message, const std::string& text,
                                              const std::string& error) {
  if (holding()) {
    // The row holds the operator's own text: it stays; the failure is told on the card when
    // it is the same conversation.
    const bool same = sameConversation(*message_, message);
    if (same)
      error_ = error;
    else
      enqueue(message);
    changed.emit();
    return same ? Shown::updated : Shown::waiting;
  }
  replace(message);
  // Set after replace(), which clears all four. With tried_ true the next message may replace this
  // card, unless the text is edited first.
  quick_ = true;
  text_ = text;
  error_ = error;
  tried_ = true;
  changed.emit();
  return Shown::replaced;
}

void PopupModel::setMessage(std::optional<IncomingMessage> message) { assign(message_, std::move(message)); }
void PopupModel::setQuick(bool quick) { assign(quick_, quick); }
void PopupModel::setText(const std::string& text) {
  if (text != text_) tried_ = false;  // edited after a try: a new reply, not yet sent
  assign(text_, text);
}
void PopupModel::setSending(bool sending) { assign(sending_, sending); }

bool PopupModel::send(const IncomingMessage& message) {
  std::string text = alerts::trimmed(text_);
  if (text.empty() || sending_) return false;
  // The state is set before onReply, so a handler that calls replied() at once is not overwritten
  // afterwards. text_ itself is kept, so a failed send leaves the row as typed.
  tried_ = true;
  assign(sending_, true);
  assign(error_, std::string());
  onReply(message, text);
  return true;
}

bool PopupModel::replied(bool ok, const std::optional<std::string>& message) {
  tried_ = true;
  assign(sending_, false);
  if (ok) {
    next();
    return true;
  }
  assign(error_, message ? *message : std::string(_(kSendFailed)));
  return false;
}
