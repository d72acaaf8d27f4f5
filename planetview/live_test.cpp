#include "planetview/live.h"
#include "planetview/live_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <memory>

#include "common/palette.h"
#include "mapgen/map_maker.h"
#include "testing/gushes.h"
#include "testing/scratch.h"
#include "viewgen/dialogue.h"

namespace {

TEST(KeyScriptTest, ReadsEveryNameAndTheBlanksBetween) {
  std::vector<LiveKey> keys;
  std::string error;
  ASSERT_TRUE(
      parse_key_script("  left right\tup down plus minus pageup pagedown space period "
                       "comma s p q h\n",
                       &keys, &error))
      << error;
  ASSERT_EQ(keys.size(), 15u);
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i], static_cast<LiveKey>(i));
  }
  ASSERT_TRUE(parse_key_script("", &keys, &error));
  EXPECT_TRUE(keys.empty());
}

TEST(KeyScriptTest, NamesTheFirstWordThatIsNoKey) {
  std::vector<LiveKey> keys;
  std::string error;
  for (const char* script : {"left Left", "left x right", "pageup,pagedown", "+"}) {
    EXPECT_FALSE(parse_key_script(script, &keys, &error)) << script;
    EXPECT_EQ(error.find(" is not a key (left right up"), error.find('\'', 1) + 1) << error;
  }
  parse_key_script("left Left", &keys, &error);
  EXPECT_EQ(error.substr(0, 6), "'Left'");
}

LiveState state_of(uint16_t seed, int radius, int phi, int theta, int turn, bool paused,
                   bool map_given = false) {
  LiveState state;
  state.seed = seed;
  state.view = {static_cast<int16_t>(radius), static_cast<int16_t>(phi), static_cast<int16_t>(theta)};
  state.turn = turn;
  state.paused = paused;
  state.map_given = map_given;
  return state;
}

// All of a state, the turn and the help with the title's parts.
std::string describe(const LiveState& state) {
  return live_title(state, "MAP") + ", turn " + std::to_string(state.turn) + (state.help ? ", help" : "");
}

LiveState with_help(LiveState state) {
  state.help = true;
  return state;
}

