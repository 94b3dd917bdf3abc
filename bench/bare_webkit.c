// The cabinet baseline: a bare WebKitGTK 6 window of the client's default size with an
// ephemeral network session, the session cookie set, then the page loaded.
// Usage: quorix_bench_bare_webkit URL COOKIE_VALUE (the cookie is read from the environment
// variable BENCH_COOKIE when COOKIE_VALUE is "-", so it is not on the command line).
// With BENCH_POPUP=1 the page's "notify" messages show a bare window of the popup's size
// (built hidden at start, its label set to the message's text; a click hides it): the page's
// and the engine's own cost of a post, for the popup row. With BENCH_HANDLER=1 the page's
// messages are only taken, as the client's bridge takes them: the engine's own cost of a
// registered handler, for the memory row. With BENCH_JS_FILE=PATH, SIGUSR1 runs the script in
// that file in the page (the frame-rate row drives the page's animation from outside).
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <signal.h>
#include <stdlib.h>
#include <string.h>

static const char* url;
static const char* token;

static void cookieAdded(GObject* source, GAsyncResult* result, gpointer view) {
  webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, NULL);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url);
}

static GtkWidget* popup;
static GtkWidget* popupText;

static void posted(WebKitUserContentManager* manager, JSCValue* value, gpointer data) {
  (void)manager;
  (void)data;
  if (!popup) {
    g_free(jsc_value_to_json(value, 0));
    return;
  }
  JSCValue* type = jsc_value_object_get_property(value, "type");
  char* kind = jsc_value_to_string(type);
  if (g_strcmp0(kind, "notify") == 0) {
    JSCValue* body = jsc_value_object_get_property(value, "body");
    char* text = jsc_value_to_string(body);
    gtk_label_set_text(GTK_LABEL(popupText), text);
    gtk_widget_set_visible(popup, TRUE);
    g_free(text);
    g_object_unref(body);
  }
  g_free(kind);
  g_object_unref(type);
}

static void clicked(GtkGestureClick* gesture, int n, double x, double y, gpointer data) {
  (void)gesture, (void)n, (void)x, (void)y, (void)data;
  gtk_widget_set_visible(popup, FALSE);
}

static void buildPopup(GtkApplication* app) {
  popup = gtk_window_new();
  gtk_window_set_application(GTK_WINDOW(popup), app);
  gtk_window_set_decorated(GTK_WINDOW(popup), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(popup), 400, 206);
  popupText = gtk_label_new("");
  gtk_window_set_child(GTK_WINDOW(popup), popupText);
  GtkGesture* click = gtk_gesture_click_new();
  g_signal_connect(click, "pressed", G_CALLBACK(clicked), NULL);
  gtk_widget_add_controller(popupText, GTK_EVENT_CONTROLLER(click));
  gtk_widget_realize(popup);
}

static void takeMessages(WebKitUserContentManager* content) {
  g_signal_connect(content, "script-message-received::quorix", G_CALLBACK(posted), NULL);
  webkit_user_content_manager_register_script_message_handler(content, "quorix", NULL);
}

static gboolean runScript(gpointer view) {
  char* script = NULL;
  if (g_file_get_contents(getenv("BENCH_JS_FILE"), &script, NULL, NULL))
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), script, -1, NULL, NULL, NULL, NULL, NULL);
  g_free(script);
  return G_SOURCE_CONTINUE;
}

static void activate(GtkApplication* app, gpointer data) {
  (void)data;
  WebKitNetworkSession* session = webkit_network_session_new_ephemeral();
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  if (getenv("BENCH_POPUP")) buildPopup(app);
  if (getenv("BENCH_POPUP") || getenv("BENCH_HANDLER")) takeMessages(content);
  GtkWidget* view = g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session, "user-content-manager", content, NULL);
  g_object_unref(content);
  GtkWidget* window = gtk_application_window_new(app);
  gtk_window_set_title(GTK_WINDOW(window), "Bare");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 820);
  gtk_window_set_child(GTK_WINDOW(window), view);
  // Ctrl+W only hides the window, as the client's does; the page keeps running.
  gtk_window_set_hide_on_close(GTK_WINDOW(window), TRUE);
  GtkEventController* keys = gtk_shortcut_controller_new();
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  gtk_shortcut_controller_add_shortcut(GTK_SHORTCUT_CONTROLLER(keys),
                                       gtk_shortcut_new(gtk_shortcut_trigger_parse_string("<Control>w"),
                                                        gtk_named_action_new("window.close")));
  gtk_widget_add_controller(window, keys);
  gtk_window_present(GTK_WINDOW(window));
  if (getenv("BENCH_JS_FILE")) g_unix_signal_add(SIGUSR1, runScript, view);
  GUri* uri = g_uri_parse(url, G_URI_FLAGS_NONE, NULL);
  SoupCookie* cookie = soup_cookie_new("quorix_sid", token, uri ? g_uri_get_host(uri) : "127.0.0.1", "/", -1);
  if (uri) g_uri_unref(uri);
  webkit_cookie_manager_add_cookie(webkit_network_session_get_cookie_manager(session), cookie, NULL, cookieAdded,
                                   view);
  soup_cookie_free(cookie);
  g_object_unref(session);
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  url = argv[1];
  token = strcmp(argv[2], "-") == 0 ? getenv("BENCH_COOKIE") : argv[2];
  if (!token) token = "";
  GtkApplication* app = gtk_application_new("ru.quorix.BenchBareWebKit", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(activate), NULL);
  char* args[] = {argv[0], NULL};
  int status = g_application_run(G_APPLICATION(app), 1, args);
  g_object_unref(app);
  return status;
}
