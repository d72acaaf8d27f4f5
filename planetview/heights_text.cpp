/*
 * Reads the heights text strictly and finds it in a stream of PNG chunks. HeightsChunkWatch::see
 * walks each chunk through header, data and CRC, keeping its place in counters so that the bytes
 * may arrive in pieces of any size. The text it yields can go to parse_heights_text, and
 * heights_fit_picture then tells whether a picture's depth has room for the levels stated.
 */
#include "planetview/heights_text.h"

#include <zlib.h>

#include <cstring>

namespace {

constexpr size_t kHeaderBytes = 8;
constexpr size_t kCrcBytes = 4;
constexpr int kHighestHeight = INT16_MAX;
constexpr int kLowestHeight = INT16_MIN;

// Reads "NAME=" and a whole number at *at, moving past them: an optional
// minus, then 0 alone or digits not starting with 0, within 16-bit heights
// or step's range.
bool read_field(std::string_view text, size_t* at, std::string_view name, int* value) {
  if (text.substr(*at, name.size()) != name)
    return false;
  size_t i = *at + name.size();
  bool negative = i < text.size() && text[i] == '-';
  // Adds 1 when there is a minus sign, so digits marks the first digit.
  i += negative;
  size_t digits = i;
  long number = 0;
  // Six digits are enough for 65535 and keep number within a 32-bit long; a seventh digit is
  // refused below.
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - digits < 6) {
    number = number * 10 + (text[i] - '0');
    ++i;
  }
  size_t count = i - digits;
  if (count == 0 || (count > 1 && text[digits] == '0') || (negative && number == 0))
    return false;
  if (i < text.size() && text[i] >= '0' && text[i] <= '9')
    return false;
  number = negative ? -number : number;
  // One range serves all four fields, from the lowest height up to the largest step;
  // parse_heights_text narrows it for each field.
  if (number < kLowestHeight || number > UINT16_MAX)
    return false;
  *value = static_cast<int>(number);
  *at = i;
  return true;
}

}  // namespace

bool parse_heights_text(std::string_view text, HeightsText* heights) {
  // Fields go into a local first, so the caller's heights stay untouched when the text is refused.
  HeightsText read;
  size_t at = 0;
  if (!read_field(text, &at, "min=", &read.min) || !read_field(text, &at, " max=", &read.max) ||
      !read_field(text, &at, " base=", &read.base) || !read_field(text, &at, " step=", &read.step) ||
      at != text.size())
    return false;
  if (read.min > 0 || read.max < 0 || read.max > kHighestHeight || read.base > kHighestHeight ||
      read.step < 1)
    return false;
  *heights = read;
  return true;
}

uint32_t highest_heights_level(const HeightsText& heights) {
  // The widest text gives 65535 * 65535 = 4294836225, which still fits in 32 bits.
  return static_cast<uint32_t>(heights.max - heights.min) * static_cast<uint32_t>(heights.step);
}

bool heights_fit_picture(const HeightsText& heights, int bit_depth, int colour_type) {
  constexpr int kGrey = 0;
  constexpr int kGreyAlpha = 4;
  if (colour_type != kGrey && colour_type != kGreyAlpha)
    return false;
  if (bit_depth != 8 && bit_depth != 16)
    return false;
  // The highest level must lie below the number of levels: 30 * 2184 = 65520 fits 16 bits, 30 *
  // 2185 = 65550 does not.
  return uint64_t{highest_heights_level(heights)} < uint64_t{1} << bit_depth;
}

void HeightsChunkWatch::see(const uint8_t* bytes, size_t length) {
  while (length > 0 && !image_data_) {
    size_t take = 0;
    if (header_bytes_ < kHeaderBytes) {
      take = length < kHeaderBytes - header_bytes_ ? length : kHeaderBytes - header_bytes_;
      memcpy(header_ + header_bytes_, bytes, take);
      header_bytes_ += take;
      if (header_bytes_ == kHeaderBytes)
        start_chunk();
    } else if (data_left_ > 0) {
      // A chunk without data skips this branch and goes straight to its CRC. The copy below stays
      // within held_, because holding_ is set only for chunks of at most kLargestHeightsChunk
      // bytes.
      take = length < data_left_ ? length : static_cast<size_t>(data_left_);
      if (holding_)
        memcpy(held_ + held_bytes_, bytes, take);
      held_bytes_ += holding_ ? take : 0;
      data_left_ -= take;
    } else {
      take = length < kCrcBytes - crc_bytes_ ? length : kCrcBytes - crc_bytes_;
      for (size_t i = 0; i < take; ++i)
        crc_read_ = crc_read_ << 8 | bytes[i];
      crc_bytes_ += take;
      if (crc_bytes_ == kCrcBytes)
        end_chunk();
    }
    bytes += take;
    length -= take;
  }
}

void HeightsChunkWatch::start_chunk() {
  uint64_t length =
      uint64_t{header_[0]} << 24 | uint64_t{header_[1]} << 16 | uint64_t{header_[2]} << 8 | header_[3];
  const uint8_t* name = header_ + 4;
  if (memcmp(name, "IDAT", 4) == 0) {
    // From here see ignores all further bytes, and text may answer.
    image_data_ = true;
    return;
  }
  data_left_ = length;
  crc_bytes_ = 0;
  crc_read_ = 0;
  held_bytes_ = 0;
  holding_ = memcmp(name, "tEXt", 4) == 0 && length <= kLargestHeightsChunk;
}

void HeightsChunkWatch::end_chunk() {
  header_bytes_ = 0;
  if (!holding_)
    return;
  holding_ = false;
  // A PNG chunk's CRC covers its name and data but not its length.
  uLong crc = crc32(0L, header_ + 4, 4);
  crc = crc32(crc, held_, static_cast<uInt>(held_bytes_));
  // Counting the zero byte after the keyword makes the comparison refuse longer keywords that
  // merely begin with this one.
  const size_t keyword = strlen(kHeightsKeyword) + 1;
  if (crc != crc_read_ || held_bytes_ < keyword || memcmp(held_, kHeightsKeyword, keyword) != 0)
    return;
  // A second good chunk overwrites text_, but the count of 2 then makes text refuse both.
  ++found_;
  text_bytes_ = held_bytes_ - keyword;
  memcpy(text_, held_ + keyword, text_bytes_);
}

// The view points into text_, so it must not outlive the watch.
bool HeightsChunkWatch::text(std::string_view* text) const {
  if (!image_data_ || found_ != 1)
    return false;
  *text = std::string_view(reinterpret_cast<const char*>(text_), text_bytes_);
  return true;
}
