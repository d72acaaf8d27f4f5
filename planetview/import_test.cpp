#include "planetview/import.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

// jpeglib.h takes size_t and FILE from headers included before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/palette.h"
#include "mapgen/map_maker.h"
#include "testing/pictures.h"
#include "testing/scratch.h"

namespace {

// The samples of one pixel (grey or palette index first, alpha last).
using Samples = std::array<uint16_t, 4>;
using PixelFunction = std::function<Samples(uint32_t x, uint32_t y)>;

// The default size gives one pixel to each map cell, so a test that keeps it can compare cell (x,
// y) with pixel (x, y) directly.
struct PngSpec {
  uint32_t width = 256;
  uint32_t height = 128;
  int colour_type = PNG_COLOR_TYPE_GRAY;
  int depth = 8;
  bool interlaced = false;
  std::vector<png_color> palette;
  std::vector<uint8_t> transparency;  // a tRNS chunk for a palette picture
  bool grey_transparency = false;     // a tRNS chunk naming grey level 0
};

// Grey and palette pictures fall through to 1: a palette pixel is a single index, whatever colour
// it stands for.
int channels_of(int colour_type) {
  switch (colour_type) {
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
  }
  return 1;
}

// The io pointer is the vector that write_picture gave to png_set_write_fn. libpng hands the file
// over in pieces, so each call adds to the end.
void append_bytes(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Given no flush function, libpng would fall back on its own, which takes the io pointer for a
// FILE; here that pointer is a vector.
void flush_nothing(png_structp) {}

// The pixel function is asked for each pixel again in every interlace pass, so it must give the
// same samples each time for the same x and y.
void write_picture(png_structp png, png_infop info, const PngSpec& layout, const PixelFunction& pixel,
                   std::vector<uint8_t>* out) {
  const size_t channels = static_cast<size_t>(channels_of(layout.colour_type));
  const size_t sample_bytes = layout.depth == 16 ? 2 : 1;
  std::vector<uint8_t> row(layout.width * channels * sample_bytes);
  png_set_write_fn(png, out, append_bytes, flush_nothing);
  // The level changes only the size of the file and the time spent on it, not the samples that
  // come back.
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, layout.width, layout.height, layout.depth, layout.colour_type,
               layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!layout.palette.empty())
    png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
  if (!layout.transparency.empty())
    png_set_tRNS(png, info, layout.transparency.data(), static_cast<int>(layout.transparency.size()),
                 nullptr);
  // The key is all zero, so the chunk names grey level 0 as transparent. An import that ignores
  // transparency still counts those pixels as level 0.
  png_color_16 grey_key = {};
  if (layout.grey_transparency)
    png_set_tRNS(png, info, nullptr, 0, &grey_key);
  png_write_info(png, info);
  // This has to follow png_write_info, which sets up the depth that the packing starts from.
  if (layout.depth < 8)
    png_set_packing(png);
  // Adam7 gives 7 passes, a plain picture 1. The loop offers full rows in each pass and libpng
  // picks out the pixels that belong to it.
  int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass) {
    for (uint32_t y = 0; y < layout.height; ++y) {
      for (uint32_t x = 0; x < layout.width; ++x) {
        Samples samples = pixel(x, y);
        for (size_t c = 0; c < channels; ++c) {
          uint8_t* at = &row[(x * channels + c) * sample_bytes];
          if (sample_bytes == 2) {
            // PNG stores 16-bit samples high byte first, whatever the machine's own order.
            at[0] = static_cast<uint8_t>(samples[c] >> 8);
            at[1] = static_cast<uint8_t>(samples[c]);
          } else {
            at[0] = static_cast<uint8_t>(samples[c]);
          }
        }
      }
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, info);
}

// Encodes the picture row by row with libpng; empty when libpng refuses.
// Samples below 8 bits go one to a byte and libpng packs them.
std::vector<uint8_t> encode(const PngSpec& layout, const PixelFunction& pixel) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)))
    out.clear();
  else
    write_picture(png, info, layout, pixel, &out);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A chunk with its length and CRC, for pictures libpng would not write.
void append_chunk(std::vector<uint8_t>* out, const char* type, const std::vector<uint8_t>& data) {
  auto put32 = [&](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
      out->push_back(static_cast<uint8_t>(v >> shift));
  };
  put32(static_cast<uint32_t>(data.size()));
  // The CRC covers the type and the data but not the length, so the start is taken after the
  // length has gone out.
  size_t start = out->size();
  out->insert(out->end(), type, type + 4);
  out->insert(out->end(), data.begin(), data.end());
  put32(static_cast<uint32_t>(crc32(0, out->data() + start, static_cast<uInt>(out->size() - start))));
}

// A PNG put together chunk by chunk, for what libpng would not write: an
// 8-bit picture of one colour type whose rows (each its filter byte and
// samples) are deflated with tail zeros after them in the same stream, the
// chunks of before between the header and the image data.
struct Crafted {
  uint32_t width = 0;
  uint32_t height = 0;
  uint8_t colour_type = PNG_COLOR_TYPE_GRAY;
  std::vector<uint8_t> rows;
  size_t tail = 0;
  std::vector<std::pair<const char*, std::vector<uint8_t>>> before;
};

