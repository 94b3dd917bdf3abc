#pragma once
#include <string>
#include <string_view>

// The browser side of the service, kept as files in site/ and compiled in:
//   cabinet.html  the operator's cabinet page; {{operator}}, {{initial}} and {{bridge}} are
//                 filled in for each operator
//   bridge.js     the page's side of the bridge to the client, inline in the cabinet page so
//                 `quorixNative` exists as soon as the page is parsed; it touches no markup,
//                 so it also runs outside a browser
//   cabinet.js    the dashboard: the conversation list and pane, the feed poll, the demo panel
//   login.html    the sign-in page where an ended session lands ({{note}}), with login.js
//   download.html where the version reply sends people for a new client ({{version}})
//   cabinet.css   the stylesheet every page shares
//   logo.svg      our mark: a speech bubble that is also a Q, green on the rail's dark ink
namespace devservice::assets {

// The cabinet page for one operator, with the bridge script inline.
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