TEST(ApplyKeyTest, EachKeyMovesItsValueWithinItsRange) {
  struct Case {
    LiveState before;
    LiveKey key;
    LiveState after;
    LiveEffect effect;
  };
  const Case cases[] = {
      {state_of(1, 48, 20, 0, 9, false), LiveKey::kRight, state_of(1, 48, 20, 5, 9, false),
       LiveEffect::kNewView},
      {state_of(1, 48, 20, 0, 9, false), LiveKey::kLeft, state_of(1, 48, 20, -5, 9, false),
       LiveEffect::kNewView},
      {state_of(1, 48, 20, 355, 9, false), LiveKey::kRight, state_of(1, 48, 20, 0, 9, false),
       LiveEffect::kNewView},
      {state_of(1, 48, 20, -355, 9, false), LiveKey::kLeft, state_of(1, 48, 20, 0, 9, false),
       LiveEffect::kNewView},
      {state_of(1, 48, 20, 0, 9, false), LiveKey::kUp, state_of(1, 48, 25, 0, 9, false),
       LiveEffect::kNewView},
      {state_of(1, 48, 20, 0, 9, false), LiveKey::kDown, state_of(1, 48, 15, 0, 9, false),
       LiveEffect::kNewView},
      {state_of(1, 48, 355, 0, 9, false), LiveKey::kUp, state_of(1, 48, 0, 0, 9, false),
       LiveEffect::kNewView},
      {state_of(1, 48, 20, 0, 9, false), LiveKey::kPlus, state_of(1, 52, 20, 0, 9, false),
       LiveEffect::kNewView},
      {state_of(1, 64, 20, 0, 9, false), LiveKey::kPlus, state_of(1, 64, 20, 0, 9, false), LiveEffect::kNone},
      {state_of(1, 8, 20, 0, 9, false), LiveKey::kMinus, state_of(1, 4, 20, 0, 9, false),
       LiveEffect::kNewView},
      {state_of(1, 4, 20, 0, 9, false), LiveKey::kMinus, state_of(1, 4, 20, 0, 9, false), LiveEffect::kNone},
      {state_of(1, 48, 20, 0, 9, false), LiveKey::kPageUp, state_of(2, 48, 20, 0, 9, false),
       LiveEffect::kNewMap},
      {state_of(65535, 48, 20, 0, 9, false), LiveKey::kPageUp, state_of(0, 48, 20, 0, 9, false),
       LiveEffect::kNewMap},
      {state_of(0, 48, 20, 0, 9, false), LiveKey::kPageDown, state_of(65535, 48, 20, 0, 9, false),
       LiveEffect::kNewMap},
      {state_of(5, 48, 20, 0, 9, false, true), LiveKey::kPageUp, state_of(5, 48, 20, 0, 9, false, true),
       LiveEffect::kNone},
      {state_of(5, 48, 20, 0, 9, false, true), LiveKey::kPageDown, state_of(5, 48, 20, 0, 9, false, true),
       LiveEffect::kNone},
      {state_of(1, 48, 20, 0, 9, false), LiveKey::kSpace, state_of(1, 48, 20, 0, 9, true), LiveEffect::kNone},
      {state_of(1, 48, 20, 0, 9, true), LiveKey::kSpace, state_of(1, 48, 20, 0, 9, false), LiveEffect::kNone},
      {state_of(1, 48, 20, 0, 9, false), LiveKey::kPeriod, state_of(1, 48, 20, 0, 9, false),
       LiveEffect::kNone},
      {state_of(1, 48, 20, 0, 255, true), LiveKey::kPeriod, state_of(1, 48, 20, 0, 0, true),
       LiveEffect::kNone},
      {state_of(1, 48, 20, 0, 0, true), LiveKey::kComma, state_of(1, 48, 20, 0, 255, true),
       LiveEffect::kNone},
      {state_of(1, 48, 20, 0, 9, false), LiveKey::kComma, state_of(1, 48, 20, 0, 9, false),
       LiveEffect::kNone},
      {state_of(1, 48, 20, 0, 9, false), LiveKey::kSave, state_of(1, 48, 20, 0, 9, false), LiveEffect::kSave},
      {state_of(1, 48, 20, 0, 9, false), LiveKey::kPicture, state_of(1, 48, 20, 0, 9, false),
       LiveEffect::kPicture},
      {state_of(1, 48, 20, 0, 9, false), LiveKey::kQuit, state_of(1, 48, 20, 0, 9, false), LiveEffect::kQuit},
      {state_of(1, 48, 20, 0, 9, false), LiveKey::kHelp, with_help(state_of(1, 48, 20, 0, 9, false)),
       LiveEffect::kNone},
      {with_help(state_of(1, 48, 20, 0, 9, true)), LiveKey::kHelp, state_of(1, 48, 20, 0, 9, true),
       LiveEffect::kNone},
      {with_help(state_of(1, 48, 20, 0, 9, false)), LiveKey::kRight,
       with_help(state_of(1, 48, 20, 5, 9, false)), LiveEffect::kNewView},
  };
  for (const Case& c : cases) {
    LiveState state = c.before;
    SCOPED_TRACE("key " + std::to_string(static_cast<int>(c.key)) + " from " + describe(c.before));
    EXPECT_EQ(apply_key(c.key, &state), c.effect);
    EXPECT_EQ(describe(state), describe(c.after));
  }
}