std::vector<uint8_t> craft(const Crafted& c) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> header;
  for (uint32_t v : {c.width, c.height}) {
    for (int shift = 24; shift >= 0; shift -= 8)
      header.push_back(static_cast<uint8_t>(v >> shift));
  }
  header.insert(header.end(), {8, c.colour_type, 0, 0, 0});
  append_chunk(&out, "IHDR", header);
  for (const auto& [type, data] : c.before)
    append_chunk(&out, type, data);
  z_stream stream = {};
  EXPECT_EQ(deflateInit(&stream, Z_DEFAULT_COMPRESSION), Z_OK);
  std::vector<uint8_t> packed;
  std::vector<uint8_t> zeros(1 << 20, 0);
  auto pack = [&](const uint8_t* data, size_t size, int flush) {
    stream.next_in = const_cast<uint8_t*>(data);
    stream.avail_in = static_cast<uInt>(size);
    uint8_t buffer[1 << 16];
    do {
      stream.next_out = buffer;
      stream.avail_out = sizeof buffer;
      deflate(&stream, flush);
      packed.insert(packed.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
    } while (stream.avail_out == 0);
  };
  pack(c.rows.data(), c.rows.size(), Z_NO_FLUSH);
  for (size_t left = c.tail; left > 0; left -= std::min(left, zeros.size()))
    pack(zeros.data(), std::min(left, zeros.size()), Z_NO_FLUSH);
  pack(nullptr, 0, Z_FINISH);
  deflateEnd(&stream);
  constexpr size_t kChunk = 1 << 16;
  for (size_t at = 0; at < packed.size(); at += kChunk) {
    auto begin = packed.begin() + static_cast<std::ptrdiff_t>(at);
    append_chunk(&out, "IDAT",
                 std::vector<uint8_t>(begin, begin + static_cast<std::ptrdiff_t>(
                                                         std::min(kChunk, packed.size() - at))));
  }
  append_chunk(&out, "IEND", {});
  return out;
}

// The rows of a grey picture of level(x, y), each after its filter byte 0.
template <typename Level>
std::vector<uint8_t> grey_rows(uint32_t width, uint32_t height, Level level) {
  std::vector<uint8_t> rows;
  for (uint32_t y = 0; y < height; ++y) {
    rows.push_back(0);
    for (uint32_t x = 0; x < width; ++x)
      rows.push_back(static_cast<uint8_t>(level(x, y)));
  }
  return rows;
}

// A grey 8-bit PNG that claims width x height pixels and holds one short
// stream of image data: enough for libpng to pass its header.
std::vector<uint8_t> claiming(uint32_t width, uint32_t height) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> header;
  for (uint32_t v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8)
      header.push_back(static_cast<uint8_t>(v >> shift));
  }
  // Depth 8, colour type 0 for grey, then compression, filter and interlace methods 0. With the
  // two sizes this makes the 13 bytes an IHDR must hold.
  header.insert(header.end(), {8, 0, 0, 0, 0});
  append_chunk(&out, "IHDR", header);
  // Far less than a large picture needs: a row 23170 pixels wide takes 23171 bytes with its filter
  // byte, so the data ends within the first row.
  std::vector<uint8_t> zeros(64, 0);
  std::vector<uint8_t> packed(compressBound(zeros.size()));
  // It goes in as the room available and comes back as the length used, which the resize below
  // cuts the buffer to.
  uLongf packed_size = packed.size();
  compress(packed.data(), &packed_size, zeros.data(), zeros.size());
  packed.resize(packed_size);
  append_chunk(&out, "IDAT", packed);
  append_chunk(&out, "IEND", {});
  return out;
}

// The grey level, out of max, that the map maker's rescale of 0..max takes
// to class c: ceil((c - 1) * max / 79).
uint16_t level_of_class(int c, int max) { return static_cast<uint16_t>(((c - 1) * max + 78) / 79); }

// The level fills the three colour samples, so one function serves grey and RGB pictures;
// write_picture reads only as many samples as the colour type has.
Samples grey(uint16_t level) { return {level, level, level, 0}; }

std::vector<uint8_t> real_map(uint16_t seed) {
  std::vector<uint8_t> map(kMapSize);
  make_map(seed, map.data());
  return map;
}

// Each test gets its own folder and buffers, but one test may call run many times. The picture
// file, map_ and error_ are renewed on each call, while facts_ is handed on as the last import
// left it.
class ImportTest : public testing::Test {
 protected:
  ImportResult run(const std::vector<uint8_t>& png, const ImportOptions& options = ImportOptions()) {
    std::string path = folder_.path("picture.png");
    // An ASSERT would not compile here, as it returns without a value and run has a result to
    // give.
    EXPECT_TRUE(write_bytes(path, png));
    // 0xee is 238, above the highest class, so a cell the import did not write can be told from
    // any real one.
    memset(map_, 0xee, sizeof map_);
    error_.clear();
    return import_picture(path.c_str(), options, map_, &facts_, &error_);
  }

  // A vector compares by content in one EXPECT_EQ, which the bare array would not.
  std::vector<uint8_t> map() const { return std::vector<uint8_t>(map_, map_ + kMapSize); }

  // Error lines start with this name, so it has to stay the same as the one run writes to.
  std::string path() const { return folder_.path("picture.png"); }

  ScratchFolder folder_;
  uint8_t map_[kMapSize] = {};
  PictureFacts facts_;
  std::string error_;
};

// The import stretches the lowest cell to class 1 and the highest to 80. A map that spans less,
// say 5 to 60, would come back stretched, so only one that holds both ends can be expected back
// unchanged.
bool holds_both_ends(const std::vector<uint8_t>& map) {
  bool lowest = false;
  bool highest = false;
  for (uint8_t c : map) {
    lowest |= c == kLowestClass;
    highest |= c == kHighestClass;
  }
  return lowest && highest;
}

TEST_F(ImportTest, ClassesAsGreyLevelsComeBackExactly) {
  for (uint16_t seed : std::initializer_list<uint16_t>{1, 4321}) {
    std::vector<uint8_t> expected = real_map(seed);
    ASSERT_TRUE(holds_both_ends(expected)) << "seed " << seed;
    // With blocks of 2 each cell is drawn as four equal pixels, whose average is the level itself,
    // so the same map must come back.
    for (uint32_t block : {1u, 2u}) {
      for (int depth : {8, 16}) {
        PngSpec layout;
        layout.width = 256 * block;
        layout.height = 128 * block;
        layout.depth = depth;
        int max = depth == 16 ? 65535 : 255;
        ASSERT_EQ(run(encode(layout,
                             [&](uint32_t x, uint32_t y) {
                               // In blocks of 2, pixel (5, 3) belongs to column 2 of row 1, cell
                               // 258. level_of_class gives the smallest level that still truncates
                               // to the class: for class 2 of 255 it is 4, as 79 * 4 / 255 is 1
                               // while 79 * 3 / 255 is 0.
                               return grey(level_of_class(expected[(y / block) * 256 + x / block], max));
                             })),
                  ImportResult::kDone)
            << error_;
        ASSERT_EQ(map(), expected) << "seed " << seed << ", " << block << " x " << block << ", " << depth
                                   << " bits";
      }
    }
  }
}

