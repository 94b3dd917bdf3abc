#pragma once
#include <sigc++/signal.h>

#include <utility>

// A model its views watch: `changed` is emitted after every change of an observed field, and
// only when the field really changed.
class Observable {
 public:
  sigc::signal<void()> changed;

 protected:
  template <class T>
  void assign(T& field, T value) {
    if (field == value) return;
    field = std::move(value);
    changed.emit();
  }
};
