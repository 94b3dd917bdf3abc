// Why the cabinet page did not come: which answers are not the page, which certificate problem
// is named, and what the banner says for each.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include "cabinet/rules/LoadTrouble.h"
#include "support/Language.h"

namespace {

using cabinet::LoadTrouble;
using Kind = LoadTrouble::Kind;
using Certificate = LoadTrouble::Certificate;

// An answer is judged only if it is for the main frame, has an address and shares the scheme and
// host of the base. Then 502 and 503 mean unreachable, whether or not the engine can show them,
// and 407 asks for the proxy's credentials. A 403 that cannot be shown is blamed on the proxy when
// there is one, and on the service when there is none. An answer under /files/ is left alone even
// with 404, since it is a file and not the page.
TEST(CabinetLoadTroubleTest, AnswersThatAreNotThePage) {
  const Url base = *Url::parse("https://chat.example.com");
  const std::string app = "https://chat.example.com/app";
  struct Case {
    int status;
    bool mainFrame, canShow;
    std::optional<std::string> uri;
    bool viaProxy;
    // nullopt means that the answer is no trouble of this kind and is handled as usual.
    std::optional<Kind> trouble;
  };
  for (const Case& c : std::vector<Case>{
           {502, true, true, app, false, Kind::unreachable},
           {503, true, false, app, true, Kind::unreachable},
           // The engine's form of a refused CONNECT: a bare 403 it cannot show.
           {403, true, false, app, true, Kind::proxyRefused},
           {403, true, false, app + "/dialogs/7", true, Kind::proxyRefused},
           {407, true, false, app, true, Kind::proxyAuth},
           {407, true, true, app, true, Kind::proxyAuth},
           // Straight to the service, a bare 4xx is no page either (and never a download).
           {403, true, false, app, false, Kind::unreachable},
           {404, true, false, app, false, Kind::unreachable},
           // The service's own error pages, its files and what is not its page stay as they were.
           {403, true, true, app, true, std::nullopt},
           {404, true, true, app, false, std::nullopt},
           {404, true, false, app + "/files/report.pdf", false, std::nullopt},
           {200, true, false, app + "/files/report.pdf", true, std::nullopt},
           {200, true, true, app, true, std::nullopt},
           {302, true, false, app, true, std::nullopt},
           {403, false, false, app, true, std::nullopt},
           {403, true, false, "https://cdn.example.net/app", true, std::nullopt},
           {403, true, false, "http://chat.example.com/app", true, std::nullopt},
           {502, true, true, std::nullopt, false, std::nullopt},
       })
    EXPECT_EQ(cabinet::notThePage(c.status, c.mainFrame, c.canShow, c.uri, base, c.viaProxy), c.trouble)
        << c.status << " main=" << c.mainFrame << " show=" << c.canShow << " " << c.uri.value_or("<none>")
        << " proxy=" << c.viaProxy;
}

// The flags are a bit mask and several can be set at once, but only one problem is named, so the
// order of the checks decides. Revoked goes before expired, and both expired and a wrong name go
// before an unknown authority. With G_TLS_CERTIFICATE_UNKNOWN_CA | G_TLS_CERTIFICATE_EXPIRED the
// answer is thus expired. No flags at all, like the generic error, gives other.
TEST(CabinetLoadTroubleTest, TheCertificateProblemNamed) {
  struct Case {
    unsigned flags;
    Certificate named;
  };
  for (const Case& c : std::vector<Case>{
           {G_TLS_CERTIFICATE_EXPIRED, Certificate::expired},
           {G_TLS_CERTIFICATE_NOT_ACTIVATED, Certificate::notYetValid},
           {G_TLS_CERTIFICATE_BAD_IDENTITY, Certificate::wrongName},
           {G_TLS_CERTIFICATE_UNKNOWN_CA, Certificate::unknownAuthority},
           {G_TLS_CERTIFICATE_REVOKED | G_TLS_CERTIFICATE_EXPIRED, Certificate::revoked},
           {G_TLS_CERTIFICATE_UNKNOWN_CA | G_TLS_CERTIFICATE_EXPIRED, Certificate::expired},
           {G_TLS_CERTIFICATE_UNKNOWN_CA | G_TLS_CERTIFICATE_BAD_IDENTITY, Certificate::wrongName},
           {G_TLS_CERTIFICATE_INSECURE, Certificate::insecure},
           {G_TLS_CERTIFICATE_GENERIC_ERROR, Certificate::other},
           {0, Certificate::other},
       })
    EXPECT_EQ(cabinet::certificateProblem(c.flags), c.named) << c.flags;
}

// The scheme is dropped and the port is always spelled out, so an http proxy without one gets 80.
// Text that cannot be read as an address comes back unchanged, which still leaves the banner
// something to show.
TEST(CabinetLoadTroubleTest, ProxyNamedByHostAndPort) {
  EXPECT_EQ(cabinet::proxyName("http://proxy.example:3128"), "proxy.example:3128");
  EXPECT_EQ(cabinet::proxyName("http://proxy.example"), "proxy.example:80");
  EXPECT_EQ(cabinet::proxyName("socks5://10.0.0.1:1080"), "10.0.0.1:1080");
  EXPECT_EQ(cabinet::proxyName("proxy.example:8080"), "proxy.example:8080");  // curl takes it as http
  EXPECT_EQ(cabinet::proxyName("not a url"), "not a url");
}

// Compares the whole text, so a change of wording in either language has to be made here too. The
// host and proxy are fixed sample values that must turn up inside the sentences.
TEST(CabinetLoadTroubleTest, EachTroubleItsOwnBannerInEachLanguage) {
  const std::string host = "app.quorix.ru";
  const std::optional<std::string> proxy = "proxy.corp:3128";
  struct Case {
    LoadTrouble trouble;
    std::string ru;
    std::string en;
  };
  // Each trouble is given as kind, host, proxy, certificate, with the later ones left out where
  // they play no part; std::nullopt fills the proxy's place when only the certificate is wanted.
  // The wrong name row does have a proxy, and its text must not mention it, because the fault lies
  // in the certificate. The texts have no final full stop, since the shared ending below begins
  // with one.
  const std::vector<Case> cases{
      {{Kind::unreachable, host},
       "Не удаётся связаться с app.quorix.ru. Проверьте интернет; если включён VPN — добавьте "
       "app.quorix.ru в исключения (прямое подключение)",
       "Cannot reach app.quorix.ru. Check your internet connection; if a VPN is on, add app.quorix.ru to its "
       "exceptions (direct connection)"},
      // Through a proxy the VPN advice would mislead: the proxy is what to check.
      {{Kind::unreachable, host, proxy},
       "Не удаётся связаться с app.quorix.ru через прокси proxy.corp:3128. Проверьте интернет и "
       "настройки прокси",
       "Cannot reach app.quorix.ru through the proxy proxy.corp:3128. Check your internet connection and proxy "
       "settings"},
      {{Kind::certificate, host, std::nullopt, Certificate::expired},
       "Сертификат app.quorix.ru не прошёл проверку: срок его действия истёк. Соединение "
       "небезопасно, кабинет не открыт",
       "The certificate of app.quorix.ru did not pass the check: it has expired. The connection is not secure, "
       "the dashboard was not opened"},
      {{Kind::certificate, host, proxy, Certificate::wrongName},
       "Сертификат app.quorix.ru не прошёл проверку: он выдан для другого имени. Соединение "
       "небезопасно, кабинет не открыт",
       "The certificate of app.quorix.ru did not pass the check: it was issued for another name. The connection "
       "is not secure, the dashboard was not opened"},
      {{Kind::certificate, host, std::nullopt, Certificate::unknownAuthority},
       "Сертификат app.quorix.ru не прошёл проверку: он выдан неизвестным центром сертификации. "
       "Соединение небезопасно, кабинет не открыт",
       "The certificate of app.quorix.ru did not pass the check: it was issued by an unknown certificate "
       "authority. The connection is not secure, the dashboard was not opened"},
      {{Kind::proxyRefused, host, proxy},
       "Прокси proxy.corp:3128 отказал в соединении с app.quorix.ru. Проверьте настройки прокси "
       "или попросите администратора разрешить app.quorix.ru",
       "The proxy proxy.corp:3128 refused the connection to app.quorix.ru. Check the proxy settings or ask your "
       "administrator to allow app.quorix.ru"},
      {{Kind::proxyAuth, host, proxy}, "Прокси proxy.corp:3128 требует имя пользователя и пароль",
       "The proxy proxy.corp:3128 requires a user name and password"},
  };
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    // bannerText is given no language, so it depends on the one in force, and this object has to
    // exist before the first call. The same object then picks the matching one of the two expected
    // texts.
    InLanguage say(language);
    // The ending is the same for every row of the table, so it is kept out of the rows and added
    // when comparing. The stopped banner further down is compared without it.
    const std::string retry = say(".\nПовторяем каждые 5 секунд…", ".\nTrying again every 5 seconds…");
    // A fresh pass over all the rows in each language; the trace above tells which language a
    // failure belongs to.
    for (const Case& c : cases) EXPECT_EQ(cabinet::bannerText(c.trouble), say(c.ru, c.en) + retry);
    // The operator's own stop is not retried.
    EXPECT_EQ(cabinet::bannerText({Kind::stopped, host}),
              say("Загрузка кабинета остановлена.\nЧтобы открыть его снова, нажмите Ctrl+R",
                  "Loading the dashboard was stopped.\nTo open it again, press Ctrl+R"));
  }
}

}  // namespace
