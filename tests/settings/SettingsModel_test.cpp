/*
 * Exercises SettingsModel against a map reached through two callbacks, one reading a key and one
 * writing it, and at the end against a preferences file in a temporary folder. Setters write
 * through at once and fire changed. Getters turn missing, foreign or out-of-range values into a
 * default or an allowed choice, without writing the correction back. Writing null removes a key,
 * which is how a cleared setting returns to "not set".
 */
#include "settings/SettingsModel.h"

#include <gtest/gtest.h>

#include <map>

#include "store/PrefKeys.h"
#include "store/Prefs.h"
#include "support/TempHome.h"

namespace {

using nlohmann::json;
namespace keys = prefs::keys;

// The stored values in a map; `full` refuses every write as a full disk would.
struct MapStorage {
  std::map<std::string, json> values;
  bool full = false;
  // Both callbacks capture this, so the MapStorage must stay in place and outlive the model using
  // it. The tests declare it first, which destroys it last.
  SettingsModel::Storage storage() {
    return {[this](const std::string& key) -> std::optional<json> {
              auto it = values.find(key);
              return it == values.end() ? std::nullopt : std::optional<json>(it->second);
            },
            [this](const std::string& key, const json& value) {
              // Refusing before the map is touched leaves the previous value readable, as a failed
              // write to a file should.
              if (full) return false;
              // Null is a removal, so a later read finds no value instead of a stored null.
              if (value.is_null())
                values.erase(key);
              else
                values[key] = value;
              return true;
            }};
  }
};

// Pins what a profile without stored settings gets: no idle lock (0 minutes), but locking with the
// desktop and before sleep. Changing a default in the model changes the behaviour of everyone who
// never set that value.
TEST(SettingsModelTest, NothingStoredShowsTodaysBehaviour) {
  MapStorage stored;
  SettingsModel model(stored.storage());
  EXPECT_EQ(model.alerts(), alerts::AlertSettings{});
  EXPECT_EQ(model.lockAfterIdle(), 0);
  EXPECT_TRUE(model.lockWithDesktop());
  EXPECT_TRUE(model.lockBeforeSleep());
  EXPECT_EQ(model.zoom(), 1.0);
  EXPECT_EQ(model.spellLanguages(), (std::vector<std::string>{"ru_RU", "en_US"}));
  EXPECT_EQ(model.downloadsFolder(), std::nullopt);
  EXPECT_TRUE(stored.values.empty()) << "looking wrote something";
}

TEST(SettingsModelTest, EachChangeIsStoredAtOnceUnderItsKey) {
  MapStorage stored;
  SettingsModel model(stored.storage());
  int changes = 0;
  model.changed.connect([&] { ++changes; });
  model.setChime(false);
  model.setChimeVolume(0.4);
  model.setPopup(false);
  model.setNotifications(false);
  model.setMessageText(false);
  model.setQuietHours(alerts::QuietHours{22, 7});
  model.setLockAfterIdle(15);
  model.setLockWithDesktop(false);
  model.setLockBeforeSleep(false);
  model.setZoom(1.2);
  model.setSpellLanguages({"ru_RU", "de_DE"});
  const auto folder = TempHome::makeDir("settings-downloads");
  model.setDownloadsFolder(folder);
  // Twelve setters were called, but the count matches the thirteen keys below: quiet hours takes
  // two of them, one for each end.
  EXPECT_EQ(changes, 13);
  EXPECT_EQ(stored.values, (std::map<std::string, json>{{keys::kChime, false},
                                                        {keys::kChimeVolume, 0.4},
                                                        {keys::kPopup, false},
                                                        {keys::kNotifications, false},
                                                        {keys::kMessageText, false},
                                                        {keys::kQuietFrom, 22},
                                                        {keys::kQuietTo, 7},
                                                        {keys::kLockAfterIdle, 15},
                                                        {keys::kLockWithDesktop, false},
                                                        {keys::kLockBeforeSleep, false},
                                                        {keys::kZoom, 1.2},
                                                        {keys::kSpellLanguages, "ru_RU,de_DE"},
                                                        {keys::kDownloadsFolder, folder.string()}}));
  // Read back as set.
  alerts::AlertSettings expected{.chime = false, .chimeVolume = 0.4, .popup = false, .notifications = false,
                                 .messageText = false, .quietHours = alerts::QuietHours{22, 7}};
  EXPECT_EQ(model.alerts(), expected);
  EXPECT_EQ(model.lockAfterIdle(), 15);
  EXPECT_EQ(model.spellLanguages(), (std::vector<std::string>{"ru_RU", "de_DE"}));
  EXPECT_EQ(model.downloadsFolder(), folder);
  // Back to the defaults where a default is "not set".
  model.setQuietHours(std::nullopt);
  model.setDownloadsFolder(std::nullopt);
  EXPECT_FALSE(model.alerts().quietHours);
  EXPECT_EQ(model.downloadsFolder(), std::nullopt);
  // Clearing the folder must remove the key itself, not leave an empty path behind.
  EXPECT_FALSE(stored.values.count(keys::kDownloadsFolder));
}

TEST(SettingsModelTest, ForeignAndOddValuesShowAsAbsentOrTheNearestChoice) {
  struct Case {
    const char* name;
    std::map<std::string, json> values;
    // Minutes go up to the next step, not to the closest one: 7 shows as 15 although 0 is nearer,
    // so a stored wish to lock never turns into no lock. 240 is held to the last step, 60, and a
    // negative value counts as 0.
    int idle;
    bool withDesktop;
    // A number outside the range is held to its limit, 9.0 becoming 2.0, while a text is no number
    // at all and gives the default 1.0.
    double zoom;
    // A value of the wrong kind gives the standard pair, but a stored list that names no language
    // stays empty. Blanks and repeats are dropped with the order kept.
    std::vector<std::string> languages;
  };
  const std::vector<std::string> standard{"ru_RU", "en_US"};
  const std::vector<Case> cases{
      {"texts everywhere", {{keys::kLockAfterIdle, "15"}, {keys::kLockWithDesktop, "no"}, {keys::kZoom, "big"},
                            {keys::kSpellLanguages, 3}}, 0, true, 1.0, standard},
      {"between the steps", {{keys::kLockAfterIdle, 7}}, 15, true, 1.0, standard},
      {"past the last step", {{keys::kLockAfterIdle, 240}}, 60, true, 1.0, standard},
      {"negative minutes", {{keys::kLockAfterIdle, -5}}, 0, true, 1.0, standard},
      {"zoom out of range", {{keys::kZoom, 9.0}}, 0, true, 2.0, standard},
      {"languages with blanks and repeats", {{keys::kSpellLanguages, ",ru_RU,,ru_RU,en_GB"}}, 0, true, 1.0,
       {"ru_RU", "en_GB"}},
      {"no languages at all", {{keys::kSpellLanguages, ""}}, 0, true, 1.0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapStorage stored{c.values};
    SettingsModel model(stored.storage());
    EXPECT_EQ(model.lockAfterIdle(), c.idle);
    EXPECT_EQ(model.lockWithDesktop(), c.withDesktop);
    EXPECT_EQ(model.zoom(), c.zoom);
    EXPECT_EQ(model.spellLanguages(), c.languages);
    // Corrections exist only in what the getters return; the odd value stays stored until a setter
    // replaces it.
    EXPECT_EQ(stored.values, c.values) << "reading changed the stored values";
  }
}

TEST(SettingsModelTest, AChangeThatCannotBeStoredIsSaidAndLosesNothing) {
  MapStorage stored{{{keys::kChime, false}}};
  SettingsModel model(stored.storage());
  stored.full = true;
  model.setChime(true);
  EXPECT_TRUE(model.saveFailed());
  EXPECT_FALSE(model.alerts().chime) << "shows what is stored, not what was asked";
  // Quiet hours are stored end first: a refused end leaves no half schedule behind.
  model.setQuietHours(alerts::QuietHours{9, 18});
  EXPECT_FALSE(stored.values.count(keys::kQuietFrom));
  stored.full = false;
  // The next write that succeeds clears the failure flag, so saveFailed() speaks of the latest
  // attempt and not of the whole session.
  model.setChime(true);
  EXPECT_FALSE(model.saveFailed());
  EXPECT_TRUE(model.alerts().chime);
}

TEST(SettingsModelTest, ThePreferencesFileHoldsTheValuesWithTheirKinds) {
  const auto dir = TempHome::makeDir("settings-prefs");
  PrefsDomain domain(dir / "prefs.json");
  SettingsModel model(SettingsModel::storageOf(domain));
  model.setChime(false);
  model.setChimeVolume(0.5);
  model.setLockAfterIdle(30);
  model.setSpellLanguages({"ru_RU"});
  model.setDownloadsFolder(std::nullopt);
  // A second domain on the same path sees only what reached the disk. The first one is still alive
  // and nobody asked it to flush, so the setters themselves must have written the file.
  PrefsDomain reread(dir / "prefs.json");
  // json equality looks at the kind too: a text "0.5" would not equal the number 0.5.
  EXPECT_EQ(reread.object(keys::kChime), json(false));
  EXPECT_EQ(reread.object(keys::kChimeVolume), json(0.5));
  EXPECT_EQ(reread.object(keys::kLockAfterIdle), json(30));
  EXPECT_EQ(reread.object(keys::kSpellLanguages), json("ru_RU"));
  EXPECT_EQ(reread.object(keys::kDownloadsFolder), std::nullopt);
}

}  // namespace
