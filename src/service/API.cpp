#include "service/API.h"

#include <glib/gi18n.h>

#include <memory>

#include "BuildConfig.h"
#include "platform/core/Translation.h"
#include "platform/core/Worker.h"
#include "service/ClientIdentity.h"
#include "service/HttpTransport.h"
#include "service/ReplyMapping.h"
#include "service/SystemProxy.h"
#include "store/Prefs.h"
#include "store/PrefKeys.h"

namespace api {

namespace {

constexpr std::chrono::seconds kAttemptTimeout{10};

Url builtIn() {
  auto url = Url::parse(buildconfig::kBaseUrl);
  return url ? *url : Url{"https", "", std::nullopt, "", "", "https://"};
}

// A line break in a header value would start a header of its own.
bool breaksHeader(const std::string& value) {
  return value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

}  // namespace

Url base() {
  std::string server = prefs::domain().string(prefs::keys::kServer);
  if (!server.empty())
    if (auto url = Url::parse(server)) return *url;
  return builtIn();
}

std::string origin() { return base().origin(); }

std::string version() { return versionFrom(buildconfig::kVersion); }

std::string build() { return buildFrom(buildconfig::kBuild); }

std::string userAgent() {
  const OsVersion& os = runningOsVersion();
  return userAgentFor(version(), os.name, os.version);
}

std::string builtInHost() { return builtIn().host; }

std::string serviceHost() {
  std::string host = base().host;
  return host.empty() ? builtInHost() : host;
}

std::string offlineMessage(const std::string& host) {
  return i18n::fill(_("Не удаётся связаться с {}. Проверьте интернет; если включён VPN — добавьте {} в исключения "
                      "(прямое подключение)"),
                    {host, host});
}

std::string offlineMessage() { return offlineMessage(serviceHost()); }

std::string noReplyMessage(const std::string& host) {
  return i18n::fill(_("{} не ответил вовремя. Проверьте интернет и попробуйте ещё раз"), {host});
}

std::string certificateMessage(const std::string& host) {
  return i18n::fill(_("Сертификат {} не прошёл проверку: соединение небезопасно. Проверьте дату и время на компьютере; "
                      "если соединение проверяет прокси или антивирус — добавьте {} в исключения"),
                    {host, host});
}

std::string proxyRefusedMessage(const std::string& host, const std::string& proxy) {
  return i18n::fill(_("Прокси {} не пропустил соединение с {}. Проверьте настройки прокси или попросите "
                      "администратора разрешить {}"),
                    {proxy, host, host});
}

std::string proxyAuthMessage(const std::string& proxy) {
  return i18n::fill(_("Прокси {} требует имя пользователя и пароль"), {proxy});
}

APIResult requestSync(const std::string& path, const std::string& method,
                      const std::optional<nlohmann::json>& body,
                      const std::optional<std::string>& token) {
  const Url service = base();  // read once, so the URL and the Origin agree
  httptransport::Request request;
  request.url = service.appending(path);
  request.method = method;
  request.headers = {"User-Agent: " + userAgent(), "Origin: " + service.origin()};
  if (token) {
    if (breaksHeader(*token)) return EncodeError{"the session token holds a line break"};
    request.headers.push_back("Cookie: quorix_sid=" + *token);
  }
  if (body) {
    try {
      request.body = httptransport::Request::Body{"application/json", body->dump()};
    } catch (const nlohmann::json::exception& e) {
      return EncodeError{e.what()};
    }
  }

  // First straight to the service, then the way the system's settings say: a VPN or a proxy
  // may block one route and not the other. Only a request that never reached the service
  // moves on to the next route; one that may have reached it is never sent twice.
  using httptransport::Failure;
  const std::string host = service.host.empty() ? builtInHost() : service.host;
  bool certificate = false;
  for (auto route : {httptransport::Route::direct, httptransport::Route::system}) {
    auto outcome = httptransport::exchange(request, route, kAttemptTimeout);
    if (auto* reply = std::get_if<httptransport::Reply>(&outcome)) return mapReply(reply->status, reply->body, path);
    switch (std::get<Failure>(outcome)) {
      case Failure::tooLarge:
        return unexpectedReply(0);
      case Failure::noReply:
        // After a certificate refusal the proxied route can only have reached a proxy.
        if (certificate) return APIError{0, "certificate", certificateMessage(host)};
        return APIError{0, "no_reply", noReplyMessage(host)};
      case Failure::certificate:
        certificate = true;
        break;
      case Failure::notSent:
        break;
      // Only the system's route has a proxy; the service has not seen the request.
      case Failure::proxyRefused:
      case Failure::proxyAuth: {
        auto proxy = systemproxy::inEffect(request.url);
        const std::string name = proxy ? systemproxy::displayName(*proxy) : std::string(_("прокси-сервер"));
        if (std::get<Failure>(outcome) == Failure::proxyAuth)
          return APIError{0, "proxy_auth", proxyAuthMessage(name)};
        return APIError{0, "proxy_refused", proxyRefusedMessage(host, name)};
      }
    }
  }
  if (certificate) return APIError{0, "certificate", certificateMessage(host)};
  return APIError{0, "offline", offlineMessage(host)};
}

void closeWhenIdle() { httptransport::closeWhenIdle(); }

void request(const std::string& path, const std::string& method,
             std::optional<nlohmann::json> body, std::optional<std::string> token,
             std::function<void(APIResult)> done) {
  worker::run([path, method, body = std::move(body), token = std::move(token)] {
    return requestSync(path, method, body, token);
  }, std::move(done));
}

}  // namespace api
