#pragma once

// `vorn capture`: the intro with its music into a video file. Gets the
// arguments after the command's name (argv[0] is the command itself) and
// returns the exit status: 0 on success only, 130 when interrupted.
int captureIntro(int argc, char** argv);
