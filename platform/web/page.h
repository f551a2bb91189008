#pragma once

// What the page around the program asked for in its address.
namespace platform::page {

// `?t=SECONDS`: one still frame at that time, with no question and no sound.
// Negative when the page shows the whole run.
double stillTime();
inline bool showsStill() { return stillTime() >= 0.0; }

// `?memory=client`: the renderer keeps the geometry in its own memory and
// streams it at each draw, as the desktop does without buffer objects.
bool wantsClientMemory();

}  // namespace platform::page
