#include "cabinet/rules/LoadTrouble.h"

#include <gio/gio.h>

#include "cabinet/rules/NavigationPolicy.h"
#include "service/API.h"
#include "service/SystemProxy.h"

namespace cabinet {

namespace {

constexpr const char* kRetryLine = ".\nПовторяем каждые 5 секунд…";

std::string whatIsWrong(LoadTrouble::Certificate problem) {
  using C = LoadTrouble::Certificate;
  switch (problem) {
    case C::expired: return "срок его действия истёк";
    case C::notYetValid: return "срок его действия ещё не начался";
    case C::wrongName: return "он выдан для другого имени";
    case C::unknownAuthority: return "он выдан неизвестным центром сертификации";
    case C::revoked: return "он отозван";
    case C::insecure: return "он защищён ненадёжным алгоритмом";
    case C::other: break;
  }
  return "он недействителен";
}

}  // namespace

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
  if (!mainFrame || !uri || status < 400 || status > 599) return std::nullopt;
  auto url = policyUrl(*uri);
  if (!url || !isOurs(*url, base)) return std::nullopt;
  if (status >= 500) return K::unreachable;
  // A service never asks for a proxy's password; through a proxy, a bare refusal is the proxy's.
  if (viaProxy && status == 407) return K::proxyAuth;
  if (canShowType) return std::nullopt;  // the service's own error page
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
      return "Сертификат " + host + " не прошёл проверку: " + whatIsWrong(trouble.certificate) +
             ". Соединение небезопасно, кабинет не открыт" + kRetryLine;
    case K::proxyRefused:
      return "Прокси " + proxy + " отказал в соединении с " + host +
             ". Проверьте настройки прокси или попросите администратора разрешить " + host + kRetryLine;
    case K::proxyAuth:
      return "Прокси " + proxy + " требует имя пользователя и пароль" + kRetryLine;
    case K::stopped:
      return "Загрузка кабинета остановлена.\nЧтобы открыть его снова, нажмите Ctrl+R";
    case K::unreachable:
      break;
  }
  if (trouble.proxy)
    return "Не удаётся связаться с " + host + " через прокси " + proxy +
           ". Проверьте интернет и настройки прокси" + kRetryLine;
  return api::offlineMessage(host) + kRetryLine;
}

}  // namespace cabinet