TEST(ApplyKeyTest, AnglesSettleAsTheViewCompilerSettlesThem) {
  LiveState state = state_of(1, 48, 0, 0, 0, false);
  for (int i = 0; i < 100; ++i) {
    apply_key(LiveKey::kLeft, &state);
    apply_key(LiveKey::kUp, &state);
    ViewParameters settled = settle_view_parameters(state.view.radius, state.view.phi, state.view.theta);
    ASSERT_EQ(state.view.theta, settled.theta);
    ASSERT_EQ(state.view.phi, settled.phi);
    ASSERT_EQ(state.view.phi, (5 * (i + 1)) % 360);
    ASSERT_EQ(state.view.theta, -((5 * (i + 1)) % 360));
  }
}

TEST(SpinTest, TurnMovesWhileNotPausedAndWraps) {
  LiveState state = state_of(1, 48, 20, 0, 250, false);
  advance_turn(1, &state);
  EXPECT_EQ(state.turn, 251);
  advance_turn(10, &state);
  EXPECT_EQ(state.turn, 5);
  state.paused = true;
  advance_turn(3, &state);
  EXPECT_EQ(state.turn, 5);
}

TEST(SpinTest, ClockGivesSeventyColumnsASecondWhateverTheFrames) {
  SpinClock clock;
  restart_spin(100.0, &clock);
  int total = 0;
  for (int frame = 1; frame <= 60; ++frame)
    total += columns_due(100.0 + frame / 60.0, &clock);
  EXPECT_EQ(total, 70);
  EXPECT_EQ(columns_due(101.5, &clock), 35);
  EXPECT_EQ(columns_due(101.5, &clock), 0);
  restart_spin(200.0, &clock);
  EXPECT_EQ(columns_due(199.0, &clock), 0);
  EXPECT_EQ(columns_due(200.125, &clock), 8);
}

// On a machine the spin moves a column a frame, and a frame only at a
// refresh: a slow machine's frames as it draws them, a fast one's one a
// refresh.
TEST(SpinTest, MachineClockMovesAColumnAFrameAtTheRefreshes) {
  for (double fps : {13.9, 45.0, 200.0}) {
    SpinClock clock;
    clock.machine_fps = fps;
    restart_spin(50.0, &clock);
    int total = 0, most = 0;
    for (int step = 1; step <= 10 * 240; ++step) {
      int due = columns_due(50.0 + step / 240.0, &clock);
      total += due;
      most = std::max(most, due);
    }
    double shown = std::min(fps, refresh_hz());
    EXPECT_NEAR(total, 10 * shown, 1.0) << fps;
    EXPECT_EQ(most, 1) << fps;
  }
  SpinClock clock;
  clock.machine_fps = 35.0;
  restart_spin(0.0, &clock);
  EXPECT_EQ(columns_due(0.99 / refresh_hz(), &clock), 0) << "nothing new before the first refresh";
  EXPECT_EQ(columns_due(2.01 / refresh_hz(), &clock), 0) << "the next frame is not drawn by then";
  EXPECT_EQ(columns_due(2.99 / refresh_hz(), &clock), 0) << "nor shown before the next refresh";
  EXPECT_EQ(columns_due(3.01 / refresh_hz(), &clock), 1);
}

