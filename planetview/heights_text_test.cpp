/*
 * Tests the heights text from three sides: the parser on strings, HeightsChunkWatch on PNG bytes
 * cut into pieces, and import_picture on whole files. The PNGs come from encode_wide_heights, and
 * with_chunks swaps their text chunk for others built by chunk, so everything but the text stays
 * the same. The import tests compare maps with and without a text that holds.
 */
#include "planetview/heights_text.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "mapgen/map_maker.h"
#include "planetview/import.h"
#include "testing/scratch.h"

namespace {

// A seed whose heights all lie above 0: the map maker's range runs from 0,
// below every cell.
constexpr uint16_t kOneSidedSeed = 65517;

// Builds a whole PNG chunk: length, name, data and CRC, with both numbers most significant byte
// first. The length counts the data alone.
std::vector<uint8_t> chunk(const char* name, const std::string& data) {
  std::vector<uint8_t> bytes;
  uint32_t length = static_cast<uint32_t>(data.size());
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<uint8_t>(length >> shift));
  bytes.insert(bytes.end(), name, name + 4);
  bytes.insert(bytes.end(), data.begin(), data.end());
  // Skips the 4 length bytes, which the CRC leaves out.
  uLong crc = crc32(0L, bytes.data() + 4, static_cast<uInt>(bytes.size() - 4));
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<uint8_t>(crc >> shift));
  return bytes;
}

// The zero byte is added as a character of its own, since a literal with it inside would end
// there.
std::string text_data(const std::string& text) { return std::string(kHeightsKeyword) + '\0' + text; }

// Where the chunk named name starts in png, or 0.
size_t find_chunk(const std::vector<uint8_t>& png, const char* name) {
  // The first chunk follows the 8-byte signature, so 0 cannot be a chunk's place and is free to
  // mean not found.
  for (size_t at = 8; at + 8 <= png.size();) {
    uint32_t length =
        uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 | uint32_t{png[at + 2]} << 8 | png[at + 3];
    if (memcmp(png.data() + at + 4, name, 4) == 0)
      return at;
    // A chunk takes 12 bytes besides its data: 4 of length, 4 of name and 4 of CRC.
    at += 12 + size_t{length};
  }
  return 0;
}

size_t chunk_size(const std::vector<uint8_t>& png, size_t at) {
  return 12 + (size_t{png[at]} << 24 | size_t{png[at + 1]} << 16 | size_t{png[at + 2]} << 8 | png[at + 3]);
}

// The seed's 256-wide heights picture with its text chunk replaced by
// chunks, put before the image data or, with after_pixels, after it.
std::vector<uint8_t> with_chunks(const std::vector<std::vector<uint8_t>>& chunks, bool after_pixels = false) {
  std::vector<uint8_t> png;
  encode_wide_heights(kOneSidedSeed, kNarrowestWidth, &png);
  // The picture must have a text chunk: a result of 0 would make the erase below start at the
  // signature.
  size_t text = find_chunk(png, "tEXt");
  png.erase(png.begin() + static_cast<ptrdiff_t>(text),
            png.begin() + static_cast<ptrdiff_t>(text + chunk_size(png, text)));
  size_t at = find_chunk(png, after_pixels ? "IEND" : "IDAT");
  // Each insertion at the same place pushes the earlier ones back, so going through the list in
  // reverse leaves the chunks in the order given.
  for (auto it = chunks.rbegin(); it != chunks.rend(); ++it)
    png.insert(png.begin() + static_cast<ptrdiff_t>(at), it->begin(), it->end());
  return png;
}

// Feeds the PNG to a watch in pieces of at most piece bytes, starting after the signature as the
// watch expects. The text is copied out because the view ends with the local watch.
bool watch_text(const std::vector<uint8_t>& png, size_t piece, std::string* text) {
  HeightsChunkWatch watch;
  for (size_t at = 8; at < png.size(); at += piece)
    watch.see(png.data() + at, std::min(piece, png.size() - at));
  std::string_view seen;
  if (!watch.text(&seen))
    return false;
  *text = std::string(seen);
  return true;
}

