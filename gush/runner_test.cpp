/*
 * Checks the runner by drawing from a patterned source segment into one filled with a background
 * byte, then comparing which offsets changed, what they hold and where DI ends. Most plane codes
 * are built as bytes and go through the reader first; hand-made instruction lists cover what the
 * reader refuses or a plane without copies. Frame tests compare whole segments, so a stray write
 * fails them too. The last test covers the map layout by itself.
 */
#include "gush/runner.h"

#include <gtest/gtest.h>

#include <vector>

#include "gush/format.h"
#include "gush/reader.h"
#include "testing/gush_builder.h"

namespace {

// A stored byte equal to this value would look unwritten, so the source bytes a test draws must
// differ from it.
constexpr uint8_t kBackground = 0xEE;

const std::vector<uint8_t> kEmptyPlane = {kOpRetf};

// A source segment whose every byte tells its offset apart from its neighbours'.
std::vector<uint8_t> patterned_segment() {
  std::vector<uint8_t> segment(kSegmentSize);
  // i * 7 alone repeats every 256 bytes; adding the high byte of the offset tells such places
  // apart. Offset 0 holds 0 and offset 256 holds 1, so a load from the wrong page shows up.
  for (uint32_t i = 0; i < kSegmentSize; ++i)
    segment[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  return segment;
}

// GoogleTest builds a new fixture for each test, so the destination starts as pure background.
// Within one test, successive runs write over the same destination.
class GushRunner : public testing::Test {
 protected:
  GushRunner() : source_(patterned_segment()), destination_(kSegmentSize, kBackground) {}

  // Reads a gush with `plane0` as plane code 0 and the others empty.
  Gush read_plane0(const std::vector<uint8_t>& plane0) {
    std::vector<uint8_t> file = build_gush(4, {plane0, kEmptyPlane, kEmptyPlane, kEmptyPlane});
    Gush gush;
    GushFault fault;
    // A fatal ASSERT cannot be used in a function that returns a value, so a refused file is
    // reported here and the test goes on.
    EXPECT_TRUE(read_gush(file.data(), file.size(), &gush, &fault)) << fault.offset << ": " << fault.message;
    return gush;
  }

  uint16_t run(const Gush& gush, uint16_t si, uint16_t di) {
    return run_plane(gush, 0, source_.data(), si, destination_.data(), di);
  }

  // Bytes of the destination that no longer hold the background.
  std::vector<uint32_t> written() const {
    std::vector<uint32_t> offsets;
    // Scanning upwards gives offsets in ascending order, whatever order the plane wrote them in.
    for (uint32_t i = 0; i < kSegmentSize; ++i) {
      if (destination_[i] != kBackground)
        offsets.push_back(i);
    }
    return offsets;
  }

  std::vector<uint8_t> source_;
  std::vector<uint8_t> destination_;
};

const uint16_t kDisplacements[12] = {3,     700,   1024,  9999,  20000, 20001,
                                     33333, 40000, 50000, 60000, 65000, 65279};

// The radius-4 plane code 0: which bytes it writes, what it writes there and
// where it leaves DI.
TEST_F(GushRunner, DrawsTheRadius4Plane0) {
  Gush gush = read_plane0(build_radius4_plane0(kDisplacements));
  ASSERT_EQ(gush.planes[0].length, 81);
  constexpr uint16_t kDi0 = 1000;
  constexpr uint16_t kSi = 77;
  // Guards the check of written offsets below. The largest index is 77 + 65279 = 65356, still
  // inside the segment, so no wrap is needed here.
  for (uint16_t d : kDisplacements)
    ASSERT_NE(source_[kSi + d], kBackground);

  // DI ends one past the last byte written, at offset 561.
  EXPECT_EQ(run(gush, kSi, kDi0), kDi0 + 562);

  // Offsets from the starting DI, in rows 80 bytes apart: 160 and 161 are the first two bytes of
  // the third row. They must stay ascending to match written().
  const uint32_t kWritten[12] = {1, 81, 160, 161, 240, 241, 320, 321, 400, 401, 481, 561};
  std::vector<uint32_t> expected;
  for (uint32_t offset : kWritten)
    expected.push_back(kDi0 + offset);
  EXPECT_EQ(written(), expected);
  for (int i = 0; i < 12; ++i) {
    // Displacement i feeds the i-th written byte in ascending order, which ties the two tables
    // together by index.
    EXPECT_EQ(destination_[kDi0 + kWritten[i]], source_[(kSi + kDisplacements[i]) % kSegmentSize]) << i;
  }
}

TEST_F(GushRunner, WrapsDiAt64K) {
  PlaneBuilder plane;
  plane.mov_al(1).stosb().add_di8(10).mov_al(2).stosb();
  plane.add_di16(0xFF00).mov_al(3).stosb().retf();
  Gush gush = read_plane0(plane.bytes());
  // 65530 -> 65531 -> 65541 = 5 -> 6 -> 6 + 0xFF00 = 0xFF06 -> 0xFF07.
  EXPECT_EQ(run(gush, 0, 65530), 0xFF07);
  // Listed by offset, not by time: the byte at 65530 was stored first.
  EXPECT_EQ(written(), (std::vector<uint32_t>{5, 0xFF06, 65530}));
  EXPECT_EQ(destination_[5], source_[2]);
}

TEST_F(GushRunner, WrapsSiPlusDAt64K) {
  PlaneBuilder plane;
  plane.mov_al(kMaxSourceDisplacement).mov_ah(0x0100).stosw().retf();
  Gush gush = read_plane0(plane.bytes());
  // Only the AL load wraps: 0x0300 + 0xFEFF = 0x101FF, which becomes 0x01FF. The AH load reads
  // 0x0300 + 0x0100 = 0x0400.
  constexpr uint16_t kSi = 0x0300;
  run(gush, kSi, 0);
  EXPECT_EQ(destination_[0], source_[(kSi + kMaxSourceDisplacement) % kSegmentSize]);
  EXPECT_EQ(destination_[0], source_[0x01FF]);
  EXPECT_EQ(destination_[1], source_[0x0400]);
}

TEST_F(GushRunner, StoswAtTheLastByteWraps) {
  PlaneBuilder plane;
  plane.mov_al(10).mov_ah(20).stosw().retf();
  Gush gush = read_plane0(plane.bytes());
  // 0xFFFF + 2 wraps to 1, one past the high byte stored at 0.
  EXPECT_EQ(run(gush, 0, 0xFFFF), 1);
  EXPECT_EQ(written(), (std::vector<uint32_t>{0, 0xFFFF}));
  EXPECT_EQ(destination_[0xFFFF], source_[10]);
  EXPECT_EQ(destination_[0], source_[20]);
}

// The runner takes a hand-made plane as the 8086 would, even one the reader
// refuses: 83 C7 FF steps DI back by one.
TEST_F(GushRunner, SignExtendsTheShortStep) {
  Gush gush = {};
  // DI goes 0, 1 after the first store, 0 and 0xFFFF after the two steps back, then 0 after the
  // second store. Taking 0xFF as +255 would put the second byte at 511.
  gush.planes[0].code = {{0, GushOp::kMovAl, 5},     {0, GushOp::kStosb, 0}, {0, GushOp::kAddDi8, 0xFF},
                         {0, GushOp::kAddDi8, 0xFF}, {0, GushOp::kMovAl, 6}, {0, GushOp::kStosb, 0},
                         {0, GushOp::kRetf, 0}};
  EXPECT_EQ(run(gush, 0, 0), 0);
  EXPECT_EQ(written(), (std::vector<uint32_t>{0, 0xFFFF}));
  EXPECT_EQ(destination_[0], source_[5]);
  EXPECT_EQ(destination_[0xFFFF], source_[6]);
}

TEST_F(GushRunner, EmptyPlaneWritesNothing) {
  Gush gush = read_plane0(kEmptyPlane);
  // Neither SI nor DI is touched by a lone RETF, so DI comes back as given.
  EXPECT_EQ(run(gush, 123, 4567), 4567);
  EXPECT_TRUE(written().empty());
}

TEST_F(GushRunner, DrawFrameRunsEachEntryIntoItsPlane) {
  std::vector<uint8_t> planes[kGushPlanes];
  for (int i = 0; i < kGushPlanes; ++i) {
    PlaneBuilder plane;
    // Each plane gets its own offset and source byte, so swapped planes cannot pass. With SI 9 the
    // bytes drawn are 63, 251, 183 and 116, none of them the background 0xEE.
    plane.add_di(static_cast<uint16_t>(i + 1)).mov_al(static_cast<uint16_t>(100 * i)).stosb();
    planes[i] = plane.retf().bytes();
  }
  std::vector<uint8_t> file = build_gush(4, planes);
  Gush gush;
  ASSERT_TRUE(read_gush(file.data(), file.size(), &gush, nullptr));

  std::vector<std::vector<uint8_t>> screen(kGushPlanes, std::vector<uint8_t>(kSegmentSize, kBackground));
  uint8_t* const targets[kGushPlanes] = {screen[0].data(), screen[1].data(), screen[2].data(),
                                         screen[3].data()};
  constexpr uint16_t kDi0 = 7719;
  constexpr uint16_t kSi = 9;
  draw_frame(gush, source_.data(), kSi, targets, kDi0);
  for (size_t i = 0; i < kGushPlanes; ++i) {
    // Walking the whole segment also catches bytes written where nothing should be drawn.
    for (uint32_t offset = 0; offset < kSegmentSize; ++offset) {
      bool drawn = offset == kDi0 + i + 1;
      ASSERT_EQ(screen[i][offset], drawn ? source_[kSi + 100 * i] : kBackground)
          << "plane " << i << " byte " << offset;
    }
  }
}

// draw_frame draws a plane that read_gush listed the copies of from those
// copies: the planes must come out as the instructions make them, wrapping
// SI + D and DI alike.
TEST_F(GushRunner, DrawFrameFromTheCopiesWritesWhatTheInstructionsWrite) {
  PlaneBuilder wrapping;
  // From DI 65530 the first byte goes to 65530, the next word to 5 and 6, the word after the long
  // step to 0xFF07 and 0xFF08, and the last byte to 0xFF09.
  wrapping.mov_al(1).stosb().add_di8(10).mov_al(2).mov_ah(kMaxSourceDisplacement).stosw();
  wrapping.add_di16(0xFF00).mov_al(3).mov_ah(4).stosw().mov_al(0x0100).stosb().retf();
  const std::vector<uint8_t> kPlanes[] = {build_radius4_plane0(kDisplacements), wrapping.bytes()};
  for (const std::vector<uint8_t>& plane0 : kPlanes) {
    Gush gush = read_plane0(plane0);
    // Without copies draw_frame would fall back to run_plane, and the comparison would only set
    // the interpreter against itself.
    ASSERT_FALSE(gush.planes[0].copies.empty());
    // SI 0 and 77 keep the largest displacement inside the segment, 0x0300 makes it wrap, and
    // 0xFFFF wraps even a displacement of 1, to offset 0.
    for (uint16_t si : std::initializer_list<uint16_t>{0, 77, 0x0300, 0xFFFF}) {
      for (uint16_t di0 : std::initializer_list<uint16_t>{0, 1000, 65530, 0xFFFF}) {
        std::vector<uint8_t> run(kSegmentSize, kBackground);
        run_plane(gush, 0, source_.data(), si, run.data(), di0);
        std::vector<std::vector<uint8_t>> drawn(kGushPlanes, std::vector<uint8_t>(kSegmentSize, kBackground));
        uint8_t* const targets[kGushPlanes] = {drawn[0].data(), drawn[1].data(), drawn[2].data(),
                                               drawn[3].data()};
        draw_frame(gush, source_.data(), si, targets, di0);
        ASSERT_EQ(drawn[0], run) << "SI " << si << " DI " << di0;
      }
    }
  }
}

// A hand-made plane has no copies; draw_frame runs its instructions.
TEST_F(GushRunner, DrawFrameRunsAPlaneWithoutCopies) {
  // Planes 1 to 3 are left without code, so their runs return at once and write nothing.
  Gush gush = {};
  gush.planes[0].code = {{0, GushOp::kMovAl, 5}, {0, GushOp::kStosb, 0}, {0, GushOp::kRetf, 0}};
  std::vector<std::vector<uint8_t>> drawn(kGushPlanes, std::vector<uint8_t>(kSegmentSize, kBackground));
  uint8_t* const targets[kGushPlanes] = {drawn[0].data(), drawn[1].data(), drawn[2].data(), drawn[3].data()};
  draw_frame(gush, source_.data(), 3, targets, 9);
  // SI 3 plus displacement 5 reads offset 8, and the byte lands at the starting DI.
  EXPECT_EQ(drawn[0][9], source_[8]);
}

TEST(GushMap, LaysEachRowOutTwiceAt512BytePitch) {
  std::vector<uint8_t> map(kMapRows * kMapColumns);
  // Values run from 1 to 87 and are never 0, so a cell left at the segment's zero fill cannot
  // match. As 256 is not a multiple of 80, neighbouring rows differ as well.
  for (size_t i = 0; i < map.size(); ++i)
    map[i] = static_cast<uint8_t>(1 + i % 80 + i / 4096);
  std::vector<uint8_t> segment(kSegmentSize, 0);
  lay_out_map(map.data(), segment.data());
  for (size_t row = 0; row < kMapRows; ++row) {
    for (size_t column = 0; column < kMapColumns; ++column) {
      uint8_t cell = map[row * kMapColumns + column];
      ASSERT_EQ(segment[row * kSourceRowPitch + column], cell) << row << " " << column;
      ASSERT_EQ(segment[row * kSourceRowPitch + kMapColumns + column], cell) << row << " " << column;
    }
  }
  // With SI = s, longitude L reads column (L + s) mod 256 of its row.
  constexpr int kTurn = 200;
  // 200 + 100 = 300 falls in the second copy of row 5 and must equal map column 300 - 256 = 44.
  EXPECT_EQ(segment[kTurn + 5 * kSourceRowPitch + 100], map[5 * kMapColumns + (100 + kTurn) % 256]);
}

}  // namespace
