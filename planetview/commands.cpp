#include "planetview/commands.h"

#include <cassert>
#include <cstdio>

#include "common/console.h"
#include "common/options.h"
#include "common/save.h"
#include "planetview/cycles.h"
#include "planetview/dump.h"
#include "planetview/gif_writer.h"
#include "planetview/import.h"
#include "planetview/pictures.h"
#include "planetview/png_writer.h"
#include "planetview/wide_pictures.h"
#include "viewgen/dialogue.h"

namespace {

bool write_picture(const PlanetviewOptions& options, int width, int height, const std::vector<uint8_t>& bytes,
                   std::string* error) {
  const char* path = options.output_path.c_str();
  if (options.output_path == kStandardStream) {
    std::string reason;
    ConsoleResult result = console_write(bytes.data(), bytes.size(), &reason);
    // A reader that went away is the pipe's choice, not a fault of the
    // picture: the console has noted it, and the run ends as pipes end.
    if (result == ConsoleResult::kReaderGone)
      return true;
    if (result == ConsoleResult::kFailed) {
      *error = "standard output: cannot write: " + reason;
      return false;
    }
    // Standard output holds the picture, so its line goes beside it.
    if (!options.quiet)
      fprintf(stderr, "standard output: %d x %d pixels, %zu bytes\n", width, height, bytes.size());
    return true;
  }
  if (!save_whole_file(path, bytes.data(), bytes.size())) {
    *error = quote_name(path) + ": cannot write: " + save_reason(file_error);
    return false;
  }
  console_print("%s: %d x %d pixels, %zu bytes\n", quote_name(path).c_str(), width, height, bytes.size());
  return true;
}

bool write_png(const PlanetviewOptions& options, const Picture& picture, std::string* error) {
  std::vector<uint8_t> png;
  if (!encode_png(picture.pixels.data(), picture.width, picture.height, &png, error)) {
    *error = quote_name(options.output_path) + ": " + *error;
    return false;
  }
  return write_picture(options, picture.width, picture.height, png, error);
}

bool run_map(const PlanetviewOptions& options, std::string* error) {
  int width = options.width;
  std::vector<uint8_t> png;
  if (options.seed_given) {
    if (options.heights)
      encode_wide_heights(options.seed, width, &png);
    else
      encode_wide_map(options.seed, width, &png);
    return write_picture(options, width, width / 2, png, error);
  }
  uint8_t map[kMapSize];
  if (!load_map(options.map_path.c_str(), map, error))
    return false;
  if (!options.width_given)
    return write_png(options, make_map_picture(map, options.scale), error);
  encode_scaled_map(map, width, &png);
  return write_picture(options, width, width / 2, png, error);
}

bool run_globe(const PlanetviewOptions& options, std::string* error) {
  ViewParameters settled = settle_view_parameters(options.radius, options.phi, options.theta);
  GlobeView view = {.radius = settled.radius,
                    .phi = settled.phi,
                    .theta = settled.theta,
                    .turn = options.turn,
                    .size = options.size};
  std::vector<uint8_t> png;
  if (options.seed_given) {
    encode_seed_globe(options.seed, view, &png);
  } else {
    uint8_t map[kMapSize];
    if (!load_map(options.map_path.c_str(), map, error))
      return false;
    encode_globe(map, kMapColumns, view, &png);
  }
  return write_picture(options, view.size, view.size, png, error);
}

bool load_both(const PlanetviewOptions& options, uint8_t map[kMapSize], Gush* gush, std::string* error) {
  return load_map(options.map_path.c_str(), map, error) && load_gush(options.gush_path.c_str(), gush, error);
}

bool run_disc(const PlanetviewOptions& options, std::string* error) {
  uint8_t map[kMapSize];
  Gush gush;
  if (!load_both(options, map, &gush, error))
    return false;
  Picture picture = make_disc_picture(gush, map, options.turn, options.scale);
  return write_png(options, picture, error);
}

bool run_spin(const PlanetviewOptions& options, std::string* error) {
  uint8_t map[kMapSize];
  Gush gush;
  if (!load_both(options, map, &gush, error))
    return false;
  const char* path = options.output_path.c_str();
  std::vector<uint8_t> gif;
  if (!encode_spin(gush, map, options.frames, options.delay_ms, options.scale, &gif, error)) {
    *error = quote_name(path) + ": " + *error;
    return false;
  }
  int side = disc_side(gush, options.scale);
  return write_picture(options, side, side, gif, error);
}

bool run_dump(const PlanetviewOptions& options, std::string* error) {
  Gush gush;
  if (!load_gush(options.gush_path.c_str(), &gush, error))
    return false;
  console_print("%s", describe_gush(quote_name(options.gush_path).c_str(), gush, options.code).c_str());
  if (options.cycles)
    console_print("%s", describe_cycles(gush).c_str());
  return true;
}

}  // namespace

bool run_planetview(const PlanetviewOptions& options, std::string* error) {
  if (options.command == PlanetviewCommand::kMap)
    return run_map(options, error);
  if (options.command == PlanetviewCommand::kGlobe)
    return run_globe(options, error);
  if (options.command == PlanetviewCommand::kDisc)
    return run_disc(options, error);
  if (options.command == PlanetviewCommand::kSpin)
    return run_spin(options, error);
  if (options.command == PlanetviewCommand::kImport)
    return import_map_file(options.picture_path.c_str(), options.output_path,
                           {.stretch = options.stretch, .sea_level = options.sea_level}, error);
  assert(options.command == PlanetviewCommand::kDump);
  return run_dump(options, error);
}

bool encode_spin(const Gush& gush, const uint8_t map[kMapSize], int frames, int delay_ms, int scale,
                 std::vector<uint8_t>* gif, std::string* error) {
  DisplayMemory memory;
  prepare_display(map, &memory);
  GifLayout layout;
  layout.width = layout.height = disc_side(gush, scale);
  layout.frame_count = frames;
  layout.delay_centiseconds = delay_ms / kMillisecondsPerTick;
  auto fill = [&](int frame, uint8_t* pixels) {
    draw_disc(gush, spin_turn(frame, frames), scale, &memory, pixels);
  };
  return encode_gif(layout, fill, gif, error);
}
