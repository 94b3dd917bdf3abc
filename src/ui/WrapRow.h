#pragma once
#include <gtkmm/widget.h>

#include <vector>

namespace ui {

// A row of short items (a text and its link) that stacks them, left-aligned, when they do not
// fit side by side: with the desktop's large text nothing runs past the card.
class WrapRow : public Gtk::Widget {
 public:
  // `endLast`: side by side, the last item sits at the row's far end.
  WrapRow(int spacing, bool endLast = false);
  ~WrapRow() override;

  // The row holds `child` (the caller keeps owning it) after the others.
  void append(Gtk::Widget& child);
  // Side by side at this width.
  bool fitsOneLine(int width) const;

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                     int& naturalBaseline) const override;
  void size_allocate_vfunc(int width, int height, int baseline) override;

 private:
  std::vector<Gtk::Widget*> shown() const;
  static int naturalWidth(const Gtk::Widget& child);
  static int naturalHeight(const Gtk::Widget& child, int width);

  int spacing_;
  bool endLast_;
};

}  // namespace ui