TEST_F(ImportTest, FineStripesAverageToAUniformMap) {
  const std::vector<uint8_t> uniform(kMapSize, kLowestClass);
  // At 1024 x 512 a cell covers 4 x 4 pixels, and each pattern puts 255 in exactly 8 of the 16.
  // Every cell then has the same sum, and a map of one level is all class 1.
  const PixelFunction kPatterns[] = {
      [](uint32_t x, uint32_t) { return grey(x % 2 ? 255 : 0); },
      [](uint32_t, uint32_t y) { return grey(y % 2 ? 255 : 0); },
      [](uint32_t x, uint32_t y) { return grey((x + y) % 2 ? 255 : 0); },
      [](uint32_t x, uint32_t) { return grey(x % 4 < 2 ? 255 : 0); },
  };
  PngSpec layout;
  layout.width = 1024;
  layout.height = 512;
  for (size_t i = 0; i < std::size(kPatterns); ++i) {
    ASSERT_EQ(run(encode(layout, kPatterns[i])), ImportResult::kDone) << error_;
    EXPECT_EQ(map(), uniform) << "pattern " << i;
  }
}

TEST_F(ImportTest, ASmallPictureGivesBlocksOfCells) {
  PngSpec layout;
  layout.width = 128;
  layout.height = 64;
  // 7 and 80 share no factor, so the 128 pixels of a row run through all 80 classes. Both ends are
  // therefore present and the classes come back unstretched.
  auto class_at = [](uint32_t x, uint32_t y) { return static_cast<int>(1 + (x * 7 + y * 13) % 80); };
  ASSERT_EQ(run(encode(layout,
                       [&](uint32_t x, uint32_t y) { return grey(level_of_class(class_at(x, y), 255)); })),
            ImportResult::kDone)
      << error_;
  for (uint32_t row = 0; row < kMapRows; ++row) {
    // A pixel covers 2 x 2 cells here, so halving the cell's row and column finds its pixel.
    for (uint32_t column = 0; column < kMapColumns; ++column)
      ASSERT_EQ(map_[row * kMapColumns + column], class_at(column / 2, row / 2)) << row << "," << column;
  }
}

// Each cell shares its area with the pixels it covers: at 1.5 pixels a cell,
// columns 0, 255, 0, 255, ... average to 85, 85, 170, 170, ..., which no
// nearest pixel and no whole-pixel weight gives.
TEST_F(ImportTest, PixelsCountWithTheAreaTheyShare) {
  PngSpec layout;
  layout.width = 384;
  layout.height = 192;
  ASSERT_EQ(run(encode(layout, [](uint32_t x, uint32_t) { return grey(x % 2 ? 255 : 0); })),
            ImportResult::kDone);
  // Cell 0 takes pixel 0 and half of pixel 1, (0 + 127.5) / 1.5 = 85; cell 2 takes pixel 3 and
  // half of pixel 4, (255 + 0) / 1.5 = 170. With only these two averages the lower becomes class 1
  // and the higher 80. The rows are all alike, so one is enough to look at.
  for (int column = 0; column < kMapColumns; ++column)
    ASSERT_EQ(map_[77 * kMapColumns + column], column % 4 < 2 ? kLowestClass : kHighestClass) << column;

  // The smallest picture: each pixel is half of the planet.
  layout.width = 2;
  layout.height = 1;
  ASSERT_EQ(run(encode(layout, [](uint32_t x, uint32_t) { return grey(x ? 200 : 10); })),
            ImportResult::kDone);
  for (int row = 0; row < kMapRows; ++row) {
    for (int column = 0; column < kMapColumns; ++column)
      ASSERT_EQ(map_[row * kMapColumns + column], column < 128 ? kLowestClass : kHighestClass);
  }
}

