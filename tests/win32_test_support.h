// SPDX-License-Identifier: Apache-2.0
// Helpers for the tests that only Windows runs.
#ifndef M2ORDER_TESTS_WIN32_TEST_SUPPORT_H_
#define M2ORDER_TESTS_WIN32_TEST_SUPPORT_H_

#include <string>

namespace m2order::test {

// `text` in the OEM code page; empty when the code page lacks a character.
std::string InOemCodePage(const std::wstring& text);

}  // namespace m2order::test

#endif  // M2ORDER_TESTS_WIN32_TEST_SUPPORT_H_
