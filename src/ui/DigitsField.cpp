#include "ui/DigitsField.h"

#include <glib/gi18n.h>
#include <gtkmm/eventcontrollerfocus.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/label.h>

#include "platform/core/MainLoop.h"
#include "platform/core/Translation.h"
#include "ui/Accessible.h"
#include "ui/Fonts.h"
#include "ui/Style.h"
#include "ui/rules/DigitText.h"

namespace ui {

namespace {
constexpr double kFocusDelay = 0.15;
constexpr double kInputOpacity = 0.02;
}  // namespace

DigitsField::DigitsField(int count, Value value, bool secure, FieldState state, OnComplete onComplete)
    : count_(count),
      value_(std::move(value)),
      secure_(secure),
      state_(state),
      onComplete_(std::move(onComplete)),
      row_(Gtk::Orientation::HORIZONTAL, secure ? 18 : 10) {
  add_css_class("quorix-digits");
  if (secure_) {
    auto entry = std::make_unique<Gtk::PasswordEntry>();
    // The entry's own text input takes the keys; GTK tells screen readers it is a password.
    input_ = Glib::wrap(GTK_TEXT(gtk_editable_get_delegate(GTK_EDITABLE(entry->gobj()))));
    host_ = std::move(entry);
    // Typed and pasted digits go to the model; the text stays empty, so neither its content
    // nor its change events ever carry a digit.
    connections_ += input_->signal_insert_text().connect(
        [this](const Glib::ustring& text, int*) {
          g_signal_stop_emission_by_name(input_->gobj(), "insert-text");
          takeSecret(text);
        },
        false);
    g_signal_connect(input_->gobj(), "backspace", G_CALLBACK(+[](GtkText*, DigitsField* self) { self->dropSecret(false); }),
                     this);
    g_signal_connect(input_->gobj(), "delete-from-cursor",
                     G_CALLBACK(+[](GtkText*, GtkDeleteType type, int count, DigitsField* self) {
                       if (count < 0) self->dropSecret(type != GTK_DELETE_CHARS);
                     }),
                     this);
  } else {
    auto text = std::make_unique<Gtk::Text>();
    input_ = text.get();
    host_ = std::move(text);
    a11y::role(*input_, GTK_ACCESSIBLE_ROLE_TEXT_BOX);  // a bare GtkText has none of its own
    input_->set_text(value_.get ? value_.get() : "");
    connections_ += input_->signal_changed().connect(sigc::mem_fun(*this, &DigitsField::changed));
  }
  host_->add_css_class("quorix-digits-input");
  host_->set_opacity(kInputOpacity);
  input_->set_width_chars(1);
  input_->set_max_width_chars(1);
  input_->set_enable_undo(false);
  input_->set_visibility(!secure);
  input_->set_input_purpose(secure ? Gtk::InputPurpose::PIN : Gtk::InputPurpose::DIGITS);
  input_->set_input_hints(Gtk::InputHints::NO_SPELLCHECK | Gtk::InputHints::NO_EMOJI);
  set_child(*host_);
  // The field is one control: the hidden input carries its name and value, the cells are
  // only drawn.
  setAccessibleName(i18n::fill(secure_ ? _("ПИН-код, {} цифры") : _("Код, {} цифр"), {std::to_string(count_)}));
  a11y::hide(row_);

  row_.set_halign(Gtk::Align::CENTER);
  row_.set_valign(Gtk::Align::CENTER);
  row_.set_can_target(false);  // clicks go through to the input
  for (int i = 0; i < count_; ++i) {
    std::unique_ptr<Gtk::Widget> cell;
    if (secure_) {
      cell = std::make_unique<Gtk::Box>();
      cell->add_css_class("quorix-dot");
    } else {
      auto label = std::make_unique<Gtk::Label>();
      label->add_css_class("quorix-digit-box");
      setFont(*label, 24, Weight::semibold);
      cell = std::move(label);
    }
    cell->set_valign(Gtk::Align::CENTER);
    row_.append(*cell);
    cells_.push_back(std::move(cell));
  }
  add_overlay(row_);
  set_measure_overlay(row_, true);

  // A click anywhere focuses the input with the caret after the last digit; the secondary
  // button still reaches it (its menu pastes).
  auto click = Gtk::GestureClick::create();
  click->set_button(GDK_BUTTON_PRIMARY);
  click->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  click->signal_pressed().connect([this, gesture = click.get()](int, double, double) {
    gesture->set_state(Gtk::EventSequenceState::CLAIMED);
    input_->grab_focus();
    input_->set_position(-1);
  });
  add_controller(click);

  auto focus = Gtk::EventControllerFocus::create();
  connections_ += focus->signal_enter().connect([this] {
    focused_ = true;
    redraw();
  });
  connections_ += focus->signal_leave().connect([this] {
    focused_ = false;
    redraw();
  });
  input_->add_controller(focus);

  connections_ += signal_map().connect(sigc::mem_fun(*this, &DigitsField::focusSoon));
  connections_ += signal_unmap().connect([this] {
    if (focusTimer_) focusTimer_->cancel();
    // A window keeps a focused input it no longer holds as its focus; GTK 4.8's password entry
    // leaves a focus handler on that input, which would run after the entry is gone.
    if (auto* root = get_root(); root && input_->has_focus()) root->unset_focus();
  });
  redraw();
}

DigitsField::~DigitsField() {
  if (focusTimer_) focusTimer_->cancel();
  // The input may outlive the field (a window holds its focus widget): nothing of it calls back.
  g_signal_handlers_disconnect_by_data(input_->gobj(), this);
  if (auto* root = input_->get_root(); root && input_->has_focus()) root->unset_focus();
}

std::string DigitsField::value() const {
  if (value_.get) return value_.get();
  return secure_ ? secret_ : std::string(input_->get_text());
}

void DigitsField::update(FieldState state) {
  state_ = state;
  std::string now = value();
  // Emptied by the model after a rejection: the message said why, and a reader reads the
  // latest description; the count comes back with the next digit.
  keepDescription_ = now.empty();
  if (!secure_ && now != std::string(input_->get_text()))
    setText(now);
  else
    redraw();
  keepDescription_ = false;
}

void DigitsField::setText(const std::string& text) {
  input_->set_text(text);
  input_->set_position(-1);
}

// Runs on every change of the input, whoever made it.
void DigitsField::changed() {
  std::string text = input_->get_text();
  if (value_.set && value() != text) value_.set(text);
  std::string kept = keepDigits(text, static_cast<size_t>(count_));
  if (kept != text) {
    setText(kept);  // itself a change: this runs again and ends in the branch below
    return;
  }
  redraw();
  if (characters(kept).size() == static_cast<size_t>(count_) && onComplete_) onComplete_(kept);
}

// Whatever was typed or pasted, as the plain field would take it at its end.
void DigitsField::takeSecret(const std::string& inserted) {
  std::string kept = keepDigits(value() + inserted, static_cast<size_t>(count_));
  if (value_.set)
    value_.set(kept);
  else
    secret_ = kept;
  redraw();
  if (!inserted.empty() && characters(kept).size() == static_cast<size_t>(count_) && onComplete_) onComplete_(kept);
}

void DigitsField::dropSecret(bool all) {
  auto chars = characters(value());
  if (!chars.empty()) chars.pop_back();
  std::string kept;
  if (!all)
    for (const auto& c : chars) kept += c;
  if (value_.set)
    value_.set(kept);
  else
    secret_ = kept;
  redraw();
}

void DigitsField::setAccessibleName(const std::string& name) {
  if (name == name_) return;  // a reader speaks every change of the focused field's name
  name_ = name;
  a11y::name(*host_, name);
}

// The description says how far the entry is; for the PIN never which digits.
void DigitsField::describe(size_t typed) {
  std::string text = i18n::fill(_("Введено {} из {}"), {std::to_string(typed), std::to_string(count_)});
  if (!secure_ && typed > 0) {
    text += ":";
    for (const auto& c : characters(value())) text += " " + c;
  }
  if (text == described_ || (keepDescription_ && !described_.empty())) return;
  described_ = text;
  a11y::describe(*host_, text);
}

void DigitsField::redraw() {
  auto chars = characters(value());
  size_t n = chars.size();
  describe(n);
  for (size_t i = 0; i < cells_.size(); ++i) {
    auto& cell = *cells_[i];
    ui::setStateClass(cell, state_);
    if (secure_) {
      if (i < n)
        cell.add_css_class("quorix-filled");
      else
        cell.remove_css_class("quorix-filled");
      continue;
    }
    static_cast<Gtk::Label&>(cell).set_text(i < n ? chars[i] : "");
    if (state_ == FieldState::normal && focused_ && i == n)
      cell.add_css_class("quorix-next");
    else
      cell.remove_css_class("quorix-next");
  }
}

// Each time the field is shown the keyboard comes to it a moment later, without a click.
void DigitsField::focusSoon() {
  if (focusTimer_) focusTimer_->cancel();
  focusTimer_ = MainLoop::current().after(kFocusDelay, [this] { input_->grab_focus(); });
}

}  // namespace ui
