/*
 * Binds a form built from a UI resource to a SettingsModel in both directions. An edit raises a
 * signal connected in wire(), passes through keep() to a model setter, and then reaches
 * links_.changed. Values travel back through refresh(), which runs at construction, on each show
 * and when the model emits changed. refreshing_ joins the two paths: while refresh() fills the
 * controls, keep() drops the signals they raise. The zoom rows and dictionary checks must exist
 * before the first refresh(), which selects among them.
 */
#include "settings/SettingsWindow.h"

#include <glib/gi18n.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/box.h>
#include <gtkmm/builder.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/label.h>
#include <gtkmm/scale.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinbutton.h>
#include <gtkmm/stringlist.h>
#include <gtkmm/switch.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Biometrics.h"
#include "platform/core/GObjectPtr.h"
#include "ui/Resources.h"

namespace {

// g_error() aborts the process, so a missing id or a widget of another type ends at start-up and
// callers may use the result without a null check.
template <class T>
T* part(const Glib::RefPtr<Gtk::Builder>& builder, const char* id) {
  T* widget = builder->get_widget<T>(id);
  if (!widget) g_error("settings.ui has no \"%s\"", id);
  return widget;
}

// Rounds instead of truncating, because steps such as 1.1 have no exact binary form; 1.1 gives
// "110 %".
std::string percent(double zoom) { return std::to_string(static_cast<int>(std::lround(zoom * 100))) + " %"; }

// A dictionary's code as the operator reads it.
std::string languageName(const std::string& code) {
  // rfind(prefix, 0) == 0 tests the start of the code only, so "ru" and "ru_RU" get the same name.
  if (code.rfind("ru", 0) == 0) return _("Русский");
  if (code == "en_US") return _("Английский (США)");
  if (code == "en_GB") return _("Английский (Великобритания)");
  // Must stay below the two exact English codes, or it would take them as well. "en_AU" ends up
  // here, while a code matched by no branch is shown as it is.
  if (code.rfind("en", 0) == 0) return _("Английский");
  if (code.rfind("uk", 0) == 0) return _("Украинский");
  if (code.rfind("de", 0) == 0) return _("Немецкий");
  return code;
}

}  // namespace

const std::vector<double>& SettingsWindow::zoomSteps() {
  // A position in this list is also the row number in the zoom drop-down: the constructor builds
  // the rows from it, wire() turns a row into a step and refresh() turns a step into a row.
  static const std::vector<double> steps{0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8, 1.9, 2.0};
  return steps;
}

