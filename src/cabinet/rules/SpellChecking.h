#pragma once
#include <array>

// The languages the cabinet's text fields are checked in: the operators write Russian and
// English. The system dictionaries (hunspell-ru, hunspell-en-us) give the words; the page's
// context menu offers the engine's suggestions.
namespace cabinet {

inline constexpr std::array<const char*, 2> kSpellingLanguages = {"ru_RU", "en_US"};

}  // namespace cabinet
