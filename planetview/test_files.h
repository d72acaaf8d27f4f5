// Helpers the planetview tests share: a scratch folder, whole-file reads and
// writes, decoders for what the writers produce (through libpng and giflib),
// and gushes compiled from sampled or constructed pixel tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gush/reader.h"
#include "planetview/input_files.h"
#include "viewgen/sampling.h"

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  std::string path(const std::string& name) const { return root_ + "/" + name; }
  std::vector<std::string> names() const;  // what the folder holds, sorted

 private:
  std::string root_;
};

std::vector<uint8_t> read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::vector<uint8_t>& data);
bool file_exists(const std::string& path);

struct DecodedPng {
  bool ok = false;
  bool colour_mapped = false;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel
};
DecodedPng decode_png(const std::vector<uint8_t>& png);

struct DecodedGif {
  bool ok = false;
  int width = 0;
  int height = 0;
  bool loops_forever = false;  // a NETSCAPE2.0 block with repeat count 0
  std::vector<std::vector<uint8_t>> frames;  // indices, as the file holds them
  std::vector<int> delays;                   // centiseconds, one a frame
  std::vector<std::vector<uint8_t>> colours;  // the global table, 3 bytes each
};
DecodedGif decode_gif(const std::vector<uint8_t>& gif);

// A map whose every byte is a height class, mixed enough that a wrong cell
// shows: class 1 + (a hash of the index) % 80.
std::vector<uint8_t> make_test_map();

// The sampled pixel table of a view, and the gush compiled from a table.
PixelTable sample_view(int radius, int phi, int theta);
std::vector<uint8_t> compile_table(int radius, const PixelTable& table);
Gush decode(const std::vector<uint8_t>& file);
