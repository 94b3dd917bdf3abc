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

struct Sink {
  std::string* body;
  bool overflowed = false;
};

size_t collect(char* data, size_t size, size_t count, void* out) {
  auto* sink = static_cast<Sink*>(out);
  size_t n = size * count;
  if (sink->body->size() + n > kMaxReplyBytes) {
    sink->overflowed = true;
    return 0;  // curl stops the transfer
  }
  sink->body->append(data, n);
  return n;
}

bool certificateFailure(CURLcode code) {
  switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return true;
    default:
      return false;
  }
}

// Whether any byte of the request may have left: once the connection (and TLS) is up curl
// writes the request at once, so a transfer that got that far counts as sent.
bool maybeSent(CURL* h, CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return false;
    default:
      break;
  }
  long requestBytes = 0;
  curl_off_t pretransfer = 0;
  curl_easy_getinfo(h, CURLINFO_REQUEST_SIZE, &requestBytes);
  curl_easy_getinfo(h, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
  return requestBytes > 0 || pretransfer > 0;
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

Outcome send(const Request& request, Route route, std::chrono::milliseconds timeout) {
  initCurlOnce();
  Easy easy(curl_easy_init());
  CURL* h = easy.get();
  if (h == nullptr) return Failure::notSent;
  List headers = headerList(request);
  if (!headers) return Failure::notSent;

  Reply reply;
  Sink sink{&reply.body};
  bool ok = curl_easy_setopt(h, CURLOPT_URL, request.url.c_str()) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_VERBOSE, 0L) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count())) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink) == CURLE_OK &&
            setMethod(h, request) && setRoute(h, request.url, route);
  // The cookie engine stays off: no CURLOPT_COOKIEFILE or COOKIEJAR, the one cookie is a header.
  if (!ok) return Failure::notSent;
  CURLcode code = curl_easy_perform(h);
  if (sink.overflowed) return Failure::tooLarge;
  if (certificateFailure(code)) return Failure::certificate;
  if (code != CURLE_OK) return maybeSent(h, code) ? Failure::noReply : Failure::notSent;

  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
  char* location = nullptr;
  if (curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location != nullptr)
    reply.location = location;
  return reply;
}

Outcome exchange(Request request, Route route, std::chrono::milliseconds budget) {
  auto deadline = Clock::now() + budget;
  for (int hop = 0;; ++hop) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Out of time: before the first hop nothing left; after it the service has the request.
    if (left.count() <= 0) return hop == 0 ? Failure::notSent : Failure::noReply;
    auto outcome = send(request, route, left);
    auto* reply = std::get_if<Reply>(&outcome);
    if (!reply) {
      if (hop > 0 && std::get<Failure>(outcome) == Failure::notSent) return Failure::noReply;
      return outcome;
    }
    if (hop == Redirect::kMaxHops) return outcome;
    auto from = Url::parse(request.url);
    auto step = from ? Redirect::next(reply->status, request.method, *from, reply->location)
                     : std::nullopt;
    if (!step) return outcome;
    request.url = step->url;
    request.method = step->method;
    if (!step->keepBody) request.body.reset();
  }
}

}  // namespace httptransport
