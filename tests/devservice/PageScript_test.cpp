// The cabinet page's scripts, run by node from the site folder: every script parses and is
// served as it stands, and the bridge, talking to the live service, posts what the client
// expects.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "ServiceFixture.h"
#include "support/Process.h"

namespace {

namespace fs = std::filesystem;

// Goes through PATH from left to right and returns the first executable "node". Empty entries are
// skipped, and an unset PATH is treated as an empty one, so both end in nullopt.
std::optional<fs::path> findNode() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (dir.empty()) continue;
    auto candidate = fs::path(dir) / "node";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// Node, bounded by `timeout`, its stdout and stderr together.
ProcessResult run(const std::vector<std::string>& args) {
  // After 60 seconds timeout ends the program and exits with 124 itself, so a hung script shows up
  // as a failed exit code and does not block the test run.
  std::vector<std::string> argv{"/usr/bin/timeout", "60"};
  argv.insert(argv.end(), args.begin(), args.end());
  return runProcess(argv, {}, ProcessErrors::captured);
}

// The path leads into the source tree, so the tests compare what the service sends with the file
// as it is edited.
fs::path siteFile(const std::string& name) {
  return fs::path(QUORIX_SOURCE_DIR) / "src" / "devservice" / "site" / name;
}

// Binary mode keeps the bytes as they are, for an exact comparison. A file that cannot be opened
// gives an empty string and no error, so callers have to check the size.
std::string contentOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Adds node and a scratch folder to the live service of ServiceFixture. The folder is named after
// the process id, so test processes running side by side do not share one.
class DevServicePageScript : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    auto node = findNode();
    // A fatal failure here leaves SetUp at once and the test body is not run; dir_ is then still
    // empty, which TearDown has to allow for.
    ASSERT_TRUE(node) << "node is not installed: scripts/install-deps.sh installs it";
    node_ = *node;
    dir_ = fs::temp_directory_path() / ("quorix-page-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // With an error_code, a failed removal is reported there and not thrown out of TearDown.
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  // The stream is a temporary, so it is flushed and closed at the end of its statement and node
  // can read the whole file once the path is returned.
  fs::path write(const std::string& name, const std::string& text) {
    auto file = dir_ / name;
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

  // The inline script of the cabinet page as a signed-in engine gets it.
  std::string bridgeOf(const std::string& token) {
    auto page = get("/app", session(token)).body;
    // Matches the first tag written exactly "<script>"; one with attributes, such as a src, is
    // passed over.
    auto open = page.find("<script>");
    auto close = page.find("</script>");
    EXPECT_NE(open, std::string::npos);
    EXPECT_NE(close, std::string::npos);
    // ASSERT cannot be used in a function that returns a value, so the checks above record the
    // failure and this line keeps npos out of the arithmetic below.
    if (open == std::string::npos || close == std::string::npos) return {};
    // 8 is the length of "<script>". With the tag at 100 and its end tag at 150, the text starts
    // at 108 and is 42 characters long.
    return page.substr(open + 8, close - open - 8);
  }

  fs::path node_;
  fs::path dir_;
};

TEST_F(DevServicePageScript, EveryScriptParses) {
  auto token = signIn("operator@example.com");
  // The bridge is cut out of the cabinet page, which takes a session; the other two scripts are
  // fetched without one.
  const std::pair<const char*, std::string> scripts[] = {
      {"bridge.js", bridgeOf(token)},
      {"cabinet.js", get("/static/cabinet.js").body},
      {"login.js", get("/static/login.js").body},
  };
  for (auto& [name, served] : scripts) {
    SCOPED_TRACE(name);
    auto file = siteFile(name);
    auto text = contentOf(file);
    // Without a minimum size, a missing file and an empty reply would compare equal.
    ASSERT_GT(text.size(), 500u);
    EXPECT_EQ(served, text) << "served as the file has it";
    // With --check node parses the file without running it, so the script needs no window or other
    // browser globals here.
    auto checked = run({node_.string(), "--check", file.string()});
    EXPECT_EQ(checked.exitCode, 0) << checked.out;
  }
}

// The page's bridge in node with a stand-in for the client's message handler: the feed's
// alerts, then the popup's calls into the page, each with what the client must hear.
const char* const kPrologue = R"JS(
'use strict';
const origin = process.env.QUORIX_ORIGIN;
const posts = [];
const realFetch = globalThis.fetch;
globalThis.window = globalThis;
globalThis.location = { href: '', hash: '' };
console.info = () => {};
window.webkit = { messageHandlers: { quorix: { postMessage: (m) => posts.push(JSON.parse(JSON.stringify(m))) } } };
globalThis.fetch = (path, init = {}) => realFetch(origin + path,
  { ...init, headers: { ...(init.headers || {}), Cookie: 'quorix_sid=' + process.env.QUORIX_SID } });
const control = (path, body) => realFetch(origin + path, { method: 'POST', body: JSON.stringify(body) });
)JS";

// The order of the steps matters. The feed is replayed first, so its alerts lead the list of
// posts. Each planned failure is set up just before the reply that is to meet it. The hash is
// copied before the session is revoked, since the last reply sends the page to the login address.
// An exception is printed as JSON too, so the test can show its stack.
const char* const kScenario = R"JS(
(async () => {
  const bridge = window.quorixBridge;
  const feed = await bridge.api('GET', '/api/cabinet/events?after=' + process.env.QUORIX_AFTER);
  for (const event of feed.json.events) bridge.alertsFor(event).forEach((m) => bridge.post(m));
  const id = process.env.QUORIX_DIALOG;
  await quorixNative.reply(id, 'mine', 'Добрый день', 'reply');
  await control('/dev/replies/fail', { times: 1, message: 'Посетитель ушёл' });
  await quorixNative.reply(id, 'mine', 'Второй', 'reply');
  await control('/dev/fail', { path: '/api/cabinet/reply', status: 502 });
  await quorixNative.reply(id, 'mine', 'Третий', 'reply');
  await quorixNative.reply(id, 'mine', '   ', 'reply');
  const answered = await quorixNative.answer(process.env.QUORIX_QUEUED, 'queue', 'answer');
  const hash = location.hash;
  await control('/dev/revoke', { reason: 'elsewhere' });
  await quorixNative.reply(id, 'mine', 'После', 'reply');
  process.stdout.write(JSON.stringify({ posts, answered, hash, href: location.href }));
})().catch((e) => process.stdout.write(JSON.stringify({ error: String((e && e.stack) || e) })));
)JS";