SettingsWindow::SettingsWindow(std::shared_ptr<SettingsModel> model, Links links)
    : model_(std::move(model)), links_(std::move(links)) {
  set_title(_("Настройки"));
  set_default_size(560, 680);
  // The window object and its connections survive closing, so the show handler below runs again at
  // the next opening.
  set_hide_on_close(true);
  add_css_class("quorix-settings");
  builder_ = Gtk::Builder::create_from_resource(ui::resources::path("ui/settings.ui"));
  set_child(*part<Gtk::ScrolledWindow>(builder_, "content"));
  chime_ = part<Gtk::Switch>(builder_, "chime");
  popup_ = part<Gtk::Switch>(builder_, "popup");
  notifications_ = part<Gtk::Switch>(builder_, "notifications");
  messageText_ = part<Gtk::Switch>(builder_, "message-text");
  quiet_ = part<Gtk::Switch>(builder_, "quiet");
  withDesktop_ = part<Gtk::Switch>(builder_, "with-desktop");
  beforeSleep_ = part<Gtk::Switch>(builder_, "before-sleep");
  fingerprint_ = part<Gtk::Switch>(builder_, "fingerprint");
  volume_ = part<Gtk::Scale>(builder_, "volume");
  quietFrom_ = part<Gtk::SpinButton>(builder_, "quiet-from");
  quietTo_ = part<Gtk::SpinButton>(builder_, "quiet-to");
  idle_ = part<Gtk::DropDown>(builder_, "idle");
  zoom_ = part<Gtk::DropDown>(builder_, "zoom");
  saveFailed_ = part<Gtk::Label>(builder_, "save-failed");
  folder_ = part<Gtk::Label>(builder_, "folder-caption");
  account_ = part<Gtk::Label>(builder_, "account-label");
  languages_ = part<Gtk::Box>(builder_, "languages");

  std::vector<Glib::ustring> zooms;
  for (double step : zoomSteps()) zooms.push_back(percent(step));
  zoom_->set_model(Gtk::StringList::create(zooms));
  for (const auto& code : links_.dictionaries) {
    // The box owns the managed check once it is appended; languageChecks_ only borrows the pointer
    // and pairs it with its dictionary code.
    auto* check = Gtk::make_managed<Gtk::CheckButton>(languageName(code));
    languages_->append(*check);
    languageChecks_.emplace_back(code, check);
  }
  part<Gtk::Widget>(builder_, "languages-row")->set_visible(!links_.dictionaries.empty());
  // Hidden until the fingerprint service answers yes, and for good when no service was given. The
  // answer may come later, hence the lifetime_ guard around a callback that captures this.
  part<Gtk::Widget>(builder_, "fingerprint-row")->set_visible(false);
  if (links_.fingerprint)
    links_.fingerprint->available(lifetime_.guard([this](bool available) {
      part<Gtk::Widget>(builder_, "fingerprint-row")->set_visible(available);
    }));

  // Escape closes, as in the desktop's own settings windows.
  auto keys = Gtk::EventControllerKey::create();
  keys->signal_key_pressed().connect(
      [this](guint key, guint, Gdk::ModifierType) {
        // Returning false passes other keys on to the focused control; returning true ends the
        // handling of Escape.
        if (key != GDK_KEY_Escape) return false;
        close();
        return true;
      },
      false);
  add_controller(keys);

  // The first fill comes before wire(), so no handler is connected yet when the controls take
  // their stored values.
  refresh();
  wire();
  connections_ += model_->changed.connect([this] { refresh(); });
  // Each time it comes up, the keyboard starts at the first setting.
  connections_ += signal_show().connect([this] {
    refresh();
    chime_->grab_focus();
  });
}

// connections_ and lifetime_ are declared last and therefore destroyed first, before the builder
// and the model that the callbacks use.
SettingsWindow::~SettingsWindow() = default;

// Every handler that stores a setting goes through here. During refresh() neither the setter nor
// links_.changed runs; otherwise the setter runs first, so a listener that re-reads the settings
// finds the new value.
void SettingsWindow::keep(std::function<void()> change) {
  if (refreshing_) return;
  change();
  if (links_.changed) links_.changed();
}