// The scene's screen: the disc's box at (160 - R, 100 - R), background
// everywhere else, every pixel the map cell the table says at that turn.
TEST(SceneTest, ScreenHoldsTheBoxWhereTheDisplayPutsIt) {
  auto scene = std::make_unique<LiveScene>();
  make_scene_map(3, scene.get());
  std::vector<uint8_t> map(kGridCells);
  make_map(3, map.data());
  ASSERT_EQ(std::vector<uint8_t>(scene->map, scene->map + kMapSize), map);

  std::vector<uint8_t> screen(kScreenPixels);
  for (ViewParameters view :
       {ViewParameters{4, 0, 0}, ViewParameters{48, 20, -35}, ViewParameters{64, -90, 300}}) {
    std::string error;
    ASSERT_TRUE(compile_scene_view(view, scene.get(), &error)) << error;
    auto table_holder = std::make_unique<PixelTable>();
    const PixelTable& table = *table_holder;
    EXPECT_EQ(scene->gush_file, view_gush(view.radius, view.phi, view.theta, table_holder.get()));
    for (int turn : {0, 77, 255}) {
      draw_scene(turn, scene.get(), screen.data());
      int side = 2 * view.radius;
      int x0 = kScreenWidth / 2 - view.radius, y0 = kScreenHeight / 2 - view.radius;
      for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
          int r = y - y0, k = x - x0;
          uint8_t want = kBackgroundColour;
          if (r >= 0 && r < side && k >= 0 && k < side && on_planet(table, r, k))
            want = map[static_cast<size_t>(latitude_byte(table, r, k) * kMapColumns +
                                           (longitude_byte(table, r, k) + turn) % kMapColumns)];
          ASSERT_EQ(screen[static_cast<size_t>(y * kScreenWidth + x)], want)
              << "R " << view.radius << " turn " << turn << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(SceneTest, AKeyRemakesWhatItChanges) {
  auto scene = std::make_unique<LiveScene>();
  LiveState state;
  state.seed = 65535;
  make_scene_map(state.seed, scene.get());
  std::string error;
  ASSERT_TRUE(compile_scene_view(state.view, scene.get(), &error)) << error;
  std::vector<uint8_t> map(kGridCells);

  LiveEffect effect = LiveEffect::kNone;
  ASSERT_TRUE(apply_scene_key(LiveKey::kPageUp, &state, scene.get(), &effect, &error));
  EXPECT_EQ(effect, LiveEffect::kNewMap);
  make_map(0, map.data());
  EXPECT_EQ(std::vector<uint8_t>(scene->map, scene->map + kMapSize), map);

  ASSERT_TRUE(apply_scene_key(LiveKey::kMinus, &state, scene.get(), &effect, &error));
  EXPECT_EQ(effect, LiveEffect::kNewView);
  EXPECT_EQ(scene->gush_file, view_gush(44, kDefaultLivePhi, kDefaultLiveTheta));

  std::vector<uint8_t> gush = scene->gush_file;
  for (LiveKey key : {LiveKey::kSave, LiveKey::kPicture, LiveKey::kQuit, LiveKey::kSpace}) {
    ASSERT_TRUE(apply_scene_key(key, &state, scene.get(), nullptr, &error));
    EXPECT_EQ(scene->gush_file, gush);
    EXPECT_EQ(std::vector<uint8_t>(scene->map, scene->map + kMapSize), map);
  }

  state.map_given = true;
  ASSERT_TRUE(apply_scene_key(LiveKey::kPageDown, &state, scene.get(), &effect, &error));
  EXPECT_EQ(effect, LiveEffect::kNone);
  EXPECT_EQ(std::vector<uint8_t>(scene->map, scene->map + kMapSize), map);
}

// The help hides its box whatever is under it, leaves the rest of the
// screen as the scene drew it, fits the screen, and shows only while the
// state asks for it.
TEST(HelpTest, TheBoxCoversItsPlaceAndNothingElse) {
  auto scene = std::make_unique<LiveScene>();
  make_scene_map(3, scene.get());
  std::string error;
  ScreenBox box = help_box();
  ASSERT_GE(box.x, 0);
  ASSERT_GE(box.y, 0);
  ASSERT_LE(box.x + box.width, kScreenWidth);
  ASSERT_LE(box.y + box.height, kScreenHeight);
  auto inside = [&](int i) {
    int x = i % kScreenWidth, y = i / kScreenWidth;
    return x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
  };
  std::vector<uint8_t> first_help;
  for (LiveState state : {state_of(3, 64, 20, 0, 0, false), state_of(3, 4, -90, 40, 130, true)}) {
    ASSERT_TRUE(compile_scene_view(state.view, scene.get(), &error)) << error;
    std::vector<uint8_t> plain(kScreenPixels), shown(kScreenPixels), help(kScreenPixels);
    draw_scene(state.turn, scene.get(), plain.data());
    draw_live_screen(state, scene.get(), shown.data());
    EXPECT_EQ(shown, plain);
    state.help = true;
    draw_live_screen(state, scene.get(), help.data());
    std::vector<uint8_t> in_box;
    for (int i = 0; i < kScreenPixels; ++i) {
      const size_t at = static_cast<size_t>(i);
      if (inside(i))
        in_box.push_back(help[at]);
      else
        ASSERT_EQ(help[at], plain[at])
            << "outside the box at " << i % kScreenWidth << "," << i / kScreenWidth;
    }
    if (first_help.empty())
      first_help = in_box;
    EXPECT_EQ(in_box, first_help);
  }
  // Two colours: the box's, and the text's, which its lines take a fair part of.
  std::vector<int> counts(kPaletteSize);
  for (uint8_t colour : first_help)
    ++counts[colour];
  std::vector<int> used;
  for (int n : counts) {
    if (n > 0)
      used.push_back(n);
  }
  ASSERT_EQ(used.size(), 2u);
  EXPECT_GT(std::min(used[0], used[1]), static_cast<int>(first_help.size()) / 20);
}

// Every sign of the help has a glyph, and no two signs look the same.
TEST(HelpTest, TheFontDrawsEveryCharacterOfTheHelpApart) {
  std::string signs;
  for (const std::string& line : live_help_lines()) {
    for (char c : line) {
      EXPECT_TRUE(has_glyph(c)) << "'" << c << "' in " << line;
      if (signs.find(c) == std::string::npos)
        signs += c;
    }
  }
  std::vector<std::vector<uint8_t>> looks;
  for (char c : signs) {
    std::vector<uint8_t> screen(kScreenPixels, 0);
    draw_help_text(std::string(1, c), 1, 1, screen.data());
    int lit = static_cast<int>(std::count(screen.begin(), screen.end(), 80));
    EXPECT_EQ(lit == 0, c == ' ') << "'" << c << "'";
    EXPECT_EQ(std::count(screen.begin(), screen.end(), 0) + lit, kScreenPixels);
    std::vector<uint8_t> cell;
    for (int y = 0; y < 10; ++y)
      cell.insert(cell.end(), screen.begin() + y * kScreenWidth, screen.begin() + y * kScreenWidth + 7);
    EXPECT_EQ(std::count(cell.begin(), cell.end(), 80), lit) << "'" << c << "' outside its 5 x 8 cell";
    for (size_t i = 0; i < looks.size(); ++i)
      EXPECT_NE(cell, looks[i]) << "'" << c << "' looks like '" << signs[i] << "'";
    looks.push_back(cell);
  }
  EXPECT_FALSE(has_glyph('\t'));
}

TEST(SceneTest, ColoursAreThePalettesAsPicturesScaleThem) {
  std::vector<uint8_t> screen(kScreenPixels);
  for (size_t i = 0; i < screen.size(); ++i)
    screen[i] = static_cast<uint8_t>(i % kPaletteSize);
  std::vector<uint32_t> argb(kScreenPixels);
  colour_screen(screen.data(), argb.data());
  for (int i = 0; i < kPaletteSize; ++i) {
    uint8_t rgb[3];
    palette_rgb(i, rgb);
    EXPECT_EQ(argb[static_cast<size_t>(i)],
              0xFF000000u | uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2])
        << i;
  }
  EXPECT_EQ(argb[kScreenPixels - 1], argb[(kScreenPixels - 1) % kPaletteSize]);
}

TEST(SaveSceneTest, WritesBothFilesAndTheCommandsThatMakeThem) {
  ScratchFolder folder;
  auto scene = std::make_unique<LiveScene>();
  make_scene_map(9, scene.get());
  LiveState state = state_of(9, 12, -5, 40, 0, false);
  std::string error, report;
  ASSERT_TRUE(compile_scene_view(state.view, scene.get(), &error)) << error;
  std::string map_path = folder.path("TALU.DAT"), gush_path = folder.path("GUSH.DAT");
  ASSERT_TRUE(save_scene(*scene, state, map_path.c_str(), gush_path.c_str(), &report, &error)) << error;
  EXPECT_EQ(report,
            map_path + ": mapgen --seed 9\n" + gush_path + ": viewgen --radius 12 --phi -5 --theta 40\n");
  EXPECT_EQ(read_bytes(map_path), std::vector<uint8_t>(scene->map, scene->map + kMapSize));
  EXPECT_EQ(read_bytes(gush_path), scene->gush_file);

  state.map_given = true;
  ASSERT_TRUE(save_scene(*scene, state, map_path.c_str(), gush_path.c_str(), &report, &error));
  EXPECT_EQ(report, gush_path + ": viewgen --radius 12 --phi -5 --theta 40\n");
}

TEST(SaveSceneTest, AFailedSaveGivesTheReasonAndLeavesTheFileAsItWas) {
  ScratchFolder folder;
  auto scene = std::make_unique<LiveScene>();
  make_scene_map(9, scene.get());
  LiveState state = state_of(9, 12, -5, 40, 0, false);
  std::string error, report = "untouched";
  ASSERT_TRUE(compile_scene_view(state.view, scene.get(), &error)) << error;
  std::string map_path = folder.path("TALU.DAT"), gush_path = folder.path("nowhere/GUSH.DAT");
  ASSERT_TRUE(write_whole(map_path, "old"));
  EXPECT_FALSE(
      save_scene(*scene, state, folder.path("nowhere/TALU.DAT").c_str(), gush_path.c_str(), &report, &error));
  EXPECT_EQ(error, folder.path("nowhere/TALU.DAT") + ": cannot write: No such file or directory");
  EXPECT_FALSE(save_scene(*scene, state, map_path.c_str(), gush_path.c_str(), &report, &error));
  EXPECT_EQ(error, gush_path + ": cannot write: No such file or directory");
  EXPECT_EQ(report, "untouched");
}

TEST(TitleTest, ShowsTheSeedOrTheMapFileAndTheViewButNotTheTurnNorTheHelp) {
  EXPECT_EQ(live_title(state_of(7, 48, 20, -5, 12, false), "x"),
            "planetview live: seed 7, R 48, phi 20, theta -5");
  EXPECT_EQ(live_title(with_help(state_of(7, 48, 20, -5, 200, false)), "x"),
            "planetview live: seed 7, R 48, phi 20, theta -5");
  EXPECT_EQ(live_title(state_of(7, 4, 0, 0, 0, true, true), "maps/a.dat"),
            "planetview live: maps/a.dat, R 4, phi 0, theta 0 (paused)");
}

// For what live writes in the current folder: a scratch folder made current.
class InScratchFolder : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(chdir(folder_.root().c_str()), 0); }
  void TearDown() override { ASSERT_EQ(chdir(here_.c_str()), 0); }

  ScratchFolder folder_;
  std::string here_ = std::filesystem::current_path().string();
};

