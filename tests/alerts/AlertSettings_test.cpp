/*
 * Checks how stored preferences become alert settings, and what an alert then does with them. The
 * tests feed a map of key to JSON value through the reader, which asks for values by one callback
 * and reports unusable ones by another. Further tests take the settings on: a weekday and hour
 * against the quiet hours, the plan made from settings, desktop signals and local time, and the
 * text shown for a message. Expected settings are written as changes to a default-built value, so
 * the defaults are the common baseline and are pinned first.
 */
#include "alerts/rules/AlertSettings.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "store/PrefKeys.h"

namespace {

using alerts::AlertSettings;
using alerts::QuietHours;
using nlohmann::json;

// What one reading gives: the settings, and the keys whose stored values could not be used, in the
// order they were reported.
struct Read {
  AlertSettings settings;
  std::vector<std::string> foreign;
};

// Runs the reader over a map in place of the real store. A key missing from the map is answered
// with nullopt, which is distinct from a stored JSON null; the "a null is absent" row shows that
// both end the same way.
Read read(const std::map<std::string, json>& stored) {
  Read out;
  out.settings = alerts::readAlertSettings(
      [&](const std::string& key) -> std::optional<json> {
        auto it = stored.find(key);
        if (it == stored.end()) return std::nullopt;
        return it->second;
      },
      [&](const std::string& key) { out.foreign.push_back(key); });
  return out;
}

TEST(AlertSettingsTest, AbsentSetAndForeignValues) {
  namespace keys = prefs::keys;
  // The defaults: everything on, full volume, no quiet hours. Rows below that expect `today` say
  // that a bad or missing value falls back to these.
  const AlertSettings today;
  EXPECT_EQ(read({}).settings, today);
  EXPECT_TRUE(today.chime && today.popup && today.notifications && today.messageText);
  EXPECT_EQ(today.chimeVolume, 1.0);
  EXPECT_FALSE(today.quietHours);

  struct Case {
    const char* name;
    std::map<std::string, json> stored;
    AlertSettings expected;
    std::vector<std::string> foreign;
  };
  // Builds an expected value by changing a default one, so a row names only the fields that its
  // stored keys affect.
  auto with = [](auto change) {
    AlertSettings s;
    change(s);
    return s;
  };
  // A value of the wrong type or range keeps the default and its key is reported: 0 is no switch,
  // 1.5 no volume, 24 no hour. An integer 0 does count as a volume. Quiet hours need both ends
  // usable: with 24 and 7 only the first key is foreign, yet the good 7 is dropped too. A lone end
  // or two equal ends give no quiet hours, and nothing is reported, since the values themselves
  // are well formed.
  const std::vector<Case> cases{
      {"all off", {{keys::kChime, false}, {keys::kPopup, false}, {keys::kNotifications, false}, {keys::kMessageText, false}},
       with([](AlertSettings& s) { s.chime = s.popup = s.notifications = s.messageText = false; }), {}},
      {"volume", {{keys::kChimeVolume, 0.25}}, with([](AlertSettings& s) { s.chimeVolume = 0.25; }), {}},
      {"volume as an integer", {{keys::kChimeVolume, 0}}, with([](AlertSettings& s) { s.chimeVolume = 0; }), {}},
      {"quiet hours", {{keys::kQuietFrom, 22}, {keys::kQuietTo, 7}},
       with([](AlertSettings& s) { s.quietHours = QuietHours{22, 7}; }), {}},
      {"a null is absent", {{keys::kChime, nullptr}}, today, {}},
      {"a text for a switch", {{keys::kChime, "no"}, {keys::kPopup, 0}}, today, {keys::kChime, keys::kPopup}},
      {"volume out of range", {{keys::kChimeVolume, 1.5}}, today, {keys::kChimeVolume}},
      {"volume as text", {{keys::kChimeVolume, "0.5"}}, today, {keys::kChimeVolume}},
      {"an hour out of range", {{keys::kQuietFrom, 24}, {keys::kQuietTo, 7}}, today, {keys::kQuietFrom}},
      {"an hour as a real", {{keys::kQuietFrom, 9.5}, {keys::kQuietTo, 17}}, today, {keys::kQuietFrom}},
      {"one end only", {{keys::kQuietFrom, 9}}, today, {}},
      {"equal ends", {{keys::kQuietFrom, 9}, {keys::kQuietTo, 9}}, today, {}},
      {"other keys", {{"zoom", 1.2}, {"server", "http://x"}}, today, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Read r = read(c.stored);
    EXPECT_EQ(r.settings, c.expected);
    // Compares order as well as content, so the chime key has to be reported before the popup key.
    EXPECT_EQ(r.foreign, c.foreign);
  }
}

// A local time at half past the given hour. Only weekday, hour and minute are filled in; the date
// stays zero, so the code under test has to work from tm_wday.
std::tm at(int wday, int hour) {
  std::tm t{};
  t.tm_wday = wday;  // 0 Sunday … 6 Saturday
  t.tm_hour = hour;
  t.tm_min = 30;
  return t;
}

TEST(AlertSettingsTest, QuietHoursOnWeekdays) {
  struct Case {
    QuietHours hours;
    int wday, hour;
    bool quiet;
  };
  // The end hour is excluded: for 9 to 18, 17:30 is quiet and 18:30 is not. A window past midnight
  // belongs to the day it began: with 22 to 7, Saturday 03:30 is quiet because it began on Friday,
  // while Monday 03:30 is not, as it would have begun on Sunday.
  const std::vector<Case> cases{
      {{9, 18}, 1, 9, true},   {{9, 18}, 5, 17, true},  {{9, 18}, 3, 18, false}, {{9, 18}, 3, 8, false},
      {{9, 18}, 6, 12, false}, {{9, 18}, 0, 12, false},
      // Past midnight: Monday's evening into Tuesday's morning; Friday's into Saturday's.
      {{22, 7}, 1, 23, true},  {{22, 7}, 2, 6, true},   {{22, 7}, 2, 7, false},  {{22, 7}, 6, 3, true},
      {{22, 7}, 6, 23, false}, {{22, 7}, 1, 3, false},  {{22, 7}, 0, 23, false}, {{22, 7}, 3, 12, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hours.from << "-" << c.hours.to << " day " << c.wday << " " << c.hour << "h");
    EXPECT_EQ(alerts::inQuietHours(c.hours, at(c.wday, c.hour)), c.quiet);
  }
}

TEST(AlertSettingsTest, WhatAnAlertDoes) {
  using alerts::AlertPlan;
  const QuietSignals calm{}, dnd{.inhibited = true};
  // Tuesday 10:30 and Tuesday 23:30: outside and inside the 22 to 7 window used below.
  const std::tm workday = at(2, 10), evening = at(2, 23);
  AlertSettings quietEvenings;
  quietEvenings.quietHours = QuietHours{22, 7};
  AlertSettings chimeOff;
  chimeOff.chime = false;
  AlertSettings popupOff;
  popupOff.popup = false;
  AlertSettings notificationsOff;
  notificationsOff.notifications = false;
  struct Case {
    const char* name;
    AlertSettings settings;
    QuietSignals desktop;
    std::tm local;
    AlertPlan plan;
  };
  // Quiet, from the desktop or from the hours, silences the chime and holds the popup back but
  // leaves the notification on. `held` marks a popup that would have been shown: with the popup
  // switched off, do-not-disturb leaves nothing to hold, so it stays false.
  const std::vector<Case> cases{
      {"nothing set", {}, calm, workday, {.chime = true, .popup = true, .held = false, .notification = true}},
      {"desktop's do-not-disturb", {}, dnd, workday, {.chime = false, .popup = false, .held = true, .notification = true}},
      {"in the quiet hours", quietEvenings, calm, evening,
       {.chime = false, .popup = false, .held = true, .notification = true}},
      {"outside them", quietEvenings, calm, workday, {.chime = true, .popup = true, .held = false, .notification = true}},
      {"chime off", chimeOff, calm, workday, {.chime = false, .popup = true, .held = false, .notification = true}},
      {"popup off", popupOff, calm, workday, {.chime = true, .popup = false, .held = false, .notification = true}},
      {"popup off, quiet", popupOff, dnd, workday, {.chime = false, .popup = false, .held = false, .notification = true}},
      {"notifications off", notificationsOff, calm, workday,
       {.chime = true, .popup = true, .held = false, .notification = false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(alerts::planAlert(c.settings, c.desktop, c.local), c.plan);
  }
}

TEST(AlertSettingsTest, TextsKeptOffTheScreenNameOnlyTheSender) {
  AlertSettings shown, hidden;
  hidden.messageText = false;
  EXPECT_EQ(alerts::shownText(shown, "Посетитель 12", "Здравствуйте, есть доставка?"), "Здравствуйте, есть доставка?");
  EXPECT_EQ(alerts::shownText(hidden, "Посетитель 12", "Здравствуйте, есть доставка?"), "Новое сообщение от Посетитель 12");
  // The sender's name has to come through literally. A "%s" in it would be taken for a placeholder
  // if the name ever became part of a format string.
  EXPECT_EQ(alerts::shownText(hidden, "50%s off", "x"), "Новое сообщение от 50%s off");
}

}  // namespace
