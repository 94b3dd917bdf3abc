#pragma once
// Names for the rows of a parameterised case table: the row's number, so that names stay
// unique, then what the row is about in letters and digits, so that one row can be picked out
// with --gtest_filter.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

std::string caseName(size_t index, std::string_view what);

// The name generator for INSTANTIATE_TEST_SUITE_P, from what `label` says of a row.
template <class Case, class Label>
auto caseNames(Label label) {
  return [label](const testing::TestParamInfo<Case>& info) { return caseName(info.index, label(info.param)); };
}