struct Imported {
  // The parentheses make this kMapSize zero bytes; braces would make a vector of one element.
  std::vector<uint8_t> map = std::vector<uint8_t>(kMapSize);
  bool stated = false;
};

// Goes through a real file, since import_picture takes a path. A failed import is reported here,
// yet the caller still gets the map and flag.
Imported import_png(const std::vector<uint8_t>& png, const ImportOptions& options = ImportOptions()) {
  ScratchFolder folder;
  std::string path = folder.path("h.png");
  EXPECT_TRUE(write_bytes(path, png));
  Imported imported;
  PictureFacts facts;
  std::string error;
  EXPECT_EQ(import_picture(path.c_str(), options, imported.map.data(), &facts, &error), ImportResult::kDone)
      << error;
  imported.stated = facts.stated_levels;
  return imported;
}

std::vector<uint8_t> seed_map(uint16_t seed) {
  std::vector<uint8_t> map(kMapSize);
  make_map(seed, map.data());
  return map;
}

TEST(HeightsTextTest, ReadsWhatTheHeightsPictureWrites) {
  // Two seeds, one of them with no cell at or below 0, where min comes from the range and not from
  // a cell.
  for (uint16_t seed : {uint16_t{0}, kOneSidedSeed}) {
    WideHeights heights;
    strike_wide_heights(seed, kNarrowestWidth, &heights);
    HeightsText read;
    ASSERT_TRUE(parse_heights_text(heights_text(heights), &read)) << heights_text(heights);
    EXPECT_EQ(read.min, heights.extremes.min);
    EXPECT_EQ(read.max, heights.extremes.max);
    EXPECT_EQ(read.base, heights.base_level);
    EXPECT_EQ(read.step, heights_step(heights));
    // The top level must fit a 16-bit grey picture.
    EXPECT_LE(highest_heights_level(read), 65535u);
  }
  // A flat grid is valid: min equal to max gives a range of 0, so its one level is 0 whatever the
  // step.
  HeightsText flat;
  ASSERT_TRUE(parse_heights_text("min=0 max=0 base=0 step=1", &flat));
  EXPECT_EQ(highest_heights_level(flat), 0u);
  HeightsText widest;
  // Puts the fields at their limits: heights reach down to -32768 and up to 32767, while step may
  // go to 65535.
  ASSERT_TRUE(parse_heights_text("min=-32768 max=32767 base=-32768 step=65535", &widest));
  EXPECT_EQ(widest.min, -32768);
  EXPECT_EQ(widest.step, 65535);
}

TEST(HeightsTextTest, RefusesEveryOtherText) {
  // Most entries differ from a valid text in one respect, such as a blank, the field order, a
  // sign, a leading zero or a value one past its limit, so that each rule is tried by itself.
  const char* bad[] = {
      "",
      "min=-10 max=20 base=3",
      "min=-10 max=20 base=3 step=2184 ",
      " min=-10 max=20 base=3 step=2184",
      "min=-10  max=20 base=3 step=2184",
      "min=-10 max=20 base=3 step=2184 extra=1",
      "max=20 min=-10 base=3 step=2184",
      "min=+10 max=20 base=3 step=2184",
      "min=-010 max=20 base=3 step=2184",
      "min=-0 max=20 base=3 step=2184",
      "min=-10 max=20 base=3 step=02184",
      "min=-10 max=20 base= step=2184",
      "min=-10 max=20 base=3 step=2184x",
      "min=-10 max=2O base=3 step=2184",
      "min=-10.5 max=20 base=3 step=2184",
      "min=1 max=20 base=3 step=2184",
      "min=-20 max=-1 base=3 step=2184",
      "min=-32769 max=20 base=3 step=2184",
      "min=-10 max=32768 base=3 step=2184",
      "min=-10 max=20 base=32768 step=2184",
      "min=-10 max=20 base=3 step=0",
      "min=-10 max=20 base=3 step=65536",
      "min=-10 max=20 base=3 step=-1",
      "min=-10 max=20 base=3 step=1000000000000",
      "MIN=-10 max=20 base=3 step=2184",
  };
  for (const char* text : bad) {
    HeightsText read;
    EXPECT_FALSE(parse_heights_text(text, &read)) << text;
  }
  // The explicit length of 29 takes in the zero byte after the 28 characters; a plain C string
  // would end before it and be accepted.
  HeightsText read;
  EXPECT_FALSE(parse_heights_text(std::string_view("min=-10 max=20 base=3 step=2\0", 29), &read));
}

