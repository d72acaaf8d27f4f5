/*
 * Builds gush files in memory and checks what the reader makes of them: decoded fields for good
 * files, offset and message for faulty ones. The helpers at the top make plane codes of known
 * length, so expected offsets can be worked out by hand. Reads go through read_exact, which gives
 * the reader a block with no slack behind the file. A table of broken files drives one
 * parameterized test, and a sweep over cuts and byte changes covers what the table does not name.
 * The last tests check the counting and the spelling of instructions.
 */
#include "gush/reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gush/format.h"
#include "testing/gush_builder.h"

namespace {

// A plane code without a run is well formed: one byte, the RETF.
const std::vector<uint8_t> kEmptyPlane = {kOpRetf};

// 13 header bytes and four RETFs make 17 bytes, the shortest file the reader accepts.
std::vector<uint8_t> minimal_gush() {
  return build_gush(4, {kEmptyPlane, kEmptyPlane, kEmptyPlane, kEmptyPlane});
}

// `count` runs of one single each, the first with or without a leading ADD DI.
std::vector<uint8_t> single_runs(int count, bool lead_add) {
  PlaneBuilder plane;
  for (int i = 0; i < count; ++i) {
    // A run is 8 bytes with its ADD DI and 5 without, and the RETF adds one: 11 runs take 89 bytes
    // with the leading ADD DI and 86 without it.
    if (i > 0 || lead_add)
      plane.add_di(1);
    // The run's number serves as D, so count must stay within the largest displacement the reader
    // admits.
    plane.mov_al(static_cast<uint16_t>(i)).stosb();
  }
  plane.retf();
  return plane.bytes();
}

// One displacement for each of the 12 pixels of plane 0. 65279 is the largest the reader admits,
// and 511 and 512 lie on either side of a row boundary in the map.
const uint16_t kPlane0Displacements[12] = {100,  2000,  3000,  4000,  5000, 6000,
                                           7000, 65279, 30000, 40000, 511,  512};

// Reads from a heap block of exactly the file's size, so that the sanitizer
// sees any read past its end.
bool read_exact(const std::vector<uint8_t>& file, Gush* gush, GushFault* fault) {
  std::unique_ptr<uint8_t[]> block(new uint8_t[file.size() + (file.empty() ? 1 : 0)]);
  // An empty vector may return a null data pointer, which memcpy must not be given even for a
  // length of 0.
  if (!file.empty())
    std::memcpy(block.get(), file.data(), file.size());
  return read_gush(block.get(), file.size(), gush, fault);
}

// A gush of exactly kMaxGushSize bytes: three empty planes and a long plane 3.
std::vector<uint8_t> longest_gush() {
  // 65502 - 13 - 3 - 1 leaves 65485 bytes for runs.
  uint32_t runs_bytes = kMaxGushSize - kGushHeaderSize - 3 - 1;  // minus 3 CB, minus the RETF
  constexpr uint32_t kFirstRun = 5;                              // MOV AL, STOSB
  constexpr uint32_t kLaterRun = 8;                              // ADD DI,1, MOV AL, STOSB
  // The runs must fill the space exactly, or the file would miss the limit: 65485 - 5 = 65480 is
  // 8185 runs of 8 bytes, 8186 with the first.
  EXPECT_EQ((runs_bytes - kFirstRun) % kLaterRun, 0u);
  std::vector<uint8_t> plane3 =
      single_runs(static_cast<int>(1 + (runs_bytes - kFirstRun) / kLaterRun), false);
  return build_gush(64, {kEmptyPlane, kEmptyPlane, kEmptyPlane, plane3});
}

TEST(GushReader, ReadsTheMinimalGush) {
  std::vector<uint8_t> file = minimal_gush();
  ASSERT_EQ(file.size(), 17u);
  Gush gush;
  GushFault fault;
  ASSERT_TRUE(read_exact(file, &gush, &fault)) << fault.offset << ": " << fault.message;
  EXPECT_EQ(gush.radius, 4);
  // Plane code i starts at 13 + i and its displacement counts from 4 + 3i, which leaves 9 - 2i.
  const uint16_t kDisplacements[kGushPlanes] = {9, 7, 5, 3};
  for (int i = 0; i < kGushPlanes; ++i) {
    EXPECT_EQ(gush.displacement[i], kDisplacements[i]);
    EXPECT_EQ(gush.planes[i].start, 13 + i);
    EXPECT_EQ(gush.planes[i].length, 1);
    ASSERT_EQ(gush.planes[i].code.size(), 1u);
    EXPECT_EQ(gush.planes[i].code[0].op, GushOp::kRetf);
    EXPECT_EQ(gush.planes[i].code[0].offset, 13 + i);
  }
}

// The layout of a radius-4 gush: its header bytes, plane lengths and starts.
TEST(GushReader, ReadsTheRadius4Layout) {
  std::vector<uint8_t> planes[kGushPlanes] = {build_radius4_plane0(kPlane0Displacements),
                                              single_runs(11, true), single_runs(11, false),
                                              single_runs(10, false)};
  // Written out by hand and not taken from the builder, so the displacements are checked on their
  // own. Entry 1 holds 0x57 = 87 and 7 + 87 = 94; entry 2 holds 0xAD = 173 and 10 + 173 = 183;
  // entry 3 holds 0x0100 = 256 and 13 + 256 = 269.
  const uint8_t kHeader[13] = {0x04, 0xE9, 0x09, 0x00, 0xE9, 0x57, 0x00, 0xE9, 0xAD, 0x00, 0xE9, 0x00, 0x01};
  std::vector<uint8_t> file(kHeader, kHeader + sizeof kHeader);
  for (const std::vector<uint8_t>& plane : planes)
    file.insert(file.end(), plane.begin(), plane.end());
  ASSERT_EQ(file.size(), 347u);

  Gush gush;
  GushFault fault;
  ASSERT_TRUE(read_exact(file, &gush, &fault)) << fault.offset << ": " << fault.message;
  const uint16_t kStarts[kGushPlanes] = {13, 94, 183, 269};
  // Plane 0 has 8 short ADD DI, 12 MOV, 8 stores and the RETF: 24 + 48 + 8 + 1 = 81. The last
  // plane code starts at 269 and takes 78 bytes, which gives the file's 347.
  const uint16_t kLengths[kGushPlanes] = {81, 89, 86, 78};
  for (int i = 0; i < kGushPlanes; ++i) {
    EXPECT_EQ(gush.planes[i].start, kStarts[i]);
    EXPECT_EQ(gush.planes[i].length, kLengths[i]);
  }
}

TEST(GushReader, DecodesEachInstructionForm) {
  PlaneBuilder plane0;
  // The operands sit on the edges of their ranges: 127 and 128 where the two ADD DI forms meet,
  // 65535 as the largest step, 0 and 65279 as the ends of the MOV range.
  plane0.add_di8(127).mov_al(0x1234).mov_ah(kMaxSourceDisplacement).stosw();
  plane0.add_di16(128).mov_al(0).stosb().add_di16(0xFFFF).mov_al(7).stosb().retf();
  std::vector<uint8_t> file = build_gush(64, {plane0.bytes(), kEmptyPlane, kEmptyPlane, kEmptyPlane});
  Gush gush;
  GushFault fault;
  ASSERT_TRUE(read_exact(file, &gush, &fault)) << fault.offset << ": " << fault.message;

  struct Expected {
    uint16_t offset;
    GushOp op;
    uint16_t operand;
  };
  // Offsets grow by the size of the instruction before: 13 + 3 = 16, 16 + 4 = 20, and so on to the
  // RETF at 43. That makes 31 bytes, with plane 1 at 44.
  const Expected kCode[] = {
      {13, GushOp::kAddDi8, 127}, {16, GushOp::kMovAl, 0x1234},  {20, GushOp::kMovAh, 65279},
      {24, GushOp::kStosw, 0},    {25, GushOp::kAddDi16, 128},   {29, GushOp::kMovAl, 0},
      {33, GushOp::kStosb, 0},    {34, GushOp::kAddDi16, 65535}, {38, GushOp::kMovAl, 7},
      {42, GushOp::kStosb, 0},    {43, GushOp::kRetf, 0},
  };
  const std::vector<GushInstruction>& code = gush.planes[0].code;
  ASSERT_EQ(code.size(), std::size(kCode));
  for (size_t i = 0; i < code.size(); ++i) {
    EXPECT_EQ(code[i].offset, kCode[i].offset) << i;
    EXPECT_EQ(code[i].op, kCode[i].op) << i;
    EXPECT_EQ(code[i].operand, kCode[i].operand) << i;
  }
  EXPECT_EQ(gush.planes[0].length, 31);
  EXPECT_EQ(gush.planes[1].start, 44);
}

TEST(GushReader, AcceptsEveryAdmittedRadius) {
  // Only the radius byte changes while the plane codes stay empty: the reader does not hold the
  // number of pixels against the radius.
  for (int radius = kMinRadius; radius <= kMaxRadius; radius += 4) {
    std::vector<uint8_t> file = minimal_gush();
    file[0] = static_cast<uint8_t>(radius);
    Gush gush;
    EXPECT_TRUE(read_exact(file, &gush, nullptr)) << radius;
    EXPECT_EQ(gush.radius, radius);
  }
}

TEST(GushReader, AcceptsTheLongestGushAndAFarEntry) {
  std::vector<uint8_t> file = longest_gush();
  ASSERT_EQ(file.size(), kMaxGushSize);
  Gush gush;
  GushFault fault;
  ASSERT_TRUE(read_exact(file, &gush, &fault)) << fault.offset << ": " << fault.message;

  // Plane 3 placed beyond 32767 bytes: its entry's displacement is taken unsigned.
  std::vector<uint8_t> plane2 = single_runs(5000, true);
  file = build_gush(64, {kEmptyPlane, kEmptyPlane, plane2, kEmptyPlane});
  ASSERT_TRUE(read_exact(file, &gush, &fault)) << fault.offset << ": " << fault.message;
  EXPECT_GT(gush.displacement[3], 32767);
  EXPECT_EQ(gush.planes[3].start, file.size() - 1);
}

TEST(GushReader, LeavesTheGushAloneOnAFault) {
  std::vector<uint8_t> file = minimal_gush();
  file[0] = 5;
  Gush gush;
  // 77 is no multiple of 4, so it can come neither from the file nor from a successful read.
  gush.radius = 77;
  GushFault fault;
  EXPECT_FALSE(read_exact(file, &gush, &fault));
  EXPECT_EQ(gush.radius, 77);
  // Both outputs may be null, also when there is a fault to report.
  EXPECT_FALSE(read_exact(file, nullptr, nullptr));
}

// One row of the fault table. The name becomes part of the test's name, so it must be unique and
// keep to letters and digits; the offset is compared exactly, the message as a substring.
struct FaultCase {
  const char* name;
  std::vector<uint8_t> file;
  uint32_t offset;
  const char* message;  // a part of the fault's message
};

// Takes the file by value, so a base file can serve many cases and the calls can be nested.
std::vector<uint8_t> with_byte(std::vector<uint8_t> file, size_t offset, uint8_t value) {
  file[offset] = value;
  return file;
}

std::vector<uint8_t> with_plane0(std::initializer_list<uint8_t> bytes) {
  return build_gush(4, {std::vector<uint8_t>(bytes), kEmptyPlane, kEmptyPlane, kEmptyPlane});
}

std::vector<uint8_t> truncated(std::vector<uint8_t> file, size_t size) {
  file.resize(size);
  return file;
}

std::vector<uint8_t> appended(std::vector<uint8_t> file, std::initializer_list<uint8_t> bytes) {
  file.insert(file.end(), bytes);
  return file;
}

// Offsets are in the file; the bytes given to with_plane0 begin at offset 13.
std::vector<FaultCase> fault_cases() {
  std::vector<uint8_t> good = minimal_gush();
  // Base of the cases about the limit. Cut by 1 it loses its RETF, and the ADD DI put there starts
  // at 65501 and crosses the limit. Cut by 9 it loses its last run too, and the 9 bytes of the new
  // run end exactly at 65502, with the RETF one byte too late.
  std::vector<uint8_t> longest = longest_gush();
  // Its last plane code ends with MOV AL, STOSB and RETF, 4 + 1 + 1 bytes. Dropping 3 bytes leaves
  // a MOV of 3 bytes, which begins 6 before the old end; that is the offset expected for the
  // cut-off instruction.
  std::vector<uint8_t> r4 = build_gush(4, {build_radius4_plane0(kPlane0Displacements), single_runs(11, true),
                                           single_runs(11, false), single_runs(10, false)});
  // Where a fault lies deeper, the offset is a sum of what precedes it: for the unknown byte in
  // plane 2, 13 header bytes, 17 for two runs and a RETF, 1 for the empty plane and 5 for a MOV
  // and its STOSB. An entry that misses its plane is expected at its displacement, so a wrong byte
  // 3 is reported at 2. The last two rows carry two faults and expect the one met first.
  return {
      {"Empty", {}, 0, "too short for the header"},
      {"TwelveBytes", truncated(good, 12), 12, "too short for the header"},
      {"RadiusZero", with_byte(good, 0, 0), 0, "radius 0"},
      {"RadiusNotMultipleOf4", with_byte(good, 0, 6), 0, "radius 6"},
      {"RadiusBelow4", with_byte(good, 0, 3), 0, "radius 3"},
      {"RadiusAbove64", with_byte(good, 0, 68), 0, "radius 68"},
      {"Entry0NotAJump", with_byte(good, 1, 0xE8), 1, "entry 0"},
      {"Entry3NotAJump", with_byte(good, 10, 0xEB), 10, "entry 3"},
      {"Entry0MissesOffset13", with_byte(good, 2, 10), 2, "entry 0 jumps to 14"},
      {"Entry0HighByte", with_byte(good, 3, 1), 2, "entry 0"},
      {"Entry1MissesPlane1", with_byte(good, 5, 8), 5, "entry 1 jumps to 15, but plane code 1 starts at 14"},
      {"Entry3MissesPlane3", with_byte(good, 11, 2), 11, "entry 3"},
      {"HeaderOnly", truncated(good, 13), 13, "before the RETF of plane code 0"},
      {"NoRetfOfPlane3", truncated(good, 16), 16, "before the RETF of plane code 3"},
      {"UnknownByte", with_plane0({0x90, 0xCB}), 13, "byte 0x90"},
      {"UnknownByteInPlane2",
       build_gush(4, {single_runs(2, true), kEmptyPlane, {0x8A, 0x84, 0, 0, 0xAA, 0x90}, kEmptyPlane}),
       13 + 17 + 1 + 5, "byte 0x90"},
      {"NearJumpInCode", with_plane0({0xE9, 0, 0, 0xCB}), 13, "byte 0xE9"},
      {"AddToOtherRegister", with_plane0({0x83, 0xC6, 1, 0xCB}), 13, "is not ADD DI"},
      {"MovFromOtherAddress", with_plane0({0x8A, 0x85, 0, 0, 0xAA, 0xCB}), 13, "neither MOV AL"},
      {"AddDi8Zero", with_plane0({0x83, 0xC7, 0, 0x8A, 0x84, 0, 0, 0xAA, 0xCB}), 13, "carries 0"},
      {"AddDi16Zero", with_plane0({0x81, 0xC7, 0, 0, 0x8A, 0x84, 0, 0, 0xAA, 0xCB}), 13, "carries 0"},
      {"AddDi8Negative", with_plane0({0x83, 0xC7, 0x80, 0x8A, 0x84, 0, 0, 0xAA, 0xCB}), 13,
       "3-byte ADD DI carries 128"},
      {"AddDi16Short", with_plane0({0x81, 0xC7, 0x7F, 0, 0x8A, 0x84, 0, 0, 0xAA, 0xCB}), 13,
       "4-byte ADD DI carries 127"},
      {"MovBeyondMap", with_plane0({0x8A, 0x84, 0x00, 0xFF, 0xAA, 0xCB}), 13, "D = 65280"},
      {"TwoAddsInARun", with_plane0({0x83, 0xC7, 1, 0x83, 0xC7, 1, 0x8A, 0x84, 0, 0, 0xAA, 0xCB}), 16,
       "second ADD DI"},
      {"AddThenRetf", with_plane0({0x83, 0xC7, 1, 0xCB}), 16, "holds no MOV"},
      {"MovAlThenMovAl", with_plane0({0x8A, 0x84, 0, 0, 0x8A, 0x84, 0, 0, 0xAA, 0xCB}), 17,
       "MOV AL is followed by MOV AL"},
      {"MovAlThenStosw", with_plane0({0x8A, 0x84, 0, 0, 0xAB, 0xCB}), 17, "MOV AL is followed by STOSW"},
      {"MovAlThenRetf", with_plane0({0x8A, 0x84, 0, 0, 0xCB}), 17, "MOV AL is followed by RETF"},
      {"MovAlThenAdd", with_plane0({0x8A, 0x84, 0, 0, 0x83, 0xC7, 1, 0xCB}), 17,
       "MOV AL is followed by ADD DI"},
      {"MovAhThenStosb", with_plane0({0x8A, 0x84, 0, 0, 0x8A, 0xA4, 0, 0, 0xAA, 0xCB}), 21,
       "MOV AH is followed by STOSB"},
      {"MovAhThenMovAl", with_plane0({0x8A, 0x84, 0, 0, 0x8A, 0xA4, 0, 0, 0x8A, 0x84, 0, 0, 0xAB, 0xCB}), 21,
       "MOV AH is followed by MOV AL"},
      {"MovAhFirst", with_plane0({0x8A, 0xA4, 0, 0, 0xAB, 0xCB}), 13, "MOV AH without a MOV AL"},
      {"MovAhAfterAdd", with_plane0({0x83, 0xC7, 1, 0x8A, 0xA4, 0, 0, 0xAB, 0xCB}), 16,
       "MOV AH without a MOV AL"},
      {"MovAhAfterSingle", with_plane0({0x8A, 0x84, 0, 0, 0xAA, 0x8A, 0xA4, 0, 0, 0xAB, 0xCB}), 18,
       "MOV AH without a MOV AL"},
      {"StraySoswFirst", with_plane0({0xAB, 0xCB}), 13, "stray STOSW"},
      {"StrayStosbAfterAdd", with_plane0({0x83, 0xC7, 1, 0xAA, 0xCB}), 16, "stray STOSB"},
      {"StrayStosbAfterPair", with_plane0({0x8A, 0x84, 0, 0, 0x8A, 0xA4, 0, 0, 0xAB, 0xAA, 0xCB}), 22,
       "stray STOSB"},
      {"StrayStoswAfterSingle", with_plane0({0x8A, 0x84, 0, 0, 0xAA, 0xAB, 0xCB}), 18, "stray STOSW"},
      {"RunWithoutAdd", with_plane0({0x8A, 0x84, 0, 0, 0xAA, 0x8A, 0x84, 0, 0, 0xAA, 0xCB}), 18,
       "does not begin with ADD DI"},
      {"TruncatedMov", truncated(r4, r4.size() - 3), static_cast<uint32_t>(r4.size() - 6), "cut off"},
      {"TruncatedAddOpcodeOnly", appended(truncated(good, 16), {0x83}), 16, "cut off"},
      {"TruncatedAddModRm", appended(truncated(good, 16), {0x81, 0xC7, 0x80}), 16, "cut off"},
      {"ByteAfterLastPlane", appended(good, {0xCB}), 17, "after the RETF of plane code 3"},
      {"TooLong", appended(longest, {0xCB}), kMaxGushSize, "longer than 65502"},
      // The longest gush's last run (ADD DI,1, MOV AL, STOSB) ends at 65501,
      // where its RETF stands.
      {"TooLongAcrossTheLimit",
       appended(truncated(longest, kMaxGushSize - 1), {0x83, 0xC7, 1, 0x8A, 0x84, 0, 0, 0xAA, 0xCB}),
       kMaxGushSize, "longer than 65502"},
      {"TooLongWithoutRetfBeforeTheLimit",
       appended(truncated(longest, kMaxGushSize - 9), {0x81, 0xC7, 0x80, 0, 0x8A, 0x84, 0, 0, 0xAA, 0xCB}),
       kMaxGushSize, "longer than 65502"},
      {"FaultBeforeLimitInLongFile", appended(with_byte(longest, 100, 0x90), {0xCB}), 100, "byte 0x90"},
      {"Plane0FaultBeforeEntry1", with_byte(with_byte(good, 5, 0), 13, 0x90), 13, "byte 0x90"},
  };
}

class GushReaderFault : public testing::TestWithParam<FaultCase> {};

TEST_P(GushReaderFault, ReportsTheFirstBrokenRule) {
  const FaultCase& c = GetParam();
  Gush gush;
  GushFault fault;
  // Must stop the test on success, because the fault is then not filled and the checks below would
  // read an unset offset.
  ASSERT_FALSE(read_exact(c.file, &gush, &fault));
  EXPECT_EQ(fault.offset, c.offset) << fault.message;
  EXPECT_NE(fault.message.find(c.message), std::string::npos) << fault.message;
  // The message is promised as one line.
  EXPECT_EQ(fault.message.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Rules, GushReaderFault, testing::ValuesIn(fault_cases()),
                         [](const testing::TestParamInfo<FaultCase>& case_info) {
                           // The case's name replaces the default number, so a failure names the
                           // broken rule.
                           return std::string(case_info.param.name);
                         });

// Every cut and every one-byte change of a real gush is read without a read
// out of bounds, and a fault always lies inside the file or at its end.
TEST(GushReader, SurvivesEveryCutAndEveryByteChange) {
  std::vector<uint8_t> file =
      build_gush(4, {build_radius4_plane0(kPlane0Displacements), single_runs(11, true),
                     single_runs(11, false), single_runs(10, false)});
  Gush gush;
  GushFault fault;
  for (size_t size = 0; size < file.size(); ++size) {
    std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
    // No shorter prefix can pass: the last byte of the file is the RETF of plane 3, and any cut
    // removes it.
    ASSERT_FALSE(read_exact(cut, &gush, &fault)) << size;
    EXPECT_LE(fault.offset, size);
  }
  for (size_t offset = 0; offset < file.size(); ++offset) {
    std::vector<uint8_t> changed = file;
    // Runs through the byte's own value too, and some changes, such as another D within range,
    // still give a good file. So success is not counted as an error; the test only checks what a
    // fault looks like.
    for (int value = 0; value < 256; ++value) {
      changed[offset] = static_cast<uint8_t>(value);
      if (!read_exact(changed, &gush, &fault)) {
        // Equality is allowed, since a file that ends too early is reported at its size.
        EXPECT_LE(fault.offset, changed.size()) << offset << " " << value;
        EXPECT_FALSE(fault.message.empty());
      }
    }
  }
}

TEST(GushReader, CountsFormsRunsAndPixels) {
  std::vector<uint8_t> file = build_gush(4, {build_radius4_plane0(kPlane0Displacements), kEmptyPlane,
                                             single_runs(3, false), kEmptyPlane});
  Gush gush;
  ASSERT_TRUE(read_exact(file, &gush, nullptr));

  GushPlaneCounts counts = count_plane_forms(gush.planes[0]);
  // In the order of GushOp: 8 runs, each with a short ADD DI, of which 4 are a pair and 4 a
  // single. That makes 8 MOV AL and 4 MOV AH, and so 12 pixels.
  const uint32_t kPlane0Forms[kGushOpCount] = {8, 0, 8, 4, 4, 4, 1};
  for (int op = 0; op < kGushOpCount; ++op)
    EXPECT_EQ(counts.forms[op], kPlane0Forms[op]) << op;
  EXPECT_EQ(counts.runs, 8u);
  EXPECT_EQ(counts.pixels, 12u);

  // A lone RETF counts as a form but opens no run.
  counts = count_plane_forms(gush.planes[1]);
  EXPECT_EQ(counts.runs, 0u);
  EXPECT_EQ(counts.pixels, 0u);
  EXPECT_EQ(counts.forms[static_cast<int>(GushOp::kRetf)], 1u);

  // Three runs with two ADD DI: the first is counted by its MOV AL.
  counts = count_plane_forms(gush.planes[2]);
  EXPECT_EQ(counts.runs, 3u);
  EXPECT_EQ(counts.pixels, 3u);
}

TEST(GushReader, DescribesInstructions) {
  // The offset does not appear in the text, and both ADD DI forms are spelled alike. Steps are
  // printed in decimal, displacements as four hex digits.
  EXPECT_EQ(describe_instruction({0, GushOp::kAddDi8, 79}), "ADD DI,79");
  EXPECT_EQ(describe_instruction({0, GushOp::kAddDi16, 300}), "ADD DI,300");
  EXPECT_EQ(describe_instruction({0, GushOp::kMovAl, 0x1234}), "MOV AL,[SI+0x1234]");
  EXPECT_EQ(describe_instruction({0, GushOp::kMovAh, 0xFEFF}), "MOV AH,[SI+0xFEFF]");
  EXPECT_EQ(describe_instruction({0, GushOp::kStosw, 0}), "STOSW");
  EXPECT_EQ(describe_instruction({0, GushOp::kStosb, 0}), "STOSB");
  EXPECT_EQ(describe_instruction({0, GushOp::kRetf, 0}), "RETF");
}

}  // namespace
