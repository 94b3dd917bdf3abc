// The browser side of the service: the cabinet page under /app, its files, /static, and the
// pages a browser lands on outside the cabinet.
#include "devservice/DevService.h"
#include "devservice/Http.h"
#include "devservice/SiteAssets.h"

namespace devservice {

namespace {

// no-store makes the browser ask again on each visit, so a cabinet page is not shown from its
// cache after the session has ended.
void sendPage(Response& res, std::string html) {
  res.status = 200;
  res.setHeader("Cache-Control", "no-store");
  res.setContent(std::move(html), "text/html; charset=utf-8");
}

}  // namespace

void DevService::addSiteRoutes() {
  server_->route("GET", "/", route(&DevService::home));
  // Files before the page, which takes every other path under /app.
  server_->route("GET", R"(/app/files/([^/]+))", route(&DevService::appFile));
  server_->route("GET", R"(/app(/.*)?)", route(&DevService::appPage));
  server_->route("GET", "/login", route(&DevService::loginPage));
  server_->route("GET", "/download", route(&DevService::downloadPage));
  server_->route("GET", R"(/static/(.+))", route(&DevService::staticFile));
}

// The browser may still send the cookie of an ended session, and its token finds the reason in
// Sessions. No cookie, an unknown token or another reason gives the plain path, as an empty
// optional never equals "elsewhere".
std::string DevService::loginPathFor(const Request& req) const {
  auto sid = cookie(req, kSessionCookie);
  if (sid && sessions_.endReason(*sid) == "elsewhere") return "/login?reason=elsewhere";
  return "/login";
}

void DevService::home(const Request&, Response& res) { res.redirect("/app"); }

// Deep paths ("/app/dialogs/7") give the same page: the route travels in the hash.
void DevService::appPage(const Request& req, Response& res) {
  auto email = sessionEmail(req);
  if (!email) {
    // The redirect holds only while there is no session; a stored copy could send the operator
    // back to sign-in after signing in.
    res.setHeader("Cache-Control", "no-store");
    return res.redirect(loginPathFor(req));
  }
  sendPage(res, assets::cabinetPage(*email));
}

void DevService::appFile(const Request& req, Response& res) {
  // The session is checked before the lookup, so a visitor without one is redirected whether or
  // not the file exists.
  if (!sessionEmail(req)) return res.redirect(loginPathFor(req));
  auto name = req.matches[1];
  auto file = downloads_.get(name);
  if (!file) return sendError(res, {404, "not_found", "Файл не найден"});
  res.status = 200;
  // "attachment" has the browser save the file under this name instead of opening it in place of
  // the cabinet.
  res.setHeader("Content-Disposition", "attachment; filename=\"" + name + "\"");
  res.setHeader("Cache-Control", "no-store");
  res.setContent(file->body, file->type);
}

void DevService::loginPage(const Request& req, Response& res) {
  // Any other reason, or none, gets the general note.
  sendPage(res, assets::loginPage(req.param("reason") == "elsewhere"));
}

void DevService::downloadPage(const Request&, Response& res) {
  sendPage(res, assets::downloadPage(announcedVersion()));
}

void DevService::staticFile(const Request& req, Response& res) {
  struct Asset {
    const char* name;
    std::string_view (*content)();
    const char* type;
  };
  // Only names in this table are served and no path reaches the file system, so a new asset needs
  // a row here. The bridge script has none because cabinetPage() puts it inline.
  static const Asset kAssets[] = {
      {"cabinet.css", assets::stylesheet, "text/css; charset=utf-8"},
      {"cabinet.js", assets::cabinetScript, "text/javascript; charset=utf-8"},
      {"login.js", assets::loginScript, "text/javascript; charset=utf-8"},
      {"logo.svg", assets::logoSvg, "image/svg+xml"},
  };
  auto name = req.matches[1];
  for (auto& asset : kAssets) {
    if (name != asset.name) continue;
    auto content = asset.content();
    res.status = 200;
    // no-cache lets the browser keep a copy but makes it check with the service before using it,
    // so changed assets show up after a restart.
    res.setHeader("Cache-Control", "no-cache");
    res.setContent(std::string(content), asset.type);
    return;
  }
  sendError(res, {404, "not_found", "Не найдено"});
}

std::string DevService::announcedVersion() const {
  // The lock covers the lookup and the copy into the returned string. A missing or non-string
  // entry falls back to the version from the options.
  std::lock_guard lock(versionMutex_);
  auto it = announced_.find("mac");
  return it != announced_.end() && it->is_string() ? it->get<std::string>() : options_.macVersion;
}

}  // namespace devservice
