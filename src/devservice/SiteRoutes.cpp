// The browser side of the service: the cabinet page under /app, its files, /static, and the
// pages a browser lands on outside the cabinet.
#include "devservice/DevService.h"
#include "devservice/Http.h"
#include "devservice/SiteAssets.h"

namespace devservice {

namespace {

void sendPage(httplib::Response& res, const std::string& html) {
  res.status = 200;
  res.set_header("Cache-Control", "no-store");
  res.set_content(html, "text/html; charset=utf-8");
}

}  // namespace

void DevService::addSiteRoutes() {
  server_->Get("/", route(&DevService::home));
  // Files before the page, which takes every other path under /app.
  server_->Get(R"(/app/files/([^/]+))", route(&DevService::appFile));
  server_->Get(R"(/app(/.*)?)", route(&DevService::appPage));
  server_->Get("/login", route(&DevService::loginPage));
  server_->Get("/download", route(&DevService::downloadPage));
  server_->Get(R"(/static/(.+))", route(&DevService::staticFile));
}

std::string DevService::loginPathFor(const httplib::Request& req) const {
  auto sid = cookie(req, "quorix_sid");
  if (sid && sessions_.endReason(*sid) == "elsewhere") return "/login?reason=elsewhere";
  return "/login";
}

void DevService::home(const httplib::Request&, httplib::Response& res) { res.set_redirect("/app"); }

// Deep paths ("/app/dialogs/7") give the same page: the route travels in the hash.
void DevService::appPage(const httplib::Request& req, httplib::Response& res) {
  auto email = sessionEmail(req);
  if (!email) {
    res.set_header("Cache-Control", "no-store");
    return res.set_redirect(loginPathFor(req));
  }
  sendPage(res, assets::cabinetPage(*email));
}

void DevService::appFile(const httplib::Request& req, httplib::Response& res) {
  if (!sessionEmail(req)) return res.set_redirect(loginPathFor(req));
  auto name = req.matches[1].str();
  auto file = downloads_.get(name);
  if (!file) return sendError(res, {404, "not_found", "Файл не найден"});
  res.status = 200;
  res.set_header("Content-Disposition", "attachment; filename=\"" + name + "\"");
  res.set_header("Cache-Control", "no-store");
  res.set_content(file->body, file->type.c_str());
}

void DevService::loginPage(const httplib::Request& req, httplib::Response& res) {
  sendPage(res, assets::loginPage(req.get_param_value("reason") == "elsewhere"));
}

void DevService::downloadPage(const httplib::Request&, httplib::Response& res) {
  sendPage(res, assets::downloadPage(announcedVersion()));
}

void DevService::staticFile(const httplib::Request& req, httplib::Response& res) {
  struct Asset {
    const char* name;
    std::string_view (*content)();
    const char* type;
  };
  static const Asset kAssets[] = {
      {"cabinet.css", assets::stylesheet, "text/css; charset=utf-8"},
      {"cabinet.js", assets::cabinetScript, "text/javascript; charset=utf-8"},
      {"login.js", assets::loginScript, "text/javascript; charset=utf-8"},
      {"logo.svg", assets::logoSvg, "image/svg+xml"},
  };
  auto name = req.matches[1].str();
  for (auto& asset : kAssets) {
    if (name != asset.name) continue;
    auto content = asset.content();
    res.status = 200;
    res.set_header("Cache-Control", "no-cache");
    res.set_content(content.data(), content.size(), asset.type);
    return;
  }
  sendError(res, {404, "not_found", "Не найдено"});
}

std::string DevService::announcedVersion() const {
  std::lock_guard lock(versionMutex_);
  auto it = announced_.find("mac");
  return it != announced_.end() && it->is_string() ? it->get<std::string>() : options_.macVersion;
}

}  // namespace devservice
