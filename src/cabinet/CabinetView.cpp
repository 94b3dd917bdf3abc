#include "cabinet/CabinetView.h"

#include <glib/gi18n.h>
#include <gtkmm/eventcontrollerkey.h>
#include <libsoup/soup.h>

#include <ctime>
#include <thread>

#include "cabinet/DownloadProgress.h"
#include "cabinet/DownloadSaver.h"
#include "cabinet/PagePanels.h"
#include "cabinet/rules/NavigationPolicy.h"
#include "cabinet/rules/PageScript.h"
#include "cabinet/rules/SessionCookie.h"
#include "cabinet/rules/SpellChecking.h"
#include "cabinet/rules/WarmUpPage.h"
#include "cabinet/rules/Zoom.h"
#include "platform/core/DesktopLock.h"
#include "platform/core/GObjectPtr.h"
#include "platform/core/MainLoop.h"
#include "platform/core/SignalConnect.h"
#include "platform/core/UrlLauncher.h"
#include "service/API.h"
#include "service/SystemProxy.h"
#include "store/Prefs.h"
#include "store/PrefKeys.h"
#include "ui/Accessible.h"

namespace {

// The engine's switches that slow a hidden page: alerts come from the page while the window is
// hidden or covered. Each is set only where this engine has it.
constexpr const char* kFullSpeedWhileHidden[] = {"PageVisibilityBasedProcessSuppression",
                                                 "HiddenPageDOMTimerThrottling",
                                                 "HiddenPageCSSAnimationSuspension"};

// Gives nothing for a null request as well as for a request without a URI, so callers can pass on
// whatever the engine gave them. The text is copied and does not depend on the request staying
// alive.
std::optional<std::string> requestUri(WebKitURIRequest* request) {
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  if (!uri) return std::nullopt;
  return std::string(uri);
}

// Sorts an engine error for OfflineRetry. Whatever is not recognised counts as unreachable,
// including a null error, because g_error_matches is false for null.
cabinet::OfflineRetry::Failure failureOf(const GError* error) {
  using Failure = cabinet::OfflineRetry::Failure;
  // A cancelled load can be reported in WebKit's own error domain or in GIO's, so both are
  // checked.
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
    return Failure::cancelled;
  // This error follows from a policy answer that stopped the load, such as the ignore in
  // decideResponse, and says nothing about whether the server can be reached.
  if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
    return Failure::interruptedByPolicy;
  return Failure::unreachable;
}

}  // namespace

CabinetView::CabinetView(std::string token, const Platform& platform) : CabinetView(std::move(token), platform, false) {}

