#pragma once
#include <string>

namespace cabinet {

// The text as a script string literal, quotation marks included: JSON string quoting with
// "/" written as "\/" (so "</script>" never closes a tag) and U+2028/U+2029 escaped (older
// engines end a line there). Text that is not valid UTF-8 gives the empty literal "".
std::string jsString(const std::string& text);

}  // namespace cabinet
