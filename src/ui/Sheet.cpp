#include "ui/Sheet.h"

#include <algorithm>

#include "ui/Accessible.h"

namespace ui {

namespace {
constexpr int kMargin = 40;
// Above and below the content when the window is too short for the full margin (large text).
constexpr int kTightMargin = 16;
}

// A fixed-width frame: its width never follows the content (long texts wrap instead), its
// height does, with 40 points above and below the content where the window has room and down
// to 16 where it has not.
class Sheet::Card : public Gtk::Widget {
 public:
  explicit Card(Gtk::Widget& child) : Glib::ObjectBase("QuorixCard"), child_(child) {
    add_css_class("quorix-card");
    child_.set_parent(*this);
  }
  ~Card() override { child_.unparent(); }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH; }

  void measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural, int& minimumBaseline,
                     int& naturalBaseline) const override {
    minimumBaseline = naturalBaseline = -1;
    if (orientation == Gtk::Orientation::HORIZONTAL) {
      minimum = natural = kCardWidth;
      return;
    }
    int ignored = 0;
    child_.measure(orientation, kCardWidth, minimum, natural, ignored, ignored);
    minimum += 2 * kTightMargin;
    natural += 2 * kMargin;
  }

  void size_allocate_vfunc(int width, int height, int baseline) override {
    int minimum = 0, natural = 0, ignored = 0;
    child_.measure(Gtk::Orientation::VERTICAL, width, minimum, natural, ignored, ignored);
    const int margin = std::clamp((height - natural) / 2, kTightMargin, kMargin);
    child_.size_allocate(Gtk::Allocation(0, margin, width, std::max(0, height - 2 * margin)), baseline);
  }

 private:
  Gtk::Widget& child_;
};

Sheet::Sheet() : Gtk::Box(Gtk::Orientation::VERTICAL) {
  add_css_class("quorix-sheet");
  set_hexpand(true);
  set_vexpand(true);
  stack_.set_margin_start(kMargin);
  stack_.set_margin_end(kMargin);
  stack_.append(logo_);
  card_ = std::make_unique<Card>(stack_);
  a11y::role(*card_, GTK_ACCESSIBLE_ROLE_GROUP);
  a11y::name(*card_, "Quorix");
  card_->set_halign(Gtk::Align::CENTER);
  card_->set_valign(Gtk::Align::CENTER);
  card_->set_hexpand(true);
  card_->set_vexpand(true);
  append(*card_);
}

Sheet::~Sheet() {
  if (card_) remove(*card_);
}

void Sheet::setContent(Gtk::Widget& content) {
  if (content_) stack_.remove(*content_);
  content_ = &content;
  content.set_halign(Gtk::Align::FILL);
  stack_.append(content);
}

Gtk::Widget& Sheet::card() { return *card_; }

}  // namespace ui
