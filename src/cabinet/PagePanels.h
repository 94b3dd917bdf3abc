#pragma once
#include <gtkmm/filechoosernative.h>
#include <gtkmm/messagedialog.h>
#include <webkit/webkit.h>

#include <list>
#include <memory>

// The page's file choice, alert and confirm, answered with the desktop's own dialogs. The
// file chooser is free-standing; alert and confirm are modal over the window. A prompt gets
// no text. Whatever is still open when the view goes is closed unanswered.
class PagePanels : public sigc::trackable {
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
    WebKitScriptDialog* dialog;
  };
  struct Chooser {
    Glib::RefPtr<Gtk::FileChooserNative> native;
    WebKitFileChooserRequest* request;
  };
  void answered(Alert* alert, int response);
  void chosen(Chooser* chooser, int response);
  void dropAlert(Alert* alert);
  void dropChooser(Chooser* chooser);
  Gtk::Window* window() const;

  Gtk::Widget& owner_;
  std::list<Alert> alerts_;
  std::list<Chooser> choosers_;
};