// Every colour type and depth libpng reads, interlaced or not, with alpha
// and transparency that make no difference: the picture holds levels whose
// classes are known from its own samples.
TEST_F(ImportTest, EveryColourTypeAndDepth) {
  struct Case {
    int colour_type;
    int depth;
  };
  const Case kCases[] = {
      {PNG_COLOR_TYPE_GRAY, 1},        {PNG_COLOR_TYPE_GRAY, 2},       {PNG_COLOR_TYPE_GRAY, 4},
      {PNG_COLOR_TYPE_GRAY, 8},        {PNG_COLOR_TYPE_GRAY, 16},      {PNG_COLOR_TYPE_GRAY_ALPHA, 8},
      {PNG_COLOR_TYPE_GRAY_ALPHA, 16}, {PNG_COLOR_TYPE_RGB, 8},        {PNG_COLOR_TYPE_RGB, 16},
      {PNG_COLOR_TYPE_RGB_ALPHA, 8},   {PNG_COLOR_TYPE_RGB_ALPHA, 16}, {PNG_COLOR_TYPE_PALETTE, 1},
      {PNG_COLOR_TYPE_PALETTE, 2},     {PNG_COLOR_TYPE_PALETTE, 4},    {PNG_COLOR_TYPE_PALETTE, 8},
  };
  const std::vector<uint8_t> pattern = real_map(1);
  for (const Case& c : kCases) {
    for (bool interlaced : {false, true}) {
      bool palette = c.colour_type == PNG_COLOR_TYPE_PALETTE;
      // 1, 2 and 4 bits hold 2, 4 and 16 levels; the wider samples every class.
      int levels = c.depth < 8 ? 1 << c.depth : 80;
      // Palette entries have 8 bits whatever the depth of the index, so their levels run to 255
      // even in a 1-bit picture.
      int max = (palette ? 255 : (1 << c.depth) - 1);
      // Below 8 bits the levels are spread evenly over 0..max: a 2-bit palette gets 0, 85, 170 and
      // 255, while a 2-bit grey picture keeps 0 to 3. With 80 levels, v is a class less one.
      auto sample_of = [&](int v) {
        return levels == 80 ? level_of_class(v + 1, max) : static_cast<uint16_t>(v * max / (levels - 1));
      };
      PngSpec layout;
      layout.colour_type = c.colour_type;
      layout.depth = c.depth;
      layout.interlaced = interlaced;
      // The entries are greys, so the luma equals the level and the classes stay predictable.
      // Their alphas differ from entry to entry, and would shift the result if they were counted.
      if (palette) {
        for (int v = 0; v < levels; ++v) {
          uint8_t g = static_cast<uint8_t>(sample_of(v));
          layout.palette.push_back(png_color{g, g, g});
          layout.transparency.push_back(static_cast<uint8_t>(v * 37));
        }
      }
      layout.grey_transparency = c.colour_type == PNG_COLOR_TYPE_GRAY;
      uint16_t alpha_max = static_cast<uint16_t>((1 << c.depth) - 1);
      auto pixel = [&](uint32_t x, uint32_t y) {
        // Folds the pattern's classes onto the levels at hand: class 80 at 4 bits gives 79 % 16 =
        // 15, the top level.
        int v = (pattern[y * 256 + x] - 1) % levels;
        // A palette picture stores the index, and its level comes from the table filled above.
        uint16_t s = palette ? static_cast<uint16_t>(v) : sample_of(v);
        uint16_t alpha = static_cast<uint16_t>((x * 31 + y * 17) & alpha_max);
        int channels = channels_of(c.colour_type);
        Samples samples = grey(s);
        // Alpha takes the last channel, so in a grey picture with alpha it replaces the second
        // copy of the level that grey put there.
        if (channels == 2 || channels == 4)
          samples[static_cast<size_t>(channels - 1)] = alpha;
        return samples;
      };
      std::string label = "type " + std::to_string(c.colour_type) + ", " + std::to_string(c.depth) + " bits" +
                          (interlaced ? ", interlaced" : "");
      ASSERT_EQ(run(encode(layout, pixel)), ImportResult::kDone) << label << ": " << error_;
      // The facts give the depth stored in the file, not the 8 bits that smaller samples are
      // expanded to.
      EXPECT_EQ(facts_.bit_depth, c.depth) << label;
      bool both_ends = false;
      for (size_t i = 0; i < pattern.size(); ++i) {
        int v = (pattern[i] - 1) % levels;
        // The linear rule applied to v: at 2 bits, v = 1 gives 1 + 79 / 3 = 27, the same as its
        // expanded level, 1 + 79 * 85 / 255.
        int expected = levels == 80 ? v + 1 : 1 + 79 * v / (levels - 1);
        ASSERT_EQ(map_[i], expected) << label << " at " << i;
        both_ends |= v == levels - 1;
      }
      // The expected classes hold only if some cell has the top level, because the import takes
      // the highest cell present for class 80.
      ASSERT_TRUE(both_ends) << label;
    }
  }
}

// Black, red, green, blue and white in bands: Rec. 709's luma takes them to
// 0, 2126, 7152, 722 and 10000 of 10000, so classes 1, 17, 57, 6 and 80
// (Rec. 601's weights would give 24, 47 and 10 for the colours).
TEST_F(ImportTest, ColoursCountByTheirLuma) {
  const Samples kColours[] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 1, 1, 0}};
  // Each is 1 + 79 * luma / 10000, truncated: red gives 1 + 16.8, so 17, and green 1 + 56.5, so
  // 57. Black and white supply the two ends of the scale.
  const int kClasses[] = {1, 17, 57, 6, 80};
  for (int depth : {8, 16}) {
    for (int colour_type : {PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA, PNG_COLOR_TYPE_PALETTE}) {
      // PNG has no palette pictures deeper than 8 bits.
      if (colour_type == PNG_COLOR_TYPE_PALETTE && depth == 16)
        continue;
      PngSpec layout;
      layout.colour_type = colour_type;
      layout.depth = depth;
      uint16_t full = depth == 16 ? 65535 : 255;
      if (colour_type == PNG_COLOR_TYPE_PALETTE) {
        for (const Samples& colour : kColours) {
          layout.palette.push_back(png_color{static_cast<uint8_t>(colour[0] * 255),
                                             static_cast<uint8_t>(colour[1] * 255),
                                             static_cast<uint8_t>(colour[2] * 255)});
        }
      }
      auto pixel = [&](uint32_t x, uint32_t) {
        // Five bands do not divide 256 evenly: the first has columns 0 to 51 and the last 205 to
        // 255. The check below uses the same formula, so the edges agree.
        uint32_t band = x * 5 / 256;
        if (colour_type == PNG_COLOR_TYPE_PALETTE)
          return Samples{static_cast<uint16_t>(band), 0, 0, 0};
        Samples s = kColours[band];
        // The last sample varies along the row and reaches the file only with the RGB and alpha
        // type, where it must not change the classes.
        return Samples{static_cast<uint16_t>(s[0] * full), static_cast<uint16_t>(s[1] * full),
                       static_cast<uint16_t>(s[2] * full), static_cast<uint16_t>(x * 99)};
      };
      ASSERT_EQ(run(encode(layout, pixel)), ImportResult::kDone) << error_;
      for (int column = 0; column < kMapColumns; ++column)
        ASSERT_EQ(map_[5 * kMapColumns + column], kClasses[column * 5 / 256])
            << "type " << colour_type << ", " << depth << " bits, column " << column;
    }
  }
}

