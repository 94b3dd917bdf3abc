#include "service/HttpTransport.h"

// The calls go through the table below, not through curl's checking macros.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "service/ProxyLogins.h"
#include "service/Redirect.h"
#include "service/SystemProxy.h"

namespace httptransport {

namespace {

using Clock = std::chrono::steady_clock;

// libcurl, and the two dozen libraries it brings (TLS, Kerberos, LDAP, SSH, IDN), are opened
// by the first request on its worker thread rather than with the program, whose start then
// loads none of them; closeWhenIdle() lets them go again until the next request.
struct Curl {
  decltype(&curl_global_init) globalInit = nullptr;
  decltype(&curl_global_cleanup) globalCleanup = nullptr;
  decltype(&curl_easy_init) easyInit = nullptr;
  decltype(&curl_easy_setopt) setopt = nullptr;
  decltype(&curl_easy_perform) perform = nullptr;
  decltype(&curl_easy_getinfo) getinfo = nullptr;
  decltype(&curl_easy_cleanup) cleanup = nullptr;
  decltype(&curl_slist_append) slistAppend = nullptr;
  decltype(&curl_slist_free_all) slistFreeAll = nullptr;
};

template <typename F>
bool symbol(void* library, const char* name, F& into) {
  into = reinterpret_cast<F>(dlsym(library, name));
  return into != nullptr;
}

// The open library and the requests using it, under one lock.
struct Library {
  std::mutex lock;
  void* handle = nullptr;
  Curl table;
  int inUse = 0;
  bool closeAsked = false;
  bool missingSaid = false;
};

Library& library() {
  static Library* one = new Library;  // never destroyed: requests may end after main()
  return *one;
}

bool openLibrary(Library& lib) {
  if (lib.handle) return true;
  void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  Curl& c = lib.table;
  if (!handle || !symbol(handle, "curl_global_init", c.globalInit) ||
      !symbol(handle, "curl_global_cleanup", c.globalCleanup) || !symbol(handle, "curl_easy_init", c.easyInit) ||
      !symbol(handle, "curl_easy_setopt", c.setopt) || !symbol(handle, "curl_easy_perform", c.perform) ||
      !symbol(handle, "curl_easy_getinfo", c.getinfo) || !symbol(handle, "curl_easy_cleanup", c.cleanup) ||
      !symbol(handle, "curl_slist_append", c.slistAppend) ||
      !symbol(handle, "curl_slist_free_all", c.slistFreeAll)) {
    if (!lib.missingSaid)
      std::fprintf(stderr, "quorix: libcurl.so.4 could not be loaded (%s): no request can be sent\n",
                   handle ? "symbols missing" : dlerror());
    lib.missingSaid = true;
    if (handle) dlclose(handle);
    return false;
  }
  c.globalInit(CURL_GLOBAL_DEFAULT);
  lib.handle = handle;
  return true;
}

void closeLibrary(Library& lib) {
  if (!lib.handle) return;
  lib.table.globalCleanup();
  dlclose(lib.handle);
  lib.handle = nullptr;
  lib.closeAsked = false;
}

// Holds the library open for one request.
class InUse {
 public:
  InUse() {
    Library& lib = library();
    std::lock_guard hold(lib.lock);
    if (openLibrary(lib)) {
      ++lib.inUse;
      table_ = &lib.table;
    }
  }
  ~InUse() {
    if (!table_) return;
    Library& lib = library();
    std::lock_guard hold(lib.lock);
    if (--lib.inUse == 0 && lib.closeAsked) closeLibrary(lib);
  }
  InUse(const InUse&) = delete;
  InUse& operator=(const InUse&) = delete;
  explicit operator bool() const { return table_ != nullptr; }

