// The XDG autostart entry: where it goes, what it starts, how it is quoted, when it counts.
#include <gtest/gtest.h>
#include <glib.h>

#include <fstream>

#include "platform/linux/XdgAutostart.h"
#include "base/Files.h"
#include "support/Process.h"

namespace {

namespace fs = std::filesystem;

// Without a profile the started command is the program alone. With one, env comes first and sets
// QUORIX_PROFILE for it.
XdgAutostart::Entry entry(const std::string& program, std::optional<std::string> profile = std::nullopt) {
  return {"ru.quorix.Quorix", "Quorix", "ru.quorix.Quorix", program, std::move(profile)};
}

// What a desktop starts from the entry's text: the key file's unescaping, the field-code %%,
// then the Exec quoting (GLib's argument splitting follows the same rules).
std::vector<std::string> startedArgs(const std::string& text) {
  GKeyFile* keys = g_key_file_new();
  // A failed load doesn't end the helper: the Exec lookup then gives null, the line stays empty
  // and the result is an empty list, which matches no expected command.
  EXPECT_TRUE(g_key_file_load_from_data(keys, text.c_str(), text.size(), G_KEY_FILE_NONE, nullptr));
  // Undoes the key file's own escapes, the outer layer, so it must come before the percent and
  // quote steps. Four backslashes in the file are two here and one after the argument splitting.
  // The string is a copy, which is why the key file can be freed before it is used.
  char* exec = g_key_file_get_string(keys, "Desktop Entry", "Exec", nullptr);
  g_key_file_free(keys);
  std::string line = exec ? exec : "";
  g_free(exec);
  std::string unpercent;
  for (size_t i = 0; i < line.size(); ++i) {
    // Skips the first sign of a pair and lets the second be appended, so "50%% off" becomes "50%
    // off". The loop then moves past both, and "%%%%" gives two signs, not one. A lone sign is
    // kept.
    if (line[i] == '%' && i + 1 < line.size() && line[i + 1] == '%') ++i;
    unpercent += line[i];
  }
  int argc = 0;
  char** argv = nullptr;
  std::vector<std::string> out;
  // Splitting fails on an empty line or an unclosed quote and allocates nothing then, so argv is
  // freed only in this branch.
  if (g_shell_parse_argv(unpercent.c_str(), &argc, &argv, nullptr)) {
    for (int i = 0; i < argc; ++i) out.emplace_back(argv[i]);
    g_strfreev(argv);
  }
  return out;
}

// A file that can't be read gives an empty text, so the searches in it fail as ordinary
// expectations.
std::string readFile(const fs::path& path) { return files::read(path).value_or(""); }

// The validator is an optional tool: where it isn't installed, only that part of the check is left
// out.
bool validatorInstalled() { return fs::exists("/usr/bin/desktop-file-validate"); }

class AutostartTest : public testing::Test {
 protected:
  // Deletes whatever is at the autostart path, a folder with its entries or a plain file, so
  // configHome() must be a place where that may be lost. Each test then starts with no entry. The
  // error code keeps a failed removal from throwing.
  void SetUp() override {
    std::error_code ec;
    fs::remove_all(files::configHome() / "autostart", ec);
  }
};

// Covers the Exec layer alone: tab and line feed come out raw, since escaping them is left to the
// key file layer.
TEST_F(AutostartTest, ArgumentsAreQuotedOnlyWhenTheyNeedIt) {
  struct Case {
    const char* argument;
    const char* quoted;
  };
  // Two rules act independently. A percent sign is doubled with or without quotes, and inside
  // quotes only the double quote, backtick, dollar and backslash get a backslash. So "50% off" is
  // quoted for its space and doubled for its sign, while "100%" is only doubled. An empty argument
  // needs its quotes, or it would vanish in the splitting.
  const Case cases[] = {
      {"/usr/bin/quorix", "/usr/bin/quorix"},
      {"QUORIX_PROFILE=work", "QUORIX_PROFILE=work"},
      {"/opt/my apps/quorix", "\"/opt/my apps/quorix\""},
      {"a\"b", "\"a\\\"b\""},
      {"$HOME", "\"\\$HOME\""},
      {"a`b`", "\"a\\`b\\`\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"it's", "\"it's\""},
      {"100%", "100%%"},
      {"50% off", "\"50%% off\""},
      {"a;b|c&d", "\"a;b|c&d\""},
      {"~user", "\"~user\""},
      {"a\tb", "\"a\tb\""},
      {"a\nb", "\"a\nb\""},
      {"#1", "\"#1\""},
      {"(x)<y>", "\"(x)<y>\""},
      {"*?", "\"*?\""},
      {"", "\"\""},
      {"кириллица", "кириллица"},
  };
  for (const Case& c : cases) EXPECT_EQ(XdgAutostart::quoteArgument(c.argument), c.quoted) << c.argument;
}

// A round trip through all layers: the text is decoded as a desktop would and must give back the
// exact arguments, so a missing escape in one layer shows up as a changed or split argument.
TEST_F(AutostartTest, TheEntryStartsThisProgramWithItsProfile) {
  struct Case {
    std::string program;
    std::optional<std::string> profile;
  };
  const Case cases[] = {
      {"/usr/bin/quorix", std::nullopt},
      {"/opt/Quorix Beta/bin/quorix", std::nullopt},
      {"/usr/bin/quorix", "work"},
      {"/usr/bin/quorix", "my team"},
      {"/home/o/100% $real/quorix", "a\"b`c$d\\e"},
      {"/usr/bin/quorix", "tab\there, new\nline"},
      {"/usr/bin/quorix", "tab\tonly"},
      {"/usr/bin/quorix", "line\nonly"},
      {"/usr/bin/quorix", "  leading"},
      {"/usr/bin/quorix", "Рабочий 'профиль'"},
  };
  for (const Case& c : cases) {
    auto text = XdgAutostart::entryText(entry(c.program, c.profile));
    std::vector<std::string> expected;
    // Built in argv order: profile "work" gives env, QUORIX_PROFILE=work, then the program.
    if (c.profile) expected = {"env", "QUORIX_PROFILE=" + *c.profile};
    expected.push_back(c.program);
    EXPECT_EQ(startedArgs(text), expected) << text;
  }
}

TEST_F(AutostartTest, EnableWritesAValidEntryThatCountsAsEnabled) {
  XdgAutostart autostart(entry("/usr/bin/quorix", "my team"));
  EXPECT_EQ(autostart.file(), files::configHome() / "autostart" / "ru.quorix.Quorix.desktop");
  EXPECT_FALSE(autostart.enabled());
  // Fatal on failure, because the folder listing further down throws when the folder doesn't
  // exist.
  ASSERT_TRUE(autostart.enable());
  EXPECT_TRUE(autostart.enabled());
  std::string text = readFile(autostart.file());
  EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
  EXPECT_NE(text.find("Type=Application\n"), std::string::npos);
  EXPECT_NE(text.find("Name=Quorix\n"), std::string::npos);
  EXPECT_NE(text.find("Icon=ru.quorix.Quorix\n"), std::string::npos);
  EXPECT_NE(text.find("Exec=env \"QUORIX_PROFILE=my team\" /usr/bin/quorix\n"), std::string::npos) << text;
  // Nothing left beside it from the write.
  int entries = 0;
  for (const auto& item : fs::directory_iterator(autostart.file().parent_path())) entries += item.exists();
  EXPECT_EQ(entries, 1);
  if (validatorInstalled()) {
    // The output must be empty as well, so a remark that leaves the exit code at zero still fails.
    auto result = runProcess({"/usr/bin/desktop-file-validate", autostart.file().string()});
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(result.out, "");
  }
  // Enabling again keeps one good entry.
  ASSERT_TRUE(autostart.enable());
  EXPECT_TRUE(autostart.enabled());
  ASSERT_TRUE(autostart.disable());
  EXPECT_FALSE(fs::exists(autostart.file()));
  EXPECT_FALSE(autostart.enabled());
  EXPECT_TRUE(autostart.disable());  // nothing to remove is no failure
}

TEST_F(AutostartTest, EnabledMeansPresentReadableAndNotHidden) {
  XdgAutostart autostart(entry("/usr/bin/quorix"));
  struct Case {
    const char* text;
    bool enabled;
  };
  // Only Hidden=true turns off an entry that has the right group; the GNOME key has no say, and
  // Type and Name may be missing. The second row is used again by index after the loop, so it has
  // to stay the hidden one.
  const Case cases[] = {
      {"[Desktop Entry]\nType=Application\nName=Quorix\nExec=quorix\n", true},
      {"[Desktop Entry]\nType=Application\nName=Quorix\nExec=quorix\nHidden=true\n", false},
      {"[Desktop Entry]\nType=Application\nName=Quorix\nExec=quorix\nHidden=false\n", true},
      {"[Desktop Entry]\nExec=quorix\nX-GNOME-Autostart-enabled=false\n", true},
      {"[Other]\nExec=quorix\n", false},
      {"not a desktop entry at all", false},
      {"", false},
  };
  fs::create_directories(autostart.file().parent_path());
  for (const Case& c : cases) {
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // enabled() reads it.
    std::ofstream(autostart.file(), std::ios::trunc) << c.text;
    EXPECT_EQ(autostart.enabled(), c.enabled) << c.text;
  }
  // Enabling over a hidden entry makes it count again.
  std::ofstream(autostart.file(), std::ios::trunc) << cases[1].text;
  ASSERT_TRUE(autostart.enable());
  EXPECT_TRUE(autostart.enabled());
}

TEST_F(AutostartTest, AFailedWriteIsReported) {
  // The autostart folder cannot be made: a file sits in its place.
  fs::create_directories(files::configHome());
  std::ofstream(files::configHome() / "autostart") << "in the way";
  XdgAutostart autostart(entry("/usr/bin/quorix"));
  EXPECT_FALSE(autostart.enable());
  EXPECT_FALSE(autostart.enabled());
  // Clears the way again, so that the refusals below come from the texts and not from the blocked
  // folder.
  fs::remove(files::configHome() / "autostart");

  // Texts a desktop entry cannot hold.
  EXPECT_FALSE(XdgAutostart(entry("/usr/bin/quorix", std::string("\xff\xfe"))).enable());
  // The byte c3 opens a two-byte UTF-8 sequence and 28 can't continue it, so here the program path
  // is the invalid part, where above it was the profile.
  EXPECT_FALSE(XdgAutostart(entry(std::string("/usr/bin/q\xc3\x28"))).enable());
  EXPECT_FALSE(XdgAutostart(entry("")).enable());
  EXPECT_FALSE(fs::exists(files::configHome() / "autostart" / "ru.quorix.Quorix.desktop"));
}

TEST_F(AutostartTest, ForThisProgramStartsTheRunningExecutable) {
  // The first id carries a profile suffix and the second doesn't, which shows that the file is
  // named after the first.
  auto autostart = XdgAutostart::forThisProgram("ru.quorix.Quorix.Pabc", "ru.quorix.Quorix", "abc");
  EXPECT_EQ(autostart.entry().program, fs::canonical("/proc/self/exe"));
  EXPECT_TRUE(autostart.entry().program.is_absolute());
  EXPECT_EQ(autostart.entry().profile, "abc");
  EXPECT_EQ(autostart.file().filename(), "ru.quorix.Quorix.Pabc.desktop");
  ASSERT_TRUE(autostart.enable());
  EXPECT_EQ(startedArgs(readFile(autostart.file())),
            (std::vector<std::string>{"env", "QUORIX_PROFILE=abc", autostart.entry().program.string()}));
}

}  // namespace