TEST_F(DevServicePageScript, BridgePostsAlertsAndAnswersEveryReply) {
  auto token = signIn("operator@example.com");
  // The feed position is taken after sign-in and before the visitors write, so the scenario reads
  // just the events made below.
  long long after = get("/api/cabinet/state", session(token)).json["last"];
  std::string id = post("/dev/visitor/message",
                        {{"visitor", "Анна"}, {"site", "shop.example.com"}, {"text", "Есть доставка?"}})
                       .json["dialog"];
  post("/dev/visitor/handoff", {{"dialog", id}, {"note", "VIP клиент"}});
  std::string queued = post("/dev/visitor/message", {{"visitor", "Игорь"}, {"site", ""}, {"text", "Ау"}})
                           .json["dialog"];

  // The bridge runs from its file, as a module of the scenario, with the globals set above.
  auto script = write("scenario.js", std::string(kPrologue) + "require(" +
                                         nlohmann::json(siteFile("bridge.js").string()).dump() +
                                         ");\n" + kScenario);
  // The scenario takes its address, token and ids from process.env, so they must be set before
  // node starts.
  setenv("QUORIX_ORIGIN", ("http://127.0.0.1:" + std::to_string(port())).c_str(), 1);
  setenv("QUORIX_SID", token.c_str(), 1);
  setenv("QUORIX_AFTER", std::to_string(after).c_str(), 1);
  setenv("QUORIX_DIALOG", id.c_str(), 1);
  setenv("QUORIX_QUEUED", queued.c_str(), 1);
  auto ran = run({node_.string(), script.string()});
  // The token leaves the environment before the first assertion that could end the test early.
  unsetenv("QUORIX_SID");
  ASSERT_EQ(ran.exitCode, 0) << ran.out;
  // With exceptions off, broken output becomes a discarded value, which is not an object, so the
  // next check fails and prints what node wrote.
  auto result = nlohmann::json::parse(ran.out, nullptr, false);
  ASSERT_TRUE(result.is_object()) << ran.out;
  ASSERT_FALSE(result.contains("error")) << result["error"];

  auto route = [](const std::string& d) { return "#/dialogs/" + d; };
  auto failed = [](const char* message) {
    return nlohmann::json{{"type", "actionResult"}, {"req", "reply"}, {"ok", false}, {"message", message}};
  };
  const nlohmann::json sound{{"type", "sound"}};
  // Three events give a notify, a sound and a badge each, then five replies give one actionResult
  // each: 14 posts. Unread grows 1, 2, 3, while inbox goes 1, 0, 1, as the handoff takes the first
  // dialog out of the queue and the second visitor adds one. The call to answer() adds no post of
  // its own.
  const nlohmann::json expected = {
      {{"type", "notify"}, {"id", id}, {"tab", "queue"}, {"visitor", "Анна"},
       {"site", "shop.example.com"}, {"title", "Анна · shop.example.com"},
       {"body", "Есть доставка?"}, {"route", route(id)}},
      sound,
      {{"type", "badge"}, {"unread", 1}, {"inbox", 1}},
      {{"type", "notify"}, {"id", id}, {"tab", "mine"}, {"visitor", "Анна"},
       {"site", "shop.example.com"}, {"title", "Вам передан диалог: Анна"},
       {"body", "VIP клиент"}, {"route", route(id)}, {"reason", "handoff"}},
      sound,
      {{"type", "badge"}, {"unread", 2}, {"inbox", 0}},
      {{"type", "notify"}, {"id", queued}, {"tab", "queue"}, {"visitor", "Игорь"},
       {"site", ""}, {"title", "Игорь"}, {"body", "Ау"}, {"route", route(queued)}},
      sound,
      {{"type", "badge"}, {"unread", 3}, {"inbox", 1}},
      {{"type", "actionResult"}, {"req", "reply"}, {"ok", true}},
      failed("Посетитель ушёл"),
      failed("Сервис не ответил (ошибка 502)"),
      failed("Введите текст ответа"),
      failed("Вы вошли в Quorix на другом устройстве"),
  };
  // The sizes are compared first, as the loop walks the expected list and would not notice extra
  // posts at the end.
  ASSERT_EQ(result["posts"].size(), expected.size()) << result["posts"].dump(1);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(result["posts"][i], expected[i]) << i;

  EXPECT_EQ(result["answered"], true);
  // Answering a queued dialog also moves the page to that dialog's route.
  EXPECT_EQ(result["hash"], route(queued));
  EXPECT_EQ(result["href"], "/login?reason=elsewhere");

  // Five replies were tried and one is recorded: the refused ones must leave no trace in the
  // service.
  auto replies = get("/dev/replies").json["replies"];
  ASSERT_EQ(replies.size(), 1u) << replies.dump();
  EXPECT_EQ(replies[0]["dialog"], id);
  EXPECT_EQ(replies[0]["text"], "Добрый день");
  auto answers = get("/dev/answers").json["answers"];
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]["dialog"], queued);
  EXPECT_EQ(answers[0]["tab"], "queue");
}

}  // namespace
