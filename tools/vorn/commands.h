#pragma once

// Subcommands of the `vorn` tool. Each gets the arguments after its name
// (argv[0] is the subcommand itself) and returns the process exit status:
// 0 on success only.
int runLog(int argc, char** argv);
int runTextures(int argc, char** argv);
int runMeshes(int argc, char** argv);
int runFrame(int argc, char** argv);
int runSong(int argc, char** argv);
// vorn song check: the argument after "check" is argv[1].
int runSongCheck(int argc, char** argv);
int runPlay(int argc, char** argv);
int runPreviewCommand(int argc, char** argv);
// vorn scene text / bytes: the scene as source and back.
int runScene(int argc, char** argv);
// Runs vorn-capture; says so and fails in a build without it.
int runCapture(int argc, char** argv);
