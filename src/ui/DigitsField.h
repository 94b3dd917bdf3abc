#pragma once
#include <gtkmm/box.h>
#include <gtkmm/overlay.h>
#include <gtkmm/passwordentry.h>
#include <gtkmm/text.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Connections.h"
#include "ui/rules/FieldState.h"

class Timer;

namespace ui {

// The fixed-length code entry: a row of boxes (or dots, when secure) over a hidden text input
// that takes the typing, pasting and deleting. Only number characters get into the value,
// never more than `count`, and every change that leaves it full calls `onComplete`. The value
// lives in the owner's model; the field keeps only its focus.
class DigitsField : public Gtk::Overlay {
 public:
  // The two-way binding to the model's text.
  struct Value {
    std::function<std::string()> get;
    std::function<void(const std::string&)> set;
  };
  using OnComplete = std::function<void(const std::string&)>;

  DigitsField(int count, Value value, bool secure, FieldState state, OnComplete onComplete);
  ~DigitsField() override;

  // What a screen reader calls the field («Код из письма, 6 цифр»); it reads the value as the
  // digits typed so far, or only as their count when secure.
  void setAccessibleName(const std::string& name);

  // The model changed: show its value (the filter runs on it too) and this look.
  void update(FieldState state);

  int count() const { return count_; }
  bool secure() const { return secure_; }
  FieldState state() const { return state_; }
  bool focused() const { return focused_; }
  // The hidden input: what the keyboard and the clipboard reach.
  Gtk::Text& input() { return *input_; }
  // What a screen reader meets: the input itself, or the password entry around it.
  Gtk::Widget& control() { return *host_; }
  // Cell i of the row: a label showing its character, or a dot.
  Gtk::Widget& cell(int i) { return *cells_.at(static_cast<size_t>(i)); }

 private:
  void changed();
  void takeSecret(const std::string& inserted);
  void dropSecret(bool all);
  void setText(const std::string& text);
  void redraw();
  void focusSoon();
  void describe(size_t typed);
  std::string value() const;

  int count_;
  Value value_;
  bool secure_;
  FieldState state_;
  OnComplete onComplete_;
  bool focused_ = false;
  // Plain: a text input of its own. Secure: a password entry, whose text never holds the digits,
  // so that no screen reader is told them.
  std::unique_ptr<Gtk::Widget> host_;
  Gtk::Text* input_ = nullptr;
  std::string secret_;
  std::string name_, described_;
  bool keepDescription_ = false;  // the secure value when no model holds it
  Gtk::Box row_;
  std::vector<std::unique_ptr<Gtk::Widget>> cells_;
  std::shared_ptr<Timer> focusTimer_;
  Connections connections_;
};

}  // namespace ui
