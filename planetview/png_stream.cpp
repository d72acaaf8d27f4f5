#include "planetview/png_stream.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "common/palette.h"

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int kWindowBytes = 32768;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
// How many earlier places with the same three bytes a match is sought at.
constexpr int kChainLength = 8;
constexpr int kHashBits = 15;
constexpr uint32_t kNoPlace = UINT32_MAX;
constexpr int kEndOfBlock = 256;

constexpr std::array<uint32_t, 256> make_crc_table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k)
      c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = make_crc_table();

uint32_t update_crc(uint32_t crc, const uint8_t* bytes, size_t size) {
  for (size_t i = 0; i < size; ++i)
    crc = kCrcTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

void put_u32(std::vector<uint8_t>* out, uint32_t value) {
  out->push_back(static_cast<uint8_t>(value >> 24));
  out->push_back(static_cast<uint8_t>(value >> 16));
  out->push_back(static_cast<uint8_t>(value >> 8));
  out->push_back(static_cast<uint8_t>(value));
}

// A chunk's length and type now, its CRC once its data follows.
size_t begin_chunk(std::vector<uint8_t>* out, const char type[5]) {
  size_t start = out->size();
  put_u32(out, 0);
  out->insert(out->end(), type, type + 4);
  return start;
}

void end_chunk(std::vector<uint8_t>* out, size_t start) {
  uint32_t length = static_cast<uint32_t>(out->size() - start - 8);
  for (int i = 0; i < 4; ++i)
    (*out)[start + static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (24 - 8 * i));
  uint32_t crc = update_crc(0xFFFFFFFFu, out->data() + start + 4, length + 4) ^ 0xFFFFFFFFu;
  put_u32(out, crc);
}

// The fixed codes of the deflate format, each held with its bits reversed,
// since the stream takes bits from the lowest up and codes from their top.
struct Code {
  uint16_t bits;
  uint8_t length;
};

constexpr uint16_t reverse_bits(uint32_t code, int length) {
  uint32_t reversed = 0;
  for (int i = 0; i < length; ++i)
    reversed |= ((code >> i) & 1) << (length - 1 - i);
  return static_cast<uint16_t>(reversed);
}

constexpr std::array<Code, 288> make_literal_codes() {
  std::array<Code, 288> codes{};
  for (uint32_t v = 0; v < 288; ++v) {
    if (v < 144)
      codes[v] = {reverse_bits(0x30 + v, 8), 8};
    else if (v < 256)
      codes[v] = {reverse_bits(0x190 + v - 144, 9), 9};
    else if (v < 280)
      codes[v] = {reverse_bits(v - 256, 7), 7};
    else
      codes[v] = {reverse_bits(0xC0 + v - 280, 8), 8};
  }
  return codes;
}

constexpr std::array<Code, 288> kLiteralCodes = make_literal_codes();

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                        33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>* out) : out_(out) {}
  void put(uint32_t bits, int count) {
    pending_ |= static_cast<uint64_t>(bits) << filled_;
    filled_ += count;
    while (filled_ >= 8) {
      out_->push_back(static_cast<uint8_t>(pending_));
      pending_ >>= 8;
      filled_ -= 8;
    }
  }
  void put_code(const Code& code) { put(code.bits, code.length); }
  void flush() {
    if (filled_ > 0)
      put(0, 8 - filled_);
  }

 private:
  std::vector<uint8_t>* out_;
  uint64_t pending_ = 0;
  int filled_ = 0;
};

// The zlib stream of the filtered rows, fed a row at a time.
class Deflater {
 public:
  explicit Deflater(std::vector<uint8_t>* out) : bits_(out) {
    // Deflate with a 32 KB window, no dictionary, the check bits of the
    // zlib header; then the one block, final, of the fixed codes.
    out->push_back(0x78);
    out->push_back(0x01);
    bits_.put(1, 1);
    bits_.put(1, 2);
  }

