#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <string>

#include "cabinet/CabinetDelegate.h"

// The operator cabinet. For now a stand-in that holds the session and offers the shell's
// operations; the web page comes with the web view.
class CabinetView : public Gtk::Box {
 public:
  explicit CabinetView(std::string token);

  CabinetDelegate* delegate = nullptr;

  double zoom() const { return zoom_; }
  void setZoom(double zoom) { zoom_ = zoom; }
  void stopLoading() { stopped_ = true; }
  bool stopped() const { return stopped_; }

 private:
  std::string token_;
  double zoom_ = 1.0;
  bool stopped_ = false;
  Gtk::Label label_;
};
