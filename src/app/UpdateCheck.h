#pragma once
#include <functional>
#include <memory>
#include <string>

#include "app/Dialogs.h"
#include "platform/core/UrlLauncher.h"

// The client does not update itself: it asks the service which version is current and, when
// that is newer than the running one, offers the download page in the default browser.
namespace update {

// The three alerts, with the running version api::version(). The new version's advice names
// the Linux package and its URL when the service announces one (`package`).
Alert newVersionAlert(const std::string& mac, const std::string& package = {});  // "Скачать", "Позже"
Alert upToDateAlert();
Alert failureAlert();

// GET /api/app/version, then at most one alert through `alerts`. `silent` (the check after a
// cabinet start) shows nothing but a newer version, and not the one postponed with "Позже"
// (preference skipVersion); the menu's check (`silent` false) shows every outcome. "Скачать"
// opens the announced url through `urls` (may be null); "Позже" stores the version under
// skipVersion. With a package announced, "Скачать" opens the package's URL instead. Returns at once; the reply is handled on the main loop. `alerts` is held
// weakly: when it is gone by then, nothing is shown. `done` runs once the check is over (after
// the answer, or when there was nothing to show).
void checkUpdate(bool silent, std::weak_ptr<AlertPresenter> alerts, std::shared_ptr<UrlLauncher> urls,
                 std::function<void()> done = {});

}  // namespace update
