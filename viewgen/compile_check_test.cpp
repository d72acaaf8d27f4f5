// Every admitted radius, compiled at a few views, read back by the gush
// reader and run plane by plane: each entry must write exactly the pixels
// the pixel table holds, from exactly the map bytes it names.
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "gush/reader.h"
#include "gush/runner.h"
#include "viewgen/gush_maker.h"

namespace {

constexpr uint8_t kBackground = 0xAA;
constexpr uint16_t kSi = 0x1234;  // so that some reads wrap past 64 KB
constexpr uint16_t kDi0 = 3000;

struct View {
  int phi, theta;
};
const View kViews[] = {{0, 0}, {90, 0}, {-45, 200}, {359, -359}, {180, 90}};

class CompileCheckTest : public ::testing::Test {
 protected:
  // Compiles and reads back the gush of a view; false when it is broken.
  bool compile(int radius, const View& view, Gush* gush) {
    std::string error;
    if (!make_gush(view_parameters(radius, view.phi, view.theta), &table, &file, &error)) {
      ADD_FAILURE() << error;
      return false;
    }
    GushFault fault;
    if (!read_gush(file.data(), file.size(), gush, &fault)) {
      ADD_FAILURE() << "at " << fault.offset << ": " << fault.message;
      return false;
    }
    return true;
  }

  // Runs plane `plane` over a source whose byte at each offset o is
  // pattern(o) and checks every destination byte of the segment.
  template <typename Pattern>
  void check_plane(const Gush& gush, int radius, int plane, Pattern pattern) {
    for (uint32_t o = 0; o < kSegmentSize; ++o)
      source[o] = pattern(o);
    std::fill(destination.begin(), destination.end(), kBackground);
    uint16_t di = run_plane(gush, plane, source.data(), kSi, destination.data(), kDi0);

    std::vector<bool> drawn(kSegmentSize, false);
    uint16_t last = kDi0 - 1;
    for (int r = 0; r < 2 * radius; ++r) {
      for (int k = plane; k < 2 * radius; k += kGushPlanes) {
        if (!on_planet(table, r, k))
          continue;
        uint16_t at = static_cast<uint16_t>(kDi0 + kPlaneRowBytes * r + (k - plane) / kGushPlanes);
        uint16_t from = static_cast<uint16_t>(kSi + kSourceRowPitch * latitude_byte(table, r, k) +
                                              longitude_byte(table, r, k));
        ASSERT_EQ(destination[at], source[from]) << "row " << r << " column " << k;
        drawn[at] = true;
        last = at;
      }
    }
    for (uint32_t o = 0; o < kSegmentSize; ++o) {
      if (!drawn[o]) {
        ASSERT_EQ(destination[o], kBackground) << "written outside the disc at " << o;
      }
    }
    EXPECT_EQ(di, static_cast<uint16_t>(last + 1));
  }

  PixelTable table;
  std::vector<uint8_t> file;
  std::vector<uint8_t> source = std::vector<uint8_t>(kSegmentSize);
  std::vector<uint8_t> destination = std::vector<uint8_t>(kSegmentSize);
};

TEST_F(CompileCheckTest, EveryRadiusIsWellFormedWithOneRunPerRow) {
  for (int radius = kMinRadius; radius <= kMaxRadius; radius += 4) {
    std::vector<GushOp> shape;
    size_t length = 0;
    for (const View& view : kViews) {
      SCOPED_TRACE(testing::Message() << "R=" << radius << " phi=" << view.phi << " theta=" << view.theta);
      Gush gush;
      ASSERT_TRUE(compile(radius, view, &gush));
      EXPECT_EQ(gush.radius, radius);
      std::vector<GushOp> ops;
      for (const GushPlaneCode& plane : gush.planes) {
        GushPlaneCounts counts = count_plane_forms(plane);
        EXPECT_EQ(counts.runs, static_cast<uint32_t>(2 * radius));
        EXPECT_EQ(counts.forms[static_cast<int>(GushOp::kAddDi16)], 0u);
        for (const GushInstruction& instruction : plane.code)
          ops.push_back(instruction.op);
      }
      // Tilt and turn change the MOV displacements only.
      if (shape.empty()) {
        shape = ops;
        length = file.size();
      }
      EXPECT_EQ(file.size(), length);
      EXPECT_EQ(ops, shape);
    }
  }
}

TEST_F(CompileCheckTest, EachEntryWritesExactlyItsPixels) {
  for (int radius = kMinRadius; radius <= kMaxRadius; radius += 4) {
    for (const View& view : {kViews[0], kViews[2]}) {
      SCOPED_TRACE(testing::Message() << "R=" << radius << " phi=" << view.phi << " theta=" << view.theta);
      Gush gush;
      ASSERT_TRUE(compile(radius, view, &gush));
      for (int plane = 0; plane < kGushPlanes; ++plane) {
        SCOPED_TRACE(testing::Message() << "plane " << plane);
        // The low byte of the source offset, its complement, and the high
        // byte: together they name the offset read, and no stray write can
        // match the background in both of the first two.
        check_plane(gush, radius, plane, [](uint32_t o) { return static_cast<uint8_t>(o); });
        check_plane(gush, radius, plane, [](uint32_t o) { return static_cast<uint8_t>(~o); });
        check_plane(gush, radius, plane, [](uint32_t o) { return static_cast<uint8_t>(o >> 8); });
      }
    }
  }
}

}  // namespace
