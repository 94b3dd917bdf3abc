// The one place cpp-httplib is seen in the service.
#include "devservice/HttpServer.h"

#include <httplib.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace devservice {

namespace {

Request requestOf(const httplib::Request& req) {
  Request out;
  out.method = req.method;
  out.path = req.path;
  out.target = req.target;
  out.body = req.body;
  // Repeated headers stay separate entries, which headerCount and the indexed header() rely on.
  for (const auto& [name, value] : req.headers) out.headers.emplace(name, value);
  out.params.insert(req.params.begin(), req.params.end());
  // A group that took no part in the match becomes an empty string, so the groups after it keep
  // their index.
  for (const auto& match : req.matches) out.matches.push_back(match.str());
  return out;
}

// Handlers start from what httplib has already put in the reply, and apply() writes the whole of
// it back.
Response responseOf(const httplib::Response& res) {
  Response out;
  out.status = res.status;
  out.body = res.body;
  for (const auto& [name, value] : res.headers) out.headers.emplace(name, value);
  return out;
}

void apply(const Response& from, httplib::Response& res) {
  res.status = from.status;
  // set_header adds rather than replaces. The headers copied in by responseOf are still in from,
  // so without this clear they would be sent twice.
  res.headers.clear();
  for (const auto& [name, value] : from.headers) res.set_header(name, value);
  // Assigned directly because the content type is already among the headers.
  res.body = from.body;
}

}  // namespace

bool HeaderNameLess::operator()(const std::string& a, const std::string& b) const {
  // Names that differ only in case are equivalent here, so "cookie" and "Cookie" share one key in
  // the multimap.
  return ::strcasecmp(a.c_str(), b.c_str()) < 0;
}

bool Request::hasHeader(std::string_view name) const {
  return headers.find(std::string(name)) != headers.end();
}

std::string Request::header(std::string_view name, size_t index) const {
  // A multimap keeps equal keys in the order they were inserted, so index counts the values in
  // that order; it runs down to 0 as the loop advances.
  auto [begin, end] = headers.equal_range(std::string(name));
  for (auto it = begin; it != end; ++it, --index)
    if (index == 0) return it->second;
  return {};
}

size_t Request::headerCount(std::string_view name) const { return headers.count(std::string(name)); }

bool Request::hasParam(std::string_view name) const { return params.count(std::string(name)) > 0; }

std::string Request::param(std::string_view name) const {
  auto it = params.find(std::string(name));
  return it == params.end() ? std::string() : it->second;
}

void Response::setHeader(std::string name, std::string value) {
  // Adds another header when the name is already there, as several Set-Cookie lines need.
  headers.emplace(std::move(name), std::move(value));
}

void Response::setContent(std::string content, std::string_view contentType) {
  body = std::move(content);
  // Since setHeader only adds, the earlier type must go first or a second setContent would leave
  // two.
  headers.erase("Content-Type");
  setHeader("Content-Type", std::string(contentType));
}

void Response::redirect(std::string location) {
  setHeader("Location", std::move(location));
  status = 302;
}

// httplib keeps a bound socket open until it has listened; closeUnused lets a server that is
// stopped before it ever served close it.
class HttpServer::Impl : public httplib::Server {
 public:
  void closeUnused() {
    // The exchange takes the socket out in one atomic step, so a repeated call finds
    // INVALID_SOCKET and does not close the same descriptor twice.
    auto sock = svr_sock_.exchange(INVALID_SOCKET);
    if (sock != INVALID_SOCKET) ::close(sock);
  }
};

HttpServer::HttpServer(Settings settings) : impl_(std::make_unique<Impl>()) {
  // httplib's default adds SO_REUSEPORT, which would let a second server share a busy port
  // and take half its calls; only a quick restart after TIME_WAIT is wanted.
  impl_->set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  if (settings.payloadLimit) impl_->set_payload_max_length(settings.payloadLimit);
  // httplib cannot end idle kept-alive connections when it stops; each would hold stop()
  // for the whole keep-alive wait. One request per connection keeps stopping prompt.
  impl_->set_keep_alive_max_count(1);
  impl_->set_keep_alive_timeout(2);
}

// Defined here because unique_ptr needs the complete Impl to destroy it, and the header only
// declares that class.
HttpServer::~HttpServer() = default;

void HttpServer::route(std::string_view method, const std::string& pattern, Handler handler) {
  auto served = [handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
    // The handler works on a copy. If it throws, apply is skipped and nothing it had half built
    // reaches httplib's response.
    Response out = responseOf(res);
    handler(requestOf(req), out);
    apply(out, res);
  };
  // Method names are compared exactly, in upper case.
  if (method == "GET")
    impl_->Get(pattern, served);
  else if (method == "POST")
    impl_->Post(pattern, served);
  else if (method == "PUT")
    impl_->Put(pattern, served);
  else if (method == "PATCH")
    impl_->Patch(pattern, served);
  else if (method == "DELETE")
    impl_->Delete(pattern, served);
  else if (method == "OPTIONS")
    impl_->Options(pattern, served);
}

void HttpServer::onError(ErrorHandler handler) {
  impl_->set_error_handler(httplib::Server::HandlerWithResponse(
      [handler = std::move(handler)](const httplib::Request&, httplib::Response& res) {
        Response out = responseOf(res);
        // When the handler declines, its changes to the copy are dropped and httplib's response
        // stays as it was.
        if (!handler(out)) return httplib::Server::HandlerResponse::Unhandled;
        apply(out, res);
        return httplib::Server::HandlerResponse::Handled;
      }));
}

void HttpServer::onException(ExceptionHandler handler) {
  impl_->set_exception_handler(
      [handler = std::move(handler)](const httplib::Request&, httplib::Response& res,
                                     std::exception_ptr) {
        // The handler is not given the exception, just the response as it stood when the route
        // threw.
        Response out = responseOf(res);
        handler(out);
        apply(out, res);
      });
}

int HttpServer::bind(const std::string& host, int port) {
  // httplib reports the chosen port here but only success or failure for a fixed one, so the
  // second case is mapped to the port or -1.
  if (port == 0) return impl_->bind_to_any_port(host);
  return impl_->bind_to_port(host, port) ? port : -1;
}

bool HttpServer::listenAfterBind() { return impl_->listen_after_bind(); }

bool HttpServer::isRunning() const { return impl_->is_running(); }

// listenAfterBind holds its thread while serving, so this has to come from another one.
void HttpServer::stop() { impl_->stop(); }

void HttpServer::closeUnused() { impl_->closeUnused(); }

}  // namespace devservice
