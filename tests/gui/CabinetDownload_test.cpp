// Downloads on the real engine: saved in the Downloads folder under names that overwrite
// nothing, marked, shown in the file manager; never written outside the folder.
#include <fstream>
#include <set>
#include <sstream>

#include "cabinet/DownloadProgress.h"
#include "cabinet/DownloadsModel.h"
#include "cabinet/rules/JsString.h"
#include "gui/CabinetFixture.h"
#include "platform/core/FileAttributes.h"
#include "platform/core/UserDirs.h"
#include "support/TempHome.h"

namespace cabinettest {
namespace {

namespace fs = std::filesystem;

// Lets the page start downloads and checks the resulting files, their extended attributes and the
// downloads list. A test registers a reply with attachment(), opens the page, starts a navigation
// with follow() and waits until the recording file manager has been asked to show the file. That
// request is the sign that a download succeeded; where nothing can be saved, the list's state is
// awaited instead. Because follow() navigates the one page, downloads are started one after
// another. The attribute checks are skipped on a filesystem that refuses user attributes.
class CabinetDownloadTest : public CabinetTest {
 protected:
  void SetUp() override {
    CabinetTest::SetUp();
    folder = *userdirs::downloads();
  }
  // Registering a path again replaces its reply, which is how one address can serve different
  // contents in turn.
  void attachment(const std::string& path, const std::string& disposition, const std::string& body,
                  const std::string& type = "text/plain") {
    server.reply(path, PageServer::Reply{200, body, type, {{"Content-Disposition", disposition}}});
  }
  // jsString turns the path into a quoted script literal, so no quotes are added here.
  void follow(const std::string& path) { script("go(" + cabinet::jsString(path) + ")"); }
  bool waitShown(size_t n) {
    return pumpUntil([&] { return files->shown.size() >= n; });
  }
  static std::string contents(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // Both marks, or a skip of just these checks where the filesystem has no user attributes.
  void expectMarked(const fs::path& file, const std::string& origin, std::time_t before) {
    auto quarantine = fileattrs::get(file, "com.apple.quarantine");
    // A missing mark has two possible causes. If a probe attribute can be written, the filesystem
    // supports them and the missing mark is a failure; if not, the checks are skipped.
    if (!quarantine && !fileattrs::set(file, "probe", "1")) {
      std::cerr << "note: " << file.parent_path() << " refuses user extended attributes; marks not checked\n";
      return;
    }
    ASSERT_TRUE(quarantine) << file;
    // Five characters of prefix, eight hex digits of time and the eight of ;Quorix; make 21, which
    // fixes the offsets 5 and 13 used below.
    ASSERT_EQ(quarantine->size(), 21u) << *quarantine;
    EXPECT_EQ(quarantine->substr(0, 5), "0081;");
    EXPECT_EQ(quarantine->substr(13), ";Quorix;");
    const std::time_t stamp = std::stoll(quarantine->substr(5, 8), nullptr, 16);
    // The stamp has whole seconds, so it is bracketed by the time taken before the download and
    // the present one, both ends included.
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, std::time(nullptr));
    EXPECT_EQ(quarantine->find_first_of("ABCDEF"), std::string::npos) << "lower-case hex";
    EXPECT_EQ(fileattrs::get(file, "xdg.origin.url"), origin);
  }

