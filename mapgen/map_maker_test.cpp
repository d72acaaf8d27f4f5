#include "mapgen/map_maker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/console_capture.h"
#include "testing/hash.h"

namespace {

// The map in memory is the file the program writes (the end-to-end table
// holds the program's files to these hashes), also when maps of other seeds
// were made before it in the same process.
TEST(MakeMapTest, MakesTheProgramsMapForEverySeedInTurn) {
  struct Golden {
    uint16_t seed;
    uint64_t hash;
  };
  const Golden kGoldens[] = {{1, 0xf9db09f6c7e8a5c2ull},
                             {0, 0x70075c3629f992d0ull},
                             {65535, 0x9ae6de7d19e10932ull},
                             {1, 0xf9db09f6c7e8a5c2ull}};
  for (const Golden& golden : kGoldens) {
    std::vector<uint8_t> made(kGridCells);
    make_map(golden.seed, made.data());
    EXPECT_EQ(fnv1a64(made), golden.hash) << "seed " << golden.seed;
  }
}

TEST(MakeMapTest, PrintsNothing) {
  ConsoleCapture console;
  std::vector<uint8_t> made(kGridCells);
  make_map(7, made.data());
  EXPECT_EQ(console.text(), "");
}

}  // namespace
