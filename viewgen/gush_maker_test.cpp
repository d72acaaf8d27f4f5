#include "viewgen/gush_maker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gush/format.h"
#include "testing/console_capture.h"
#include "viewgen/compile.h"

namespace {

// The gush in memory is the one viewgen compiles from its printed sampling,
// also after gushes of other views were made in the same process.
TEST(MakeGushTest, MakesViewgensGushQuietly) {
  const ViewParameters kViews[] = {view_parameters(4, 0, 0), view_parameters(64, 30, -45),
                                   view_parameters(48, 20, 0), view_parameters(4, 0, 0)};
  auto printed = std::make_unique<PixelTable>();
  auto made_table = std::make_unique<PixelTable>();
  for (const ViewParameters& view : kViews) {
    SCOPED_TRACE(testing::Message() << view.radius << " " << view.phi << " " << view.theta);
    std::vector<uint8_t> expected(kGushBufferSize);
    uint16_t length = 0;
    {
      ConsoleCapture console;
      sample_sphere(view.radius, view.phi, view.theta, printed.get());
      std::string error;
      ASSERT_TRUE(generate_gush(view.radius, *printed, expected.data(), &length, &error)) << error;
    }
    expected.resize(length);

    ConsoleCapture console;
    std::vector<uint8_t> made;
    std::string error;
    ASSERT_TRUE(make_gush(view, made_table.get(), &made, &error)) << error;
    EXPECT_EQ(made, expected);
    EXPECT_EQ(memcmp(made_table->bytes, printed->bytes, sizeof printed->bytes), 0);
    std::vector<uint8_t> again;
    ASSERT_TRUE(make_gush(view, &again, &error)) << error;
    EXPECT_EQ(again, expected);
    EXPECT_EQ(console.text(), "");
  }
}

}  // namespace