CabinetView::CabinetView(std::string token, const Platform& platform, bool held)
    : held_(held),
      urls_(platform.urls),
      retry_([this] { loadPage(); }, [this] { webkit_web_view_stop_loading(web()); }),
      crashes_([this] { loadPage(); }),
      crashed_([this] { load(); }),
      downloads_(std::make_unique<DownloadSaver>(platform.files)),
      panels_(std::make_unique<PagePanels>(*this)) {
  add_css_class("quorix-cabinet");
  set_hexpand(true);
  set_vexpand(true);

  session_ = adoptGObject(webkit_network_session_new_ephemeral());
  auto settings = adoptGObject(webkit_settings_new());
  configure(settings.get());
  auto content = adoptGObject(webkit_user_content_manager_new());
  WeakHandler::attach(content.get(), "quorix", cabinet::kBridgeWorld,
                      lifetime_.guard([this](const std::string& json) { receive(json); }));
  WeakHandler::attach(content.get(), cabinet::kEditingHandler, cabinet::kBridgeWorld,
                      lifetime_.guard([this](const std::string&) { loadSpelling(); }));
  addBridgeScripts(content.get());
  web_ = adoptGObject(WEBKIT_WEB_VIEW(g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session",
                                                                     session_.get(), "settings", settings.get(),
                                                                     "user-content-manager", content.get(), nullptr))));

  // Spelling is the engine's, for every view of the context; its dictionaries come with the
  // first text field that takes the focus.
  webkit_web_context_set_spell_checking_enabled(webkit_web_view_get_context(web()), TRUE);

  connectSignal<&CabinetView::loadChanged>(web(), "load-changed", this);
  connectSignal<&CabinetView::loadFailed>(web(), "load-failed", this);
  connectSignal<&CabinetView::loadFailedWithTlsErrors>(web(), "load-failed-with-tls-errors", this);
  connectSignal<&CabinetView::authenticate>(web(), "authenticate", this);
  connectSignal<&CabinetView::webProcessTerminated>(web(), "web-process-terminated", this);
  connectSignal<&CabinetView::decidePolicy>(web(), "decide-policy", this);
  connectSignal<&CabinetView::createRequested>(web(), "create", this);
  connectSignal<&CabinetView::scriptDialog>(web(), "script-dialog", this);
  connectSignal<&CabinetView::runFileChooser>(web(), "run-file-chooser", this);
  connectSignal<&CabinetView::downloadStarted>(session_.get(), "download-started", this);
  network_ = refGObject(g_network_monitor_get_default());
  networkAvailable_ = g_network_monitor_get_network_available(network_.get());
  connectSignal<&CabinetView::networkChanged>(network_.get(), "network-changed", this);
  if (platform.desktopLock) wake_ = platform.desktopLock->watchWake(lifetime_.guard([this] { woke(); }));

  GtkWidget* page = GTK_WIDGET(web());
  // Unnamed, a reader calls it by its class («WebKitWebView»).
  gtk_accessible_update_property(GTK_ACCESSIBLE(page), GTK_ACCESSIBLE_PROPERTY_LABEL, _("Кабинет"), -1);
  gtk_widget_set_hexpand(page, TRUE);
  gtk_widget_set_vexpand(page, TRUE);
  gtk_overlay_set_child(gobj(), page);

  setBannerText({cabinet::LoadTrouble::Kind::unreachable, api::serviceHost()});
  offline_.set_wrap(true);
  offline_.set_justify(Gtk::Justification::CENTER);
  offline_.set_max_width_chars(64);  // about 520 points at this size
  offline_.set_halign(Gtk::Align::CENTER);
  offline_.set_valign(Gtk::Align::CENTER);
  offline_.add_css_class("dim-label");
  offline_.add_css_class("quorix-offline");
  GOwned<PangoAttrList, pango_attr_list_unref> attrs(pango_attr_list_new());
  pango_attr_list_insert(attrs.get(), pango_attr_size_new_absolute(14 * PANGO_SCALE));
  gtk_label_set_attributes(offline_.gobj(), attrs.get());
  offline_.set_visible(false);
  ui::a11y::liveRegion(offline_);  // announced each time it is shown
  add_overlay(offline_);
  crashed_.set_visible(false);
  add_overlay(crashed_);
  proxyLogin_.onLogin = [this](const proxylogins::Login& login, bool remember) { answerProxy(login, remember); };
  proxyLogin_.onCancel = [this] { proxyLoginCancelled(); };
  add_overlay(proxyLogin_);
  // As browsers do: a thin line under the top edge once a load takes a while, with a way out.
  loadLine_.add_css_class("osd");
  loadLine_.add_css_class("quorix-loading");
  loadLine_.set_hexpand(true);
  loadLine_.set_pulse_step(0.1);
  stopLoad_.set_label(_("Отменить"));
  stopLoad_.add_css_class("flat");
  stopLoad_.set_halign(Gtk::Align::END);
  stopLoad_.set_margin_end(8);
  stopLoad_.set_margin_top(4);
  stopLoad_.signal_clicked().connect([this] { stopByOperator(); });
  loading_.append(loadLine_);
  loading_.append(stopLoad_);
  loading_.set_valign(Gtk::Align::START);
  loading_.set_can_target(true);
  loading_.set_visible(false);
  add_overlay(loading_);
  g_signal_connect(web(), "notify::estimated-load-progress", G_CALLBACK(+[](WebKitWebView* web, GParamSpec*, gpointer self) {
                     static_cast<CabinetView*>(self)->loadLine_.set_fraction(webkit_web_view_get_estimated_load_progress(web));
                   }),
                   this);
  // Escape wherever the focus is in the cabinet, the page included.
  auto keys = Gtk::EventControllerKey::create();
  keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  keys->signal_key_pressed().connect(
      [this](guint key, guint, Gdk::ModifierType mods) {
        if (key != GDK_KEY_Escape || (mods & (Gdk::ModifierType::CONTROL_MASK | Gdk::ModifierType::ALT_MASK | Gdk::ModifierType::SHIFT_MASK)) != Gdk::ModifierType{}) return false;
        return escape();
      },
      false);
  add_controller(keys);

  // A blank page starts the engine's processes while the cabinet waits, and has the connection
  // to the service opened ahead (no request goes out before the release).
  if (held_) webkit_web_view_load_html(web(), cabinet::warmUpPage(api::base()).c_str(), "about:blank");
  storeCookie(token);
}

