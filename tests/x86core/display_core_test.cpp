// The display's frame loop run as it is: the assembled PLANET.COM on the
// Unicorn core, on a simulated PC at the speed of a slow and of a fast
// machine (see display_machine.h). Held to what triple buffering promises:
// no frame is drawn into the page on the screen or into the page waiting to
// be shown, every page handed over is shown at a retrace, the frames a
// second are those of the cost model, and a machine faster than the refresh
// shows a new frame at every retrace. And the keys do what the README says.
//
// The program is the build's PLANET.COM, or the one the environment variable
// PLANET_COM names: tests/x86core/display_mutant.sh runs these tests on
// changed copies of it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gush/cycles.h"
#include "gush/reader.h"
#include "tests/x86core/display_machine.h"
#include "viewgen/gush_maker.h"

// Unicorn keeps a bitmap for each page of translated code that the program
// stores into (the display's variables sit beside its code) and does not
// free it when the engine closes: the library's leak, not these tests'.
extern "C" const char* __lsan_default_suppressions() { return "leak:tb_invalidate_phys_page_fast\n"; }

namespace {

constexpr double kFpsTolerance = 0.03;
constexpr size_t kSettlingFrames = 10;  // the first frames start from a blank screen

const char* planet_path() {
  const char* path = std::getenv("PLANET_COM");
  return path != nullptr ? path : PLANET_COM_PATH;
}

std::vector<uint8_t> planet_program() {
  std::ifstream in(planet_path(), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Height classes 1..80 in a pattern of the map's own.
std::vector<uint8_t> map_file() {
  std::vector<uint8_t> map(32768);
  for (size_t i = 0; i < map.size(); ++i)
    map[i] = static_cast<uint8_t>(1 + (i * 7 + i / 256) % 80);
  return map;
}

struct Scene {
  std::vector<uint8_t> gush_file;
  Gush gush;
};

Scene make_scene(int radius) {
  Scene scene;
  std::string error;
  EXPECT_TRUE(make_gush(view_parameters(radius, 20, 10), &scene.gush_file, &error)) << error;
  GushFault fault;
  EXPECT_TRUE(read_gush(scene.gush_file.data(), scene.gush_file.size(), &scene.gush, &fault))
      << fault.message;
  return scene;
}

DisplayRunSpec run_spec(Cpu cpu, const Scene& scene) {
  DisplayRunSpec request;
  request.cpu = cpu;
  request.program = planet_program();
  request.files["TALU.DAT"] = map_file();
  request.files["GUSH.DAT"] = scene.gush_file;
  return request;
}

// Frames a second from the first frame after the settling ones to the last.
double measured_fps(const std::vector<DrawnFrame>& frames, size_t first, size_t end) {
  if (end < first + 2)
    return 0;
  return static_cast<double>(end - 1 - first) / (frames[end - 1].at_seconds - frames[first].at_seconds);
}

// What the whole run must show, whatever the machine: a frame drawn whole
// on one page, never on the screen's page or the waiting one, and every page
// handed over shown at a retrace.
void expect_triple_buffering(const DisplayRun& run) {
  EXPECT_EQ(run.stores_into_shown, 0u) << run.first_bad_store;
  EXPECT_EQ(run.stores_into_waiting, 0u) << run.first_bad_store;
  EXPECT_GT(run.handed_over, 0u);
  EXPECT_EQ(run.pages_never_shown, 0u) << "of " << run.handed_over << " pages handed over";
  for (size_t i = 0; i < run.frames.size(); ++i) {
    const DrawnFrame& frame = run.frames[i];
    EXPECT_EQ(frame.planes, 4) << "frame " << i << " on page " << frame.page;
    EXPECT_LT(frame.page, 3) << "frame " << i;
  }
  EXPECT_EQ(run.unknown_forms, 0u) << "instructions timed by a guess";
}

struct MachineCase {
  const char* name;
  Cpu cpu;
  int radius;
  uint32_t frames;
  uint32_t retrace_phase_dots;  // the first retrace's start, 0..359199
};

void PrintTo(const MachineCase& c, std::ostream* out) { *out << c.name; }

class FrameLoopTest : public testing::TestWithParam<MachineCase> {};

TEST_P(FrameLoopTest, DrawsOffScreenAndShowsEveryPageAtTheModelsRate) {
  const MachineCase& machine = GetParam();
  const Scene scene = make_scene(machine.radius);
  DisplayRunSpec request = run_spec(machine.cpu, scene);
  ASSERT_FALSE(request.program.empty()) << "no program at " << planet_path();
  request.max_frames = machine.frames;
  request.retrace_phase_dots = machine.retrace_phase_dots;
  const DisplayRun run = run_display(request);
  ASSERT_EQ(run.error, "");
  ASSERT_FALSE(run.exited) << run.printed;
  ASSERT_EQ(run.frames.size(), machine.frames);
  expect_triple_buffering(run);

  const FrameEstimate model = estimate_frame(scene.gush, machine.cpu);
  const double fps = measured_fps(run.frames, kSettlingFrames, run.frames.size());
  EXPECT_NEAR(fps / model.shown_fps, 1.0, kFpsTolerance)
      << fps << " frames a second drawn, the model " << model.shown_fps << " (" << model.free_fps << " free)";

  // From the settling frames on: a slow machine shows each frame it draws,
  // a fast one a new frame at every retrace.
  const double from = run.frames[kSettlingFrames].at_seconds;
  int previous = -1;
  uint32_t refreshes = 0, new_frames = 0;
  for (const Refresh& refresh : run.refreshes) {
    if (refresh.at_seconds < from) {
      previous = refresh.page;
      continue;
    }
    ++refreshes;
    if (refresh.page != previous)
      ++new_frames;
    previous = refresh.page;
  }
  const double shown_fps = new_frames / (run.seconds - from);
  std::printf(
      "%s: %zu frames, %u refreshes, %u pages handed over; %.3f frames a second drawn,"
      " %.3f shown, the model %.3f (%.3f free)\n",
      machine.name, run.frames.size(), static_cast<uint32_t>(run.refreshes.size()), run.handed_over, fps,
      shown_fps, model.shown_fps, model.free_fps);
  EXPECT_NEAR(shown_fps / model.shown_fps, 1.0, kFpsTolerance)
      << new_frames << " new frames in " << refreshes << " refreshes";
  if (model.free_fps > refresh_hz()) {
    EXPECT_EQ(new_frames, refreshes) << "refreshes that showed no new frame";
  }
}

INSTANTIATE_TEST_SUITE_P(Machines, FrameLoopTest,
                         testing::Values(MachineCase{"Slow8088Radius64", Cpu::k8088, 64, 200, 12345},
                                         MachineCase{"Slow8088Radius32", Cpu::k8088, 32, 400, 358000},
                                         MachineCase{"Fast8086Radius32", Cpu::k8086, 32, 400, 1000},
                                         MachineCase{"Fast80286Radius64", Cpu::k80286, 64, 400, 200000},
                                         MachineCase{"Fast80286Radius4", Cpu::k80286, 4, 400, 90000}),
                         [](const testing::TestParamInfo<MachineCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

int signed_step(uint16_t from, uint16_t to) { return static_cast<int8_t>(static_cast<uint8_t>(to - from)); }

// The turns of consecutive frames, as runs of one step each.
std::vector<int> step_runs(const std::vector<DrawnFrame>& frames) {
  std::vector<int> runs;
  for (size_t i = 1; i < frames.size(); ++i) {
    const int step = signed_step(frames[i - 1].turn, frames[i].turn);
    if (runs.empty() || runs.back() != step)
      runs.push_back(step);
  }
  return runs;
}

std::vector<ScheduledKey> keys_at(double at, uint16_t key, size_t times) {
  return std::vector<ScheduledKey>(times, ScheduledKey{at, key});
}

TEST(DisplayKeysTest, SpinPauseAndStepFollowTheKeys) {
  const Scene scene = make_scene(32);
  DisplayRunSpec request = run_spec(Cpu::k8086, scene);
  ASSERT_FALSE(request.program.empty()) << "no program at " << planet_path();
  // The first key comes once the display has been animating for a while: on
  // this machine it loads, lays out the map and checks the gush in 0.31 s.
  constexpr double kPauseAt = 2.1, kGoOnAt = 2.7;
  for (const std::vector<ScheduledKey>& keys :
       {keys_at(0.6, kKeyPlus, 2), keys_at(0.9, kKeyRight, 1), keys_at(1.2, kKeyMinus, 1),
        keys_at(1.5, kKeyX, 1), keys_at(1.8, kKeyLeft, 1), keys_at(kPauseAt, kKeySpace, 1),
        keys_at(kGoOnAt, kKeySpace, 1), keys_at(3.0, kKeyPlus, 9), keys_at(3.3, kKeyMinus, 9),
        keys_at(3.6, kKeyLowerQ, 1)})
    request.keys.insert(request.keys.end(), keys.begin(), keys.end());
  const DisplayRun run = run_display(request);
  ASSERT_EQ(run.error, "");
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.printed, "");
  EXPECT_EQ(run.video_mode, 3) << "back in text mode";
  EXPECT_EQ(run.timer_mode, 3) << "the timer as the BIOS keeps it";
  expect_triple_buffering(run);

  // Westward first, one column; + twice; Right; -; x ignored; Left; the
  // pause; + nine times stops at 8; - nine times at 1.
  EXPECT_EQ(step_runs(run.frames), (std::vector<int>{1, 3, -3, -2, 2, 8, 1}));
  ASSERT_FALSE(run.frames.empty());
  EXPECT_LT(run.seconds - run.frames.back().at_seconds, 2 / refresh_hz()) << "quits at once";
  double longest_gap = 0, gap_from = 0;
  for (size_t i = 1; i < run.frames.size(); ++i) {
    const double gap = run.frames[i].at_seconds - run.frames[i - 1].at_seconds;
    if (gap > longest_gap) {
      longest_gap = gap;
      gap_from = run.frames[i - 1].at_seconds;
    }
  }
  EXPECT_NEAR(gap_from, kPauseAt, 2 / refresh_hz());
  EXPECT_NEAR(longest_gap, kGoOnAt - kPauseAt, 3 / refresh_hz());
}

// Started turned and paused, the display shows that one frame until Space,
// then spins on from it.
TEST(DisplayStartTest, TurnAndPauseFromTheCommandLine) {
  const Scene scene = make_scene(32);
  DisplayRunSpec request = run_spec(Cpu::k8086, scene);
  ASSERT_FALSE(request.program.empty()) << "no program at " << planet_path();
  request.command_tail = " /TURN 77 /pause";
  constexpr double kGoOnAt = 1.5;
  request.keys = {{kGoOnAt, kKeySpace}, {kGoOnAt + 0.3, kKeyLowerQ}};
  const DisplayRun run = run_display(request);
  ASSERT_EQ(run.error, "");
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.printed, "");
  expect_triple_buffering(run);
  ASSERT_GE(run.frames.size(), 3u);
  EXPECT_EQ(run.frames[0].turn, 77);
  EXPECT_GE(run.frames[1].at_seconds, kGoOnAt) << "a second frame while paused";
  EXPECT_EQ(run.frames[1].turn, 78);
  bool shown = false;
  for (const Refresh& refresh : run.refreshes)
    shown = shown || (refresh.at_seconds < kGoOnAt && refresh.page == run.frames[0].page);
  EXPECT_TRUE(shown) << "the first frame is on the screen while paused";
}

struct QuitCase {
  const char* name;
  std::vector<ScheduledKey> keys;  // the last one quits
};

void PrintTo(const QuitCase& c, std::ostream* out) { *out << c.name; }

class DisplayQuitTest : public testing::TestWithParam<QuitCase> {};

TEST_P(DisplayQuitTest, EndsAtOnceInTextMode) {
  const Scene scene = make_scene(16);
  DisplayRunSpec request = run_spec(Cpu::k80286, scene);
  ASSERT_FALSE(request.program.empty()) << "no program at " << planet_path();
  request.keys = GetParam().keys;
  const DisplayRun run = run_display(request);
  ASSERT_EQ(run.error, "");
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.video_mode, 3);
  EXPECT_EQ(run.timer_mode, 3);
  EXPECT_LT(run.seconds - request.keys.back().at_seconds, 2 / refresh_hz());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DisplayQuitTest,
    testing::Values(QuitCase{"Escape", {{0.2, kKeyEscape}}}, QuitCase{"LowerQ", {{0.2, kKeyLowerQ}}},
                    QuitCase{"UpperQ", {{0.2, kKeyUpperQ}}},
                    QuitCase{"WhilePaused", {{0.2, kKeySpace}, {0.4, kKeyRight}, {0.6, kKeyEscape}}}),
    [](const testing::TestParamInfo<QuitCase>& case_info) { return std::string(case_info.param.name); });

}  // namespace