void SettingsWindow::wire() {
  // Pairs a switch with a model setter through a member pointer. The signal handler copies both,
  // since it outlives this call; the inner lambda may capture by reference because keep() runs it
  // before returning.
  auto onSwitch = [this](Gtk::Switch* control, void (SettingsModel::*set)(bool)) {
    connections_ += control->property_active().signal_changed().connect(
        [this, control, set] { keep([&] { ((*model_).*set)(control->get_active()); }); });
  };
  onSwitch(chime_, &SettingsModel::setChime);
  onSwitch(popup_, &SettingsModel::setPopup);
  onSwitch(notifications_, &SettingsModel::setNotifications);
  onSwitch(messageText_, &SettingsModel::setMessageText);
  onSwitch(withDesktop_, &SettingsModel::setLockWithDesktop);
  onSwitch(beforeSleep_, &SettingsModel::setLockBeforeSleep);
  onSwitch(fingerprint_, &SettingsModel::setFingerprint);
  // The switch and the two hours form one stored value, so a change to any of them writes the
  // whole of it. With the switch on and the fields at 22 and 8 the model gets {22, 8}; with it off
  // it gets nullopt and the hours are not passed on.
  auto schedule = [this] {
    keep([&] {
      if (!quiet_->get_active()) return model_->setQuietHours(std::nullopt);
      model_->setQuietHours(alerts::QuietHours{quietFrom_->get_value_as_int(), quietTo_->get_value_as_int()});
    });
  };
  connections_ += quiet_->property_active().signal_changed().connect(schedule);
  connections_ += quietFrom_->signal_value_changed().connect(schedule);
  connections_ += quietTo_->signal_value_changed().connect(schedule);
  connections_ += volume_->signal_value_changed().connect(
      [this] { keep([&] { model_->setChimeVolume(volume_->get_value()); }); });
  // Plays at the slider's present position and stores nothing, so it does not go through keep().
  connections_ += part<Gtk::Button>(builder_, "listen")->signal_clicked().connect([this] {
    if (links_.listen) links_.listen(volume_->get_value());
  });
  connections_ += idle_->property_selected().signal_changed().connect([this] {
    const auto& steps = SettingsModel::idleSteps();
    // With no row selected GTK reports GTK_INVALID_LIST_POSITION, the largest guint, which the
    // bounds check rejects. The rows in settings.ui must follow the order of idleSteps(), as the
    // row number is used as its index.
    const guint at = idle_->get_selected();
    if (at < steps.size()) keep([&] { model_->setLockAfterIdle(steps[at]); });
  });
  connections_ += zoom_->property_selected().signal_changed().connect([this] {
    const guint at = zoom_->get_selected();
    if (at < zoomSteps().size()) keep([&] { model_->setZoom(zoomSteps()[at]); });
  });
  for (auto& [code, widget] : languageChecks_) {
    auto* check = static_cast<Gtk::CheckButton*>(widget);
    // One toggle rewrites the whole list from all the checks. The result follows the order of
    // links_.dictionaries, not of the clicks: with ru_RU, en_US and de_DE listed, ticking the last
    // and then the first stores ru_RU, de_DE.
    connections_ += check->signal_toggled().connect([this] {
      keep([&] {
        std::vector<std::string> chosen;
        for (auto& [c, w] : languageChecks_)
          if (static_cast<Gtk::CheckButton*>(w)->get_active()) chosen.push_back(c);
        model_->setSpellLanguages(chosen);
      });
    });
  }
  connections_ += part<Gtk::Button>(builder_, "choose-folder")->signal_clicked().connect([this] { chooseFolder(); });
  connections_ += part<Gtk::Button>(builder_, "default-folder")->signal_clicked().connect([this] {
    // nullopt means no folder of the operator's own; refresh() then shows the general caption
    // instead of a path.
    keep([&] { model_->setDownloadsFolder(std::nullopt); });
  });
}