// The empty Held tag selects this public overload, which passes true to the private constructor
// that does the work.
CabinetView::CabinetView(std::string token, const Platform& platform, Held)
    : CabinetView(std::move(token), platform, true) {}

CabinetView::~CabinetView() {
  lifetime_.end();
  g_signal_handlers_disconnect_by_data(web(), this);
  g_signal_handlers_disconnect_by_data(session_.get(), this);
  g_signal_handlers_disconnect_by_data(network_.get(), this);
  wake_.disconnect();
  if (wakeCheck_) wakeCheck_->cancel();
  panels_.reset();
  downloads_.reset();
  if (proxyRequest_) webkit_authentication_request_cancel(proxyRequest_.get());
  if (loadingTimer_) loadingTimer_->cancel();
  remove_overlay(loading_);
  remove_overlay(proxyLogin_);
  remove_overlay(crashed_);
  remove_overlay(offline_);
  gtk_overlay_set_child(gobj(), nullptr);
}

void CabinetView::configure(WebKitSettings* settings) {
  webkit_settings_set_user_agent_with_application_details(settings, "Quorix-Mac", api::version().c_str());
  // Scripts cannot open windows without a user action. Windows that are asked for end up in
  // createRequested, which makes none.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // Lets the page play audio without a click first.
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  GOwned<WebKitFeatureList, webkit_feature_list_unref> features(webkit_settings_get_all_features());
  // Walks the engine's own feature list instead of asking for each name, so an identifier this
  // engine lacks simply matches nothing.
  for (gsize i = 0; i < webkit_feature_list_get_length(features.get()); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features.get(), i);
    for (const char* id : kFullSpeedWhileHidden)
      if (g_strcmp0(webkit_feature_get_identifier(feature), id) == 0)
        webkit_settings_set_feature_enabled(settings, feature, FALSE);
  }
}

