#pragma once
#include <gtkmm/builder.h>
#include <gtkmm/widget.h>

#include <string>
#include <utility>

// A view's widgets as its .ui file in the resource bundle lays them out ("ui/popup.ui"): the
// layout, style classes, static texts and accessible names live there, the view's code only
// wires them to its model.
namespace ui {

// The template's object `id`; a missing one is a fault of the program, which stops.
[[noreturn]] void missingPart(const char* id);
template <class T>
T& part(const Glib::RefPtr<Gtk::Builder>& builder, const char* id) {
  T* widget = builder->get_widget<T>(id);
  if (!widget) missingPart(id);
  return *widget;
}

class Template {
 public:
  // Loads `name` from the bundle. Every widget the file gives a kit text size also gets the
  // kit's face, where it is there, as setFont does.
  explicit Template(const std::string& name);

  template <class T>
  T& get(const char* id) const {
    return part<T>(builder_, id);
  }
  // A view class over the file's object `id`, made with the builder and `args`.
  template <class T, class... Args>
  T& derived(const char* id, Args&&... args) const {
    T* widget = Gtk::Builder::get_widget_derived<T>(builder_, id, std::forward<Args>(args)...);
    if (!widget) missingPart(id);
    return *widget;
  }
  template <class T>
  Glib::RefPtr<T> object(const char* id) const {
    auto found = builder_->get_object<T>(id);
    if (!found) missingPart(id);
    return found;
  }

 private:
  Glib::RefPtr<Gtk::Builder> builder_;
};

}  // namespace ui