// One level everywhere, at any depth and in any colour, is a flat planet:
// all class 1.
TEST_F(ImportTest, OneLevelIsAllLowestClass) {
  const std::vector<uint8_t> flat(kMapSize, kLowestClass);
  struct Case {
    int colour_type;
    int depth;
    uint16_t level;
  };
  // With the lowest and highest cell equal, the linear rule has a range of zero to divide by, so
  // this case needs an answer of its own at both ends of the scale as well as between them.
  const Case kCases[] = {{PNG_COLOR_TYPE_GRAY, 8, 0},      {PNG_COLOR_TYPE_GRAY, 8, 255},
                         {PNG_COLOR_TYPE_GRAY, 16, 40000}, {PNG_COLOR_TYPE_GRAY, 16, 65535},
                         {PNG_COLOR_TYPE_RGB, 16, 1234},   {PNG_COLOR_TYPE_GRAY, 1, 1}};
  for (const Case& c : kCases) {
    PngSpec layout;
    layout.colour_type = c.colour_type;
    layout.depth = c.depth;
    ASSERT_EQ(run(encode(layout, [&](uint32_t, uint32_t) { return grey(c.level); })), ImportResult::kDone)
        << error_;
    EXPECT_EQ(map(), flat) << c.depth << " bits at " << c.level;
  }
}

// Columns at levels 0..255: below the sea level the sea's classes from 1,
// from the level up the land's from the coast's first class to 80. A 16-bit
// picture takes the level times 257.
TEST_F(ImportTest, SeaLevelMeetsTheCoast) {
  for (int depth : {8, 16}) {
    PngSpec layout;
    layout.depth = depth;
    uint16_t scale = depth == 16 ? 257 : 1;
    ImportOptions options;
    options.sea_level = 100;
    ASSERT_EQ(run(encode(layout,
                         [&](uint32_t x, uint32_t) { return grey(static_cast<uint16_t>(x * scale)); }),
                  options),
              ImportResult::kDone)
        << error_;
    for (int column = 0; column < kMapColumns; ++column) {
      int expected = column < 100 ? 1 + 34 * column / 100 : kFirstLandClass + 45 * (column - 100) / 155;
      ASSERT_EQ(map_[9 * kMapColumns + column], expected) << depth << " bits, column " << column;
    }
    EXPECT_EQ(map_[99], kFirstLandClass - 1);
    EXPECT_EQ(map_[100], kFirstLandClass);
    EXPECT_EQ(map_[255], kHighestClass);

    // A sea level at the lowest cell's level makes that cell land.
    options.sea_level = 40;
    ASSERT_EQ(run(encode(layout, [&](uint32_t x,
                                     uint32_t) { return grey(static_cast<uint16_t>((40 + x / 2) * scale)); }),
                  options),
              ImportResult::kDone);
    EXPECT_EQ(map_[0], kFirstLandClass);
    EXPECT_EQ(map_[255], kHighestClass);

    // A level below every cell makes all land, one above every cell all sea.
    options.sea_level = 0;
    ASSERT_EQ(run(encode(layout, [&](uint32_t x,
                                     uint32_t) { return grey(static_cast<uint16_t>((x / 2 + 1) * scale)); }),
                  options),
              ImportResult::kDone);
    EXPECT_EQ(map_[0], kFirstLandClass + 45 * 1 / 128);
    EXPECT_EQ(map_[255], kHighestClass);
    options.sea_level = 255;
    ASSERT_EQ(run(encode(layout,
                         [&](uint32_t x, uint32_t) { return grey(static_cast<uint16_t>((x / 2) * scale)); }),
                  options),
              ImportResult::kDone);
    EXPECT_EQ(map_[0], kLowestClass);
    EXPECT_EQ(map_[255], 1 + 34 * 127 / 255);
  }
}

// The sea level's class is where the palette's blues end: blue well above
// red and green (snow is barely bluish).
TEST(SeaClassTest, IsWhereThePaletteLeavesTheSea) {
  constexpr int kMargin = 8;  // of the DAC's 63
  auto blue = [](int c) {
    return kPalette[c][2] > kPalette[c][0] + kMargin && kPalette[c][2] > kPalette[c][1] + kMargin;
  };
  // The two loops together tie kFirstLandClass to the palette: moving the constant or recolouring
  // the classes at the coast without the other makes one of them fail.
  for (int c = kLowestClass; c < kFirstLandClass; ++c)
    EXPECT_TRUE(blue(c)) << c;
  for (int c = kFirstLandClass; c <= kHighestClass; ++c)
    EXPECT_FALSE(blue(c)) << c;
}

TEST_F(ImportTest, TheShapeIsTwoToOneUnlessStretched) {
  PngSpec layout;
  layout.width = 300;
  layout.height = 200;
  // The step at pixel 150 of 300 falls exactly on the edge between cells 127 and 128, so no cell
  // mixes the two levels once the picture is stretched.
  std::vector<uint8_t> png = encode(layout, [](uint32_t x, uint32_t) { return grey(x < 150 ? 0 : 9); });
  EXPECT_EQ(run(png), ImportResult::kNotTwoToOne);
  EXPECT_EQ(error_,
            path() + ": 300 x 200 pixels, not twice as wide as high (--stretch takes it all the same)");
  ImportOptions options;
  options.stretch = true;
  ASSERT_EQ(run(png, options), ImportResult::kDone);
  EXPECT_EQ(map_[127], kLowestClass);
  EXPECT_EQ(map_[128], kHighestClass);
}