// The shim runs in the page's own script world. The relay and the editing watcher run in
// kBridgeWorld, the world given for the message handlers in the constructor, so a change of world
// must be made in both places. All three are injected at document start, before the page's own
// scripts run. The content manager keeps its own references, so the local ones may go at the end.
void CabinetView::addBridgeScripts(WebKitUserContentManager* content) {
  const std::string base = api::base().text;
  const std::string page = cabinet::bridgePageScript(base);
  const std::string relay = cabinet::bridgeRelayScript(base);
  GOwned<WebKitUserScript, webkit_user_script_unref> shim(
      webkit_user_script_new(page.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  GOwned<WebKitUserScript, webkit_user_script_unref> relayScript(webkit_user_script_new_for_world(
      relay.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      cabinet::kBridgeWorld, nullptr, nullptr));
  webkit_user_content_manager_add_script(content, relayScript.get());
  // Goes into all frames, unlike the two bridge scripts, because a text field may sit in an
  // embedded frame.
  GOwned<WebKitUserScript, webkit_user_script_unref> editing(webkit_user_script_new_for_world(
      cabinet::kEditingWatchScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      cabinet::kBridgeWorld, nullptr, nullptr));
  webkit_user_content_manager_add_script(content, editing.get());
  webkit_user_content_manager_add_script(content, shim.get());
}

namespace {
constexpr const char* kSpellingLoaded = "quorix-spelling-loaded";
}  // namespace

void CabinetView::loadSpelling() {
  WebKitWebContext* context = webkit_web_view_get_context(web());
  if (g_object_get_data(G_OBJECT(context), kSpellingLoaded)) return;
  g_object_set_data(G_OBJECT(context), kSpellingLoaded, GINT_TO_POINTER(1));
  setSpellingLanguages();
}

void CabinetView::setSpellingLanguages() {
  bool broken = false;
  const auto codes = cabinet::spellingLanguages(prefs::domain().object(prefs::keys::kSpellLanguages), broken);
  std::vector<const char*> languages;
  for (const auto& code : codes) languages.push_back(code.c_str());
  languages.push_back(nullptr);
  WebKitWebContext* context = webkit_web_view_get_context(web());
  webkit_web_context_set_spell_checking_enabled(context, codes.empty() ? FALSE : TRUE);
  webkit_web_context_set_spell_checking_languages(context, languages.data());
}

void CabinetView::settingsChanged() {
  auto stored = prefs::domain().object(prefs::keys::kZoom);
  const double zoom = stored && stored->is_number() ? stored->get<double>() : 1.0;
  if (std::abs(cabinet::clampZoom(zoom) - pageZoom()) > 1e-9) {
    setPageZoom(zoom);
    evaluate(cabinet::kResizeScript);
  }
  // Dictionaries already loaded take the new choice; otherwise the first text field does.
  if (g_object_get_data(G_OBJECT(webkit_web_view_get_context(web())), kSpellingLoaded)) setSpellingLanguages();
}

// Starts an asynchronous store; the result comes back through cookieStored. Without a cookie to
// store that call never happens, cookieStored_ stays false and loadPage keeps returning early.
void CabinetView::storeCookie(const std::string& token) {
  auto cookie = cabinet::sessionCookie(api::base(), token, std::time(nullptr));
  if (!cookie) return;  // no host to give it: the page is never loaded without it
  // A maximum age of -1 makes a cookie without an expiry date; the real one is set just below from
  // cookie->expires, in Unix seconds.
  GOwned<SoupCookie, soup_cookie_free> soup(soup_cookie_new(cookie->name.c_str(), cookie->value.c_str(),
                                                            cookie->domain.c_str(), cookie->path.c_str(), -1));
  GOwned<GDateTime, g_date_time_unref> expires(g_date_time_new_from_unix_utc(cookie->expires));
  soup_cookie_set_expires(soup.get(), expires.get());
  if (cookie->secure) soup_cookie_set_secure(soup.get(), TRUE);
  soup_cookie_set_http_only(soup.get(), cookie->httpOnly);
  // The pending store holds the web data session (never the view): the engine must not see
  // it go while the cookie is on its way.
  struct Pending {
    std::function<void(bool)> stored;
    GObjectPtr<WebKitNetworkSession> session;
  };
  WebKitCookieManager* cookies = webkit_network_session_get_cookie_manager(session_.get());
  webkit_cookie_manager_add_cookie(
      cookies, soup.get(), nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        // Takes back the Pending allocated for this call, so it is freed once on leaving, whether
        // the store worked or not.
        std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        bool ok = webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
        // May start the page load at once, through cookieStored and load, when the view is still
        // there. The error detail is dropped, as only success or failure counts here.
        pending->stored(ok);
        // Let go of the session only once the engine's task (which holds its cookie manager)
        // has ended: the manager must not outlive the session.
        g_idle_add(+[](gpointer session) {
          // Takes over the reference that release() handed on as a raw pointer and drops it when
          // this one-time idle call returns.
          GObjectPtr<WebKitNetworkSession> last(static_cast<WebKitNetworkSession*>(session));
          return gboolean(G_SOURCE_REMOVE);
        }, pending->session.release());
      },
      new Pending{lifetime_.guard([this](bool ok) { cookieStored(ok); }), refGObject(session_.get())});
}

// On failure cookieStored_ stays false, so a later load() or release() does not request the page
// either.
void CabinetView::cookieStored(bool ok) {
  if (!ok) return;  // not in the store: the page would open signed out
  cookieStored_ = true;
  load();
}

void CabinetView::release() {
  held_ = false;
  load();
}

void CabinetView::load() {
  if (proxyRequest_) {  // the proxy's question is still open: asked again, not reloaded
    proxyLogin_.ask(loginProxy_, false);
    updateBanner();
    return;
  }
  crashes_.reset();
  updateBanner();
  loadPage();
}

void CabinetView::loadPage() {
  if (!cookieStored_ || held_) return;
  stopAsked_ = false;
  auto request = adoptGObject(webkit_uri_request_new(api::base().appending("app").c_str()));
  webkit_web_view_load_request(web(), request.get());
}

void CabinetView::open(const std::string& route) { evaluate(cabinet::routeScript(route)); }

// The new zoom is set before the page is told to lay itself out, so the script sees the final
// size. What is stored is read back from the view after clamping: from 1.9 with a change of 0.2,
// the page stops at 2.0 and 2.0 is stored, not 2.1.
void CabinetView::zoom(std::optional<double> change) {
  setPageZoom(cabinet::zoomed(pageZoom(), change));
  evaluate(cabinet::kResizeScript);
  prefs::domain().set(prefs::keys::kZoom, pageZoom());
}

void CabinetView::run(const std::string& name, const std::vector<std::string>& args) {
  evaluate(cabinet::pageCall(name, args));
}

void CabinetView::stopLoading() {
  stopAsked_ = true;
  webkit_web_view_stop_loading(web());
}

double CabinetView::pageZoom() const { return webkit_web_view_get_zoom_level(web()); }

void CabinetView::setPageZoom(double zoom) { webkit_web_view_set_zoom_level(web(), cabinet::clampZoom(zoom)); }

bool CabinetView::offlineShown() const { return offline_.get_visible(); }

bool CabinetView::crashShown() const { return crashed_.get_visible(); }

void CabinetView::evaluate(const std::string& script) {
  // Runs in the page's own script world and does not wait. With no callback, the script's result
  // and any error it throws are dropped.
  webkit_web_view_evaluate_javascript(web(), script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

void CabinetView::updateBanner() {
  const bool crashed = crashes_.stopped();
  // A proxy's question the operator put aside keeps its banner.
  const bool waiting = proxyRequest_ && !proxyLogin_.asking();
  const bool offline = (retry_.bannerShown() || waiting || stoppedByOperator_) && !crashed;
  offline_.set_visible(offline);
  crashed_.set_visible(crashed);
  gtk_widget_set_visible(GTK_WIDGET(web()), !offline && !crashed);
}

void CabinetView::loadChanged(WebKitLoadEvent event) {
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      loadFailed_ = false;
      stoppedByOperator_ = false;
      retry_.started();
      loadStarted();
      updateBanner();
      break;
    case WEBKIT_LOAD_COMMITTED:
      retry_.committed();
      break;
    case WEBKIT_LOAD_FINISHED:
      loadEnded();
      if (loadFailed_) break;  // the engine reports a failed load as finished too
      reloadedAfterDrop_ = false;
      loginSubmitted_ = false;
      retry_.finished();
      updateBanner();
      break;
    default:
      break;
  }
}

bool CabinetView::loadFailed(WebKitLoadEvent event, gchar*, GError* error) {
  loadFailed_ = true;
  // A failure after the page committed leaves the page as it is.
  if (event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_REDIRECTED) {
    auto failure = failureOf(error);
    if (failure == cabinet::OfflineRetry::Failure::cancelled && !stopAsked_) {
      // Nobody here stopped it: a new navigation, or the engine giving the load up by itself
      // (it does so when a connection opened ahead fails its certificate check). The latter
      // leaves the view idle; one more load then meets the failure as it is.
      MainLoop::current().post(lifetime_.guard([this] {
        if (webkit_web_view_is_loading(web()) || stopAsked_) return;
        if (!reloadedAfterDrop_) {
          reloadedAfterDrop_ = true;
          loadPage();
        } else if (retry_.failed(cabinet::OfflineRetry::Failure::unreachable)) {
          setBannerText({cabinet::LoadTrouble::Kind::unreachable, api::serviceHost(), pageProxy()});
          updateBanner();
        }
      }));
    }
    if (retry_.failed(failure)) setBannerText({cabinet::LoadTrouble::Kind::unreachable, api::serviceHost(), pageProxy()});
    updateBanner();
  }
  return true;  // never the engine's own error page
}

bool CabinetView::loadFailedWithTlsErrors(gchar*, GTlsCertificate*, GTlsCertificateFlags errors) {
  // Handled here, so the engine reports no other failure; the load still ends as finished.
  // No exception is ever made for the certificate: the page is tried again as it is.
  loadFailed_ = true;
  troubled(cabinet::LoadTrouble::Kind::certificate, cabinet::certificateProblem(static_cast<unsigned>(errors)));
  return true;
}

bool CabinetView::authenticate(WebKitAuthenticationRequest* request) {
  // A certificate that fails is never taken from here: the load fails as a TLS error, which
  // names what is wrong.
  if (webkit_authentication_request_get_scheme(request) == WEBKIT_AUTHENTICATION_SCHEME_SERVER_TRUST_EVALUATION_REQUESTED) {
    webkit_authentication_request_authenticate(request, nullptr);
    return true;
  }
  if (!webkit_authentication_request_is_for_proxy(request)) return false;
  const char* host = webkit_authentication_request_get_host(request);
  proxyAsks(request, std::string(host ? host : "") + ":" + std::to_string(webkit_authentication_request_get_port(request)));
  return true;
}

void CabinetView::proxyAsks(WebKitAuthenticationRequest* request, const std::string& proxy) {
  const bool retry = webkit_authentication_request_is_retry(request);
  if (retry) {
    proxylogins::refused(proxy);
    return askOperator(request, proxy, loginSubmitted_);
  }
  if (auto login = proxylogins::given(proxy)) {
    GOwned<WebKitCredential, webkit_credential_free> credential(
        webkit_credential_new(login->user.c_str(), login->password.c_str(), WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION));
    webkit_authentication_request_authenticate(request, credential.get());
    return;
  }
  // The secret store may take a while (or ask to be unlocked): off the main thread.
  auto keeper = proxylogins::keeper();
  if (!keeper) return askOperator(request, proxy, false);
  std::shared_ptr<WebKitAuthenticationRequest> pending(
      static_cast<WebKitAuthenticationRequest*>(g_object_ref(request)), [](WebKitAuthenticationRequest* r) { g_object_unref(r); });
  auto done = lifetime_.guard([this, pending, proxy](std::optional<proxylogins::Login> login) {
    if (!login) return askOperator(pending.get(), proxy, false);
    proxylogins::use(proxy, *login);
    GOwned<WebKitCredential, webkit_credential_free> credential(
        webkit_credential_new(login->user.c_str(), login->password.c_str(), WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION));
    webkit_authentication_request_authenticate(pending.get(), credential.get());
  });
  std::thread([keeper, proxy, done] {
    auto login = keeper->find(proxy);
    MainLoop::current().post([done, login] { done(login); });
  }).detach();
}

void CabinetView::askOperator(WebKitAuthenticationRequest* request, const std::string& proxy, bool refused) {
  if (proxyRequest_) webkit_authentication_request_cancel(proxyRequest_.get());
  // The load waits for the operator now, it does not hang: no deadline, no retry under way
  // (a new load would take the question away, and the engine asks only once a run).
  retry_.finished();
  proxyRequest_ = refGObject(request);
  loginProxy_ = proxy;
  loginSubmitted_ = false;
  // A load stopped meanwhile takes its question with it.
  g_signal_connect(request, "cancelled", G_CALLBACK(+[](WebKitAuthenticationRequest* r, gpointer self) {
                     auto* view = static_cast<CabinetView*>(self);
                     if (view->proxyRequest_.get() != r) return;
                     view->proxyRequest_.reset();
                     view->proxyLogin_.close();
                     view->updateBanner();
                   }),
                   this);
  proxyLogin_.ask(proxy, refused);
  updateBanner();
}

void CabinetView::answerProxy(const proxylogins::Login& login, bool remember) {
  auto request = std::move(proxyRequest_);
  loginSubmitted_ = true;
  proxylogins::use(loginProxy_, login);
  if (remember)
    if (auto keeper = proxylogins::keeper())
      std::thread([keeper, proxy = loginProxy_, login] { keeper->remember(proxy, login); }).detach();
  updateBanner();
  if (!request) return loadPage();  // the question went meanwhile: the page again, with the login
  g_signal_handlers_disconnect_by_data(request.get(), this);
  retry_.started();  // the load goes on: its deadline again
  GOwned<WebKitCredential, webkit_credential_free> credential(
      webkit_credential_new(login.user.c_str(), login.password.c_str(), WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION));
  webkit_authentication_request_authenticate(request.get(), credential.get());
}

bool CabinetView::escape() {
  if (proxyLogin_.asking()) {
    proxyLogin_.cancel();
    return true;
  }
  if (!loadingShown()) return false;
  stopByOperator();
  return true;
}

void CabinetView::loadStarted() {
  if (loadingTimer_) loadingTimer_->cancel();
  loadLine_.set_fraction(0);
  loadingTimer_ = MainLoop::current().after(kLoadingDelaySeconds, lifetime_.guard([this] {
    // Only the service's own page: the held view's blank page is no load to wait for.
    if (webkit_web_view_is_loading(web()) && !held_) loading_.set_visible(true);
  }));
}

void CabinetView::loadEnded() {
  if (loadingTimer_) loadingTimer_->cancel();
  loadingTimer_.reset();
  loading_.set_visible(false);
}

void CabinetView::stopByOperator() {
  loadEnded();
  stoppedByOperator_ = true;
  stopAsked_ = true;
  retry_.finished();  // no retry: the operator said stop
  setBannerText({cabinet::LoadTrouble::Kind::stopped, api::serviceHost()});
  webkit_web_view_stop_loading(web());
  updateBanner();
}

void CabinetView::proxyLoginCancelled() {
  // The question stays open behind the banner: the operator's reload brings the card back.
  setBannerText({cabinet::LoadTrouble::Kind::proxyAuth, api::serviceHost(), loginProxy_});
  updateBanner();
}

void CabinetView::troubled(cabinet::LoadTrouble::Kind kind, cabinet::LoadTrouble::Certificate certificate) {
  retry_.failed(cabinet::OfflineRetry::Failure::unreachable);
  setBannerText({kind, api::serviceHost(), pageProxy(), certificate});
  updateBanner();
}

void CabinetView::setBannerText(const cabinet::LoadTrouble& trouble) {
  if (trouble == trouble_ && !offline_.get_text().empty()) return;
  trouble_ = trouble;
  offline_.set_text(cabinet::bannerText(trouble));
}

std::optional<std::string> CabinetView::pageProxy() const {
  auto proxy = systemproxy::forUrl(api::base().appending("app"));
  if (!proxy) return std::nullopt;
  return cabinet::proxyName(*proxy);
}

void CabinetView::networkChanged(gboolean available) {
  const bool was = networkAvailable_;
  networkAvailable_ = available;
  if (held_ || !cookieStored_ || stoppedByOperator_ || bool(available) == was) return;
  if (!available) {
    retry_.failed(cabinet::OfflineRetry::Failure::unreachable);
    setBannerText({cabinet::LoadTrouble::Kind::unreachable, api::serviceHost(), pageProxy()});
    updateBanner();
  } else if (retry_.bannerShown()) {
    loadPage();
  }
}

void CabinetView::woke() {
  if (!cookieStored_ || held_ || stoppedByOperator_ || proxyRequest_ || retry_.bannerShown()) return;
  // The page asks the service for itself: a failed answer, or none in time, loads it again.
  static constexpr const char* kProbe =
      "try { const r = await fetch(location.href, {cache: 'no-store', credentials: 'same-origin'});"
      " return r.ok; } catch (e) { return false; }";
  if (wakeCheck_) wakeCheck_->cancel();
  auto answered = std::make_shared<bool>(false);
  wakeCheck_ = MainLoop::current().after(kWakeAnswerSeconds, lifetime_.guard([this, answered] {
    if (!*answered) loadPage();
  }));
  using Answer = std::function<void(bool)>;
  webkit_web_view_call_async_javascript_function(
      web(), kProbe, -1, nullptr, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        const bool ok = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
        if (value) g_object_unref(value);
        (*answer)(ok);
      },
      new Answer(lifetime_.guard([this, answered](bool ok) {
        if (*answered) return;
        *answered = true;
        if (wakeCheck_) wakeCheck_->cancel();
        if (!ok) loadPage();
      })));
}

void CabinetView::webProcessTerminated(WebKitWebProcessTerminationReason) {
  // Must come before updateBanner, which asks crashes_ whether it has given up. The reason for the
  // ending is not used.
  crashes_.crashed();
  updateBanner();
}

// Returning true tells the engine that the decision has been answered; false, for a type not
// listed here, leaves it to the engine's default.
bool CabinetView::decidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      return decideNavigation(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      return decideResponse(WEBKIT_RESPONSE_POLICY_DECISION(decision));
  }
  return false;
}

