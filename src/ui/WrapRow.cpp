/*
 * Lays its visible children out in one line at their natural widths, or one under another when
 * that line would be wider than the width on offer. GTK measures first and allocates afterwards;
 * both passes put their width to fitsOneLine, so the height asked for belongs to the arrangement
 * drawn. No child sizes are cached: each pass reads children and visibility from GTK again.
 */
#include "ui/WrapRow.h"

#include <algorithm>

namespace ui {

namespace {
constexpr int kStackedGap = 4;  // between stacked items
}

WrapRow::WrapRow(int spacing, bool endLast) : Glib::ObjectBase("QuorixWrapRow"), spacing_(spacing), endLast_(endLast) {}

// The children are asked of GTK, not kept: an owner's member may go before the row does.
WrapRow::~WrapRow() {
  while (Gtk::Widget* child = get_first_child()) child->unparent();
}

void WrapRow::append(Gtk::Widget& child) { child.set_parent(*this); }

// Hidden children are left out, so they take neither room nor spacing.
std::vector<Gtk::Widget*> WrapRow::shown() const {
  std::vector<Gtk::Widget*> out;
  auto* self = const_cast<WrapRow*>(this);
  for (Gtk::Widget* child = self->get_first_child(); child; child = child->get_next_sibling())
    if (child->get_visible()) out.push_back(child);
  return out;
}

int WrapRow::naturalWidth(const Gtk::Widget& child) {
  int minimum = 0, natural = 0, ignored = 0;
  child.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
  return natural;
}

int WrapRow::naturalHeight(const Gtk::Widget& child, int width) {
  int minimum = 0, natural = 0, ignored = 0;
  child.measure(Gtk::Orientation::VERTICAL, width, minimum, natural, ignored, ignored);
  return natural;
}

bool WrapRow::fitsOneLine(int width) const {
  int total = 0;
  auto items = shown();
  for (Gtk::Widget* child : items) total += naturalWidth(*child);
  if (items.size() > 1) total += spacing_ * static_cast<int>(items.size() - 1);
  // A negative width is GTK's "no limit" and counts as one line. Items of 120 and 90 with a
  // spacing of 8 need 218: they fit at 218 and stack at 217.
  return width < 0 || total <= width;
}

Gtk::SizeRequestMode WrapRow::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH; }

void WrapRow::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                            int& minimumBaseline, int& naturalBaseline) const {
  minimumBaseline = naturalBaseline = -1;
  minimum = natural = 0;
  auto items = shown();
  if (orientation == Gtk::Orientation::HORIZONTAL) {
    // At least the widest item, stacked; rather all of them side by side.
    for (Gtk::Widget* child : items) {
      int childMinimum = 0, childNatural = 0, ignored = 0;
      child->measure(orientation, -1, childMinimum, childNatural, ignored, ignored);
      minimum = std::max(minimum, childMinimum);
      natural += childNatural;
    }
    if (items.size() > 1) natural += spacing_ * static_cast<int>(items.size() - 1);
    // GTK requires a natural size no smaller than the minimum.
    natural = std::max(natural, minimum);
    return;
  }
  if (fitsOneLine(forSize)) {
    for (Gtk::Widget* child : items) natural = std::max(natural, naturalHeight(*child, -1));
  } else {
    for (Gtk::Widget* child : items) natural += naturalHeight(*child, std::min(naturalWidth(*child), forSize));
    // There is at least one item here: an empty row totals 0 and fits, so size() - 1 can't wrap
    // round.
    natural += kStackedGap * static_cast<int>(items.size() - 1);
  }
  minimum = natural;
}

void WrapRow::size_allocate_vfunc(int width, int height, int baseline) {
  auto items = shown();
  if (fitsOneLine(width)) {
    int x = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      Gtk::Widget* child = items[i];
      const int w = naturalWidth(*child), h = std::min(height, naturalHeight(*child, w));
      // The last item moves right, never left over its neighbour: in a width of 300, an item 80
      // wide due at 110 goes to 220. A lone item stays at the start.
      if (endLast_ && i + 1 == items.size() && i > 0) x = std::max(x, width - w);
      child->size_allocate(Gtk::Allocation(x, (height - h) / 2, w, h), -1);
      x += w + spacing_;
    }
    return;
  }
  int y = 0;
  for (Gtk::Widget* child : items) {
    const int w = std::min(naturalWidth(*child), width), h = naturalHeight(*child, w);
    child->size_allocate(Gtk::Allocation(0, y, w, h), -1);
    y += h + kStackedGap;
  }
  (void)baseline;
}

}  // namespace ui
