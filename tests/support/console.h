#pragma once

#include <gtest/gtest.h>

#include <string>

// What `run` prints on stdout, and on stderr.
template <class F>
std::string stdoutOf(F&& run) {
    testing::internal::CaptureStdout();
    run();
    return testing::internal::GetCapturedStdout();
}

template <class F>
std::string stderrOf(F&& run) {
    testing::internal::CaptureStderr();
    run();
    return testing::internal::GetCapturedStderr();
}
