// vorn-capture: the program `vorn capture` runs (see
// tools/vorn/cmd_capture_launch.cpp for why it is a program of its own).
#include "tools/capture/capture.h"

int main(int argc, char** argv) { return captureIntro(argc, argv); }