TEST(HeightsTextTest, FitsGreyPicturesDeepEnoughForItsLevels) {
  HeightsText narrow{.min = -10, .max = 20, .base = 0, .step = 8};   // up to 240
  HeightsText wide{.min = -10, .max = 20, .base = 0, .step = 2184};  // up to 65520
  HeightsText over{.min = -10, .max = 20, .base = 0, .step = 2185};  // up to 65550
  EXPECT_TRUE(heights_fit_picture(wide, 16, 0));
  EXPECT_TRUE(heights_fit_picture(wide, 16, 4));
  EXPECT_FALSE(heights_fit_picture(wide, 8, 0));
  EXPECT_TRUE(heights_fit_picture(narrow, 8, 0));
  EXPECT_FALSE(heights_fit_picture(over, 16, 0));
  // Colour types 2, 6 and 3 are RGB, RGB with alpha and palette, which are refused however deep
  // the picture is.
  EXPECT_FALSE(heights_fit_picture(wide, 16, 2));
  EXPECT_FALSE(heights_fit_picture(wide, 16, 6));
  EXPECT_FALSE(heights_fit_picture(narrow, 8, 3));
  // Four bits are refused as a depth, and 240 would not fit their 16 levels either.
  EXPECT_FALSE(heights_fit_picture(narrow, 4, 0));
}

// The watch finds the one text chunk however the bytes come, and none that
// is damaged, doubled, too long or after the image data.
TEST(HeightsTextTest, WatchFindsTheOneGoodChunkBeforeThePixels) {
  std::vector<uint8_t> png;
  encode_wide_heights(kOneSidedSeed, kNarrowestWidth, &png);
  WideHeights heights;
  strike_wide_heights(kOneSidedSeed, kNarrowestWidth, &heights);
  // Pieces of 1 and 3 bytes split headers and CRCs across calls, 8 is just a chunk header, and the
  // last size passes the whole file at once.
  for (size_t piece : {size_t{1}, size_t{3}, size_t{8}, size_t{1024}, png.size()}) {
    std::string text;
    ASSERT_TRUE(watch_text(png, piece, &text)) << piece;
    EXPECT_EQ(text, heights_text(heights));
  }
  std::vector<uint8_t> good = chunk("tEXt", text_data(heights_text(heights)));
  std::vector<uint8_t> bad_crc = good;
  // Flipping one bit of the last CRC byte leaves the length and data intact, so the CRC check
  // alone can refuse the chunk.
  bad_crc.back() ^= 1;
  std::string long_text = text_data(heights_text(heights));
  // One byte over the limit; chunk still gives it a good CRC, so the refusal comes from its size.
  long_text.resize(kLargestHeightsChunk + 1, ' ');
  std::string text;
  // Other chunks around the good one do not count against it, not even a tEXt chunk with another
  // keyword.
  EXPECT_TRUE(watch_text(with_chunks({chunk("tEXt", std::string("Title\0x", 7)), good, chunk("zTXt", "a")}),
                         5, &text));
  EXPECT_FALSE(watch_text(with_chunks({bad_crc}), 5, &text));
  EXPECT_FALSE(watch_text(with_chunks({good, good}), 5, &text));
  EXPECT_FALSE(watch_text(with_chunks({chunk("tEXt", long_text)}), 5, &text));
  EXPECT_FALSE(
      watch_text(with_chunks({chunk("tEXt", std::string("planet height\0min=0 max=0 base=0 step=1", 39))}), 5,
                 &text));
  // The same data under another chunk name is passed over.
  EXPECT_FALSE(watch_text(with_chunks({chunk("iTXt", text_data(heights_text(heights)))}), 5, &text));
  // The chunk is good but comes after the image data, where the watch has stopped looking.
  EXPECT_FALSE(watch_text(with_chunks({good}, true), 5, &text));
}

