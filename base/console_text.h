#pragma once

// The intro's own console output. Every text written through here is part of
// what the program shows and stays byte for byte as it is, misspellings,
// missing newlines and all: tests/e2e/intro_e2e.py (case `console`) holds the
// Windows build's console bytes against the Linux build's, and the tests of
// `vorn log` (tests/scene) and of the loader hold the lines themselves.
// Messages of our own (errors, warnings) go to stderr and are not this.
[[gnu::format(printf, 1, 2)]] void consoleText(const char* format, ...);
