/*
 * Answers a web page's script dialogs and file requests through GTK dialogs, without blocking the
 * main loop. A request that needs the user is stored in a list together with its dialog, and the
 * handler returns at once; the response signal later brings back the address of that list element.
 * The answer is passed to the engine, the held request is released, and the element is removed on
 * an idle turn. An empty request pointer therefore means "already answered".
 */
#include "cabinet/PagePanels.h"

#include <glib/gi18n.h>
#include <glibmm/main.h>
#include <gtkmm/window.h>

#include <string>
#include <vector>

#include "ui/ModalAlert.h"

PagePanels::~PagePanels() {
  // An alert answered but not yet dropped has no dialog left, so it is skipped here.
  for (auto& alert : alerts_)
    if (alert.dialog) webkit_script_dialog_close(alert.dialog.get());
  for (auto& chooser : choosers_) {
    if (chooser.request) webkit_file_chooser_request_cancel(chooser.request.get());
    chooser.native->hide();
  }
}

// Null while the owner is not placed in a window.
Gtk::Window* PagePanels::window() const { return dynamic_cast<Gtk::Window*>(owner_.get_root()); }

bool PagePanels::scriptDialog(WebKitScriptDialog* dialog) {
  const auto type = webkit_script_dialog_get_dialog_type(dialog);
  // Answered at once: the engine closes a dialog nobody holds when the signal returns.
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) return true;  // the page gets no text
  if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);  // leaving is never held up
    return true;
  }
  const char* message = webkit_script_dialog_get_message(dialog);
  const bool confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
  using Response = Gtk::ResponseType;
  std::vector<ui::AlertButton> buttons{{"OK", static_cast<int>(Response::OK)}};
  if (confirm) buttons.push_back({_("Отмена"), static_cast<int>(Response::CANCEL)});
  auto window = ui::modalAlert(this->window(), message ? message : "", "", buttons,
                               static_cast<int>(confirm ? Response::CANCEL : Response::OK));
  // A std::list keeps its elements in place while others come and go, so the address bound to the
  // signal below stays valid until dropAlert().
  auto& alert = alerts_.emplace_back();
  alert.window = std::move(window);
  // Our own reference keeps the script dialog open after this handler returns; answered() closes
  // it.
  alert.dialog.reset(webkit_script_dialog_ref(dialog));
  connections_ += alert.window->signal_response().connect(
      sigc::bind<0>(sigc::mem_fun(*this, &PagePanels::answered), &alert));
  alert.window->present();
  return true;
}

void PagePanels::answered(Alert* alert, int response) {
  // A further response, after the first has been passed on, finds no dialog and changes nothing.
  if (!alert->dialog) return;
  WebKitScriptDialog* dialog = alert->dialog.get();
  // Only a confirm carries a yes or no. Anything but OK, such as closing the window, counts as no.
  if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM)
    webkit_script_dialog_confirm_set_confirmed(dialog, response == Gtk::ResponseType::OK);
  webkit_script_dialog_close(dialog);
  alert->dialog.reset();
  alert->window->hide();
  // The window is still emitting this signal; it goes on the next turn.
  Glib::signal_idle().connect_once(lifetime_.guard([this, alert] { dropAlert(alert); }));
}

void PagePanels::dropAlert(Alert* alert) {
  alerts_.remove_if([alert](const Alert& a) { return &a == alert; });
}

bool PagePanels::fileChooser(WebKitFileChooserRequest* request) {
  auto native = Gtk::FileChooserNative::create("", Gtk::FileChooser::Action::OPEN, "", "");
  if (Gtk::Window* parent = window()) native->set_transient_for(*parent);
  native->set_modal(false);
  native->set_select_multiple(webkit_file_chooser_request_get_select_multiple(request));
  // The element holds both the native chooser, which no window owns, and the request, so the two
  // last until the user has chosen.
  auto& chooser = choosers_.emplace_back(Chooser{native, refGObject(request)});
  connections_ += native->signal_response().connect(sigc::bind<0>(sigc::mem_fun(*this, &PagePanels::chosen), &chooser));
  native->show();
  return true;
}

void PagePanels::chosen(Chooser* chooser, int response) {
  if (!chooser->request) return;
  std::vector<std::string> paths;
  if (response == Gtk::ResponseType::ACCEPT) {
    auto files = chooser->native->get_files();
    for (guint i = 0; files && i < files->get_n_items(); ++i) {
      auto file = std::dynamic_pointer_cast<Gio::File>(files->get_object(i));
      // A file without a local path, such as one on a remote location, cannot be given to the
      // engine and is left out.
      if (file && !file->get_path().empty()) paths.push_back(file->get_path());
    }
  }
  // Covers a dismissed chooser as well as a choice with no usable path; the request has to be
  // settled either way.
  if (paths.empty()) {
    webkit_file_chooser_request_cancel(chooser->request.get());
  } else {
    std::vector<const char*> list;
    for (const auto& path : paths) list.push_back(path.c_str());
    // The engine finds the end of the array by this null. The other pointers borrow from paths,
    // which must stay unchanged until the call is done.
    list.push_back(nullptr);
    webkit_file_chooser_request_select_files(chooser->request.get(), list.data());
  }
  chooser->request.reset();
  Glib::signal_idle().connect_once(lifetime_.guard([this, chooser] { dropChooser(chooser); }));
}

void PagePanels::dropChooser(Chooser* chooser) {
  choosers_.remove_if([chooser](const Chooser& c) { return &c == chooser; });
}
