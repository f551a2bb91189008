#pragma once

// The intro's start-up log goes to stdout; a command that builds the intro
// keeps it out of the way unless asked for it. While one of these lives
// (made with quiet = true), stdout goes nowhere.
class QuietStdout {
public:
    explicit QuietStdout(bool quiet);
    ~QuietStdout();
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    int saved_ = -1;
};
