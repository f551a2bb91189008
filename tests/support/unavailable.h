#pragma once

#include <cstdlib>

#include <gtest/gtest.h>

// For a test that cannot run here: its build, tool, fixture or display is
// missing. While developing that is a visible skip with the reason; in CI
// (CI set), where everything a test needs is installed and built, it is a
// failure, so that a missing piece cannot pass the gate unnoticed.
#define VORN_SKIP_UNAVAILABLE(reason)                              \
    do {                                                           \
        if (std::getenv("CI")) FAIL() << "cannot run: " << reason; \
        GTEST_SKIP() << reason;                                    \
    } while (0)
