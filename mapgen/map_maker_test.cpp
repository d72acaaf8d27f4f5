#include "mapgen/map_maker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/console_capture.h"
#include "testing/sha256.h"

namespace {

// The map in memory is the file the program writes (the end-to-end table
// holds the program's files to these hashes), also when maps of other seeds
// were made before it in the same process.
TEST(MakeMapTest, MakesTheProgramsMapForEverySeedInTurn) {
  struct Golden {
    uint16_t seed;
    const char* sha256;
  };
  const Golden kGoldens[] = {{1, "b13248c6f4cb4fd06c6362e408917a87edc3601d47b201cbba2f3783d414ded7"},
                             {0, "9bdc271b1b69ddc3acdd4687855225439403863a9342d1bc0cc0b03dfc0b4e1d"},
                             {65535, "ed9ddfad44b35e3ab327f56a223a3e6a705fa048af127bcf05f847bd79525604"},
                             {1, "b13248c6f4cb4fd06c6362e408917a87edc3601d47b201cbba2f3783d414ded7"}};
  for (const Golden& golden : kGoldens) {
    std::vector<uint8_t> made(kGridCells);
    make_map(golden.seed, made.data());
    EXPECT_EQ(sha256_hex(made.data(), made.size()), golden.sha256) << "seed " << golden.seed;
  }
}

TEST(MakeMapTest, PrintsNothing) {
  ConsoleCapture console;
  std::vector<uint8_t> made(kGridCells);
  make_map(7, made.data());
  EXPECT_EQ(console.text(), "");
}

}  // namespace
