#pragma once
#include <gtkmm/label.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/overlay.h>
#include <gtkmm/progressbar.h>
#include <webkit/webkit.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cabinet/Cabinet.h"
#include "cabinet/CabinetDelegate.h"
#include "cabinet/CrashBanner.h"
#include "cabinet/ProxyLoginPanel.h"
#include "cabinet/WeakHandler.h"
#include "cabinet/rules/BridgeMessage.h"
#include "cabinet/rules/CrashRecovery.h"
#include "cabinet/rules/LoadTrouble.h"
#include "cabinet/rules/OfflineRetry.h"
#include "platform/core/GObjectPtr.h"
#include "platform/core/Guard.h"
#include "platform/core/MainLoop.h"
#include "platform/core/Platform.h"

class DownloadProgress;
class DownloadSaver;
class PagePanels;

// The operator cabinet: one web view for the service's own pages, in a web data store that
// ends with the view, loaded with the session cookie; an offline banner that retries by
// itself; the page bridge; the navigation, window, dialog and download policies. The engine's
// signals are all connected here and forwarded to the named handlers below; what they decide
// lives in cabinet/rules.
class CabinetView : public Cabinet {
 public:
  // Stores the session cookie, then loads the cabinet page (never before the cookie is in).
  // Links leaving the service go to the platform's URL launcher, finished downloads to its
  // file manager; either may be null.
  CabinetView(std::string token, const Platform& platform);
  // Held: the engine's processes start on a blank page and the cookie goes in, but nothing of
  // the service loads until release() (the unlock screen warms the cabinet up this way).
  struct Held {};
  CabinetView(std::string token, const Platform& platform, Held);
  ~CabinetView() override;
  CabinetView(const CabinetView&) = delete;
  CabinetView& operator=(const CabinetView&) = delete;

  // The base URL's "app" page, as the operator asks for it: a page given up after its web
  // process ended too often is tried again.
  void load() override;
  // Ends the hold: the page loads as soon as the cookie is in.
  void release() override;
  // Moves the page to a location hash such as "#/dialogs".
  void open(const std::string& route) override;
  // The page zoom plus `change` within 0.6–2.0 (no change: back to 1.0); the page is told to
  // lay itself out again and the zoom is stored under "zoom".
  void zoom(std::optional<double> change) override;
  // Calls quorixNative.<name>(args…) in the page, when the page defines it.
  void run(const std::string& name, const std::vector<std::string>& args) override;
  void stopLoading() override;
  // Downloads started from now on are followed by `progress` too, which may outlive the view.
  void setDownloadProgress(std::shared_ptr<DownloadProgress> progress) override { progress_ = std::move(progress); }

  double pageZoom() const override;
  void setPageZoom(double zoom) override;
  void settingsChanged() override;
  WebKitWebView* web() const override { return web_.get(); }
  bool offlineShown() const;
  const Gtk::Label& offlineBanner() const { return offline_; }
  const cabinet::LoadTrouble& trouble() const { return trouble_; }
  ProxyLoginPanel& proxyLogin() { return proxyLogin_; }
  bool crashShown() const;
  // The thin line under the top edge while the page loads (from half a second on), with its
  // «Отменить».
  bool loadingShown() const { return loading_.get_visible(); }
  Gtk::Button& stopButton() { return stopLoad_; }
  bool loadingDue() const { return loadingTimer_ && loadingTimer_->active(); }  // the line's half second runs
  // Escape in the cabinet: the proxy's card, else a load under way (shown as loading), is
  // cancelled; true when there was one.
  bool escape();
  static constexpr double kLoadingDelaySeconds = 0.5;
  bool reloadAfterCrashPending() const { return crashes_.reloadPending(); }
  CrashBanner& crashBanner() { return crashed_; }
  bool loggedOut() const { return loggedOut_; }

  // One message the page posted, as JSON text.
  void receive(const std::string& json);

 private:
  void loadPage();
  CabinetView(std::string token, const Platform& platform, bool held);
  void configure(WebKitSettings* settings);
  void addBridgeScripts(WebKitUserContentManager* content);
  // The spelling dictionaries, once for the engine's context.
  void loadSpelling();
  void setSpellingLanguages();
  void storeCookie(const std::string& token);
  void evaluate(const std::string& script);
  void updateBanner();
  // Shows `kind` of trouble on the banner, naming the proxy the page goes through, and has the
  // page tried again in 5 seconds.
  void troubled(cabinet::LoadTrouble::Kind kind, cabinet::LoadTrouble::Certificate certificate = {});
  void setBannerText(const cabinet::LoadTrouble& trouble);
  // "host:port" of the proxy the desktop's settings name for the page, if any.
  std::optional<std::string> pageProxy() const;
  void signOutOnce(const std::string& note);