  fs::path folder;
};

TEST_F(CabinetDownloadTest, TheSameFileTwiceGivesTwoNamesBothMarkedAndShown) {
  attachment("/static/a.txt", "attachment; filename=\"a.txt\"", "first");
  open();
  ASSERT_TRUE(waitLoaded());
  const std::time_t before = std::time(nullptr);
  follow("/static/a.txt");
  ASSERT_TRUE(waitShown(1));
  // The same address now serves other contents, so a file that was overwritten would show. The
  // upper-case word must be understood as an attachment too.
  attachment("/static/a.txt", "ATTACHMENT; filename=\"a.txt\"", "second");
  follow("/static/a.txt");
  ASSERT_TRUE(waitShown(2));

  EXPECT_EQ(files->shown, (std::vector<fs::path>{folder / "a.txt", folder / "a 2.txt"}));
  EXPECT_EQ(contents(folder / "a.txt"), "first");
  EXPECT_EQ(contents(folder / "a 2.txt"), "second");
  expectMarked(folder / "a.txt", server.origin() + "/static/a.txt", before);
  expectMarked(folder / "a 2.txt", server.origin() + "/static/a.txt", before);
  EXPECT_EQ(webkit_web_view_get_uri(view->web()), server.origin() + "/app") << "the page stays";
  EXPECT_FALSE(view->offlineShown()) << "a load that became a download is no failure";
}

TEST_F(CabinetDownloadTest, ATypeThePageCannotShowIsDownloaded) {
  // The length is given because the first byte is zero and would otherwise end the string at once.
  // There is no disposition header, so the content type alone causes the download, and the name
  // comes from the path.
  server.reply("/static/blob.bin", PageServer::Reply{200, std::string("\x00\x01\x02", 3), "application/x-quorix-test"});
  open();
  ASSERT_TRUE(waitLoaded());
  follow("/static/blob.bin");
  ASSERT_TRUE(waitShown(1));
  EXPECT_EQ(files->shown[0], folder / "blob.bin");
  EXPECT_EQ(fs::file_size(folder / "blob.bin"), 3u);
}

TEST_F(CabinetDownloadTest, NamesFromThePageNeverLeaveTheFolderNorFollowALink) {
  const fs::path outside = TempHome::makeDir("outside");
  std::ofstream(outside / "target.txt") << "keep";
  // The name is already taken by a link to a file outside. Writing through it would replace the
  // word keep there.
  fs::create_symlink(outside / "target.txt", folder / "b.txt");
  // A check that follows links would find nothing at this name and take it as free; writing would
  // then create gone.txt outside the folder.
  fs::create_symlink(outside / "gone.txt", folder / "c.txt");  // dangling
  attachment("/static/b", "attachment; filename=\"b.txt\"", "bee");
  attachment("/static/c", "attachment; filename=\"c.txt\"", "sea");
  attachment("/static/up", "attachment; filename=\"../../escape.txt\"", "up");
  // This name has no usable file part, so the test asks just that the result lies directly in the
  // folder, whatever it is called.
  attachment("/static/dots", "attachment; filename=\"..\"", "dots");
  open();
  ASSERT_TRUE(waitLoaded());
  size_t n = 0;
  for (const char* path : {"/static/b", "/static/c", "/static/up", "/static/dots"}) {
    follow(path);  // one at a time: a new navigation would cancel one still waiting for its reply
    ASSERT_TRUE(waitShown(++n)) << path;
  }

  std::set<fs::path> shown(files->shown.begin(), files->shown.end());
  for (const auto& file : shown) EXPECT_EQ(file.parent_path(), folder) << file;
  EXPECT_TRUE(shown.count(folder / "b 2.txt"));
  EXPECT_TRUE(shown.count(folder / "c 2.txt"));
  EXPECT_EQ(contents(outside / "target.txt"), "keep");
  EXPECT_FALSE(fs::exists(outside / "gone.txt"));
  // The name climbs two levels, so both the parent and its parent are checked.
  EXPECT_FALSE(fs::exists(folder.parent_path() / "escape.txt"));
  EXPECT_FALSE(fs::exists(folder.parent_path().parent_path() / "escape.txt"));
  EXPECT_EQ(contents(folder / "b 2.txt"), "bee");
}

TEST_F(CabinetDownloadTest, ALinkWithTheDownloadAttributeIsSavedUnderItsName) {
  // The engine has no download flag on an action: it turns such a link into a download itself
  // once the navigation is allowed.
  server.reply("/static/plain.txt", PageServer::Reply{200, "plain", "text/plain"});
  open();
  ASSERT_TRUE(waitLoaded());
  // The page could display this text file itself; the download attribute is what makes it a file,
  // and it supplies the name as well.
  script("var a = document.getElementById('link'); a.href = '/static/plain.txt'; a.download = 'saved.txt';"
         "a.click()");
  ASSERT_TRUE(waitShown(1));
  // A blob has no path to take a name from, and the name offered here climbs out of the folder.
  // Only its last part, made.txt, may be used.
  script("var a = document.getElementById('link'); a.href = URL.createObjectURL(new Blob(['made here']));"
         "a.download = '../made.txt'; a.click()");
  ASSERT_TRUE(waitShown(2));
  EXPECT_EQ(files->shown, (std::vector<fs::path>{folder / "saved.txt", folder / "made.txt"}));
  EXPECT_EQ(contents(folder / "saved.txt"), "plain");
  EXPECT_EQ(contents(folder / "made.txt"), "made here");
  EXPECT_EQ(webkit_web_view_get_uri(view->web()), server.origin() + "/app");
}

TEST_F(CabinetDownloadTest, AFinishedFileNamesThePageItCameFromAndIsListed) {
  auto list = std::make_shared<DownloadsModel>();
  attachment("/static/report.pdf", "attachment; filename=\"report.pdf\"", std::string(3000, 'r'),
             "application/pdf");
  // Takes the plain name beforehand, so the list has to report the name really used, report 2.pdf.
  std::ofstream(folder / "report.pdf") << "older";
  open();
  // The progress object needs an open view, and it must be attached before the download starts.
  view->setDownloadProgress(std::make_shared<DownloadProgress>(list));
  ASSERT_TRUE(waitLoaded());
  follow("/static/report.pdf");
  ASSERT_TRUE(waitShown(1));
  // The list is awaited separately from the file manager, since being shown does not prove that
  // the entry has left its running state. The empty check keeps the index valid.
  ASSERT_TRUE(pumpUntil([&] { return !list->entries().empty() && list->entries()[0].state != DownloadsModel::State::running; }));

  const auto& entry = list->entries()[0];
  EXPECT_EQ(entry.state, DownloadsModel::State::finished);
  EXPECT_EQ(entry.name, "report 2.pdf");
  EXPECT_EQ(entry.file, folder / "report 2.pdf");
  EXPECT_EQ(entry.received, 3000u);
  EXPECT_TRUE(downloads::offersFile(entry));
  const auto file = folder / "report 2.pdf";
  // Returns from the whole test when attributes are refused, so checks that do not depend on them
  // must stay above.
  if (!fileattrs::get(file, "com.apple.quarantine") && !fileattrs::set(file, "probe", "1")) {
    std::cerr << "note: " << folder << " refuses user extended attributes; marks not checked\n";
    return;
  }
  // The referrer is the page that held the link, while the origin is the address of the file
  // itself.
  EXPECT_EQ(fileattrs::get(file, "xdg.referrer.url"), server.origin() + "/app");
  EXPECT_EQ(fileattrs::get(file, "xdg.origin.url"), server.origin() + "/static/report.pdf");
  EXPECT_TRUE(fileattrs::get(file, "com.apple.quarantine"));
}

TEST_F(CabinetDownloadTest, ADownloadWithNowhereToGoIsListedWithItsReason) {
  auto list = std::make_shared<DownloadsModel>();
  attachment("/static/a.txt", "attachment; filename=\"a.txt\"", "first");
  // The desktop's download folder is a plain file: there is nowhere to save.
  const fs::path home = getenv("HOME");
  const fs::path config = getenv("XDG_CONFIG_HOME");
  fs::create_directories(config);
  std::ofstream(home / "not-a-folder") << "x";
  std::ofstream(config / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/not-a-folder\"\n";
  // GLib remembers the user directories for the process, so the new configuration has no effect
  // until the cache is reloaded.
  g_reload_user_special_dirs_cache();
  open();
  view->setDownloadProgress(std::make_shared<DownloadProgress>(list));
  ASSERT_TRUE(waitLoaded());
  follow("/static/a.txt");
  // Nothing will be shown in the file manager, so the end of the download is recognised by the
  // entry leaving its running state.
  ASSERT_TRUE(pumpUntil(
      [&] { return !list->entries().empty() && list->entries()[0].state != DownloadsModel::State::running; }));
  const auto& entry = list->entries()[0];
  EXPECT_EQ(entry.state, DownloadsModel::State::failed);
  EXPECT_EQ(downloads::statusText(entry), "Не удалось сохранить: нет папки «Загрузки»");
  EXPECT_FALSE(downloads::offersFile(entry));
  EXPECT_TRUE(files->shown.empty());
  // The cache belongs to the whole process. Without the removal and the second reload, later tests
  // would also find a plain file as their download folder.
  fs::remove(config / "user-dirs.dirs");
  g_reload_user_special_dirs_cache();
}

}  // namespace
}  // namespace cabinettest