// A text that is damaged, does not fit the picture or does not hold its
// pixels is ignored: the picture is classed by its own extremes, as any
// picture without it.
TEST(HeightsTextTest, ImportIgnoresATextThatDoesNotHold) {
  WideHeights heights;
  strike_wide_heights(kOneSidedSeed, kNarrowestWidth, &heights);
  ASSERT_GT(heights.extremes.max, 0);
  // With a min of 0 below every cell, the stated range is wider than the cells' own, which is what
  // makes the two imports differ.
  ASSERT_EQ(heights.extremes.min, 0);
  std::vector<uint8_t> png;
  encode_wide_heights(kOneSidedSeed, kNarrowestWidth, &png);
  Imported stated = import_png(png);
  EXPECT_TRUE(stated.stated);
  // With the text, the import gives back the very map the map maker makes for the seed.
  EXPECT_EQ(stated.map, seed_map(kOneSidedSeed));

  Imported own = import_png(with_chunks({}));
  EXPECT_FALSE(own.stated);
  // The comparisons with own below mean something only because the text changes the map.
  EXPECT_NE(own.map, stated.map);
  int max = heights.extremes.max;
  int step = heights_step(heights);
  // The first and last are refused by the parser, for the trailing full stop and for a min above
  // 0. The middle two parse, but state a step too large or a top too low for this picture.
  const std::string ignored[] = {
      "min=0 max=" + std::to_string(max) + " base=0 step=" + std::to_string(step) + ".",
      "min=0 max=" + std::to_string(max) + " base=0 step=" + std::to_string(step + 1),
      "min=0 max=" + std::to_string(max - 1) + " base=0 step=" + std::to_string(step),
      "min=1 max=" + std::to_string(max) + " base=0 step=" + std::to_string(step),
  };
  for (const std::string& text : ignored) {
    Imported imported = import_png(with_chunks({chunk("tEXt", text_data(text))}));
    EXPECT_FALSE(imported.stated) << text;
    EXPECT_EQ(imported.map, own.map) << text;
  }
  std::vector<uint8_t> bad_crc = chunk("tEXt", text_data(heights_text(heights)));
  bad_crc.back() ^= 1;
  Imported damaged = import_png(with_chunks({bad_crc}));
  EXPECT_FALSE(damaged.stated);
  EXPECT_EQ(damaged.map, own.map);
}

// The stated range takes the place of the lowest and highest cell for the
// sea level too: the sea's classes run from the range's bottom up to the
// level, the land's from the level to the range's top.
TEST(HeightsTextTest, SeaLevelSplitsTheStatedRange) {
  WideHeights heights;
  strike_wide_heights(kOneSidedSeed, kNarrowestWidth, &heights);
  std::vector<uint8_t> png;
  encode_wide_heights(kOneSidedSeed, kNarrowestWidth, &png);
  ImportOptions options;
  options.sea_level = 128;
  Imported imported = import_png(png, options);
  EXPECT_TRUE(imported.stated);
  // The factor 257 widens an 8-bit level to 16 bits, taking 255 to 65535; sea level 128 becomes
  // 32896.
  const uint64_t sea = 128 * 257;
  const uint64_t top = highest_heights_level(
      HeightsText{heights.extremes.min, heights.extremes.max, 0, heights_step(heights)});
  const uint64_t step = static_cast<uint64_t>(heights_step(heights));
  for (size_t i = 0; i < kMapSize; ++i) {
    uint64_t level = static_cast<uint64_t>(heights.cells[i] - heights.extremes.min) * step;
    // Integer division gives classes 1 to 34 below the sea level and 35 to 80 from it upward.
    // Level 0 gives 1, level 32895 gives 1 + 33 = 34, level 32896 gives 35 and the top gives 35 +
    // 45 = 80.
    uint64_t expected = level < sea ? 1 + 34 * level / sea : 35 + 45 * (level - sea) / (top - sea);
    ASSERT_EQ(imported.map[i], expected) << "cell " << i;
  }
}

}  // namespace
