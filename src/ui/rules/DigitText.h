#pragma once
#include <cstddef>
#include <string>
#include <vector>

// What the digit field lets into its value.
namespace ui {

// The characters of a UTF-8 text as the operator sees them: each starts with a scalar that
// is not a mark, a joiner, a variation selector or a skin-tone modifier, and carries those
// that follow it. Invalid bytes count as U+FFFD.
std::vector<std::string> characters(const std::string& text);

// True when the character's first scalar has a Unicode numeric type: decimal digits of any
// script, letter numbers (Roman numerals), other numbers (fractions, superscripts) and the
// Han ideographs that carry a numeric value.
bool isNumberCharacter(const std::string& character);

// The field's filter: only number characters, and of those the first `count`.
std::string keepDigits(const std::string& text, size_t count);

}  // namespace ui
