#include "planetview/dump.h"

#include <gtest/gtest.h>

#include "testing/gushes.h"
#include "testing/text.h"

namespace {

bool contains(const std::string& text, const std::string& line) {
  return text.find(line) != std::string::npos;
}

// The radius-4 gush is small enough to know by heart: 347 bytes, plane code 0
// of 81 bytes with eight short ADD DI, eight MOV AL, four MOV AH, four STOSW
// and four STOSB, drawing 12 pixels.
class RadiusFourDumpTest : public testing::Test {
 protected:
  void SetUp() override {
    file_ = view_gush(4, 0, 0);
    ASSERT_EQ(file_.size(), 347u);
    GushFault fault;
    ASSERT_TRUE(read_gush(file_.data(), file_.size(), &gush_, &fault)) << fault.message;
  }
  std::vector<uint8_t> file_;
  Gush gush_;
};

TEST_F(RadiusFourDumpTest, SummaryGivesLayoutAndCounts) {
  std::string text = describe_gush("GUSH.DAT", gush_, false);
  EXPECT_TRUE(contains(text, "GUSH.DAT: 347 bytes\n")) << text;
  EXPECT_TRUE(contains(text, "radius 4: a box of 8 x 8 pixels\n")) << text;
  EXPECT_TRUE(contains(text, "entry 0 at offset 1: jump 9, to offset 13\n")) << text;
  EXPECT_TRUE(contains(text, "entry 1 at offset 4: jump 87, to offset 94\n")) << text;
  EXPECT_TRUE(contains(text, "entry 3 at offset 10: jump 256, to offset 269\n")) << text;
  EXPECT_TRUE(contains(text,
                       "plane 0: offset 13, 81 bytes, 8 runs, 12 pixels\n"
                       "  ADD DI,imm8   8\n"
                       "  ADD DI,imm16  0\n"
                       "  MOV AL        8\n"
                       "  MOV AH        4\n"
                       "  STOSW         4\n"
                       "  STOSB         4\n"
                       "  RETF          1\n"))
      << text;
  // Every pixel of the disc, 52 at radius 4, is drawn once.
  EXPECT_TRUE(contains(text, "pixels drawn: 52\n")) << text;
  EXPECT_FALSE(contains(text, "STOSW\n")) << "no listing without --code";
}

TEST_F(RadiusFourDumpTest, ListingGivesEveryInstructionAtItsOffset) {
  std::string text = describe_gush("GUSH.DAT", gush_, true);
  size_t listed = 0;
  for (const GushPlaneCode& plane : gush_.planes) {
    for (const GushInstruction& instruction : plane.code) {
      std::string line =
          format_text("  %5u  %s\n", instruction.offset, describe_instruction(instruction).c_str());
      EXPECT_TRUE(contains(text, line)) << line;
      ++listed;
    }
  }
  EXPECT_GT(listed, 0u);
  EXPECT_TRUE(contains(text, "     13  ADD DI,1\n")) << text;
  EXPECT_TRUE(contains(text, "    346  RETF\n")) << text;
}

}  // namespace
