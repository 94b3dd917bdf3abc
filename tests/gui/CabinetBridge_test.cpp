// Messages the page posts through window.webkit.messageHandlers.quorix reach the shell with the
// right arguments; what is not a message reaches nothing.
#include "app/rules/ShellRules.h"
#include "gui/CabinetFixture.h"

namespace cabinettest {
namespace {

// Posts script values from a loaded page and compares the calls that reach the shell, each
// recorded as one line of text. Since a body that is no message causes no call, there is nothing
// to wait for, so a marker message is sent behind each body.
class CabinetBridgeTest : public CabinetTest {
 protected:
  // Posts `body` (script) and then a marker; the calls before the marker are the body's.
  std::vector<std::string> callsFor(const std::string& body) {
    // The record still holds the previous body's calls and its marker, which would end the wait at
    // once.
    delegate.calls.clear();
    // The body is pasted in as a script expression. Some values, such as a function or a symbol,
    // cannot be posted and throw; the catch lets the marker go out even then. No case may use the
    // marker's number itself.
    script("try { post(" + body + "); } catch (e) {} post({type: 'badge', unread: 777777})");
    // Messages arrive in the order they were posted, so once the marker is last, all that the body
    // caused is before it.
    EXPECT_TRUE(pumpUntil([&] { return !delegate.calls.empty() && delegate.calls.back() == "badge 777777"; }))
        << body;
    auto calls = delegate.calls;
    // The marker is taken off. After a timeout the list may be empty, and removing from an empty
    // vector is undefined.
    if (!calls.empty()) calls.pop_back();
    return calls;
  }
};

// The badge takes unread if it is a whole number above zero, else inbox, else 0: unread 0 with
// inbox 5 gives 5, and 2.5 with inbox 1 gives 1. A number too large, such as 1e300, counts as
// absent. A notify without a text id still alerts, but carries no message. A rail width that is
// not a whole number becomes 0, while -5 is passed on as it is.
TEST_F(CabinetBridgeTest, EachMessageReachesTheShellWithItsArguments) {
  open();
  // The cases run script in the page, so it has to be loaded first.
  ASSERT_TRUE(waitLoaded());
  struct Case {
    const char* body;
    // Empty when the body must reach nothing. A row that lists a call also demands that there is
    // no second one.
    std::vector<std::string> calls;
  };
  // The name used when the page gives no visitor. The title and the route have defaults of their
  // own, seen in the same rows.
  const std::string visitor = "Посетитель";
  for (const Case& c : std::vector<Case>{
           {"{type: 'badge', unread: 0, inbox: 5}", {"badge 5"}},
           {"{type: 'badge', unread: 3, inbox: 10}", {"badge 3"}},
           {"{type: 'badge', unread: 150}", {"badge 150"}},
           {"{type: 'badge', unread: 99}", {"badge 99"}},
           {"{type: 'badge', unread: -2, inbox: 4}", {"badge 4"}},
           {"{type: 'badge'}", {"badge 0"}},
           {"{type: 'badge', unread: '3', inbox: 2}", {"badge 2"}},
           {"{type: 'badge', unread: 2.5, inbox: 1}", {"badge 1"}},
           {"{type: 'badge', unread: NaN, inbox: Infinity}", {"badge 0"}},
           {"{type: 'badge', unread: 1e300}", {"badge 0"}},
           {"{type: 'badge', unread: Number.MAX_SAFE_INTEGER}", {"badge 9007199254740991"}},
           {"{type: 'notify', id: '1', tab: '2', body: 'hi'}",
            {"notify Quorix|hi|#/dialogs|1|2|" + visitor + "||hi|-"}},
           {"{type: 'notify', id: 'm', tab: 't', visitor: 'Анна', site: 's.example', body: 'Добрый день',"
            " reason: 'handoff', title: 'Передан диалог', route: '#/dialogs/9'}",
            {"notify Передан диалог|Добрый день|#/dialogs/9|m|t|Анна|s.example|Добрый день|handoff"}},
           {"{type: 'notify', id: '1', tab: '2', reason: 'Handoff'}",
            {"notify Quorix||#/dialogs|1|2|" + visitor + "|||-"}},
           {"{type: 'notify', id: '1', tab: '2', reason: 'hand-off'}",
            {"notify Quorix||#/dialogs|1|2|" + visitor + "|||-"}},
           {"{type: 'notify', tab: '2', body: 'no id'}", {"notify Quorix|no id|#/dialogs|(none)"}},
           {"{type: 'notify', id: 7, tab: '2', title: 5, route: null}", {"notify Quorix||#/dialogs|(none)"}},
           {"{type: 'actionResult', req: 'reply', ok: false}", {"actionResult reply failed (none)"}},
           {"{type: 'actionResult', req: 'reply', ok: true, message: 'Отправлено'}",
            {"actionResult reply ok Отправлено"}},
           {"{type: 'actionResult', req: 'answer', ok: 1, message: 5}", {"actionResult answer failed (none)"}},
           {"{type: 'logout'}", {"signedOut "}},
           {"{type: 'logout'}", {"signedOut "}},  // every logout signs out
           {"{type: 'rail', width: 240}", {"rail 240"}},
           {"{type: 'rail', width: -5}", {"rail -5"}},
           {"{type: 'rail', width: 240.5}", {"rail 0"}},
           {"{type: 'rail', width: NaN}", {"rail 0"}},
           {"{type: 'rail', width: -Infinity}", {"rail 0"}},
           {"{type: 'rail', width: '240'}", {"rail 0"}},
           {"{type: 'rail'}", {"rail 0"}},
           // Not messages.
           {"{type: 'Badge', unread: 3}", {}},
           {"{type: 'sound'}", {}},  // the chime, not the shell
           {"{type: 'chime'}", {}},
           {"{unread: 3}", {}},
           {"{type: 5}", {}},
           {"{type: ['badge']}", {}},
           {"{type: null}", {}},
           {"'badge'", {}},
           {"['badge', 1]", {}},
           {"42", {}},
           {"null", {}},
           {"undefined", {}},
           {"true", {}},
           {"new Date(0)", {}},
           {"function() {}", {}},
           {"Symbol('x')", {}},
           {"(function() { var o = {type: 'badge'}; o.self = o; return o; })()", {}},
           {"{type: 'badge', unread: 10n, inbox: 2}", {"badge 2"}},
       })
    EXPECT_EQ(callsFor(c.body), c.calls) << c.body;
  // Left set by the logout rows. The rows after them still get through, so a logout does not close
  // the bridge.
  EXPECT_TRUE(view->loggedOut());
}

// The page reports its width in its own units, and the shell needs it as shown: 240 at a zoom of
// 1.1 is 264, at 0.6 it is 144 and at 2.0 it is 480.
TEST_F(CabinetBridgeTest, RailWidthFollowsThePageZoom) {
  open();
  ASSERT_TRUE(waitLoaded());
  struct Case {
    double zoom;
    const char* call;
  };
  for (const Case& c : std::vector<Case>{{1.1, "rail 264"}, {0.6, "rail 144"}, {2.0, "rail 480"}}) {
    // The zoom is set before the message is posted, as the width is converted with the zoom in
    // force when it arrives.
    view->setPageZoom(c.zoom);
    EXPECT_EQ(callsFor("{type: 'rail', width: 240}"), std::vector<std::string>{c.call}) << c.zoom;
  }
}

TEST_F(CabinetBridgeTest, SoundPlaysEvenWithoutTheShellAndNothingElseReachesIt) {
  open();
  ASSERT_TRUE(waitLoaded());
  int chimes = 0;
  view->onSound = [&] { ++chimes; };
  // Used here for its waiting: when the marker has come back, the sound posted before it has been
  // handled.
  callsFor("{type: 'sound'}");
  EXPECT_EQ(chimes, 1);

  // Both ways to the shell are cut, the delegate and the alerts. The sound has a callback of its
  // own and stays connected.
  view->delegate = nullptr;
  view->alerts.reset();
  // The marker of the call above is still in the record and would spoil the check for an empty
  // one.
  delegate.calls.clear();
  // The usual marker cannot come back without a shell, so the sound goes last and takes its place:
  // at the second chime, the five messages before it have been handled.
  script("post({type: 'badge', unread: 3}); post({type: 'notify', id: '1', tab: '2'});"
         "post({type: 'actionResult', req: 'reply', ok: true}); post({type: 'rail', width: 10});"
         "post({type: 'logout'}); post({type: 'sound'})");
  ASSERT_TRUE(pumpUntil([&] { return chimes == 2; }));
  EXPECT_TRUE(delegate.calls.empty());
  EXPECT_TRUE(view->loggedOut()) << "logout is noted even with no shell to tell";
}

}  // namespace
}  // namespace cabinettest
