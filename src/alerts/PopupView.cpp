/*
 * Draws the popup card from PopupModel and hands the operator's input back to it. Clicks, Enter
 * and typing go to the model or its callbacks; the model's changed signal runs update(), which
 * sets the widgets from the model again. updating_ stops that redraw from being taken for typing.
 * The model is held by reference and must outlive the view.
 */
#include "alerts/PopupView.h"

#include <glib/gi18n.h>

#include "alerts/rules/AlertRules.h"
#include "ui/Accessible.h"
#include "ui/Template.h"

PopupView::PopupView(BaseObjectType* made, const Glib::RefPtr<Gtk::Builder>& builder, PopupModel& model,
                     std::function<void()> openQuick)
    : Gtk::Overlay(made),
      model_(model),
      openQuick_(std::move(openQuick)),
      content_(ui::part<Gtk::Box>(builder, "content")),
      replyRow_(ui::part<Gtk::Box>(builder, "reply-row")),
      bar_(ui::part<Gtk::Box>(builder, "bar")),
      title_(ui::part<Gtk::Label>(builder, "title")),
      more_(ui::part<Gtk::Label>(builder, "more")),
      badge_(ui::part<Gtk::Label>(builder, "badge")),
      visitor_(ui::part<Gtk::Label>(builder, "visitor")),
      body_(ui::part<Gtk::Label>(builder, "body")),
      error_(ui::part<Gtk::Label>(builder, "error")),
      reply_(ui::part<Gtk::Entry>(builder, "reply")),
      close_(ui::part<Gtk::Button>(builder, "close")),
      send_(ui::part<Gtk::Button>(builder, "send")),
      answer_(ui::part<Gtk::Button>(builder, "answer")),
      quick_(ui::part<Gtk::Button>(builder, "quick")),
      later_(ui::part<Gtk::Button>(builder, "later")) {
  close_.signal_clicked().connect([this] { model_.onClose(); });
  reply_.signal_changed().connect([this] {
    // update() filling the field emits this signal too, possibly with an empty text in between.
    // Passed on, that would overwrite the model's text and reset its tried state.
    if (!updating_) model_.setText(reply_.get_text());
  });
  reply_.signal_activate().connect([this] { send(); });
  send_.signal_clicked().connect([this] { send(); });
  ui::a11y::liveRegion(error_);
  // Large text wraps inside the button's third rather than pushing «Позже» off the card (the
  // label is the one the button makes of its title, out of the template's reach).
  for (Gtk::Button* button : {&answer_, &quick_, &later_}) {
    // A button whose child is not a label is left as it is.
    if (auto* label = dynamic_cast<Gtk::Label*>(button->get_child())) {
      label->set_wrap(true);
      label->set_justify(Gtk::Justification::CENTER);
    }
  }
  answer_.signal_clicked().connect([this] {
    if (model_.message()) model_.onAnswer(*model_.message());
  });
  quick_.signal_clicked().connect([this] {
    // Calling an empty std::function would throw.
    if (openQuick_) openQuick_();
  });
  later_.signal_clicked().connect([this] { model_.onClose(); });

  connections_ += model_.changed.connect(sigc::mem_fun(*this, &PopupView::update));
  // The first drawing: the model may hold a message from before the connection was made.
  update();
}

// Enter arrives here even while the send button is insensitive; the model's send() turns away a
// second reply and a blank one.
void PopupView::send() {
  if (model_.message()) model_.send(*model_.message());
}

void PopupView::setTyping(bool typing) {
  // Without selecting what is there: letters typed in the meantime stay, and the next ones
  // follow them instead of replacing them.
  if (typing) reply_.grab_focus_without_selecting();
}

std::string PopupView::spoken() const {
  const auto& message = model_.message();
  // Asked of the model, because the labels keep their last text once the card is empty.
  if (!message) return {};
  // Read from the labels, so update() must have run for this message. Example: "Входящее
  // сообщение: Гость 12 — Shop. Hello".
  std::string said = title_.get_text();
  said += ": " + visitor_.get_text() + ". " + body_.get_text();
  return said;
}

void PopupView::update() {
  updating_ = true;
  const auto& message = model_.message();
  content_.set_visible(message.has_value());
  bar_.set_visible(message.has_value());
  if (message) {
    title_.set_text(message->handoff ? _("Вам передали диалог") : _("Входящее сообщение"));
    badge_.set_text(alerts::avatar(message->visitor));
    visitor_.set_text(message->visitor + " — " + message->site);
    body_.set_text(message->body);
    const std::string said = visitor_.get_text() + ". " + message->body;
    ui::a11y::describe(*this, said);
    // Reached from the keyboard, the reply field says whom it answers and what.
    ui::a11y::describe(reply_, said);
  }
  const size_t waiting = model_.waiting().size();
  more_.set_text(waiting ? "+" + std::to_string(waiting) : "");
  // Messages can wait with no card on show, after hold(); the count stays hidden then.
  more_.set_visible(message.has_value() && waiting > 0);
  body_.set_visible(!model_.quick());
  replyRow_.set_visible(model_.quick());
  // Written only when different, since setting the text moves the cursor and this runs on changes
  // made by typing too. The std::string makes it a comparison of bytes, where Glib::ustring would
  // compare by locale.
  if (std::string(reply_.get_text()) != model_.text()) reply_.set_text(model_.text());
  send_.set_label(model_.sending() ? "…" : _("Отправить"));
  send_.set_sensitive(!model_.sending());
  error_.set_text(model_.error());
  // An error left in the model does not show while the quick row is closed.
  error_.set_visible(model_.quick() && !model_.error().empty());
  // Cleared last: from here on a change in the field is the operator's own.
  updating_ = false;
}
