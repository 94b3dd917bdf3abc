/*
 * Sorts a failed load of the cabinet page into a kind of trouble and words the banner for it.
 * notThePage judges an HTTP response and certificateProblem the TLS flags; each gives one part of
 * a LoadTrouble, and bannerText turns the finished value into translated text. The functions keep
 * no state, so the caller supplies the address, the base and whether a proxy is in use.
 */
#include "cabinet/rules/LoadTrouble.h"

#include <gio/gio.h>
#include <glib/gi18n.h>

#include "cabinet/rules/NavigationPolicy.h"
#include "platform/core/Translation.h"
#include "service/API.h"
#include "service/SystemProxy.h"

namespace cabinet {

namespace {

// The banner's sentence, then the line that says the page is tried again.
std::string retrying(const std::string& sentence) { return sentence + ".\n" + _("Повторяем каждые 5 секунд…"); }

// A clause for the middle of bannerText's certificate sentence, hence no capital and no full stop.
std::string whatIsWrong(LoadTrouble::Certificate problem) {
  using C = LoadTrouble::Certificate;
  switch (problem) {
    case C::expired: return _("срок его действия истёк");
    case C::notYetValid: return _("срок его действия ещё не начался");
    case C::wrongName: return _("он выдан для другого имени");
    case C::unknownAuthority: return _("он выдан неизвестным центром сертификации");
    case C::revoked: return _("он отозван");
    case C::insecure: return _("он защищён ненадёжным алгоритмом");
    case C::other: break;
  }
  return _("он недействителен");
}

}  // namespace

// Several bits can be set at once and the first match wins: expired together with unknown
// authority gives expired. None of these bits gives other.
LoadTrouble::Certificate certificateProblem(unsigned flags) {
  using C = LoadTrouble::Certificate;
  if (flags & G_TLS_CERTIFICATE_REVOKED) return C::revoked;
  if (flags & G_TLS_CERTIFICATE_EXPIRED) return C::expired;
  if (flags & G_TLS_CERTIFICATE_NOT_ACTIVATED) return C::notYetValid;
  if (flags & G_TLS_CERTIFICATE_BAD_IDENTITY) return C::wrongName;
  if (flags & G_TLS_CERTIFICATE_UNKNOWN_CA) return C::unknownAuthority;
  if (flags & G_TLS_CERTIFICATE_INSECURE) return C::insecure;
  return C::other;
}

std::optional<LoadTrouble::Kind> notThePage(int status, bool mainFrame, bool canShowType,
                                            const std::optional<std::string>& uri, const Url& base,
                                            bool viaProxy) {
  using K = LoadTrouble::Kind;
  // Only an HTTP error for the main frame with a known address goes further; 399 and 600 are left
  // alone.
  if (!mainFrame || !uri || status < 400 || status > 599) return std::nullopt;
  auto url = policyUrl(*uri);
  if (!url || !isOurs(*url, base)) return std::nullopt;
  // Tested before canShowType, so a 502 counts as unreachable even when it carries a readable HTML
  // page.
  if (status >= 500) return K::unreachable;
  // A service never asks for a proxy's password; through a proxy, a bare refusal is the proxy's.
  if (viaProxy && status == 407) return K::proxyAuth;
  if (canShowType) return std::nullopt;  // the service's own error page
  // Left here is a 4xx of a type that can't be shown: a 403 through a proxy is proxyRefused, and
  // without one the path decides.
  if (viaProxy) return K::proxyRefused;
  // A file of the page's that is gone stays the download's own failure.
  if (url->path.rfind("/app/files/", 0) == 0) return std::nullopt;
  return K::unreachable;
}

std::string proxyName(const std::string& proxyUri) { return systemproxy::displayName(proxyUri); }

std::string bannerText(const LoadTrouble& trouble) {
  using K = LoadTrouble::Kind;
  const std::string& host = trouble.host;
  const std::string proxy = trouble.proxy.value_or("");
  switch (trouble.kind) {
    case K::certificate:
      return retrying(i18n::fill(_("Сертификат {} не прошёл проверку: {}. Соединение небезопасно, кабинет не открыт"),
                                 {host, whatIsWrong(trouble.certificate)}));
    case K::proxyRefused:
      return retrying(i18n::fill(_("Прокси {} отказал в соединении с {}. Проверьте настройки прокси или попросите "
                                   "администратора разрешить {}"),
                                 {proxy, host, host}));
    case K::proxyAuth:
      return retrying(i18n::fill(_("Прокси {} требует имя пользователя и пароль"), {proxy}));
    case K::stopped:
      return _("Загрузка кабинета остановлена.\nЧтобы открыть его снова, нажмите Ctrl+R");
    case K::unreachable:
      break;
  }
  // Only unreachable gets here; the other kinds returned above. api::offlineMessage is kept for a
  // direct connection.
  if (trouble.proxy)
    return retrying(i18n::fill(_("Не удаётся связаться с {} через прокси {}. Проверьте интернет и настройки прокси"),
                               {host, proxy}));
  return retrying(api::offlineMessage(host));
}

}  // namespace cabinet
