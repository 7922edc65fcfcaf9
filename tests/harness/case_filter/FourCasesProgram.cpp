// Four cases that only pass: the program tools/require-cases is tried on (case-filter-test). Its
// main() is the tests' own (tests/support/TestMain.cpp).

#include <gtest/gtest.h>

TEST (FourCases, first) {}
TEST (FourCases, second) {}
TEST (FourCases, third) {}
TEST (FourCases, fourth) {}