bool CabinetView::decideNavigation(WebKitNavigationPolicyDecision* decision) {
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
  auto uri = requestUri(action ? webkit_navigation_action_get_request(action) : nullptr);
  // The held view's own blank page, nothing else, before the release.
  if (held_) {
    // A missing URI is not equal to the text, so it is refused as well.
    if (uri == "about:blank")
      webkit_policy_decision_use(WEBKIT_POLICY_DECISION(decision));
    else
      webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    return true;
  }
  // The engine offers no "download" flag on an action: a link's download attribute reaches
  // the response policy and the session's downloads instead. Nor does it say which frame is
  // navigating, so the rules hold for every frame alike.
  const bool gesture = action && webkit_navigation_action_is_user_gesture(action);
  // The false stands for the download flag, which is not known at this point.
  auto verdict = cabinet::decideNavigation(uri, false, gesture, api::base());
  auto* policy = WEBKIT_POLICY_DECISION(decision);
  switch (verdict.policy) {
    case cabinet::Policy::allow: webkit_policy_decision_use(policy); break;
    case cabinet::Policy::download: webkit_policy_decision_download(policy); break;
    case cabinet::Policy::cancel: webkit_policy_decision_ignore(policy); break;
  }
  // Independent of the policy above: a navigation can be cancelled in the view and its address
  // still be opened outside. Without a launcher the address is dropped.
  if (verdict.launch && urls_) urls_->open(*verdict.launch);
  if (verdict.signOutNote) signOutOnce(*verdict.signOutNote);  // last: the shell may drop this view
  return true;
}