 private:
  const Curl* table_ = nullptr;
};

// Only reached while an InUse holds the library open.
const Curl& curl() { return library().table; }

struct EasyDeleter {
  void operator()(CURL* h) const { curl().cleanup(h); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl().slistFreeAll(l); }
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
  curl().getinfo(h, CURLINFO_REQUEST_SIZE, &requestBytes);
  curl().getinfo(h, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
  return requestBytes > 0 || pretransfer > 0;
}

bool append(List& list, const std::string& line) {
  curl_slist* grown = curl().slistAppend(list.get(), line.c_str());
  if (grown == nullptr) return false;
  (void)list.release();
  list.reset(grown);
  return true;
}

bool setMethod(CURL* h, const Request& request) {
  if (!request.body && request.method == "GET")
    return curl().setopt(h, CURLOPT_HTTPGET, 1L) == CURLE_OK;
  if (!request.body && request.method == "HEAD")
    return curl().setopt(h, CURLOPT_NOBODY, 1L) == CURLE_OK;
  bool ok = curl().setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str()) == CURLE_OK;
  // Without a body the request still says Content-Length: 0, as a body-less POST should.
  static const std::string kNoBytes;
  const std::string& bytes = request.body ? request.body->bytes : kNoBytes;
  ok = ok && curl().setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                              static_cast<curl_off_t>(bytes.size())) == CURLE_OK;
  ok = ok && curl().setopt(h, CURLOPT_COPYPOSTFIELDS, bytes.c_str()) == CURLE_OK;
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
  if (route == Route::direct) {
    return curl().setopt(h, CURLOPT_PROXY, "") == CURLE_OK &&
           curl().setopt(h, CURLOPT_NOPROXY, "*") == CURLE_OK;
  }
  bool ok = true;
  if (auto proxy = systemproxy::forUrl(url)) {
    // The resolver has already weighed the desktop's exceptions for this URL.
    ok = curl().setopt(h, CURLOPT_PROXY, proxy->c_str()) == CURLE_OK &&
         curl().setopt(h, CURLOPT_NOPROXY, "") == CURLE_OK;
  }  // else curl reads http_proxy, https_proxy, all_proxy and no_proxy itself
  // The login the operator gave the proxy (in the cabinet, or remembered), sent at once: a
  // proxy that closes after its 407 leaves no connection to ask on.
  if (auto proxy = systemproxy::inEffect(url))
    if (auto login = proxylogins::find(systemproxy::displayName(*proxy)))
      ok = ok && curl().setopt(h, CURLOPT_PROXYUSERNAME, login->user.c_str()) == CURLE_OK &&
           curl().setopt(h, CURLOPT_PROXYPASSWORD, login->password.c_str()) == CURLE_OK &&
           curl().setopt(h, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC)) == CURLE_OK;
  return ok;
}

}  // namespace

Outcome send(const Request& request, Route route, std::chrono::milliseconds timeout) {
  InUse held;
  if (!held) return Failure::notSent;
  Easy easy(curl().easyInit());
  CURL* h = easy.get();
  if (h == nullptr) return Failure::notSent;
  List headers = headerList(request);
  if (!headers) return Failure::notSent;

  Reply reply;
  Sink sink{&reply.body};
  bool ok = curl().setopt(h, CURLOPT_URL, request.url.c_str()) == CURLE_OK &&
            curl().setopt(h, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
            curl().setopt(h, CURLOPT_VERBOSE, 0L) == CURLE_OK &&
            curl().setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
            curl().setopt(h, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
            curl().setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count())) == CURLE_OK &&
            curl().setopt(h, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK &&
            curl().setopt(h, CURLOPT_WRITEFUNCTION, &collect) == CURLE_OK &&
            curl().setopt(h, CURLOPT_WRITEDATA, &sink) == CURLE_OK &&
            setMethod(h, request) && setRoute(h, request.url, route);
  // The cookie engine stays off: no CURLOPT_COOKIEFILE or COOKIEJAR, the one cookie is a header.
  if (!ok) return Failure::notSent;
  CURLcode code = curl().perform(h);
  if (sink.overflowed) return Failure::tooLarge;
  if (code != CURLE_OK) {
    // The proxy's own answer to CONNECT: the bytes counted as sent went only to the proxy.
    long tunnel = 0;
    curl().getinfo(h, CURLINFO_HTTP_CONNECTCODE, &tunnel);
    if (tunnel == 407) return Failure::proxyAuth;
    if (tunnel >= 300) return Failure::proxyRefused;
  }
  if (certificateFailure(code)) return Failure::certificate;
  if (code != CURLE_OK) return maybeSent(h, code) ? Failure::noReply : Failure::notSent;

  curl().getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
  char* location = nullptr;
  if (curl().getinfo(h, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location != nullptr)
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

void closeWhenIdle() {
  Library& lib = library();
  std::lock_guard hold(lib.lock);
  lib.closeAsked = true;
  if (lib.inUse == 0) closeLibrary(lib);
}

bool isOpen() {
  Library& lib = library();
  std::lock_guard hold(lib.lock);
  return lib.handle != nullptr;
}

}  // namespace httptransport