void SettingsWindow::refresh() {
  // GTK emits the change signals from inside the setters below, so the flag has to cover all of
  // them. It also keeps a value that a control has clamped to its own range from being written
  // back to the model. An early return added below would leave edits ignored.
  refreshing_ = true;
  const auto alerts = model_->alerts();
  chime_->set_active(alerts.chime);
  volume_->set_value(alerts.chimeVolume);
  volume_->set_sensitive(alerts.chime);
  popup_->set_active(alerts.popup);
  notifications_->set_active(alerts.notifications);
  messageText_->set_active(alerts.messageText);
  quiet_->set_active(alerts.quietHours.has_value());
  // With quiet hours off the fields show 22 and 8 without storing them. Turning the switch on
  // makes wire()'s schedule read these numbers.
  const auto hours = alerts.quietHours.value_or(alerts::QuietHours{22, 8});
  quietFrom_->set_value(hours.from);
  quietTo_->set_value(hours.to);
  quietFrom_->set_sensitive(alerts.quietHours.has_value());
  quietTo_->set_sensitive(alerts.quietHours.has_value());
  const auto& steps = SettingsModel::idleSteps();
  // Looks for an exact match; a stored time that is not among the steps shows the first row, and
  // the model keeps its value.
  const auto step = std::find(steps.begin(), steps.end(), model_->lockAfterIdle());
  idle_->set_selected(static_cast<guint>(step == steps.end() ? 0 : step - steps.begin()));
  withDesktop_->set_active(model_->lockWithDesktop());
  beforeSleep_->set_active(model_->lockBeforeSleep());
  fingerprint_->set_active(model_->fingerprint());
  const double zoom = model_->zoom();
  // Picks the closest step for a zoom that may lie between two. For 1.24 the distance to 1.2 is
  // 0.04 and to 1.3 is 0.06, so row 6 is selected; 3.0 selects the last row.
  size_t nearest = 0;
  for (size_t i = 0; i < zoomSteps().size(); ++i)
    if (std::fabs(zoomSteps()[i] - zoom) < std::fabs(zoomSteps()[nearest] - zoom)) nearest = i;
  zoom_->set_selected(static_cast<guint>(nearest));
  const auto chosen = model_->spellLanguages();
  for (auto& [code, widget] : languageChecks_)
    static_cast<Gtk::CheckButton*>(widget)->set_active(std::find(chosen.begin(), chosen.end(), code) != chosen.end());
  const auto folder = model_->downloadsFolder();
  folder_->set_text(folder ? folder->string() : _("Загрузки"));
  // The address is asked for again at each refresh, so the section appears or disappears with
  // signing in and out.
  const std::string email = links_.email ? links_.email() : "";
  part<Gtk::Widget>(builder_, "account-section")->set_visible(!email.empty());
  if (!email.empty()) {
    std::string line = _("Вы вошли как %s");
    // Plain replacement instead of printf formatting: a translation that lacks the marker is shown
    // unchanged.
    if (auto at = line.find("%s"); at != std::string::npos) line.replace(at, 2, email);
    account_->set_text(line);
  }
  saveFailed_->set_visible(model_->saveFailed());
  if (model_->saveFailed())
    saveFailed_->set_text(_("Не удалось сохранить настройку: проверьте, есть ли место на диске."));
  refreshing_ = false;
}

void SettingsWindow::chooseFolder() {
  using Chosen = std::function<void(std::optional<std::string>)>;
  // The C callbacks below carry a single pointer, so the function goes on the heap and whichever
  // callback runs takes ownership of it. No path, as after a cancel, leaves the stored folder
  // alone.
  auto chosen = new Chosen(lifetime_.guard([this](std::optional<std::string> path) {
    if (path) keep([&] { model_->setDownloadsFolder(std::filesystem::path(*path)); });
  }));
#if GTK_CHECK_VERSION(4, 10, 0)
  // The desktop's own chooser, through the portal where there is one.
  GtkFileDialog* dialog = gtk_file_dialog_new();
  gtk_file_dialog_set_title(dialog, _("Папка для загрузок"));
  gtk_file_dialog_select_folder(
      dialog, gobj(), nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Chosen> done(static_cast<Chosen*>(data));
        // A dismissed dialog gives a null file, and a folder with no local path gives a null
        // string; both end as nullopt.
        GObjectPtr<GFile> file(gtk_file_dialog_select_folder_finish(GTK_FILE_DIALOG(source), result, nullptr));
        GCharPtr path(file ? g_file_get_path(file.get()) : nullptr);
        (*done)(path ? std::optional<std::string>(path.get()) : std::nullopt);
      },
      chosen);
  // The pending operation holds its own reference to the dialog, so this one can go before the
  // operator has answered.
  g_object_unref(dialog);
#else
  GtkFileChooserNative* native = gtk_file_chooser_native_new(_("Папка для загрузок"), gobj(),
                                                             GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, _("Выбрать"),
                                                             _("Отменить"));
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  // A native chooser is not owned by the parent window. The reference from its creation keeps it
  // alive until this handler has read the file and releases it.
  g_signal_connect(native, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, int response, gpointer data) {
                     std::unique_ptr<Chosen> done(static_cast<Chosen*>(data));
                     std::optional<std::string> path;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       GObjectPtr<GFile> file(gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog)));
                       GCharPtr text(file ? g_file_get_path(file.get()) : nullptr);
                       if (text) path = text.get();
                     }
                     (*done)(path);
                     g_object_unref(dialog);
                   }),
                   chosen);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
#endif
}
