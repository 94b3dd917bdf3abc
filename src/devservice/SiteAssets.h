#pragma once
#include <string>
#include <string_view>

namespace devservice::assets {

// The cabinet page for one operator, with the bridge script inline so `quorixNative`
// exists as soon as the page is parsed.
std::string cabinetPage(std::string_view operatorEmail);
// The sign-in page a browser lands on when its session is over.
std::string loginPage(bool elsewhere);
// Where the version reply sends people for a new client.
std::string downloadPage(std::string_view version);

std::string_view bridgeScript();   // inline in the cabinet page
std::string_view cabinetScript();  // /static/cabinet.js
std::string_view loginScript();    // /static/login.js
std::string_view stylesheet();     // /static/cabinet.css, shared by every page
std::string_view logoSvg();        // /static/logo.svg

// Text safe inside HTML element content and double-quoted attributes.
std::string htmlEscaped(std::string_view text);

}  // namespace devservice::assets
