#include "alerts/PopupModel.h"

#include "alerts/rules/AlertRules.h"

void PopupModel::show(const IncomingMessage& message) {
  message_ = message;  // always a redraw: the same content again still resets the popup
  quick_ = false;
  text_.clear();
  error_.clear();
  sending_ = false;
  changed.emit();
}

void PopupModel::setMessage(std::optional<IncomingMessage> message) { assign(message_, std::move(message)); }
void PopupModel::setQuick(bool quick) { assign(quick_, quick); }
void PopupModel::setText(const std::string& text) { assign(text_, text); }
void PopupModel::setSending(bool sending) { assign(sending_, sending); }

bool PopupModel::send(const IncomingMessage& message) {
  std::string text = alerts::trimmed(text_);
  if (text.empty() || sending_) return false;
  assign(sending_, true);
  assign(error_, std::string());
  onReply(message, text);
  return true;
}

bool PopupModel::replied(bool ok, const std::optional<std::string>& message) {
  assign(sending_, false);
  if (ok) {
    assign(message_, std::optional<IncomingMessage>());
    return true;
  }
  assign(error_, message ? *message : std::string("Не удалось отправить"));
  return false;
}
