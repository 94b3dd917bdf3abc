#pragma once
#include <gtkmm/overlay.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cabinet/CabinetDelegate.h"

class DownloadProgress;
typedef struct _WebKitWebView WebKitWebView;

// The cabinet as the shell drives it. The web engine behind it (CabinetView) comes with the
// engine module, which the program loads once its first screen is drawn, so this header names
// nothing of the engine's.
class Cabinet : public Gtk::Overlay {
 public:
  CabinetDelegate* delegate = nullptr;  // the shell; not owned, cleared by the shell
  std::weak_ptr<CabinetAlerts> alerts;  // the alert router
  std::function<void()> onSound;        // plays the chime; called even without a delegate

  // The base URL's "app" page, as the operator asks for it.
  virtual void load() = 0;
  // Ends the hold of a warmed-up cabinet: the page loads as soon as the cookie is in.
  virtual void release() = 0;
  // Moves the page to a location hash such as "#/dialogs".
  virtual void open(const std::string& route) = 0;
  // The page zoom plus `change` within 0.6–2.0 (no change: back to 1.0), stored under "zoom".
  virtual void zoom(std::optional<double> change) = 0;
  // Calls quorixNative.<name>(args…) in the page, when the page defines it.
  virtual void run(const std::string& name, const std::vector<std::string>& args) = 0;
  virtual void stopLoading() = 0;
  // Downloads started from now on are followed by `progress` too, which may outlive the view.
  virtual void setDownloadProgress(std::shared_ptr<DownloadProgress> progress) = 0;
  virtual double pageZoom() const = 0;
  virtual void setPageZoom(double zoom) = 0;  // kept within 0.6–2.0; nothing stored, no resize
  // The stored zoom and spelling languages changed (in «Настройки»): the page takes them now.
  virtual void settingsChanged() = 0;
  virtual WebKitWebView* web() const = 0;
};