// Faults come back as one line, and the map is left as it was.
TEST_F(ImportTest, BadPicturesAreRefusedWithTheirReason) {
  PngSpec layout;
  std::vector<uint8_t> good =
      encode(layout, [](uint32_t x, uint32_t y) { return grey(static_cast<uint16_t>(x ^ y)); });
  std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  std::vector<uint8_t> bad_crc = good;
  size_t idat = std::string(good.begin(), good.end()).find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  uint32_t idat_length = (uint32_t{good[idat - 4]} << 24) | (uint32_t{good[idat - 3]} << 16) |
                         (uint32_t{good[idat - 2]} << 8) | good[idat - 1];
  bad_crc[idat + 4 + idat_length] ^= 0x55;
  std::vector<uint8_t> bad_data = good;
  bad_data[idat + 40] ^= 0x55;
  std::vector<uint8_t> no_end(good.begin(), good.end() - 12);

  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    ImportResult result;
    std::string error;
  };
  const Case kCases[] = {
      {"text",
       {'h', 'e', 'l', 'l', 'o', '\n'},
       ImportResult::kNotPicture,
       ": not a picture import reads (PNG or JPEG)"},
      {"empty", {}, ImportResult::kNotPicture, ": not a picture import reads (PNG or JPEG)"},
      {"GIF",
       {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0},
       ImportResult::kNotPicture,
       ": not a picture import reads (PNG or JPEG)"},
      {"cut", cut, ImportResult::kDamaged, ": a damaged PNG picture: the file ends early"},
      {"crc", bad_crc, ImportResult::kDamaged, ": a damaged PNG picture: IDAT: CRC error"},
      // What the inflater meets first depends on zlib; only the start is fixed.
      {"data", bad_data, ImportResult::kDamaged, ": a damaged PNG picture: IDAT: "},
      {"no end", no_end, ImportResult::kDamaged, ": a damaged PNG picture: the file ends early"},
      {"1 x 1", claiming(1, 1), ImportResult::kTooSmall,
       ": 1 x 1 pixels, too few for a map (at least 2 x 1)"},
      {"huge", claiming(100000, 50000), ImportResult::kTooLarge,
       ": 100000 x 50000 pixels, more than import reads (at most 65536 wide and 268435456 in all)"},
      {"too wide", claiming(65538, 1), ImportResult::kTooLarge,
       ": 65538 x 1 pixels, more than import reads (at most 65536 wide and 268435456 in all)"},
      {"too many", claiming(23172, 11586), ImportResult::kTooLarge,
       ": 23172 x 11586 pixels, more than import reads (at most 65536 wide and 268435456 in all)"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(run(c.file), c.result) << c.what;
    if (c.file == bad_data)
      EXPECT_EQ(error_.substr(0, path().size() + c.error.size()), path() + c.error) << c.what;
    else
      EXPECT_EQ(error_, path() + c.error) << c.what;
    for (uint8_t byte : map_)
      ASSERT_EQ(byte, 0xee) << c.what;
  }

  uint8_t map[kMapSize];
  EXPECT_EQ(import_picture(folder_.path("missing.png").c_str(), ImportOptions(), map, &facts_, &error_),
            ImportResult::kCannotRead);
  EXPECT_EQ(error_, folder_.path("missing.png") + ": cannot open: No such file or directory");
}

// Image data that goes on after the last row, as far as a deflated stream
// of zeros takes it, is not inflated: the picture is taken as it is, even
// when the file ends part way through that stream.
TEST_F(ImportTest, ImageDataAfterTheLastRowIsNotRead) {
  Crafted crafted;
  crafted.width = 512;
  crafted.height = 256;
  crafted.rows = grey_rows(512, 256, [](uint32_t x, uint32_t) { return x / 2; });
  crafted.tail = size_t{128} << 20;
  std::vector<uint8_t> png = craft(crafted);
  EXPECT_LT(png.size(), size_t{1} << 20);
  ASSERT_EQ(run(png), ImportResult::kDone) << error_;
  for (size_t i = 0; i < kMapSize; ++i)
    ASSERT_EQ(map_[i], 1 + 79 * (i % kMapColumns) / 255) << i;

  std::vector<uint8_t> cut(png.begin(), png.end() - 4096);
  ASSERT_EQ(run(cut), ImportResult::kDone) << error_;
  EXPECT_EQ(map_[255], kHighestClass);
}

// An index that the palette does not hold is damage, in the first row as
// in the last.
TEST_F(ImportTest, APaletteIndexPastThePaletteIsDamage) {
  Crafted crafted;
  crafted.width = 256;
  crafted.height = 128;
  crafted.colour_type = PNG_COLOR_TYPE_PALETTE;
  crafted.before = {{"PLTE", {0, 0, 0, 90, 90, 90, 255, 255, 255}}};
  crafted.rows = grey_rows(256, 128, [](uint32_t x, uint32_t) { return x % 3; });
  ASSERT_EQ(run(craft(crafted)), ImportResult::kDone) << error_;
  EXPECT_EQ(map_[0], kLowestClass);
  EXPECT_EQ(map_[2], kHighestClass);
  for (uint32_t last_row : {0u, 127u}) {
    crafted.rows =
        grey_rows(256, 128, [&](uint32_t x, uint32_t y) { return x == 200 && y == last_row ? 3 : x % 3; });
    EXPECT_EQ(run(craft(crafted)), ImportResult::kDamaged) << last_row;
    EXPECT_EQ(error_, path() + ": a damaged PNG picture: a palette index past the palette");
    ASSERT_EQ(map(), std::vector<uint8_t>(kMapSize, 0xee));
  }
}

// Interlaced pictures of every size up to 9 x 9, where passes hold no
// pixel at all, give the map of the same picture read straight.
TEST_F(ImportTest, NarrowInterlacedPicturesAsStraightOnes) {
  ImportOptions options;
  options.stretch = true;
  for (uint32_t width = 2; width <= 9; ++width) {
    for (uint32_t height = 1; height <= 9; ++height) {
      PngSpec layout;
      layout.width = width;
      layout.height = height;
      auto pixel = [](uint32_t x, uint32_t y) {
        return grey(static_cast<uint16_t>((x * 71 + y * 29) % 256));
      };
      ASSERT_EQ(run(encode(layout, pixel), options), ImportResult::kDone) << error_;
      std::vector<uint8_t> straight = map();
      layout.interlaced = true;
      ASSERT_EQ(run(encode(layout, pixel), options), ImportResult::kDone)
          << width << " x " << height << ": " << error_;
      ASSERT_EQ(map(), straight) << width << " x " << height;
    }
  }
}

