#pragma once
#include <gtkmm/window.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

typedef struct _WebKitWebView WebKitWebView;
class Timer;

// Lets an outside script drive the client through one directory: "cmd.txt" in; "js.txt",
// "window.png" and "popup.png" out. Exists only when the preference "debugDir" is set.
// Besides the commands of the harness, "texts" writes the texts on screen (main window, then
// "popup:" and the popup's), one per line as "X,Y text" (X,Y its centre in the window; a line
// break inside a text written as \n).
class SelfTest : public std::enable_shared_from_this<SelfTest> {
 public:
  // Nothing when "debugDir" is missing or empty. `window` must outlive the harness.
  static std::shared_ptr<SelfTest> create(Gtk::Window& window, std::function<WebKitWebView*()> webView);
  ~SelfTest();

  std::map<std::string, std::function<void()>> actions;
  std::function<std::string()> state = [] { return std::string(); };
  std::function<void(const std::string&)> setText = [](const std::string&) {};
  std::function<Gtk::Widget*()> extra = [] { return static_cast<Gtk::Widget*>(nullptr); };

  const std::filesystem::path& dir() const { return dir_; }
  bool onlyWindow() const { return onlyWindow_; }

  // One period of the timer: the commands, then the pictures.
  void tick();
  void run(const std::string& line);
  void snapshot();

 private:
  SelfTest(std::filesystem::path dir, Gtk::Window& window, std::function<WebKitWebView*()> webView);
  void write(const std::string& name, const std::string& bytes);
  void evaluate(WebKitWebView* view, const std::string& script);
  void typeText(const std::string& text);
  std::string texts();
  void pressReturn();

  std::filesystem::path dir_;
  Gtk::Window* window_;
  std::function<WebKitWebView*()> webView_;
  std::shared_ptr<Timer> timer_;
  bool onlyWindow_ = false;
};