using PictureNameTest = InScratchFolder;

TEST_F(PictureNameTest, TakesTheFirstFreeNumber) {
  EXPECT_EQ(next_picture_name(), "planet-000.png");
  write_whole("planet-000.png", "");
  write_whole("planet-002.png", "");
  EXPECT_EQ(next_picture_name(), "planet-001.png");
}

using FrameKeysTest = InScratchFolder;

// A replay without its window: one key a frame, the turn moved after each
// frame shown unless paused, so each frame shows what its key asked.
TEST_F(FrameKeysTest, AReplayShowsEachKeyInItsOwnFrame) {
  auto scene = std::make_unique<LiveScene>();
  LiveState state = state_of(65535, 48, 20, 0, 0, false);
  make_scene_map(state.seed, scene.get());
  std::string error;
  ASSERT_TRUE(compile_scene_view(state.view, scene.get(), &error));
  std::vector<LiveKey> script;
  ASSERT_TRUE(parse_key_script("right pageup space period period comma space minus up", &script, &error));
  const char* shown[] = {
      "seed 65535, R 48, phi 20, theta 5, turn 0",      "seed 0, R 48, phi 20, theta 5, turn 1",
      "seed 0, R 48, phi 20, theta 5 (paused), turn 2", "seed 0, R 48, phi 20, theta 5 (paused), turn 3",
      "seed 0, R 48, phi 20, theta 5 (paused), turn 4", "seed 0, R 48, phi 20, theta 5 (paused), turn 3",
      "seed 0, R 48, phi 20, theta 5, turn 3",          "seed 0, R 44, phi 20, theta 5, turn 4",
      "seed 0, R 44, phi 25, theta 5, turn 5",
  };
  ASSERT_EQ(std::size(shown), script.size());
  std::vector<uint8_t> map(kGridCells);
  for (size_t frame = 0; frame < script.size(); ++frame) {
    FrameRequests requests;
    ASSERT_TRUE(apply_frame_keys({script[frame]}, &state, scene.get(), &requests, &error));
    EXPECT_EQ(live_title(state, "") + ", turn " + std::to_string(state.turn),
              std::string("planetview live: ") + shown[frame]);
    make_map(state.seed, map.data());
    EXPECT_EQ(std::vector<uint8_t>(scene->map, scene->map + kMapSize), map) << frame;
    EXPECT_EQ(scene->gush_file, view_gush(state.view.radius, state.view.phi, state.view.theta)) << frame;
    advance_turn(1, &state);
  }
}