bool CabinetView::decideResponse(WebKitResponsePolicyDecision* decision) {
  std::string disposition;
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
  const bool canShow = webkit_response_policy_decision_is_mime_type_supported(decision);
  if (response) {
    auto uri = requestUri(webkit_response_policy_decision_get_request(decision));
    const int status = static_cast<int>(webkit_uri_response_get_status_code(response));
    const bool mainFrame = webkit_response_policy_decision_is_main_frame_main_resource(decision);
    // The proxy is looked up only for an answer that may be one of its own.
    std::optional<cabinet::LoadTrouble::Kind> trouble;
    if (mainFrame && status >= 400)
      trouble = cabinet::notThePage(status, mainFrame, canShow, uri, api::base(), pageProxy().has_value());
    if (trouble) {
      // Never the gateway's or proxy's answer as a page or a download: the banner, and the
      // page again in 5 seconds.
      webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
      troubled(*trouble);
      return true;
    }
  }
  if (response)
    if (SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response))
      if (const char* value = soup_message_headers_get_one(headers, "Content-Disposition")) disposition = value;
  auto verdict = cabinet::decideResponse(canShow, disposition);
  auto* policy = WEBKIT_POLICY_DECISION(decision);
  if (verdict == cabinet::Policy::download)
    webkit_policy_decision_download(policy);
  else
    webkit_policy_decision_use(policy);
  return true;
}