// The samples libjpeg decodes a JPEG into, as RGB or grey.
std::vector<uint8_t> decode_jpeg(const std::vector<uint8_t>& jpeg, int components) {
  jpeg_decompress_struct cinfo = {};
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, jpeg.data(), jpeg.size());
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  std::vector<uint8_t> samples(size_t{cinfo.output_width} * cinfo.output_height *
                               static_cast<size_t>(components));
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rows[1] = {
        &samples[size_t{cinfo.output_scanline} * cinfo.output_width * static_cast<size_t>(components)]};
    jpeg_read_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return samples;
}

// Levels that are whole classes in flat 8 x 8 blocks come back exactly from
// a grey JPEG and from a colour one, baseline or progressive.
TEST_F(ImportTest, JpegBlocksOfClassLevelsComeBackExactly) {
  std::vector<uint8_t> expected = real_map(4321);
  auto level = [&](uint32_t x, uint32_t y, int) {
    return level_of_class(expected[(y / 8) * 256 + x / 8], 255);
  };
  for (int components : {1, 3}) {
    for (bool progressive : {false, true}) {
      ASSERT_EQ(run(encode_jpeg(2048, 1024, components, progressive, level)), ImportResult::kDone) << error_;
      EXPECT_EQ(map(), expected) << components << " components, progressive " << progressive;
      EXPECT_EQ(facts_.width, 2048u);
      EXPECT_EQ(facts_.bit_depth, 8);
    }
  }
}

// A colour JPEG's heights are the luma of its decoded samples, by the rule
// of every other picture; a grey one's its decoded levels.
TEST_F(ImportTest, JpegHeightsAreThoseOfItsDecodedSamples) {
  auto sample = [](uint32_t x, uint32_t y, int c) {
    return (x * (3 + static_cast<uint32_t>(c)) + y * 5) % 256;
  };
  ImportOptions options;
  options.sea_level = 90;
  for (int components : {1, 3}) {
    std::vector<uint8_t> jpeg = encode_jpeg(512, 256, components, false, sample);
    std::vector<uint8_t> decoded = decode_jpeg(jpeg, components);
    std::vector<uint8_t> expected(kMapSize);
    std::string reason;
    ASSERT_EQ(import_samples(decoded.data(), SampleLayout{512, 256, components, 1}, options, expected.data(),
                             &reason),
              ImportResult::kDone);
    ASSERT_EQ(run(jpeg, options), ImportResult::kDone) << error_;
    EXPECT_EQ(map(), expected) << components << " components";
  }
}

// A damaged or oversized JPEG is refused with one line, its size before any
// decoding, and the map is left as it was.
TEST_F(ImportTest, BadJpegsAreRefusedWithTheirReason) {
  auto sample = [](uint32_t x, uint32_t y, int) { return (x ^ y) & 255; };
  std::vector<uint8_t> good = encode_jpeg(256, 128, 3, false, sample);
  // The frame header: FF C0, length, precision, then height and width.
  size_t frame = 0;
  for (size_t i = 2; i + 8 < good.size(); ++i) {
    if (good[i] == 0xFF && good[i + 1] == 0xC0) {
      frame = i;
      break;
    }
  }
  ASSERT_GT(frame, 0u);
  auto sized = [&](uint16_t width, uint16_t height) {
    std::vector<uint8_t> jpeg = good;
    jpeg[frame + 5] = static_cast<uint8_t>(height >> 8);
    jpeg[frame + 6] = static_cast<uint8_t>(height);
    jpeg[frame + 7] = static_cast<uint8_t>(width >> 8);
    jpeg[frame + 8] = static_cast<uint8_t>(width);
    return jpeg;
  };
  std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  std::vector<uint8_t> no_end(good.begin(), good.end() - 2);
  std::vector<uint8_t> bad_data = good;
  for (size_t i = good.size() / 2; i < good.size() / 2 + 64; ++i)
    bad_data[i] = 0xFF;
  std::vector<uint8_t> bad_marker = good;
  bad_marker[frame + 1] = 0xC3;  // a lossless frame, which libjpeg does not decode

  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    ImportResult result;
    std::string error;
  };
  const Case kCases[] = {
      {"cut", cut, ImportResult::kDamaged, ": a damaged JPEG picture: the file ends early"},
      {"no end", no_end, ImportResult::kDamaged, ": a damaged JPEG picture: the file ends early"},
      {"data", bad_data, ImportResult::kDamaged, ": a damaged JPEG picture: "},
      {"lossless", bad_marker, ImportResult::kDamaged, ": a damaged JPEG picture: "},
      {"start only",
       {0xFF, 0xD8, 0xFF},
       ImportResult::kDamaged,
       ": a damaged JPEG picture: the file ends early"},
      {"huge", sized(60000, 30000), ImportResult::kTooLarge,
       ": 60000 x 30000 pixels, more than import reads (at most 65536 wide and 268435456 in all)"},
      {"one pixel", sized(1, 1), ImportResult::kTooSmall,
       ": 1 x 1 pixels, too few for a map (at least 2 x 1)"},
      {"not two to one", sized(300, 200), ImportResult::kNotTwoToOne,
       ": 300 x 200 pixels, not twice as wide as high (--stretch takes it all the same)"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(run(c.file), c.result) << c.what;
    EXPECT_EQ(error_.substr(0, path().size() + c.error.size()), path() + c.error) << c.what;
    EXPECT_EQ(error_.find('\n'), std::string::npos) << c.what;
    for (uint8_t byte : map_)
      ASSERT_EQ(byte, 0xee) << c.what;
  }
  EXPECT_LT(facts_.peak_bytes, size_t{1} << 20);

  // A progressive picture keeps its scans whole: one whose scans would take
  // more than the import holds is refused before they are read.
  std::vector<uint8_t> progressive = encode_jpeg(256, 128, 3, true, sample);
  for (size_t i = 2; i + 8 < progressive.size(); ++i) {
    if (progressive[i] == 0xFF && progressive[i + 1] == 0xC2) {
      progressive[i + 5] = 11500 >> 8;
      progressive[i + 6] = 11500 & 0xFF;
      progressive[i + 7] = 23000 >> 8;
      progressive[i + 8] = 23000 & 0xFF;
      break;
    }
  }
  EXPECT_EQ(run(progressive), ImportResult::kTooLarge);
  EXPECT_EQ(error_, path() +
                        ": 23000 x 11500 pixels in progressive scans, more than import holds (at most 256 MB "
                        "of them)");
}