TEST_F(FrameKeysTest, ASaveHoldsTheKeysBeforeItInTheFrame) {
  auto scene = std::make_unique<LiveScene>();
  LiveState state = state_of(1, 48, 20, 0, 0, false);
  make_scene_map(state.seed, scene.get());
  std::string error;
  ASSERT_TRUE(compile_scene_view(state.view, scene.get(), &error));
  FrameRequests requests;
  ASSERT_TRUE(
      apply_frame_keys({LiveKey::kRight, LiveKey::kSave, LiveKey::kRight, LiveKey::kPicture, LiveKey::kQuit},
                       &state, scene.get(), &requests, &error));
  EXPECT_EQ(requests.out, "TALU.DAT: mapgen --seed 1\nGUSH.DAT: viewgen --radius 48 --phi 20 --theta 5\n");
  EXPECT_TRUE(requests.errors.empty());
  EXPECT_TRUE(requests.picture);
  EXPECT_TRUE(requests.quit);
  EXPECT_EQ(state.view.theta, 10);
  EXPECT_EQ(read_bytes("GUSH.DAT"), view_gush(48, 20, 5));
}

TEST_F(FrameKeysTest, AFailedSaveIsReportedAndTheFrameGoesOn) {
  auto scene = std::make_unique<LiveScene>();
  LiveState state = state_of(1, 48, 20, 0, 0, false);
  make_scene_map(state.seed, scene.get());
  std::string error;
  ASSERT_TRUE(compile_scene_view(state.view, scene.get(), &error));
  std::filesystem::create_directory("GUSH.DAT");
  FrameRequests requests;
  ASSERT_TRUE(apply_frame_keys({LiveKey::kSave, LiveKey::kUp}, &state, scene.get(), &requests, &error));
  EXPECT_EQ(requests.out, "");
  ASSERT_EQ(requests.errors.size(), 1u);
  EXPECT_EQ(requests.errors[0].rfind("GUSH.DAT: cannot write: ", 0), 0u) << requests.errors[0];
  EXPECT_EQ(state.view.phi, 25);
}

}  // namespace