  void add(const uint8_t* bytes, size_t size) {
    update_adler(bytes, size);
    window_.insert(window_.end(), bytes, bytes + size);
    encode(false);
  }

  void finish() {
    encode(true);
    bits_.put_code(kLiteralCodes[kEndOfBlock]);
    bits_.flush();
    uint32_t adler = (adler_high_ << 16) | adler_low_;
    for (int shift = 24; shift >= 0; shift -= 8)
      bits_.put((adler >> shift) & 0xFF, 8);
  }

 private:
  uint32_t end() const { return base_ + static_cast<uint32_t>(window_.size()); }
  uint8_t at(uint32_t place) const { return window_[place - base_]; }

  uint32_t hash_at(uint32_t place) const {
    uint32_t key =
        at(place) | static_cast<uint32_t>(at(place + 1)) << 8 | static_cast<uint32_t>(at(place + 2)) << 16;
    return (key * 2654435761u) >> (32 - kHashBits);
  }

  void remember(uint32_t place) {
    if (place + kMinMatch > end())
      return;
    uint32_t hash = hash_at(place);
    prev_[place & (kWindowBytes - 1)] = head_[hash];
    head_[hash] = place;
  }

  // The longest match for the bytes at place among the last kChainLength
  // earlier places with the same hash; the nearest wins a tie.
  void find_match(uint32_t place, uint32_t available, int* length, uint32_t* distance) const {
    *length = 0;
    if (available < kMinMatch)
      return;
    int limit = available < kMaxMatch ? static_cast<int>(available) : kMaxMatch;
    uint32_t candidate = head_[hash_at(place)];
    const uint8_t* here = window_.data() + (place - base_);
    for (int step = 0; step < kChainLength && candidate != kNoPlace && candidate < place; ++step) {
      if (place - candidate > kWindowBytes)
        break;
      const uint8_t* there = window_.data() + (candidate - base_);
      int n = 0;
      while (n < limit && here[n] == there[n])
        ++n;
      if (n > *length) {
        *length = n;
        *distance = place - candidate;
        if (n == limit)
          break;
      }
      uint32_t earlier = prev_[candidate & (kWindowBytes - 1)];
      if (earlier == kNoPlace || earlier >= candidate)
        break;
      candidate = earlier;
    }
    if (*length < kMinMatch)
      *length = 0;
  }

  void put_match(int length, uint32_t distance) {
    int code = 0;
    while (code < 28 && kLengthBase[code + 1] <= length)
      ++code;
    bits_.put_code(kLiteralCodes[static_cast<size_t>(257 + code)]);
    bits_.put(static_cast<uint32_t>(length - kLengthBase[code]), kLengthExtra[code]);
    int dcode = 0;
    while (dcode < 29 && kDistanceBase[dcode + 1] <= distance)
      ++dcode;
    bits_.put(reverse_bits(static_cast<uint32_t>(dcode), 5), 5);
    bits_.put(distance - kDistanceBase[dcode], kDistanceExtra[dcode]);
  }

