/*
 * Lets another process drive and watch the running window through a folder. Once a second tick()
 * takes command lines from cmd.txt, runs them, and then has snapshot() write pictures of the
 * window and of an open popup. Commands that ask for something answer in js.txt, and each answer
 * replaces the one before. Scripts and web view pictures finish after tick() has returned, so
 * their callbacks reach write() through a weak pointer to the harness.
 */
#include "selftest/SelfTest.h"

#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit/webkit.h>

#include <cstdio>

#include "platform/core/GObjectPtr.h"
#include "platform/core/Guard.h"
#include "platform/core/MainLoop.h"
#include "platform/core/WindowSystem.h"
#include "selftest/rules/Commands.h"
#include "selftest/rules/FolderCheck.h"
#include "base/Files.h"
#include "store/Prefs.h"
#include "store/PrefKeys.h"

// Gives null when no folder is set or the folder is refused, so the caller must cope with having
// no harness.
std::shared_ptr<SelfTest> SelfTest::create(Gtk::Window& window, std::function<WebKitWebView*()> webView) {
  std::string dir = prefs::domain().string(prefs::keys::kDebugDir);
  if (dir.empty()) return nullptr;
  if (auto refusal = selftest::folderRefusal(dir, ::getuid())) {
    std::fprintf(stderr, "quorix: the self-test folder %s is not used: %s\n", dir.c_str(), refusal->c_str());
    return nullptr;
  }
  // The shared pointer has to exist before the timer starts, because tick() is bound through a
  // weak pointer to it. The timer therefore does not keep the harness alive; whoever holds the
  // returned pointer does.
  std::shared_ptr<SelfTest> harness(new SelfTest(dir, window, std::move(webView)));
  // GLib timers keep firing while menus are open and dialogs run.
  harness->timer_ = MainLoop::current().every(1.0, guarded(std::weak_ptr(harness), &SelfTest::tick));
  return harness;
}

SelfTest::SelfTest(std::filesystem::path dir, Gtk::Window& window, std::function<WebKitWebView*()> webView)
    : dir_(std::move(dir)), window_(&window), webView_(std::move(webView)) {}

SelfTest::~SelfTest() {
  if (timer_) timer_->cancel();
}

void SelfTest::write(const std::string& name, const std::string& bytes) {
  files::writeAtomic(dir_ / name, bytes, 0600);  // script results may hold what the page holds
}

void SelfTest::tick() {
  auto path = dir_ / "cmd.txt";
  // The file is removed before its lines run, so a batch is not run again at the next tick, even
  // if one of its commands ends the program.
  if (auto text = files::read(path)) {
    ::unlink(path.c_str());
    for (const auto& line : selftest::splitLines(*text)) run(line);
  }
  // Runs with or without commands, and after them, so that a switch such as onlyWindow_ already
  // applies to this tick's picture.
  snapshot();
}

void SelfTest::run(const std::string& line) {
  // typeText(), pressReturn() and texts() use window_ without a check of their own and rely on
  // this one.
  if (!window_) return;
  using Kind = selftest::Command::Kind;
  auto command = selftest::parse(line);
  switch (command.kind) {
    case Kind::type:
      typeText(command.argument);
      break;
    case Kind::popupText:
      setText(command.argument);
      break;
    case Kind::keyReturn:
      pressReturn();
      break;
    case Kind::js:
      // The view is asked for at the time of the command and may be null; then nothing is written
      // and js.txt keeps its earlier answer.
      if (WebKitWebView* view = webView_ ? webView_() : nullptr) evaluate(view, command.argument);
      break;
    case Kind::state:
      write("js.txt", state());
      break;
    case Kind::toggleWindow:
      // While this is on, snapshot() draws the window's GTK content even if the web view is
      // showing.
      onlyWindow_ = !onlyWindow_;
      break;
    case Kind::hide:
      window_->set_visible(false);
      break;
    case Kind::responder: {
      // With no focused widget the window itself is reported, so there is an answer either way.
      GtkWidget* focus = gtk_window_get_focus(window_->gobj());
      GType type = G_OBJECT_TYPE(focus ? G_OBJECT(focus) : G_OBJECT(window_->gobj()));
      // The GTK class, not the wrapper type gtkmm derives for C++ subclasses.
      while (g_str_has_prefix(g_type_name(type), "gtkmm__")) type = g_type_parent(type);
      write("js.txt", g_type_name(type));
      break;
    }
    case Kind::renderer: {
      // The class of GSK's renderer that draws the window (GskCairoRenderer, GskGLRenderer, …).
      GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(window_->gobj()));
      write("js.txt", renderer ? G_OBJECT_TYPE_NAME(renderer) : "none");
      break;
    }
    case Kind::texts:
      write("js.txt", texts());
      break;
    case Kind::action:
      // An unknown name or an empty function is passed over without an answer.
      if (auto it = actions.find(command.argument); it != actions.end() && it->second) it->second();
      break;
  }
}

