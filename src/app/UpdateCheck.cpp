/*
 * Sends one request and lets shell::decideUpdate weigh the reply against the running version and
 * the stored skipped one. The alert builders only compose text; the reply's handler presents one
 * of them and acts on the button pressed. Its paths all lead to `finish`: at once when nothing is
 * shown, otherwise through the alert's callback.
 */
#include "app/UpdateCheck.h"

#include <glib/gi18n.h>

#include "app/rules/Version.h"
#include "platform/core/Translation.h"
#include "service/API.h"
#include "store/Prefs.h"
#include "store/PrefKeys.h"

namespace update {

namespace {

// The file name at the end of the package's URL, without its query.
std::string fileName(const std::string& url) {
  std::string path = url.substr(0, url.find_first_of("?#"));
  // "/dl/a.deb?x=1" gives "a.deb"; without a slash, npos + 1 wraps to 0 and the whole path is
  // kept.
  std::string name = path.substr(path.find_last_of('/') + 1);
  // A URL ending in a slash leaves no name, so the advice falls back to the bare extension.
  return name.empty() ? ".deb" : name;
}

}  // namespace

Alert newVersionAlert(const std::string& mac, const std::string& package) {
  std::string advice = package.empty()
      ? std::string(_("Скачайте пакет .deb новой версии со страницы загрузки и установите его поверх этой."))
      : i18n::fill(_("Скачайте пакет {} и установите его поверх этой версии. Адрес пакета: {}"),
                   {fileName(package), package});
  return {i18n::fill(_("Вышла новая версия Quorix {}"), {mac}),
          i18n::fill(_("Сейчас установлена {}."), {api::version()}) + " " + advice,
          {_("Скачать"), _("Позже")}};
}

Alert upToDateAlert() { return {_("Установлена последняя версия"), "Quorix " + api::version(), {}}; }

Alert failureAlert() { return {_("Не удалось проверить обновления"), _("Нет связи с сервером."), {}}; }

void checkUpdate(bool silent, std::weak_ptr<AlertPresenter> alerts, std::shared_ptr<UrlLauncher> urls,
                 std::function<void()> done) {
  auto finish = [done] {
    if (done) done();
  };
  api::request("/api/app/version", "GET", std::nullopt, std::nullopt,
               [silent, alerts, urls, finish](APIResult reply) {
                 // The check is the last call a cabinet's start makes; the next call opens it again.
                 api::closeWhenIdle();
                 using Show = shell::UpdateDecision::Show;
                 // The skipped version is read when the reply comes, not when the request is sent.
                 auto decision = shell::decideUpdate(reply, silent, api::version(),
                                                     prefs::domain().string(prefs::keys::kSkipVersion));
                 auto presenter = alerts.lock();
                 // No alert will call back on this path, so `finish` has to run here.
                 if (!presenter || decision.show == Show::nothing) return finish();
                 switch (decision.show) {
                   case Show::failure:
                     return presenter->present(failureAlert(), [finish](int) { finish(); });
                   case Show::upToDate:
                     return presenter->present(upToDateAlert(), [finish](int) { finish(); });
                   // What is left is a newer version, presented below.
                   default:
                     break;
                 }
                 presenter->present(newVersionAlert(decision.mac, decision.package), [decision, urls, finish](int button) {
                   // The numbers follow the button order in newVersionAlert; any other answer
                   // stores nothing and just finishes.
                   if (button == 0) {
                     if (urls) urls->open(decision.package.empty() ? decision.url : decision.package);
                   } else if (button == 1) {
                     prefs::domain().set(prefs::keys::kSkipVersion, decision.mac);
                   }
                   finish();
                 });
               });
}

}  // namespace update
