/*
 * Puts alerts on screen as modal message dialogs and shows the about panel. An alert enters open_
 * in present() and leaves it in answer(), which its response signal triggers and which hides the
 * dialog and hands the button's index to the callback. Both dialogs and panel are deleted later,
 * since they close from inside their own signals.
 */
#include "app/Dialogs.h"

#include <glib/gi18n.h>
#include <gtkmm/aboutdialog.h>
#include <gtkmm/messagedialog.h>

#include <algorithm>

#include "BuildConfig.h"
#include "platform/core/Translation.h"
#include "service/API.h"
#include "ui/Logo.h"
#include "ui/ModalAlert.h"
#include "ui/DeleteLater.h"
#include "ui/Template.h"

int alertCancelButton(const Alert& alert) {
  // Three buttons give index 2; one or none gives 0, matching the lone default button present()
  // adds to an empty list.
  return alert.buttons.size() > 1 ? static_cast<int>(alert.buttons.size()) - 1 : 0;
}

struct DialogPresenter::Open {
  std::unique_ptr<Gtk::MessageDialog> dialog;
  std::function<void(int)> answered;
  unsigned long long order = 0;
};

DialogPresenter::DialogPresenter(std::function<Gtk::Window*()> parent)
    : parent_(std::move(parent)) {}

DialogPresenter::~DialogPresenter() {
  // Ended before the loop, so that a response raised by hiding cannot reach answer(), which would
  // erase from open_ during the iteration.
  lifetime_.end();
  for (auto& [raw, open] : open_) raw->set_visible(false);
}

void DialogPresenter::present(const Alert& alert, std::function<void(int)> answered) {
  Gtk::Window* parent = parent_ ? parent_() : nullptr;
  std::vector<std::string> titles = alert.buttons;
  if (titles.empty()) titles.push_back(kAlertOk);
  const int count = static_cast<int>(titles.size());
  std::vector<ui::AlertButton> buttons;
  for (int i = 0; i < count; ++i) buttons.push_back({titles[i], i});
  auto dialog = ui::modalAlert(parent, alert.message, alert.informative, buttons, alertCancelButton(alert));
  if (count > 1) {
    // Like the platform's alert: no answer is taken for the operator.
    dialog->set_deletable(false);
    // Without a close button the window manager can still ask to close; this handler runs before
    // the default one, and returning true stops the request.
    dialog->signal_close_request().connect([] { return true; }, false);
  }

  Gtk::MessageDialog* raw = dialog.get();
  dialog->signal_response().connect(lifetime_.guard([this, raw, count](int id) {
    // Response ids are the button indices given above; GTK's own ids are negative and fail this
    // range check.
    if (id >= 0 && id < count)
      answer(raw, id);
    else if (id == static_cast<int>(Gtk::ResponseType::DELETE_EVENT) && count == 1)
      answer(raw, 0);
  }));
  auto open = std::make_unique<Open>();
  open->dialog = std::move(dialog);
  open->answered = std::move(answered);
  open->order = next_++;
  open_[raw] = std::move(open);
  raw->present();
}

void DialogPresenter::answer(Gtk::MessageDialog* dialog, int button) {
  auto it = open_.find(dialog);
  if (it == open_.end()) return;
  // Taken out of the map first, so a second response for the same dialog finds no entry and the
  // callback runs at most once.
  std::unique_ptr<Open> open = std::move(it->second);
  open_.erase(it);
  open->dialog->set_visible(false);
  // The dialog is still running its response signal.
  ui::deleteLater(std::move(open->dialog));
  // Runs last, with no member used afterwards, so the callback may present another alert.
  if (open->answered) open->answered(button);
}

std::vector<Gtk::MessageDialog*> DialogPresenter::showing() const {
  std::vector<const Open*> opened;
  for (const auto& [raw, open] : open_) opened.push_back(open.get());
  // The map is sorted by pointer, which says nothing of age.
  std::sort(opened.begin(), opened.end(), [](const Open* a, const Open* b) { return a->order < b->order; });
  std::vector<Gtk::MessageDialog*> out;
  for (const Open* open : opened) out.push_back(open->dialog.get());
  return out;
}

namespace {
constexpr int kAboutLogoSide = 256;  // twice the panel's 128 points, sharp on a scaled display
}  // namespace

std::string aboutCredits() { return i18n::fill(_("Онлайн-чат для сайта · {}"), {api::builtInHost()}); }

void showAbout(Gtk::Window* parent) {
  static Gtk::AboutDialog* panel = nullptr;
  if (!panel) {
    panel = &ui::Template("ui/about.ui").get<Gtk::AboutDialog>("about");
    panel->set_version(api::version());
    // From the program's own bundle: the icon theme knows the icon only once it is installed.
    if (auto logo = ui::logoTexture(kAboutLogoSide))
      panel->set_logo(logo);
    else
      panel->set_logo_icon_name(buildconfig::kBundleId);
    panel->set_comments(aboutCredits());
    panel->signal_hide().connect([] {
      // Takes ownership and clears the static pointer, so the next call builds a new panel.
      std::unique_ptr<Gtk::Widget> closed(panel);
      panel = nullptr;
      ui::deleteLater(std::move(closed));
    });
  }
  if (parent) panel->set_transient_for(*parent);
  panel->present();
}
