#include "service/HttpTransport.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "service/Redirect.h"
#include "service/SystemProxy.h"

namespace httptransport {

namespace {

using Clock = std::chrono::steady_clock;

void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using List = std::unique_ptr<curl_slist, ListDeleter>;

size_t collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

bool append(List& list, const std::string& line) {
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (grown == nullptr) return false;
  (void)list.release();
  list.reset(grown);
  return true;
}

bool setMethod(CURL* h, const Request& request) {
  if (!request.body && request.method == "GET")
    return curl_easy_setopt(h, CURLOPT_HTTPGET, 1L) == CURLE_OK;
  if (!request.body && request.method == "HEAD")
    return curl_easy_setopt(h, CURLOPT_NOBODY, 1L) == CURLE_OK;
  bool ok = curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str()) == CURLE_OK;
  // Without a body the request still says Content-Length: 0, as a body-less POST should.
  static const std::string kNoBytes;
  const std::string& bytes = request.body ? request.body->bytes : kNoBytes;
  ok = ok && curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                              static_cast<curl_off_t>(bytes.size())) == CURLE_OK;
  ok = ok && curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, bytes.c_str()) == CURLE_OK;
  return ok;
}

List headerList(const Request& request) {
  List list;
  bool ok = true;
  for (const auto& line : request.headers) ok = ok && append(list, line);
  // "Name:" with no value removes what curl would add on its own: its form Content-Type for a
  // body-less POST, and Expect: 100-continue that stalls larger bodies.
  if (request.body)
    ok = ok && append(list, "Content-Type: " + request.body->contentType);
  else
    ok = ok && append(list, "Content-Type:");
  ok = ok && append(list, "Expect:");
  if (!ok) list.reset();
  return list;
}

bool setRoute(CURL* h, const std::string& url, Route route) {
  if (route == Route::Direct) {
    return curl_easy_setopt(h, CURLOPT_PROXY, "") == CURLE_OK &&
           curl_easy_setopt(h, CURLOPT_NOPROXY, "*") == CURLE_OK;
  }
  if (auto proxy = systemproxy::forUrl(url)) {
    // The resolver has already weighed the desktop's exceptions for this URL.
    return curl_easy_setopt(h, CURLOPT_PROXY, proxy->c_str()) == CURLE_OK &&
           curl_easy_setopt(h, CURLOPT_NOPROXY, "") == CURLE_OK;
  }
  return true;  // curl reads http_proxy, https_proxy, all_proxy and no_proxy itself
}

}  // namespace

std::optional<Reply> send(const Request& request, Route route, std::chrono::milliseconds timeout) {
  initCurlOnce();
  Easy easy(curl_easy_init());
  CURL* h = easy.get();
  if (h == nullptr) return std::nullopt;
  List headers = headerList(request);
  if (!headers) return std::nullopt;

  Reply reply;
  bool ok = curl_easy_setopt(h, CURLOPT_URL, request.url.c_str()) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_VERBOSE, 0L) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count())) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply.body) == CURLE_OK &&
            setMethod(h, request) && setRoute(h, request.url, route);
  // The cookie engine stays off: no CURLOPT_COOKIEFILE or COOKIEJAR, the one cookie is a header.
  if (!ok || curl_easy_perform(h) != CURLE_OK) return std::nullopt;

  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
  char* location = nullptr;
  if (curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location != nullptr)
    reply.location = location;
  return reply;
}

std::optional<Reply> exchange(Request request, Route route, std::chrono::milliseconds budget) {
  auto deadline = Clock::now() + budget;
  for (int hop = 0;; ++hop) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::nullopt;  // the attempt ran out of time
    auto reply = send(request, route, left);
    if (!reply || hop == Redirect::kMaxHops) return reply;
    auto from = Url::parse(request.url);
    auto step = from ? Redirect::next(reply->status, request.method, *from, reply->location)
                     : std::nullopt;
    if (!step) return reply;
    request.url = step->url;
    request.method = step->method;
    if (!step->keepBody) request.body.reset();
  }
}

}  // namespace httptransport
