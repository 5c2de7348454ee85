// Comparing byte strings that may be megabytes long: a failure names the first differing
// offset and shows a few bytes on either side of it, instead of printing both whole.
#pragma once

#include <gtest/gtest.h>

#include <string>

// For EXPECT_PRED_FORMAT2(SameBytes, expected, actual).
::testing::AssertionResult SameBytes(const char* expectedText, const char* actualText,
                                     const std::string& expected, const std::string& actual);