namespace {

TEST(LiveRunTest, StartsFromTheSeedOrTheMapAndDrawsAsTheScene) {
  LiveState start = state_of(3, 40, 20, 10, 17, false);
  auto run = std::make_unique<LiveRun>();
  std::string error;
  ASSERT_TRUE(start_live_run(start, nullptr, run.get(), &error)) << error;
  auto scene = std::make_unique<LiveScene>();
  make_scene_map(3, scene.get());
  ASSERT_TRUE(compile_scene_view(start.view, scene.get(), &error)) << error;
  std::vector<uint8_t> of_run(kScreenPixels), of_scene(kScreenPixels);
  draw_live_run(run.get(), of_run.data());
  draw_scene(17, scene.get(), of_scene.data());
  EXPECT_EQ(of_run, of_scene);

  std::vector<uint8_t> map(kMapSize, 40);
  start.map_given = true;
  ASSERT_TRUE(start_live_run(start, map.data(), run.get(), &error)) << error;
  EXPECT_EQ(std::vector<uint8_t>(run->scene.map, run->scene.map + kMapSize), map);
}

TEST(LiveRunTest, APauseOrResumeRestartsTheClockAndTheTickKeepsThePace) {
  auto run = std::make_unique<LiveRun>();
  std::string error;
  ASSERT_TRUE(start_live_run(state_of(1, 48, 20, 0, 0, false), nullptr, run.get(), &error)) << error;
  restart_spin(10.0, &run->clock);
  tick_live_run(11.0, run.get());
  EXPECT_EQ(run->state.turn, 70);
  LiveEffect effect;
  ASSERT_TRUE(press_live_key(LiveKey::kSpace, 11.5, run.get(), &effect, &error));
  tick_live_run(20.0, run.get());
  EXPECT_EQ(run->state.turn, 70);
  ASSERT_TRUE(press_live_key(LiveKey::kSpace, 30.0, run.get(), &effect, &error));
  tick_live_run(31.0, run.get());
  EXPECT_EQ(run->state.turn, 140);
  ASSERT_TRUE(press_live_key(LiveKey::kRight, 40.0, run.get(), &effect, &error));
  EXPECT_EQ(effect, LiveEffect::kNewView);
  EXPECT_EQ(run->state.view.theta, 5);
  tick_live_run(32.0, run.get());
  EXPECT_EQ(run->state.turn, 210);
}

// On a machine the turn keeps the pace of the frames the display shows
// there, the view's own: a new view is paced anew from the next tick.
TEST(LiveRunTest, AMachineSetsThePaceOfTheViewOnIt) {
  auto run = std::make_unique<LiveRun>();
  std::string error;
  ASSERT_TRUE(start_live_run(state_of(1, 64, 0, 0, 0, false), nullptr, run.get(), &error)) << error;
  EXPECT_EQ(live_machine_fps(*run), 0);
  EXPECT_FALSE(set_live_machine(3, 0.0, run.get()));
  EXPECT_FALSE(set_live_machine(-2, 0.0, run.get()));
  ASSERT_TRUE(set_live_machine(static_cast<int>(Cpu::k8088), 100.0, run.get()));
  const double slow = estimate_frame(run->scene.gush, Cpu::k8088).shown_fps;
  EXPECT_DOUBLE_EQ(live_machine_fps(*run), slow);
  EXPECT_LT(slow, 20);
  tick_live_run(110.0, run.get());
  EXPECT_NEAR(run->state.turn, 10 * slow, 1.0);

  LiveEffect effect;
  for (int i = 0; i < 10; ++i)
    ASSERT_TRUE(press_live_key(LiveKey::kMinus, 110.0, run.get(), &effect, &error));
  ASSERT_EQ(run->state.view.radius, 24);
  const double faster = live_machine_fps(*run);
  EXPECT_GT(faster, 50);
  const int before = run->state.turn;
  tick_live_run(111.0, run.get());
  EXPECT_EQ(run->state.turn, before) << "the new view's pace starts at this tick";
  tick_live_run(113.0, run.get());
  EXPECT_NEAR((run->state.turn - before + 256) % 256, 2 * faster, 1.0);

  ASSERT_TRUE(set_live_machine(kOwnPace, 200.0, run.get()));
  const int own = run->state.turn;
  tick_live_run(201.0, run.get());
  EXPECT_EQ((run->state.turn - own + 256) % 256, 70);
}

}  // namespace
