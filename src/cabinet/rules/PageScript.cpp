#include "cabinet/rules/PageScript.h"

#include "cabinet/rules/JsString.h"

namespace cabinet {

std::string pageCall(const std::string& name, const std::vector<std::string>& args) {
  std::string line = "window.quorixNative && quorixNative." + name + "(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) line += ", ";
    line += jsString(args[i]);
  }
  return line + ")";
}

std::string routeScript(const std::string& route) { return "location.hash = " + jsString(route); }

}  // namespace cabinet
