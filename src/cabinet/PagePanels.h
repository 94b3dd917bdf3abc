#pragma once
#include <gtkmm/filechoosernative.h>
#include <gtkmm/messagedialog.h>
#include <webkit/webkit.h>

#include <list>
#include <memory>

#include "platform/core/Connections.h"
#include "platform/core/GObjectPtr.h"
#include "platform/core/Guard.h"

// The page's file choice, alert and confirm, answered with the desktop's own dialogs. The
// file chooser is free-standing; alert and confirm are modal over the window. A prompt gets
// no text. Whatever is still open when the view goes is closed unanswered.
class PagePanels {
 public:
  explicit PagePanels(Gtk::Widget& owner) : owner_(owner) {}
  ~PagePanels();
  PagePanels(const PagePanels&) = delete;
  PagePanels& operator=(const PagePanels&) = delete;

  bool scriptDialog(WebKitScriptDialog* dialog);
  bool fileChooser(WebKitFileChooserRequest* request);

 private:
  struct Alert {
    std::unique_ptr<Gtk::MessageDialog> window;
    GOwned<WebKitScriptDialog, webkit_script_dialog_unref> dialog;  // until answered
  };
  struct Chooser {
    Glib::RefPtr<Gtk::FileChooserNative> native;
    GObjectPtr<WebKitFileChooserRequest> request;  // until answered
  };
  void answered(Alert* alert, int response);
  void chosen(Chooser* chooser, int response);
  void dropAlert(Alert* alert);
  void dropChooser(Chooser* chooser);
  Gtk::Window* window() const;

  Gtk::Widget& owner_;
  std::list<Alert> alerts_;
  std::list<Chooser> choosers_;
  Connections connections_;
  Lifetime lifetime_;
};
