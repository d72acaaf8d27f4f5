// Every gush the view compiler makes for an admitted radius, run on the
// Unicorn core as the display program calls it and held against what the
// pixel table says, and against the project's own runner.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gush/format.h"
#include "gush/reader.h"
#include "gush/runner.h"
#include "tests/x86core/gush_call.h"
#include "tests/x86core/real_mode_core.h"
#include "viewgen/gush_maker.h"

namespace {

constexpr uint16_t kWrapEnd = 0xFFFE;  // a word store here still stays in the segment

struct View {
  int phi;
  int theta;
};

constexpr View kViews[] = {{0, 0},     {90, 0},     {0, 90},    {180, 270}, {-90, -180},
                           {270, -90}, {-359, 359}, {37, -123}, {-45, 211}, {13, 7}};

// One on-planet pixel of a plane, as the entry must draw it.
struct PlanePixel {
  int row;
  int byte_in_row;        // (k - i) / 4
  uint16_t displacement;  // 512 T + L
};

// The pixels with k mod 4 = plane, in the order the gush visits them.
std::vector<PlanePixel> plane_pixels(const PixelTable& table, int radius, int plane) {
  std::vector<PlanePixel> pixels;
  const int box = 2 * radius;
  for (int r = 0; r < box; ++r) {
    for (int k = plane; k < box; k += kPixelsPerPlaneByte) {
      if (!on_planet(table, r, k))
        continue;
      const uint16_t d =
          static_cast<uint16_t>(kSourceRowPitch * latitude_byte(table, r, k) + longitude_byte(table, r, k));
      pixels.push_back({r, (k - plane) / kPixelsPerPlaneByte, d});
    }
  }
  return pixels;
}

uint16_t destination_of(const PlanePixel& p, uint16_t di0) {
  return static_cast<uint16_t>(di0 + kPlaneRowBytes * p.row + p.byte_in_row);
}

std::vector<uint8_t> expected_window(const std::vector<PlanePixel>& pixels, uint16_t si, uint16_t di0) {
  std::vector<uint8_t> window(kWindowSize, kBackground);
  for (const PlanePixel& p : pixels) {
    window[destination_of(p, di0)] = map_pattern_byte(static_cast<uint16_t>(si + p.displacement));
  }
  return window;
}

uint16_t expected_di(const std::vector<PlanePixel>& pixels, uint16_t di0) {
  if (pixels.empty())
    return di0;
  return static_cast<uint16_t>(destination_of(pixels.back(), di0) + 1);
}

// The length of plane code i, taken from the entry jumps alone, so that the
// instruction bound does not lean on the reader under test.
uint32_t plane_length(const std::vector<uint8_t>& file, int plane) {
  auto start = [&](int i) {
    const uint16_t displacement =
        static_cast<uint16_t>(file[entry_offset(i) + 1] | file[entry_offset(i) + 2] << 8);
    return static_cast<uint16_t>(entry_base(i) + displacement);
  };
  const uint32_t end = plane + 1 < kGushPlanes ? start(plane + 1) : static_cast<uint32_t>(file.size());
  return end - start(plane);
}

enum class Placement { kAtZero, kTurnedAndShifted, kRowsWrap, kRunWraps };

struct Variant {
  const char* name;
  uint16_t si;
  Placement placement;
};

constexpr Variant kVariants[] = {
    {"SI 0, DI0 0", 0, Placement::kAtZero},
    {"turned planet SI 255, DI0 8001", 255, Placement::kTurnedAndShifted},
    {"SI 0x8001, rows from R on wrap to the segment start", 0x8001, Placement::kRowsWrap},
    {"SI 255, the run of row R wraps after its first word", 255, Placement::kRunWraps},
};

constexpr uint16_t kShiftedDi = 8001;

uint16_t start_di(Placement placement, int radius, const std::vector<PlanePixel>& pixels) {
  switch (placement) {
    case Placement::kAtZero: return 0;
    case Placement::kTurnedAndShifted: return kShiftedDi;
    case Placement::kRowsWrap:
      return static_cast<uint16_t>(kWindowSize - static_cast<uint32_t>(kPlaneRowBytes * radius));
    case Placement::kRunWraps:
      // The run starts on the last even offset, so its first word fills the
      // segment's last two bytes and every later store lands from offset 0 on;
      // no word straddles the end, where this core and the 8086 differ.
      for (const PlanePixel& p : pixels) {
        if (p.row == radius) {
          return static_cast<uint16_t>(kWrapEnd - kPlaneRowBytes * radius - p.byte_in_row);
        }
      }
      return 0;
  }
  return 0;
}

class GushOnCoreTest : public testing::TestWithParam<int> {};

TEST_P(GushOnCoreTest, EveryEntryDrawsItsPlaneAndKeepsTheContract) {
  const int radius = GetParam();
  std::vector<uint8_t> map(kWindowSize);
  fill_map_pattern(map.data());

  for (const View& view : kViews) {
    SCOPED_TRACE("radius " + std::to_string(radius) + ", phi " + std::to_string(view.phi) + ", theta " +
                 std::to_string(view.theta));
    static PixelTable table;
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(make_gush(view_parameters(radius, view.phi, view.theta), &table, &file, &error)) << error;
    Gush gush;
    GushFault fault;
    ASSERT_TRUE(read_gush(file.data(), file.size(), &gush, &fault))
        << fault.message << " at " << fault.offset;

    // At the very end of its segment: the last byte of the gush at CS:FFFF.
    const uint16_t load_offset = static_cast<uint16_t>(kWindowSize - file.size());
    ASSERT_NE(load_offset, 0);
    RealModeCore core;
    ASSERT_TRUE(core.ok()) << core.error();
    load_gush(&core, file.data(), file.size(), load_offset);

    for (int entry = 0; entry < kGushPlanes; ++entry) {
      const std::vector<PlanePixel> pixels = plane_pixels(table, radius, entry);
      // Straight-line code runs each instruction once, and no instruction is
      // shorter than a byte: the entry jump plus the plane code's bytes.
      const uint64_t bound = 1 + plane_length(file, entry);
      for (const Variant& variant : kVariants) {
        const GushCall call{entry, variant.si, start_di(variant.placement, radius, pixels)};
        SCOPED_TRACE("entry " + std::to_string(entry) + ", " + variant.name + " (DI0 " +
                     std::to_string(call.di) + ")");
        const std::vector<uint8_t> want = expected_window(pixels, call.si, call.di);
        const uint16_t want_di = expected_di(pixels, call.di);

        const GushCallOutcome outcome = call_gush_entry(&core, load_offset, call, bound);
        EXPECT_TRUE(kept_contract(gush_call_registers(load_offset, call), outcome.result, want_di));
        EXPECT_TRUE(same_window(outcome.screen, want));
        EXPECT_EQ(outcome.result.bytes_in_watched, pixels.size()) << "each pixel is stored once";

        std::vector<uint8_t> ours(kWindowSize, kBackground);
        const uint16_t our_di = run_plane(gush, entry, map.data(), call.si, ours.data(), call.di);
        EXPECT_TRUE(same_window(ours, outcome.screen)) << "our runner against the core";
        EXPECT_EQ(our_di, outcome.result.after.di) << "our runner against the core";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AdmittedRadii, GushOnCoreTest,
                         testing::Range(kMinRadius, kMaxRadius + 1, kRadiusStep),
                         [](const testing::TestParamInfo<int>& case_info) {
                           return "R" + std::to_string(case_info.param);
                         });

}  // namespace