// The claimed size is never allocated: a huge header is refused with
// libpng's few structures held, a picture at the limit starts reading with a
// few rows' memory before its data runs out, and no chunk beside the pixels
// is inflated.
TEST_F(ImportTest, MemoryStaysNearAFewRows) {
  // The header alone decides this, and the facts must still give the width it claimed.
  EXPECT_EQ(run(claiming(100000, 50000)), ImportResult::kTooLarge);
  EXPECT_LT(facts_.peak_bytes, size_t{64} << 10);
  EXPECT_EQ(facts_.width, 100000u);

  // 23170 x 11585 is 268424450 pixels, just inside the limit and exactly two to one, so reading
  // starts and fails only when the short data ends. Held whole, the picture would take some 268
  // MB.
  EXPECT_EQ(run(claiming(23170, 11585)), ImportResult::kDamaged) << error_;
  EXPECT_LT(facts_.peak_bytes, size_t{1} << 20);

  // A text chunk that inflates to 4 MB is passed over unread.
  PngSpec small;
  std::vector<uint8_t> plain =
      encode(small, [](uint32_t x, uint32_t) { return grey(static_cast<uint16_t>(x)); });
  std::vector<uint8_t> zeros(4 << 20, 0);
  // The start of a zTXt chunk: a keyword, the zero that ends it and compression method 0. The
  // packed text follows.
  std::vector<uint8_t> text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
  std::vector<uint8_t> packed(compressBound(zeros.size()));
  uLongf packed_size = packed.size();
  ASSERT_EQ(compress(packed.data(), &packed_size, zeros.data(), zeros.size()), Z_OK);
  text.insert(text.end(), packed.begin(), packed.begin() + static_cast<long>(packed_size));
  // IHDR takes 25 bytes: 4 of length, 4 of type, 13 of data and 4 of CRC. The new chunk goes in
  // right after it, ahead of the image data.
  constexpr size_t kAfterHeader = 8 + 25;  // the signature and IHDR
  std::vector<uint8_t> with_text(plain.begin(), plain.begin() + kAfterHeader);
  append_chunk(&with_text, "zTXt", text);
  with_text.insert(with_text.end(), plain.begin() + kAfterHeader, plain.end());
  ASSERT_EQ(run(with_text), ImportResult::kDone) << error_;
  EXPECT_EQ(map_[255], kHighestClass);
  // Inflating the text would need 4 MB, eight times this bound.
  EXPECT_LT(facts_.peak_bytes, size_t{512} << 10);

  // 16 MB of samples read in well under a megabyte.
  PngSpec layout;
  layout.width = 2048;
  layout.height = 1024;
  layout.colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
  layout.depth = 16;
  ASSERT_EQ(
      run(encode(layout,
                 [](uint32_t x, uint32_t y) {
                   // The largest samples are 2047 * 32 = 65504 and 1023 * 64 = 65472, so neither
                   // wraps within 16 bits.
                   return Samples{static_cast<uint16_t>(x * 32), static_cast<uint16_t>(y * 64), 0, 65535};
                 })),
      ImportResult::kDone)
      << error_;
  // 256 KB is eight bytes for each of the 32768 cells. The floor shows that peak_bytes really
  // counts the import's memory; without it a figure of zero would pass the upper bounds.
  EXPECT_GT(facts_.peak_bytes, size_t{256} << 10);  // the cells' sums at least
  EXPECT_LT(facts_.peak_bytes, size_t{640} << 10);
}

}  // namespace

namespace {

TEST(ImportMapFileTest, WritesTheMapWholeOrNotAtAll) {
  ScratchFolder folder;
  PngSpec layout;
  std::string picture = folder.path("p.png");
  ASSERT_TRUE(write_bytes(picture, encode(layout, [](uint32_t x, uint32_t) {
                            return grey(static_cast<uint16_t>(x));
                          })));
  std::string error;
  ASSERT_TRUE(import_map_file(picture.c_str(), folder.path("T.DAT"), ImportOptions(), &error)) << error;
  std::vector<uint8_t> map = read_bytes(folder.path("T.DAT"));
  ASSERT_EQ(map.size(), static_cast<size_t>(kMapSize));
  for (size_t i = 0; i < map.size(); ++i)
    ASSERT_EQ(map[i], 1 + 79 * (i % kMapColumns) / 255) << i;

  ASSERT_TRUE(write_bytes(folder.path("T.DAT"), {'o', 'l', 'd'}));
  ASSERT_TRUE(write_bytes(picture, {'x'}));
  EXPECT_FALSE(import_map_file(picture.c_str(), folder.path("T.DAT"), ImportOptions(), &error));
  EXPECT_EQ(error, picture + ": not a picture import reads (PNG or JPEG)");
  EXPECT_EQ(read_whole(folder.path("T.DAT")), "old");
}

}  // namespace
