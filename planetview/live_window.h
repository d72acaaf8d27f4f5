// The window of planetview live, over SDL2: one resizable window whose
// streaming texture is refreshed from the screen of the run every frame at
// the desktop's refresh, keys from the keyboard (or from a replay script)
// handed to the run, and the run's lines printed. A run that is no replay
// says on standard error, once its window is open, which key shows the
// help, unless quiet.
#pragma once

#include <string>

#include "planetview/live_options.h"

// Runs planetview live. Returns true when it ended by a key, the close
// button or --frames; false with error holding one line (without the
// program's name) when the map cannot be read, no real display opens
// ("live: no display") or the screenshot cannot be written. A failed save by
// key is printed on standard error and the run goes on.
bool run_live(const LiveOptions& options, std::string* error);
