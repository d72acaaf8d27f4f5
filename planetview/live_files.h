// What planetview live writes: the map and the gush on show, the screen as a
// PNG, and the keys of one frame with the saving they ask for. Kept apart
// from live.h, whose state machine and scene the web page runs without a
// file system to save to or a PNG encoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "planetview/live.h"

// Saves the screen as a 320 x 200 PNG at path, whole or not at all. Returns
// false with error ("PATH: cannot write: REASON") when it could not.
bool save_screen_png(const char* path, const uint8_t screen[kScreenPixels], std::string* error);

// Saves the map and the gush of scene as map_path and gush_path, each whole
// or not at all. On success report holds the lines to print: each file with
// the command that makes it, the map's only when it came from the seed.
// Returns false with error holding the saver's reason for the first file
// that could not be written.
bool save_scene(const LiveScene& scene, const LiveState& state, const char* map_path, const char* gush_path,
                std::string* report, std::string* error);

constexpr const char* kLiveMapFile = kMapFileName;
constexpr const char* kLiveGushFile = kGushFileName;

// What the keys of one frame leave to the window: lines for standard output,
// reasons for standard error (one line each, without the program's name),
// and whether to save the frame as a picture or quit after showing it.
struct FrameRequests {
  std::string out;
  std::vector<std::string> errors;
  bool picture = false;
  bool quit = false;
};

// Applies the keys of one frame in order before it is drawn, so that the
// frame shows them: the map is remade or the view recompiled as each key
// asks, and `s` saves kLiveMapFile and kLiveGushFile in the current folder
// at once (a failure goes to requests->errors and the run goes on). Returns
// false with error filled only when a view cannot be compiled.
bool apply_frame_keys(const std::vector<LiveKey>& keys, LiveState* state, LiveScene* scene,
                      FrameRequests* requests, std::string* error);

// "planet-000.png", or the next number when that name is taken in the
// current folder; empty when all thousand are.
std::string next_picture_name();
