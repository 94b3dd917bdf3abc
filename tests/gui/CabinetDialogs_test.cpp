// The page's alert, confirm and prompt answered by the client's own dialogs.
#include <gtkmm/messagedialog.h>

#include "gui/CabinetFixture.h"
#include "support/Process.h"

namespace cabinettest {
namespace {

// Answers the page's alert, confirm and prompt the way an operator would and checks what the
// script gets back. Each test starts the call from a page timer, finds the client's dialog among
// the toplevel windows with openDialog, answers it by response or by key, and reads the script's
// result from the recording delegate. The page's script stands still while a dialog is up, so the
// result can arrive only after the answer. Between rounds the tests wait for the dialog to
// disappear, or openDialog could return the previous one.
Gtk::MessageDialog* openDialog() {
  // The list also holds the cabinet's own window and may hold dismissed dialogs, so both the type
  // and the visibility decide.
  for (auto* window : Gtk::Window::list_toplevels())
    if (auto* dialog = dynamic_cast<Gtk::MessageDialog*>(window); dialog && dialog->get_visible()) return dialog;
  return nullptr;
}

TEST_F(CabinetTest, ConfirmAnswersTrueOnlyForOk) {
  open();
  ASSERT_TRUE(waitLoaded());
  struct Case {
    Gtk::ResponseType response;
    const char* answer;
  };
  // Closing the dialog from its frame gives DELETE_EVENT, which must count as a refusal just like
  // Cancel.
  for (const Case& c : std::vector<Case>{{Gtk::ResponseType::OK, "true"},
                                         {Gtk::ResponseType::CANCEL, "false"},
                                         {Gtk::ResponseType::DELETE_EVENT, "false"}}) {
    delegate.calls.clear();
    // The timer lets script() return at once. Called directly, confirm would hold the evaluation
    // open, and script() would wait for an answer that comes further down.
    script("setTimeout(function() { report('confirm', confirm('Закрыть диалог?')); }, 0)");
    Gtk::MessageDialog* dialog = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (dialog = openDialog()) != nullptr; }));
    EXPECT_EQ(std::string(dialog->property_text().get_value()), "Закрыть диалог?");
    EXPECT_TRUE(dialog->get_modal());
    EXPECT_EQ(dialog->get_transient_for(), window.get());
    dialog->response(c.response);
    ASSERT_TRUE(waitCalls(1));
    // report() posts ok as true whatever happened; the answer itself is the last word of the line.
    EXPECT_EQ(delegate.calls[0], std::string("actionResult confirm ok ") + c.answer);
    ASSERT_TRUE(pumpUntil([&] { return openDialog() == nullptr; }));
  }
}

TEST_F(CabinetTest, AlertWaitsForTheOperatorAndPromptGetsNoText) {
  open();
  ASSERT_TRUE(waitLoaded());
  script("setTimeout(function() { alert('Сессия скоро закончится'); report('alert', 'closed'); }, 0)");
  Gtk::MessageDialog* dialog = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (dialog = openDialog()) != nullptr; }));
  EXPECT_EQ(std::string(dialog->property_text().get_value()), "Сессия скоро закончится");
  // Gives a result that was wrongly sent early the chance to arrive before the list is checked.
  pumpPending();
  EXPECT_TRUE(delegate.calls.empty()) << "the page waits while the alert is up";
  dialog->response(Gtk::ResponseType::OK);
  ASSERT_TRUE(waitCalls(1));
  EXPECT_EQ(delegate.calls[0], "actionResult alert ok closed");

  delegate.calls.clear();
  script("setTimeout(function() { report('prompt', prompt('Имя?', 'Анна')); }, 0)");
  ASSERT_TRUE(waitCalls(1));
  // prompt returns null without showing a dialog, and the default text it was offered is not
  // handed back either.
  EXPECT_EQ(delegate.calls[0], "actionResult prompt ok null");
  EXPECT_EQ(openDialog(), nullptr);
}

TEST_F(CabinetTest, ADialogStillOpenWhenTheViewGoesIsClosed) {
  open();
  ASSERT_TRUE(waitLoaded());
  script("setTimeout(function() { confirm('?'); }, 0)");
  ASSERT_TRUE(pumpUntil([&] { return openDialog() != nullptr; }));
  // The view is destroyed while its script still waits inside confirm; the dialog must not outlive
  // it.
  view.reset();
  pumpPending();
  EXPECT_EQ(openDialog(), nullptr);
}

TEST_F(CabinetTest, ThePagesDialogsAreTitledFixedAndAnsweredFromTheKeyboard) {
  open();
  ASSERT_TRUE(waitLoaded());
  struct Case {
    const char* kind;
    const char* key;
    const char* answer;
  };
  // alert has no return value, so String() turns it into undefined for either key; for confirm the
  // key decides.
  for (const Case& c : std::vector<Case>{{"confirm", "Escape", "false"},
                                         {"confirm", "Return", "true"},
                                         {"alert", "Escape", "undefined"},
                                         {"alert", "Return", "undefined"}}) {
    delegate.calls.clear();
    script(std::string("setTimeout(function() { report('") + c.kind + "', " + c.kind + "('Точно?')); }, 0)");
    Gtk::MessageDialog* dialog = nullptr;
    // Being visible is not enough here: the key goes to whichever window has the focus, so the
    // dialog must be active before it is sent.
    ASSERT_TRUE(pumpUntil([&] { return (dialog = openDialog()) != nullptr && dialog->is_active(); })) << c.kind;
    EXPECT_EQ(std::string(dialog->get_title()), "Quorix");
    EXPECT_FALSE(dialog->get_resizable());
    EXPECT_TRUE(dialog->get_modal());
    EXPECT_EQ(dialog->get_transient_for(), window.get());
    runProcess({"/usr/bin/xdotool", "key", c.key});
    ASSERT_TRUE(waitCalls(1)) << c.kind << " " << c.key;
    EXPECT_EQ(delegate.calls[0], std::string("actionResult ") + c.kind + " ok " + c.answer) << c.key;
    ASSERT_TRUE(pumpUntil([&] { return openDialog() == nullptr; }));
  }
}

}  // namespace
}  // namespace cabinettest