// Several navigations may carry a sign-out note, but the shell is told of the first only. The flag
// is set before the call because the shell may drop this view during it.
void CabinetView::signOutOnce(const std::string& note) {
  if (loggedOut_) return;
  loggedOut_ = true;
  if (delegate) delegate->cabinetSignedOut(note);
}

GtkWidget* CabinetView::createRequested(WebKitNavigationAction* action) {
  WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
  const bool gesture = action && webkit_navigation_action_is_user_gesture(action);
  auto verdict = cabinet::decideNewWindow(requestUri(request), gesture, api::base());
  // Puts the request meant for a new window into this view, where it passes through decidePolicy
  // like other loads.
  if (verdict.loadHere) webkit_web_view_load_request(web(), request);
  if (verdict.launch && urls_) urls_->open(*verdict.launch);
  return nullptr;  // never a second web view or window
}

bool CabinetView::scriptDialog(WebKitScriptDialog* dialog) { return panels_->scriptDialog(dialog); }

bool CabinetView::runFileChooser(WebKitFileChooserRequest* request) { return panels_->fileChooser(request); }

void CabinetView::downloadStarted(WebKitDownload* download) {
  downloads_->started(download);
  // Null until setDownloadProgress is called; the saver gets the download in either case.
  if (progress_) progress_->started(download);
}