namespace {

// Every text drawn in `widget`, top to bottom, as "X,Y text" with the centre of its label in
// the coordinates of the window's surface (what the window system's own geometry starts from).
void collectTexts(GtkWidget* widget, std::string& out) {
  // A widget that is not both visible and mapped is left out together with everything below it.
  if (!gtk_widget_is_drawable(widget)) return;
  if (GTK_IS_LABEL(widget)) {
    const char* text = gtk_label_get_text(GTK_LABEL(widget));
    GtkNative* native = gtk_widget_get_native(widget);
    if (!text || !*text || !native) return;
    double x = 0, y = 0, sx = 0, sy = 0;
#if GTK_CHECK_VERSION(4, 12, 0)
    const graphene_point_t centre = GRAPHENE_POINT_INIT(gtk_widget_get_width(widget) / 2.0f,
                                                        gtk_widget_get_height(widget) / 2.0f);
    graphene_point_t at;
    if (gtk_widget_compute_point(widget, GTK_WIDGET(native), &centre, &at)) x = at.x, y = at.y;
#else
    gtk_widget_translate_coordinates(widget, GTK_WIDGET(native), gtk_widget_get_width(widget) / 2.0,
                                     gtk_widget_get_height(widget) / 2.0, &x, &y);
#endif
    // The native widget's origin can lie inside its surface, for instance because of client-side
    // shadows, so the offset is added: a centre at 100,40 with an offset of 14,12 is written as
    // "114,52".
    gtk_native_get_surface_transform(native, &sx, &sy);
    std::string line = text;
    // Each line break becomes a backslash and an "n", which keeps a label on one output line. The
    // search goes on 2 characters later, past the pair just put in.
    for (size_t at = 0; (at = line.find('\n', at)) != std::string::npos; at += 2) line.replace(at, 1, "\\n");
    out += std::to_string(static_cast<int>(x + sx)) + "," + std::to_string(static_cast<int>(y + sy)) + " " + line + "\n";
    return;
  }
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
    collectTexts(child, out);
}

}  // namespace

std::string SelfTest::texts() {
  std::string out;
  collectTexts(GTK_WIDGET(window_->gobj()), out);
  // For a popover, the coordinates after this marker count from its own surface and not from the
  // window's.
  if (Gtk::Widget* popup = extra ? extra() : nullptr) {
    out += "popup:\n";
    collectTexts(popup->gobj(), out);
  }
  return out;
}

void SelfTest::typeText(const std::string& text) {
  GtkWidget* focus = gtk_window_get_focus(window_->gobj());
  if (focus && GTK_IS_EDITABLE(focus)) {
    GtkEditable* editable = GTK_EDITABLE(focus);
    // A selection is replaced, as it is when a user types. The insertion moves position past the
    // new text and the cursor is set there, so the next command's text follows on.
    gtk_editable_delete_selection(editable);
    int position = gtk_editable_get_position(editable);
    gtk_editable_insert_text(editable, text.c_str(), -1, &position);
    gtk_editable_set_position(editable, position);
  } else if (focus && GTK_IS_TEXT_VIEW(focus)) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(focus));
    // The interactive calls leave alone text that a tag makes read-only; the last TRUE makes text
    // without such a tag editable.
    gtk_text_buffer_delete_selection(buffer, TRUE, TRUE);
    gtk_text_buffer_insert_interactive_at_cursor(buffer, text.c_str(), -1, TRUE);
  }
}