  // Encodes what the window holds, all of it when last, otherwise up to
  // where a match could still grow into bytes not yet added.
  void encode(bool last) {
    while (next_ < end() && (last || end() - next_ >= kMaxMatch)) {
      int length = 0;
      uint32_t distance = 0;
      find_match(next_, end() - next_, &length, &distance);
      if (length == 0) {
        bits_.put_code(kLiteralCodes[at(next_)]);
        remember(next_);
        ++next_;
        continue;
      }
      put_match(length, distance);
      for (int i = 0; i < length; ++i)
        remember(next_ + static_cast<uint32_t>(i));
      next_ += static_cast<uint32_t>(length);
    }
    // Keep the window and what is not encoded yet; drop the rest now and
    // then, not at every row.
    if (next_ - base_ > 3 * kWindowBytes) {
      uint32_t drop = next_ - base_ - kWindowBytes;
      window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(drop));
      base_ += drop;
    }
  }

  void update_adler(const uint8_t* bytes, size_t size) {
    constexpr uint32_t kModulus = 65521;
    constexpr size_t kRun = 5552;  // the most bytes summed before the sums may overflow
    while (size > 0) {
      size_t run = size < kRun ? size : kRun;
      for (size_t i = 0; i < run; ++i) {
        adler_low_ += bytes[i];
        adler_high_ += adler_low_;
      }
      adler_low_ %= kModulus;
      adler_high_ %= kModulus;
      bytes += run;
      size -= run;
    }
  }

  BitWriter bits_;
  std::vector<uint8_t> window_;  // bytes from place base_ on
  uint32_t base_ = 0;
  uint32_t next_ = 0;  // the first byte not encoded
  // The latest place of each hash, and for each place the one before it.
  std::vector<uint32_t> head_ = std::vector<uint32_t>(size_t{1} << kHashBits, kNoPlace);
  std::vector<uint32_t> prev_ = std::vector<uint32_t>(kWindowBytes, kNoPlace);
  uint32_t adler_low_ = 1;
  uint32_t adler_high_ = 0;
};

}  // namespace

size_t png_row_bytes(const PngLayout& layout) {
  size_t width = static_cast<size_t>(layout.width);
  return layout.kind == PngKind::kGrey16 ? 2 * width : width;
}

void encode_png_rows(const PngLayout& layout, const PngRowFiller& fill, std::vector<uint8_t>* png) {
  png->clear();
  png->insert(png->end(), kSignature, kSignature + sizeof kSignature);

  size_t chunk = begin_chunk(png, "IHDR");
  put_u32(png, static_cast<uint32_t>(layout.width));
  put_u32(png, static_cast<uint32_t>(layout.height));
  bool grey = layout.kind == PngKind::kGrey16;
  png->push_back(grey ? 16 : 8);  // bit depth
  png->push_back(grey ? 0 : 3);   // colour type: grey, or palette indices
  png->push_back(0);              // deflate
  png->push_back(0);              // the five row filters
  png->push_back(0);              // not interlaced
  end_chunk(png, chunk);

  if (!grey) {
    chunk = begin_chunk(png, "PLTE");
    for (int i = 0; i < kPaletteSize; ++i) {
      uint8_t rgb[3];
      palette_rgb(i, rgb);
      png->insert(png->end(), rgb, rgb + 3);
    }
    end_chunk(png, chunk);
  }
  for (const auto& [keyword, text] : layout.texts) {
    chunk = begin_chunk(png, "tEXt");
    png->insert(png->end(), keyword.begin(), keyword.end());
    png->push_back(0);
    png->insert(png->end(), text.begin(), text.end());
    end_chunk(png, chunk);
  }

  chunk = begin_chunk(png, "IDAT");
  {
    size_t row_bytes = png_row_bytes(layout);
    // A filter byte, then the row: kIndexed as it is (filter None), kGrey16
    // less the row above (filter Up; the row above row 0 is all zero).
    std::vector<uint8_t> row(row_bytes + 1);
    std::vector<uint8_t> above(grey ? row_bytes : 0);
    std::vector<uint8_t> filtered(grey ? row_bytes + 1 : 0);
    Deflater deflater(png);
    for (int y = 0; y < layout.height; ++y) {
      row[0] = 0;
      fill(y, row.data() + 1);
      if (!grey) {
        deflater.add(row.data(), row.size());
        continue;
      }
      filtered[0] = 2;
      for (size_t i = 0; i < row_bytes; ++i) {
        filtered[i + 1] = static_cast<uint8_t>(row[i + 1] - above[i]);
        above[i] = row[i + 1];
      }
      deflater.add(filtered.data(), filtered.size());
    }
    deflater.finish();
  }
  end_chunk(png, chunk);

  chunk = begin_chunk(png, "IEND");
  end_chunk(png, chunk);
}