// Text that does not parse to a known message is dropped silently. The visit picks the handle
// overload by type, so a new message type without an overload fails to compile.
void CabinetView::receive(const std::string& json) {
  auto message = cabinet::parseBridgeMessage(json);
  if (!message) return;
  std::visit([this](const auto& m) { handle(m); }, *message);
}

void CabinetView::handle(const cabinet::BadgeMessage& message) {
  if (auto to = alerts.lock()) {
    to->badge(message.count);
    to->counts(message.unread, message.inbox);
  }
}

void CabinetView::handle(const cabinet::SoundMessage&) {
  if (onSound) onSound();
}

void CabinetView::handle(const cabinet::NotifyMessage& message) {
  if (auto to = alerts.lock()) to->notify(message.title, message.body, message.route, message.message);
}

void CabinetView::handle(const cabinet::ActionResultMessage& message) {
  if (auto to = alerts.lock()) to->actionResult(message.req, message.ok, message.message);
}

void CabinetView::handle(const cabinet::RailMessage& message) {
  if (delegate) delegate->cabinetRail(static_cast<double>(message.width) * pageZoom());
}

// Sets the same flag as signOutOnce, so a sign-out navigation that follows this message is not
// reported again.
void CabinetView::handle(const cabinet::LogoutMessage&) {
  loggedOut_ = true;
  if (delegate) delegate->cabinetSignedOut("");
}
