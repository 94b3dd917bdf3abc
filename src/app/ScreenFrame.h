#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <memory>

// The frame around every screen: the screen above, the footer below with the rail strip
// (continuing the cabinet's dark side rail) and the version label. Overlays are laid over the
// screen area only.
class ScreenFrame : public Gtk::Box {
 public:
  explicit ScreenFrame(std::unique_ptr<Gtk::Widget> screen);

  Gtk::Widget& screen() { return *screen_; }
  Gtk::Overlay& area() { return area_; }
  void setRailWidth(double width);
  int railWidth() const;
  const Gtk::Label& versionLabel() const { return version_; }
  // A small control at the footer's end, after the version (the downloads button).
  void addToFooter(std::unique_ptr<Gtk::Widget> widget);
  Gtk::Widget* footerItem() { return footerItem_.get(); }

 private:
  std::unique_ptr<Gtk::Widget> screen_;
  Gtk::Overlay area_;
  Gtk::Box footer_, rail_;
  Gtk::Label version_;
  std::unique_ptr<Gtk::Widget> footerItem_;
};
