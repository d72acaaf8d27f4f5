/*
 * Picture rows enter through HeightSums::add_row, which splits each row by area over the map rows
 * it meets and gathers weighted levels in one share per picture column. When the map row changes,
 * a pass ends or classify starts, flush_shares spreads those shares over that map row's cells by
 * the table built in the constructor. classify then turns the finished sums into classes without
 * ever dividing them into averages. check_picture_size has to accept the size first, since its
 * limits keep the 64-bit sums from overflowing. import_samples runs the whole sequence on a
 * picture held in memory.
 */
#include "planetview/import_core.h"

#include "common/palette.h"
#include "mapgen/rescale.h"

namespace {

// Rec. 709's luma weights, whole numbers over kLumaWhole.
constexpr uint64_t kLumaRed = 2126;
constexpr uint64_t kLumaGreen = 7152;
constexpr uint64_t kLumaBlue = 722;
constexpr uint64_t kLumaWhole = 10000;
static_assert(kLumaRed + kLumaGreen + kLumaBlue == kLumaWhole, "white has the luma of its grey level");

// A pixel column spans kColumnUnits units of the map's width and a cell
// picture-width units, so their overlaps are whole numbers; the same for the
// rows. Every cell then gathers width * height units of area in all.
constexpr uint64_t kColumnUnits = kMapColumns;
constexpr uint64_t kRowUnits = kMapRows;

// The largest sum is about 1.76e17 (65535 * 10000 * 2^28), well inside 64 bits. Raising the pixel
// limit or the weights has to keep this assertion true.
constexpr uint64_t kLargestLevel = 65535 * kLumaWhole;
static_assert(kLargestLevel * kMaxImportPixels <= kLargestRangedSpan,
              "every cell's sum, and the differences between sums, fit the exact class rule");

// A column's entry: its first cell above kCellShift, the units it shares
// with that cell below.
constexpr int kCellShift = 16;
// The mask and the shift must change together, and kColumnUnits has to fit in the low 16 bits,
// because a column can lie wholly in one cell.
constexpr uint32_t kUnitsMask = (1u << kCellShift) - 1;

std::string size_text(uint32_t width, uint32_t height) {
  return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

template <int kBytes>
uint64_t sample_at(const uint8_t* at) {
  // The most significant byte comes first, so bytes 0x12 0x34 give 4660 on any machine.
  if constexpr (kBytes == 2)
    return (uint64_t{at[0]} << 8) | at[1];
  else
    return at[0];
}

// Adds each pixel's level times units to its column's share. The weights
// carry the units, so a pixel costs one multiply-add a sample.
template <int kChannels, int kBytes>
void add_levels(const uint8_t* samples, uint32_t count, uint32_t step, uint64_t units, uint64_t* shares) {
  constexpr size_t kPixelBytes = static_cast<size_t>(kChannels * kBytes);
  if constexpr (kChannels < 3) {
    // Grey takes the whole weight of 10000, the sum of the three colour weights, so both kinds of
    // picture share one scale. With two channels the alpha is stepped over by kPixelBytes and
    // never read.
    const uint64_t weight = kLumaWhole * units;
    if (step == 1) {
      for (uint32_t k = 0; k < count; ++k)
        shares[k] += sample_at<kBytes>(samples + k * kPixelBytes) * weight;
    } else {
      for (uint32_t k = 0; k < count; ++k)
        shares[size_t{k} * step] += sample_at<kBytes>(samples + k * kPixelBytes) * weight;
    }
  } else {
    const uint64_t red = kLumaRed * units;
    const uint64_t green = kLumaGreen * units;
    const uint64_t blue = kLumaBlue * units;
    for (uint32_t k = 0; k < count; ++k) {
      const uint8_t* pixel = samples + k * kPixelBytes;
      shares[size_t{k} * step] += sample_at<kBytes>(pixel) * red + sample_at<kBytes>(pixel + kBytes) * green +
                                  sample_at<kBytes>(pixel + 2 * kBytes) * blue;
    }
  }
}

using AddLevels = void (*)(const uint8_t*, uint32_t, uint32_t, uint64_t, uint64_t*);

// The choice is made once for each call on a row, so the pixel loops hold no test of the format.
// Any channel count other than 1 to 3 is read as 4.
AddLevels levels_for(const SampleLayout& layout) {
  const bool wide = layout.sample_bytes == 2;
  switch (layout.channels) {
    case 1: return wide ? add_levels<1, 2> : add_levels<1, 1>;
    case 2: return wide ? add_levels<2, 2> : add_levels<2, 1>;
    case 3: return wide ? add_levels<3, 2> : add_levels<3, 1>;
    default: return wide ? add_levels<4, 2> : add_levels<4, 1>;
  }
}

}  // namespace

ImportResult check_picture_size(uint32_t width, uint32_t height, bool stretch, std::string* reason) {
  std::string size = size_text(width, height);
  // Zero sizes end here, which matters because width and height are divisors later on.
  if (width < 2 || height < 1) {
    *reason = size + ", too few for a map (at least 2 x 1)";
    return ImportResult::kTooSmall;
  }
  // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass.
  if (width > kMaxImportWidth || uint64_t{width} * height > kMaxImportPixels) {
    *reason = size + ", more than import reads (at most " + std::to_string(kMaxImportWidth) + " wide and " +
              std::to_string(kMaxImportPixels) + " in all)";
    return ImportResult::kTooLarge;
  }
  if (!stretch && width != 2 * uint64_t{height}) {
    *reason = size + ", not twice as wide as high (--stretch takes it all the same)";
    return ImportResult::kNotTwoToOne;
  }
  return ImportResult::kDone;
}

// The sums and shares must start at zero, as rows are only ever added to them. For the table, take
// a map 4 columns wide and a picture of 6: pixel column 1 spans units 4 to 8 and cell 0 ends at 6,
// so its entry holds cell 0 and 2 units.
HeightSums::HeightSums(const SampleLayout& layout)
    : layout_(layout), sums_(new uint64_t[kMapSize]()), shares_(layout.width, 0), columns_(layout.width) {
  const uint64_t width = layout.width;
  for (uint32_t x = 0; x < layout.width; ++x) {
    uint64_t start = x * kColumnUnits;
    uint64_t cell = start / width;
    uint64_t cell_end = (cell + 1) * width;
    uint64_t end = start + kColumnUnits;
    uint64_t units = (end < cell_end ? end : cell_end) - start;
    columns_[x] = static_cast<uint32_t>(cell << kCellShift | units);
  }
}

size_t HeightSums::bytes() const {
  return kMapSize * sizeof(uint64_t) + shares_.size() * sizeof(uint64_t) + columns_.size() * sizeof(uint32_t);
}

// Offsetting the shares by first lets the pixel loops count from zero; the last column touched is
// first + (count - 1) * step, which must be below the width.
void HeightSums::add_to_shares(const uint8_t* samples, uint32_t count, uint32_t first, uint32_t step,
                               uint64_t units) {
  levels_for(layout_)(samples, count, step, units, shares_.data() + first);
}

// Each column's share goes to the cells of the open row that the column
// meets: its first cell by the table, the rest of its units to the next
// cells, whole cells of width units while they last.
void HeightSums::flush_shares() {
  if (open_row_ < 0)
    return;
  uint64_t* row = sums_.get() + static_cast<size_t>(open_row_) * kMapColumns;
  const uint64_t width = layout_.width;
  for (size_t x = 0; x < shares_.size(); ++x) {
    uint64_t share = shares_[x];
    // Columns a pass did not reach, and black ones, have nothing to add.
    if (share == 0)
      continue;
    // Cleared here so that the next map row starts from empty shares.
    shares_[x] = 0;
    uint32_t entry = columns_[x];
    uint32_t cell = entry >> kCellShift;
    uint64_t units = entry & kUnitsMask;
    row[cell] += share * units;
    // In a picture narrower than the map a column can cover several cells, hence the loop. The
    // last column ends exactly where the last cell does, so the cell index stays within the row.
    for (uint64_t rest = kColumnUnits - units; rest > 0; rest -= units) {
      units = rest < width ? rest : width;
      row[++cell] += share * units;
    }
  }
  open_row_ = -1;
}

// A row can straddle map rows. With 2 map rows and a height of 3, picture row 1 spans units 2 to 4
// and map row 0 ends at 3, so each map row gets 1 unit.
void HeightSums::add_row(const uint8_t* samples, uint32_t count, uint32_t first, uint32_t step, uint32_t y) {
  const uint64_t height = layout_.height;
  const uint64_t start = y * kRowUnits;
  const uint64_t end = start + kRowUnits;
  for (uint64_t r = start / height;; ++r) {
    uint64_t cell_start = r * height;
    uint64_t cell_end = cell_start + height;
    // Consecutive picture rows in the same map row pile up in the shares, and the costlier
    // spreading waits until the map row changes.
    if (open_row_ != static_cast<int>(r)) {
      flush_shares();
      open_row_ = static_cast<int>(r);
    }
    add_to_shares(samples, count, first, step,
                  (end < cell_end ? end : cell_end) - (start > cell_start ? start : cell_start));
    // Stopping on equality too keeps a row that ends on a boundary from opening the next map row,
    // which would be past the map after the last picture row.
    if (cell_end >= end)
      break;
  }
}

void HeightSums::end_pass() { flush_shares(); }

bool HeightSums::classify(int sea_level, uint8_t map[kMapSize], const StatedLevels* stated) {
  // The last map row is still in the shares at this point and would be missing from the extremes
  // and the map.
  flush_shares();
  const uint64_t* sums = sums_.get();
  uint64_t lowest = sums[0];
  uint64_t highest = sums[0];
  for (int i = 0; i < kMapSize; ++i) {
    lowest = sums[i] < lowest ? sums[i] : lowest;
    highest = sums[i] > highest ? sums[i] : highest;
  }
  // A level as a cell's sum: that level over the cell's whole area.
  const uint64_t area = kLumaWhole * layout_.width * layout_.height;
  // Testing the stated highest against this limit before multiplying keeps its product with area
  // from overflowing.
  const uint32_t top = layout_.sample_bytes == 2 ? UINT16_MAX : UINT8_MAX;
  bool use_stated = stated && stated->lowest <= stated->highest && stated->highest <= top &&
                    stated->lowest * area <= lowest && highest <= stated->highest * area;
  if (use_stated) {
    lowest = stated->lowest * area;
    highest = stated->highest * area;
  }
  const bool has_sea = sea_level >= 0;
  // A sea level is given on the 8-bit scale; 257 stretches it to 16 bits, so 255 becomes 65535 and
  // 200 becomes 51400.
  uint64_t sea = 0;
  if (has_sea)
    sea = static_cast<uint64_t>(sea_level) * (layout_.sample_bytes == 2 ? 257 : 1) * area;
  // The branches keep the unsigned differences from wrapping: below the sea, lowest <= s < sea,
  // and otherwise sea <= s <= highest. Widening the extremes to the stated levels preserves this.
  for (int i = 0; i < kMapSize; ++i) {
    uint64_t s = sums[i];
    if (!has_sea)
      map[i] = class_in_range(s - lowest, highest - lowest, kLowestClass, kHighestClass);
    else if (s < sea)
      map[i] = class_in_range(s - lowest, sea - lowest, kLowestClass, kFirstLandClass);
    else
      map[i] = class_in_range(s - sea, highest - sea, kFirstLandClass, kHighestClass);
  }
  return use_stated;
}

ImportResult import_samples(const uint8_t* samples, const SampleLayout& layout, const ImportOptions& options,
                            uint8_t map[kMapSize], std::string* reason) {
  ImportResult result = check_picture_size(layout.width, layout.height, options.stretch, reason);
  if (result != ImportResult::kDone)
    return result;
  // Built only after the size check, whose limits the constructor and the sums rely on.
  HeightSums sums(layout);
  // Rows are taken as tightly packed, with no padding between them.
  const size_t row_bytes = size_t{layout.width} * static_cast<size_t>(layout.channels * layout.sample_bytes);
  for (uint32_t y = 0; y < layout.height; ++y)
    sums.add_row(samples + y * row_bytes, layout.width, 0, 1, y);
  // No end_pass is needed before this, as classify flushes the open row itself.
  sums.classify(options.sea_level, map);
  return ImportResult::kDone;
}