  // Engine signals, each with the signal's own arguments.
  void cookieStored(bool ok);
  void loadChanged(WebKitLoadEvent event);
  bool loadFailed(WebKitLoadEvent event, gchar* uri, GError* error);
  bool loadFailedWithTlsErrors(gchar* uri, GTlsCertificate* certificate, GTlsCertificateFlags errors);
  bool authenticate(WebKitAuthenticationRequest* request);
  // The proxy's request for a login: this run's or the remembered one, else the operator's.
  // The engine asks once a run, so the question is kept open until answered: after
  // «Отменить» the banner says what is missing and the operator's reload asks again.
  void proxyAsks(WebKitAuthenticationRequest* request, const std::string& proxy);
  void askOperator(WebKitAuthenticationRequest* request, const std::string& proxy, bool refused);
  void answerProxy(const proxylogins::Login& login, bool remember);
  void proxyLoginCancelled();
  void loadStarted();
  void loadEnded();
  // The operator stopped the page's load: it stays stopped until the reload.
  void stopByOperator();
  void webProcessTerminated(WebKitWebProcessTerminationReason reason);
  // The desktop's network state (GNetworkMonitor): gone shows the banner at once, back tries
  // the page at once instead of at the next retry.
  void networkChanged(gboolean available);
  // After the machine wakes, a page that cannot reach the service within a few seconds is
  // loaded again: a connection that died in the sleep can hang without failing.
  void woke();

 public:
  static constexpr double kWakeAnswerSeconds = 5;

 private:
  bool decidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  bool decideNavigation(WebKitNavigationPolicyDecision* decision);
  bool decideResponse(WebKitResponsePolicyDecision* decision);
  GtkWidget* createRequested(WebKitNavigationAction* action);
  bool scriptDialog(WebKitScriptDialog* dialog);
  bool runFileChooser(WebKitFileChooserRequest* request);
  void downloadStarted(WebKitDownload* download);

  // Page messages, one handler per type.
  void handle(const cabinet::BadgeMessage& message);
  void handle(const cabinet::SoundMessage& message);
  void handle(const cabinet::NotifyMessage& message);
  void handle(const cabinet::ActionResultMessage& message);
  void handle(const cabinet::RailMessage& message);
  void handle(const cabinet::LogoutMessage& message);

  bool held_ = false;  // a warmed-up view waiting for release()
  std::shared_ptr<UrlLauncher> urls_;
  // The view goes before its web data session.
  GObjectPtr<WebKitNetworkSession> session_;
  GObjectPtr<WebKitWebView> web_;
  Gtk::Label offline_;
  cabinet::LoadTrouble trouble_;  // what the banner says
  cabinet::OfflineRetry retry_;
  cabinet::CrashRecovery crashes_;
  CrashBanner crashed_;
  ProxyLoginPanel proxyLogin_;
  Gtk::Box loading_{Gtk::Orientation::VERTICAL, 0};
  Gtk::ProgressBar loadLine_;
  Gtk::Button stopLoad_;
  std::shared_ptr<Timer> loadingTimer_;
  bool stoppedByOperator_ = false;  // the banner says so, no retry
  GObjectPtr<GNetworkMonitor> network_;
  bool networkAvailable_ = true;
  sigc::connection wake_;
  std::shared_ptr<Timer> wakeCheck_;
  GObjectPtr<WebKitAuthenticationRequest> proxyRequest_;  // waiting for the operator
  std::string loginProxy_;
  bool loginSubmitted_ = false;  // the operator gave a login for the open question
  std::unique_ptr<DownloadSaver> downloads_;
  std::shared_ptr<DownloadProgress> progress_;
  std::unique_ptr<PagePanels> panels_;
  bool cookieStored_ = false;
  bool loadFailed_ = false;  // the load under way has failed; its "finished" is no completion
  bool loggedOut_ = false;
  bool stopAsked_ = false;          // the load under way was stopped on purpose
  bool reloadedAfterDrop_ = false;  // a load the engine gave up by itself was tried once more
  // Callbacks that may outlive a call (cookie store, page messages) go through its guards.
  Lifetime lifetime_;
};