void SelfTest::pressReturn() {
  GtkWidget* focus = gtk_window_get_focus(window_->gobj());
  // Inside an entry the focus is held by its GtkText child, hence the test for GtkText and not for
  // GtkEntry.
  if (focus && GTK_IS_TEXT(focus)) {
    g_signal_emit_by_name(focus, "activate");  // what Return does in a one-line field
  } else if (focus && GTK_IS_TEXT_VIEW(focus)) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(focus));
    // The line break goes straight into the buffer. No key event is made, so key controllers on
    // the view do not see it.
    gtk_text_buffer_insert_interactive_at_cursor(buffer, "\n", -1, TRUE);
  }
}

namespace {

// What an engine callback writes into the directory (file name, bytes), while the harness lives.
using Pending = std::function<void(const std::string&, const std::string&)>;

// Sorts a script's value into the kinds that resultText() prints. No value, undefined and null
// give the default result. Strings are taken as they are, since JSON would put quotes around them;
// objects and arrays become JSON, or an empty text when no JSON comes back.
selftest::ScriptResult describe(JSCValue* value) {
  using R = selftest::ScriptResult;
  R result;
  if (!value || jsc_value_is_undefined(value) || jsc_value_is_null(value)) return result;
  if (jsc_value_is_string(value)) {
    GCharPtr s(jsc_value_to_string(value));
    result = {R::Kind::string, s ? s.get() : ""};
  } else if (jsc_value_is_number(value)) {
    result.kind = R::Kind::number;
    result.number = jsc_value_to_double(value);
  } else if (jsc_value_is_boolean(value)) {
    result.kind = R::Kind::boolean;
    result.boolean = jsc_value_to_boolean(value);
  } else {
    GCharPtr json(jsc_value_to_json(value, 0));
    result = {R::Kind::other, json ? json.get() : ""};
  }
  return result;
}

}  // namespace

void SelfTest::evaluate(WebKitWebView* view, const std::string& script) {
  // Allocated on the heap because the engine carries it as a plain pointer until the script is
  // done. The callback's first step is to take it back into a unique_ptr, so it is freed on each
  // path.
  auto* pending = new Pending(guarded(weak_from_this(), &SelfTest::write));
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        GError* failure = nullptr;
        auto value = adoptGObject(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &failure));
        GErrorPtr error(failure);
        selftest::ScriptResult outcome;
        // The error is looked at first, because after a failure there is no value to describe.
        if (error)
          outcome = {selftest::ScriptResult::Kind::error, error->message};
        else
          outcome = describe(value.get());
        (*pending)("js.txt", selftest::resultText(outcome));
      },
      pending);
}

void SelfTest::snapshot() {
  if (Gtk::Widget* popup = extra ? extra() : nullptr) {
    auto* root = popup->get_root();
    auto* window = root ? dynamic_cast<Gtk::Window*>(root) : nullptr;
    // A closed popup is not drawn, and the old popup.png stays in the folder, so the file alone
    // does not show that a popup is open.
    if (window && window->get_visible() && popup->get_mapped())
      if (auto png = WindowSystem::current().picture(*popup)) write("popup.png", *png);
  }

  Gtk::Widget* content = window_ ? window_->get_child() : nullptr;
  // Before the first layout the width is 0 and there is nothing to draw.
  if (!content || content->get_width() == 0) return;
  WebKitWebView* view = webView_ ? webView_() : nullptr;
  // The engine's picture holds the page alone, without the GTK widgets around it. With no view, an
  // unmapped one or onlyWindow_ set, the window's content is drawn by GTK below.
  if (view && !onlyWindow_ && gtk_widget_get_mapped(GTK_WIDGET(view))) {
    auto* pending = new Pending(guarded(weak_from_this(), &SelfTest::write));
    webkit_web_view_get_snapshot(
        view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
          auto texture = adoptGObject(webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr));
          // A failed snapshot leaves the previous window.png in place until a later tick succeeds.
          if (!texture) return;
          auto png = WindowSystem::current().picture(texture.get());
          if (png) (*pending)("window.png", *png);
        },
        pending);
    return;
  }
  if (auto png = WindowSystem::current().picture(*content)) write("window.png", *png);
}
