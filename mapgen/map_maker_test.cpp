#include "mapgen/map_maker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/console.h"
#include "mapgen/fracture.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch.h"

namespace {

// The map in memory is the file the program writes, also when maps of other
// seeds were made before it in the same process.
TEST(MakeMapTest, MakesTheProgramsMapForEverySeedInTurn) {
  ScratchFolder folder;
  for (int seed : {1, 0, 65535, 1}) {
    std::string seed_text = std::to_string(seed);
    RunOutcome outcome = run_program({MAPGEN_BINARY, {"--seed", seed_text, "-q"}, ""}, folder.root());
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    std::vector<uint8_t> written = read_bytes(folder.root() / "TALU.DAT");
    std::vector<uint8_t> made(kGridCells);
    make_map(static_cast<uint16_t>(seed), made.data());
    EXPECT_EQ(made, written) << "seed " << seed;
  }
}

TEST(MakeMapTest, PrintsNothing) {
  ScratchFolder folder;
  std::string path = folder.path("console");
  FILE* console = fopen(path.c_str(), "w");
  ASSERT_NE(console, nullptr);
  set_console_output(console);
  std::vector<uint8_t> made(kGridCells);
  make_map(7, made.data());
  set_console_output(nullptr);
  fclose(console);
  EXPECT_EQ(read_whole(path), "");
}

}  // namespace
