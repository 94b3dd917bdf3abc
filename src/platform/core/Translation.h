#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

// The client's texts go through gettext (`_()` from <glib/gi18n.h>): the Russian text is the
// message id, and a locale without a catalogue of the client's gets it unchanged.
namespace i18n {

// Where the catalogues are: <program's folder>/locale in a build tree, else the installed
// share/locale beside the program's bin folder.
std::string catalogueDir();

// The operator's locale and the client's text domain, before the first text is made.
void setUp(const std::string& dir = catalogueDir());

// `text` with each "{}" replaced by the next of `values` (a "{}" without a value stays), so a
// translated sentence keeps its values where its language puts them.
std::string fill(std::string_view text, std::initializer_list<std::string_view> values);

}  // namespace i18n
