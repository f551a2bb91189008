#pragma once

// Plays the song held in the program on the audio device handed in with
// setAudioDevice (music/output.h), at kMusicRate, from the output thread.
// Prints "Error upon initialization" when the device cannot be opened and
// "Error loading song" when the song does not load; the program then runs
// silent. Called once; the song plays until the process ends.
void startMusic();
