#include "alerts/PopupView.h"

#include "alerts/rules/AlertRules.h"
#include "ui/Accessible.h"
#include "ui/Fonts.h"

using ui::Weight;

PopupView::PopupView(PopupModel& model, std::function<void()> openQuick)
    : model_(model), openQuick_(std::move(openQuick)) {
  add_css_class("quorix-popup");
  set_overflow(Gtk::Overflow::HIDDEN);

  content_.add_css_class("quorix-popup-body");
  content_.set_valign(Gtk::Align::START);
  content_.set_margin_start(18);
  content_.set_margin_end(18);
  content_.set_margin_top(16);
  content_.set_margin_bottom(48);

  header_.set_margin_bottom(10);
  title_.add_css_class("quorix-popup-title");
  title_.set_xalign(0);
  title_.set_hexpand(true);
  header_.append(title_);
  more_.add_css_class("quorix-popup-more");
  more_.set_margin_start(8);
  header_.append(more_);
  close_.set_label("✕");
  close_.add_css_class("flat");
  close_.add_css_class("quorix-popup-close");
  close_.set_tooltip_text("Закрыть");
  ui::a11y::name(close_, "Закрыть");
  close_.signal_clicked().connect([this] { model_.onClose(); });
  header_.append(close_);
  content_.append(header_);

  visitorRow_.set_spacing(10);
  visitorRow_.set_margin_bottom(8);
  badge_.add_css_class("quorix-popup-badge");
  badge_.set_size_request(32, 32);
  badge_.set_valign(Gtk::Align::CENTER);
  visitorRow_.append(badge_);
  visitor_.add_css_class("quorix-popup-visitor");
  visitor_.set_ellipsize(Pango::EllipsizeMode::END);
  visitor_.set_single_line_mode(true);
  visitor_.set_xalign(0);
  visitor_.set_hexpand(true);
  visitorRow_.append(visitor_);
  content_.append(visitorRow_);

  body_.add_css_class("quorix-popup-text");
  body_.set_wrap(true);
  body_.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
  body_.set_lines(2);
  body_.set_ellipsize(Pango::EllipsizeMode::END);
  body_.set_xalign(0);
  body_.set_margin_bottom(6);
  content_.append(body_);

  replyRow_.set_spacing(8);
  replyRow_.set_margin_bottom(6);
  reply_.add_css_class("quorix-popup-reply");
  reply_.set_placeholder_text("Ответ посетителю…");
  reply_.set_hexpand(true);
  ui::a11y::name(reply_, "Ответ посетителю");
  reply_.signal_changed().connect([this] {
    if (!updating_) model_.setText(reply_.get_text());
  });
  reply_.signal_activate().connect([this] { send(); });
  replyRow_.append(reply_);
  send_.add_css_class("quorix-popup-send");
  send_.signal_clicked().connect([this] { send(); });
  replyRow_.append(send_);
  content_.append(replyRow_);

  error_.add_css_class("quorix-popup-error");
  error_.set_wrap(true);
  ui::a11y::liveRegion(error_);
  error_.set_xalign(0);
  content_.append(error_);
  set_child(content_);

  bar_.add_css_class("quorix-popup-bar");
  bar_.set_homogeneous(true);
  bar_.set_valign(Gtk::Align::END);
  bar_.set_size_request(-1, 44);
  for (auto [button, title] : {std::pair{&answer_, "Ответ"}, {&quick_, "Быст. ответ"}, {&later_, "Позже"}}) {
    button->set_label(title);
    // Large text wraps inside the button's third rather than pushing «Позже» off the card.
    if (auto* label = dynamic_cast<Gtk::Label*>(button->get_child())) {
      label->set_wrap(true);
      label->set_justify(Gtk::Justification::CENTER);
    }
    ui::a11y::name(*button, title);
    button->add_css_class("flat");
    button->add_css_class("quorix-popup-action");
    button->set_hexpand(true);
    bar_.append(*button);
  }
  answer_.signal_clicked().connect([this] {
    if (model_.message()) model_.onAnswer(*model_.message());
  });
  quick_.signal_clicked().connect([this] {
    if (openQuick_) openQuick_();
  });
  later_.signal_clicked().connect([this] { model_.onClose(); });
  ui::a11y::name(quick_, "Быстрый ответ");
  ui::a11y::name(send_, "Отправить");
  ui::a11y::hide(badge_);  // the initials repeat the visitor's name
  // The message reads as one dialog-like group named by its title, the visitor, site and
  // text as its description.
  ui::a11y::role(*this, GTK_ACCESSIBLE_ROLE_GROUP);
  ui::a11y::labelledBy(*this, title_);
  add_overlay(bar_);

  // Every text but the close symbol in the kit's face.
  ui::setFont(title_, 16, Weight::medium);
  ui::setFont(more_, 13, Weight::semibold);
  ui::setFont(badge_, 13, Weight::bold);
  ui::setFont(visitor_, 15, Weight::regular);
  ui::setFont(body_, 15, Weight::regular);
  ui::setFont(reply_, 14, Weight::regular);
  ui::setFont(send_, 14, Weight::semibold);
  ui::setFont(error_, 13, Weight::regular);
  for (Gtk::Button* button : {&answer_, &quick_, &later_}) ui::setFont(*button, 15, Weight::regular);

  connections_ += model_.changed.connect(sigc::mem_fun(*this, &PopupView::update));
  update();
}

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
  if (!message) return {};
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
    title_.set_text(message->handoff ? "Вам передали диалог" : "Входящее сообщение");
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
  more_.set_visible(message.has_value() && waiting > 0);
  body_.set_visible(!model_.quick());
  replyRow_.set_visible(model_.quick());
  if (std::string(reply_.get_text()) != model_.text()) reply_.set_text(model_.text());
  send_.set_label(model_.sending() ? "…" : "Отправить");
  send_.set_sensitive(!model_.sending());
  error_.set_text(model_.error());
  error_.set_visible(model_.quick() && !model_.error().empty());
  updating_ = false;
}
