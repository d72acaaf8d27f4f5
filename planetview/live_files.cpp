/*
 * Turns what is on show into files and turns one frame's keys into changes of state, saves and
 * requests for the window. Each key goes through apply_scene_key first, and the effect it reports
 * decides whether files are written at once or a flag is left for after the frame is drawn.
 * Messages are handed back as text and nothing is printed here.
 */
#include "planetview/live_files.h"

#include <cstdio>
#include <filesystem>

#include "common/options.h"
#include "common/save.h"
#include "planetview/png_writer.h"

namespace {

constexpr int kMaxPictures = 1000;

std::string saver_reason(const char* path) {
  return quote_name(path) + ": cannot write: " + save_reason(file_error);
}

}  // namespace

bool save_screen_png(const char* path, const uint8_t screen[kScreenPixels], std::string* error) {
  std::vector<uint8_t> png;
  // The encoder's own reason knows nothing of the file, so the path is put in front of it.
  if (!encode_png(screen, kScreenWidth, kScreenHeight, &png, error)) {
    *error = quote_name(path) + ": " + *error;
    return false;
  }
  if (!save_whole_file(path, png.data(), png.size())) {
    *error = saver_reason(path);
    return false;
  }
  return true;
}

bool save_scene(const LiveScene& scene, const LiveState& state, const char* map_path, const char* gush_path,
                std::string* report, std::string* error) {
  if (!save_block(map_path, scene.map, kMapSize)) {
    *error = saver_reason(map_path);
    return false;
  }
  if (!save_block(gush_path, scene.gush_file.data(), static_cast<uint16_t>(scene.gush_file.size()))) {
    *error = saver_reason(gush_path);
    return false;
  }
  // The report is filled only once both files are written. If the second fails, the first stays on
  // disk and report keeps its old content.
  report->clear();
  if (!state.map_given)
    *report += quote_name(map_path) + ": " + mapgen_command_line(state.seed) + "\n";
  *report += quote_name(gush_path) + ": " + viewgen_command_line(state.view) + "\n";
  return true;
}

bool apply_frame_keys(const std::vector<LiveKey>& keys, LiveState* state, LiveScene* scene,
                      FrameRequests* requests, std::string* error) {
  for (LiveKey key : keys) {
    LiveEffect effect = LiveEffect::kNone;
    if (!apply_scene_key(key, state, scene, &effect, error))
      return false;
    switch (effect) {
      case LiveEffect::kSave: {
        std::string report, reason;
        // Saving here, inside the loop, writes the scene as it stands after this key; a later key
        // of the same frame cannot alter what was saved.
        if (save_scene(*scene, *state, kLiveMapFile, kLiveGushFile, &report, &reason))
          requests->out += report;
        else
          requests->errors.push_back(reason);
        break;
      }
      case LiveEffect::kPicture: requests->picture = true; break;
      case LiveEffect::kQuit: requests->quit = true; break;
      case LiveEffect::kNone:
      case LiveEffect::kNewMap:
      case LiveEffect::kNewView: break;
    }
  }
  return true;
}

std::string next_picture_name() {
  for (int n = 0; n < kMaxPictures; ++n) {
    char name[32];
    // Three digits cover 0 to 999, which matches kMaxPictures, and the 14 characters fit the
    // buffer with room to spare.
    snprintf(name, sizeof name, "planet-%03d.png", n);
    std::error_code failure;
    // A name whose lookup fails is passed over like a taken one, so a folder that cannot be
    // examined ends in the empty string.
    if (!std::filesystem::exists(name, failure) && !failure)
      return name;
  }
  return "";
}
