// Runs planetview live under a real X server (Xvfb, SDL on X11) and
// checks what its replays show and save against the map maker, the view
// compiler and planetview disc, pixel for pixel and byte for byte.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "common/palette.h"
#include "planetview/live.h"
#include "testing/gushes.h"
#include "testing/pictures.h"
#include "testing/run_program.h"
#include "testing/scratch.h"

namespace {

constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr const char* kEnv = "/usr/bin/env";
constexpr int kServerStartMs = 30000;

RunOutcome run_in(const ScratchFolder& folder, const char* program, std::vector<std::string> args) {
  return run_program({program, std::move(args), ""}, folder.root());
}

// An X server of the test's own. Xvfb takes a free display number itself
// (-displayfd) and writes it once it accepts clients, so two servers never
// meet on one number and no start waits for a signal that may come before
// the wait (xvfb-run's start hangs for good when Xvfb's "ready" signal
// arrives before its shell waits for it). It does not reset when its last
// client leaves (-noreset): SDL opens the display once to see that it is
// there and again to use it, and a connection made while the server resets
// is refused. The server ends with the test, killed by the system if the
// test dies first.
class XServer {
 public:
  XServer() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
      return;
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      int quiet = open("/dev/null", O_RDWR);
      dup2(quiet, STDIN_FILENO);
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
      fcntl(ends[1], F_SETFD, 0);
      std::string fd = std::to_string(ends[1]);
      execl(kXvfb, kXvfb, "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen", "0",
            "1280x1024x24", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ends[1]);
    std::string number;
    pollfd ready = {ends[0], POLLIN, 0};
    char c = 0;
    while (pid_ > 0 && poll(&ready, 1, kServerStartMs) == 1 && read(ends[0], &c, 1) == 1 && c != '\n')
      number += c;
    close(ends[0]);
    if (!number.empty() && c == '\n')
      display_ = ":" + number;
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  ~XServer() {
    if (pid_ <= 0)
      return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

  // ":N", or empty when the server did not start.
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

const std::string& test_display() {
  static XServer server;
  return server.display();
}

// Runs the words (a program and its arguments) with DISPLAY on the test's
// own X server.
RunOutcome run_on_own_display(const ScratchFolder& folder, std::vector<std::string> words) {
  const std::string& display = test_display();
  if (display.empty())
    return {-1, "", "the X server did not start"};
  words.insert(words.begin(), "DISPLAY=" + display);
  return run_in(folder, kEnv, std::move(words));
}

// planetview live on the X server of its own.
RunOutcome run_live(const ScratchFolder& folder, std::vector<std::string> args) {
  std::vector<std::string> words = {"SDL_VIDEODRIVER=x11", PLANETVIEW_PATH, "live"};
  words.insert(words.end(), args.begin(), args.end());
  return run_on_own_display(folder, words);
}

struct Shown {
  int seed;  // -1: the map file of seed 5 given with --map
  int radius, phi, theta, turn;
};

constexpr int kMapFileSeed = 5;

std::string view_text(const Shown& shown) {
  return "seed " + std::to_string(shown.seed) + ", R " + std::to_string(shown.radius) + ", phi " +
         std::to_string(shown.phi) + ", theta " + std::to_string(shown.theta) + ", turn " +
         std::to_string(shown.turn);
}

// The 320 x 200 screen that planetview disc gives for what is shown: the disc
// at (160 - R, 100 - R) on the background.
std::vector<uint8_t> expected_screen(const Shown& shown) {
  ScratchFolder folder;
  int seed = shown.seed < 0 ? kMapFileSeed : shown.seed;
  EXPECT_EQ(run_in(folder, MAPGEN_PATH, {"--seed", std::to_string(seed), "-q"}).status, 0);
  EXPECT_EQ(run_in(folder, VIEWGEN_PATH,
                   {"--radius", std::to_string(shown.radius), "--phi", std::to_string(shown.phi), "--theta",
                    std::to_string(shown.theta), "-q"})
                .status,
            0);
  RunOutcome disc =
      run_in(folder, PLANETVIEW_PATH, {"disc", "--turn", std::to_string(shown.turn), "-o", "disc.png"});
  EXPECT_EQ(disc.status, 0) << disc.err;
  DecodedPng box = decode_png(read_bytes(folder.root() / "disc.png"));
  EXPECT_TRUE(box.ok);
  uint8_t background[3];
  palette_rgb(kBackgroundColour, background);
  std::vector<uint8_t> screen;
  int x0 = 160 - shown.radius, y0 = 100 - shown.radius;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      int r = y - y0, k = x - x0;
      bool in_box = r >= 0 && r < box.height && k >= 0 && k < box.width;
      for (int c = 0; c < 3; ++c)
        screen.push_back(in_box ? box.rgb[static_cast<size_t>((r * box.width + k) * 3 + c)] : background[c]);
    }
  }
  return screen;
}

// Compares the screenshot with the disc; on a difference says where.
void expect_shows(const std::vector<uint8_t>& png, const Shown& shown) {
  DecodedPng shot = decode_png(png);
  ASSERT_TRUE(shot.ok);
  ASSERT_EQ(shot.width, 320);
  ASSERT_EQ(shot.height, 200);
  std::vector<uint8_t> want = expected_screen(shown);
  for (size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(shot.rgb[i], want[i]) << "pixel " << i / 3 % 320 << "," << i / 3 / 320 << " of "
                                    << view_text(shown);
  }
}

void make_map_file(const ScratchFolder& folder, const char* name) {
  ASSERT_EQ(run_in(folder, MAPGEN_PATH, {"--seed", std::to_string(kMapFileSeed), "-q", "-o", name}).status,
            0);
}

struct Replay {
  const char* what;
  std::vector<std::string> args;
  const char* keys;
  int frames;
  Shown last;
};

void PrintTo(const Replay& replay, std::ostream* out) { *out << replay.what; }

class LiveReplayTest : public testing::TestWithParam<Replay> {};

TEST_P(LiveReplayTest, LastFrameIsTheDiscOfTheSameMapViewAndTurn) {
  const Replay& replay = GetParam();
  ScratchFolder folder;
  make_map_file(folder, "given.dat");
  std::vector<std::string> args = replay.args;
  args.insert(args.end(),
              {"--keys", replay.keys, "--frames", std::to_string(replay.frames), "--screenshot", "shot.png"});
  RunOutcome outcome = run_live(folder, args);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "");
  expect_shows(read_bytes(folder.root() / "shot.png"), replay.last);
}

const Replay kReplays[] = {
    {"first frame", {"--seed", "1"}, "", 1, {1, 48, 20, 0, 0}},
    {"a spin of 40 frames", {"--seed", "1"}, "", 40, {1, 48, 20, 0, 39}},
    {"past a whole turn", {"--seed", "2", "--radius", "16"}, "", 258, {2, 16, 20, 0, 1}},
    {"theta, phi and radius",
     {"--seed", "2", "--radius", "20"},
     "right right up plus plus minus",
     8,
     {2, 24, 25, 10, 7}},
    {"angles settled and wrapping",
     {"--seed", "2", "--phi", "-725", "--theta", "355"},
     "right down down",
     3,
     {2, 48, -15, 0, 2}},
    {"seeds wrapping", {"--seed", "65535"}, "pageup pageup pagedown pageup", 4, {1, 48, 20, 0, 3}},
    {"radius held at 64", {"--seed", "4", "--radius", "60"}, "plus plus plus", 3, {4, 64, 20, 0, 2}},
    {"radius held at 4", {"--seed", "4", "--radius", "8"}, "minus minus minus", 3, {4, 4, 20, 0, 2}},
    {"paused and stepped",
     {"--seed", "3", "--phi", "-30", "--theta", "100"},
     "space period period period comma",
     9,
     {3, 48, -30, 100, 2}},
    {"paused and resumed", {"--seed", "3"}, "period space period space", 6, {3, 48, 20, 0, 4}},
    {"help on and off, nothing else changed", {"--seed", "1"}, "h right h", 3, {1, 48, 20, 5, 2}},
    {"a map file, seed keys idle",
     {"--map", "given.dat", "--radius", "36"},
     "pageup left pagedown",
     3,
     {-1, 36, 20, -5, 2}},
};

INSTANTIATE_TEST_SUITE_P(Replays, LiveReplayTest, testing::ValuesIn(kReplays),
                         [](const testing::TestParamInfo<Replay>& case_info) {
                           std::string name;
                           for (const char* c = case_info.param.what; *c; ++c)
                             name += isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

TEST(LiveSaveTest, SavesTheFilesOfMapgenAndViewgenAndTheirCommands) {
  ScratchFolder folder;
  RunOutcome outcome = run_live(folder, {"--seed", "10", "--keys", "pageup right minus s", "--frames", "4"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "TALU.DAT: mapgen --seed 11\nGUSH.DAT: viewgen --radius 44 --phi 20 --theta 5\n");
  ScratchFolder made;
  ASSERT_EQ(run_in(made, MAPGEN_PATH, {"--seed", "11", "-q"}).status, 0);
  ASSERT_EQ(run_in(made, VIEWGEN_PATH, {"--radius", "44", "--phi", "20", "--theta", "5", "-q"}).status, 0);
  EXPECT_EQ(read_bytes(folder.root() / "TALU.DAT"), read_bytes(made.root() / "TALU.DAT"));
  EXPECT_EQ(read_bytes(folder.root() / "GUSH.DAT"), read_bytes(made.root() / "GUSH.DAT"));
}

TEST(LiveSaveTest, WithAMapFileOnlyTheViewCommandIsPrinted) {
  ScratchFolder folder;
  make_map_file(folder, "given.dat");
  RunOutcome outcome = run_live(folder, {"--map", "given.dat", "--keys", "up s", "--frames", "2"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "GUSH.DAT: viewgen --radius 48 --phi 25 --theta 0\n");
  EXPECT_EQ(read_bytes(folder.root() / "TALU.DAT"), read_bytes(folder.root() / "given.dat"));
}

TEST(LiveSaveTest, TheClockSeedIsTheOneSaved) {
  ScratchFolder folder;
  long before = time(nullptr) & 0xFFFF;
  RunOutcome outcome = run_live(folder, {"--keys", "s", "--frames", "1"});
  long after = time(nullptr) & 0xFFFF;
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::string prefix = "TALU.DAT: mapgen --seed ";
  ASSERT_EQ(outcome.out.compare(0, prefix.size(), prefix), 0) << outcome.out;
  long seed = std::stol(outcome.out.substr(prefix.size()));
  EXPECT_TRUE(after >= before ? seed >= before && seed <= after : seed >= before || seed <= after)
      << seed << " not in " << before << ".." << after;
  ScratchFolder made;
  ASSERT_EQ(run_in(made, MAPGEN_PATH, {"--seed", std::to_string(seed), "-q"}).status, 0);
  EXPECT_EQ(read_bytes(folder.root() / "TALU.DAT"), read_bytes(made.root() / "TALU.DAT"));
}

TEST(LiveSaveTest, AFailedSaveSaysWhyAndTheRunGoesOn) {
  ScratchFolder folder;
  std::filesystem::create_directory(folder.root() / "TALU.DAT");
  ASSERT_TRUE(write_whole(folder.root() / "GUSH.DAT", "old"));
  RunOutcome outcome =
      run_live(folder, {"--seed", "1", "--keys", "s right", "--frames", "3", "--screenshot", "shot.png"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err.rfind("planetview: TALU.DAT: cannot write: ", 0), 0u) << outcome.err;
  EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1);
  EXPECT_EQ(read_whole(folder.root() / "GUSH.DAT"), "old");
  expect_shows(read_bytes(folder.root() / "shot.png"), {1, 48, 20, 5, 2});
}

TEST(LivePictureTest, EachPictureKeySavesTheFrameItCameWith) {
  ScratchFolder folder;
  RunOutcome outcome = run_live(folder, {"--seed", "6", "--keys", "p space right p", "--frames", "4"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "planet-000.png: 320 x 200 pixels\nplanet-001.png: 320 x 200 pixels\n");
  expect_shows(read_bytes(folder.root() / "planet-000.png"), {6, 48, 20, 0, 0});
  expect_shows(read_bytes(folder.root() / "planet-001.png"), {6, 48, 20, 5, 1});
}

TEST(LiveQuitTest, QuitEndsTheRunAfterItsFrame) {
  ScratchFolder folder;
  RunOutcome outcome =
      run_live(folder, {"--seed", "1", "--keys", "right right q right", "--screenshot", "shot.png"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  expect_shows(read_bytes(folder.root() / "shot.png"), {1, 48, 20, 10, 2});
}

// An X session: planetview live with live_args (simple words), the actions
// given as shell commands on its window $w ($2 is window_tool), and the run
// awaited. Only the window planetview shows is found (SDL may replace a
// window before it is shown, and actions on the old one are lost); a run
// that the actions fail to end is stopped after kSessionSeconds, status 124.
constexpr int kSessionSeconds = 30;

RunOutcome run_in_session(const ScratchFolder& folder, const std::string& live_args,
                          const std::string& actions) {
  std::string script =
      "SDL_VIDEODRIVER=x11 timeout -k 5 " + std::to_string(kSessionSeconds) + " \"$1\" live " + live_args +
      " & pid=$!\n"
      "for i in $(seq 100); do\n"
      "  w=$(xdotool search --onlyvisible --name '^planetview live' 2>/dev/null | head -n 1)\n"
      "  [ -n \"$w\" ] && break; kill -0 $pid 2>/dev/null || break; sleep 0.1\n"
      "done\n"
      "[ -n \"$w\" ] || { kill $pid 2>/dev/null; exit 99; }\n"
      "xdotool windowfocus --sync \"$w\"\n" +
      actions + "\nwait $pid\n";
  return run_on_own_display(folder, {"/bin/sh", "-c", script, "sh", PLANETVIEW_PATH, WINDOW_TOOL_PATH});
}

RunOutcome run_with_keyboard(const ScratchFolder& folder, const std::string& actions) {
  return run_in_session(folder, "--seed 1 --scale 1", actions);
}

struct Grab {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

// Reads the P6 file window_tool writes.
Grab read_grab(const std::filesystem::path& path) {
  Grab grab;
  std::vector<uint8_t> bytes = read_bytes(path);
  std::string text(bytes.begin(), bytes.end());
  int max = 0, used = 0;
  if (sscanf(text.c_str(), "P6 %d %d %d%n", &grab.width, &grab.height, &max, &used) != 3)
    return grab;
  grab.rgb.assign(bytes.begin() + used + 1, bytes.end());
  return grab;
}

// The window shows the screen at the largest whole scale that fits, centred,
// black around it.
void expect_window_shows(const Grab& grab, const DecodedPng& shot, int width, int height) {
  ASSERT_EQ(grab.width, width);
  ASSERT_EQ(grab.height, height);
  ASSERT_EQ(grab.rgb.size(), static_cast<size_t>(width * height * 3));
  int scale = std::min(width / 320, height / 200);
  int x0 = (width - 320 * scale) / 2, y0 = (height - 200 * scale) / 2;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int sx = (x - x0) / scale, sy = (y - y0) / scale;
      bool inside = x >= x0 && y >= y0 && sx < 320 && sy < 200;
      for (int c = 0; c < 3; ++c) {
        uint8_t want = inside ? shot.rgb[static_cast<size_t>((sy * 320 + sx) * 3 + c)] : 0;
        ASSERT_EQ(grab.rgb[static_cast<size_t>((y * width + x) * 3 + c)], want)
            << "window " << width << " x " << height << " at " << x << "," << y;
      }
    }
  }
}

TEST(LiveKeyboardTest, EveryKeyActsAsItsNameSays) {
  ScratchFolder folder;
  RunOutcome outcome = run_with_keyboard(folder,
                                         "xdotool key Right Right Up KP_Add equal minus minus minus Prior "
                                         "Next Next space period comma "
                                         "period s p\nxdotool key q");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out,
            "TALU.DAT: mapgen --seed 0\nGUSH.DAT: viewgen --radius 44 --phi 25 --theta 10\n"
            "planet-000.png: 320 x 200 pixels\n");
}

// Session actions that wait, for ten seconds at most, until the window's
// title says the run is paused: the program takes the keys in its own time,
// which a busy machine makes long.
constexpr const char* kAwaitPaused =
    "for i in $(seq 100); do xprop -id \"$w\" WM_NAME | grep -q '(paused)' && break; sleep 0.1; done\n";

TEST(LiveKeyboardTest, HeldKeysRepeatButSpaceTogglesOnce) {
  ScratchFolder folder;
  RunOutcome outcome = run_with_keyboard(folder,
                                         "xdotool keydown Left; sleep 1.5; xdotool keyup Left\n"
                                         "xdotool keydown space; sleep 1.5; xdotool keyup space\n" +
                                             std::string(kAwaitPaused) +
                                             "xprop -id \"$w\" WM_NAME\n"
                                             "xdotool key s Escape");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.out.find(" (paused)\""), std::string::npos) << outcome.out;
  const std::string theta = "--theta -";
  size_t at = outcome.out.find(theta);
  ASSERT_NE(at, std::string::npos) << outcome.out;
  EXPECT_GE(std::stoi(outcome.out.substr(at + theta.size())), 15) << outcome.out;
}

TEST(LiveKeyboardTest, AReplayTakesOnlyTheQuittingKeys) {
  ScratchFolder folder;
  RunOutcome outcome = run_in_session(folder, "--seed 1 --keys space --screenshot shot.png",
                                      "xdotool key Right Up s p; sleep 0.3; xdotool key Escape");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "");
  expect_shows(read_bytes(folder.root() / "shot.png"), {1, 48, 20, 0, 0});
  EXPECT_EQ(folder.names(), std::vector<std::string>{"shot.png"});
}

constexpr const char* kStartLine = "planetview: press h for the keys\n";

TEST(LiveKeyboardTest, TheCloseButtonQuits) {
  ScratchFolder folder;
  RunOutcome outcome = run_with_keyboard(folder, "\"$2\" close \"$w\"");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, kStartLine);
}

// The line naming the help key: once the window is open, not with -q, not in
// a replay.
TEST(LiveHelpTest, TheStartLineNamesTheHelpKeyUnlessQuietOrAReplay) {
  struct Case {
    const char* args;
    const char* err;
  };
  const Case cases[] = {
      {"--seed 1 --scale 1", kStartLine},
      {"--seed 1 --scale 1 -q", ""},
      {"--seed 1 --scale 1 --quiet", ""},
      {"--seed 1 --scale 1 --keys right", ""},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    RunOutcome outcome = run_in_session(folder, c.args, "sleep 0.2; xdotool key q");
    EXPECT_EQ(outcome.status, 0) << c.args << ": " << outcome.err;
    EXPECT_EQ(outcome.out, "") << c.args;
    EXPECT_EQ(outcome.err, c.err) << c.args;
  }
}

// The title is set once while the planet spins (xprop -spy prints the title
// each time it is set) and changes only by a key.
TEST(LiveHelpTest, TheTitleStaysTheSameWhileThePlanetSpins) {
  ScratchFolder folder;
  RunOutcome outcome = run_with_keyboard(folder,
                                         "sleep 0.3; xprop -spy -id \"$w\" WM_NAME > spy.txt & spy=$!\n"
                                         "sleep 1; kill $spy; wait $spy\n"
                                         "xdotool key Right space\n" +
                                             std::string(kAwaitPaused) +
                                             "xprop -id \"$w\" WM_NAME\n"
                                             "xdotool key q");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  std::string spied = read_whole(folder.root() / "spy.txt");
  EXPECT_NE(spied.find("\"planetview live: seed 1, R 48, phi 20, theta 0\"\n"), std::string::npos) << spied;
  EXPECT_EQ(std::count(spied.begin(), spied.end(), '\n'), 1) << spied;
  EXPECT_NE(outcome.out.find("\"planetview live: seed 1, R 48, phi 20, theta 5 (paused)\"\n"),
            std::string::npos)
      << outcome.out;
}

TEST(LiveWindowTest, AResizedWindowKeepsTheAspectAtAWholeScale) {
  ScratchFolder folder;
  RunOutcome outcome =
      run_in_session(folder, "--seed 1 --scale 2 --keys space --screenshot shot.png",
                     // A window reaching past the screen's edge cannot be grabbed.
                     "xdotool windowmove \"$w\" 0 0; sleep 0.3; \"$2\" grab \"$w\" start.ppm\n"
                     "xdotool windowsize \"$w\" 1000 700; sleep 0.5; \"$2\" grab \"$w\" wide.ppm\n"
                     "xdotool windowsize \"$w\" 700 650; sleep 0.5; \"$2\" grab \"$w\" tall.ppm\n"
                     "\"$2\" close \"$w\"");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  DecodedPng shot = decode_png(read_bytes(folder.root() / "shot.png"));
  ASSERT_TRUE(shot.ok);
  expect_shows(read_bytes(folder.root() / "shot.png"), {1, 48, 20, 0, 0});
  expect_window_shows(read_grab(folder.root() / "start.ppm"), shot, 640, 400);
  expect_window_shows(read_grab(folder.root() / "wide.ppm"), shot, 1000, 700);
  expect_window_shows(read_grab(folder.root() / "tall.ppm"), shot, 700, 650);
}

// The help over the picture after h, ? and F1 from the keyboard, hidden by
// a second press, against the help a replay draws; the window, paused at a
// turn of its own, is otherwise as it was.
TEST(LiveHelpTest, TheHelpKeysShowAndHideTheHelpOverThePicture) {
  ScratchFolder folder;
  RunOutcome replay =
      run_live(folder, {"--seed", "1", "--keys", "h", "--frames", "1", "--screenshot", "help.png"});
  ASSERT_EQ(replay.status, 0) << replay.err;
  DecodedPng help = decode_png(read_bytes(folder.root() / "help.png"));
  ASSERT_TRUE(help.ok);
  ASSERT_EQ(help.width * help.height, kScreenPixels);
  ScreenBox box = help_box();
  auto inside = [&](int i) {
    int x = i % kScreenWidth, y = i / kScreenWidth;
    return x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
  };
  std::vector<uint8_t> disc = expected_screen({1, 48, 20, 0, 0});
  int differing = 0;
  for (int i = 0; i < kScreenPixels; ++i) {
    for (int c = 0; c < 3; ++c) {
      const size_t at = static_cast<size_t>(i * 3 + c);
      if (!inside(i))
        ASSERT_EQ(help.rgb[at], disc[at])
            << "outside the help at " << i % kScreenWidth << "," << i / kScreenWidth;
      else
        differing += help.rgb[at] != disc[at];
    }
  }
  EXPECT_GT(differing, box.width * box.height);

  RunOutcome outcome =
      run_with_keyboard(folder,
                        "xdotool windowmove \"$w\" 0 0; xdotool key space; sleep 0.3; \"$2\" grab \"$w\" "
                        "before.ppm\n"
                        "xdotool key h; sleep 0.3; \"$2\" grab \"$w\" h_on.ppm\n"
                        "xdotool key h; sleep 0.3; \"$2\" grab \"$w\" h_off.ppm\n"
                        "xdotool key question; sleep 0.3; \"$2\" grab \"$w\" question_on.ppm\n"
                        "xdotool key F1; sleep 0.3; \"$2\" grab \"$w\" f1_off.ppm\n"
                        "xdotool key F1; sleep 0.3; \"$2\" grab \"$w\" f1_on.ppm\n"
                        "xdotool key q");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  Grab before = read_grab(folder.root() / "before.ppm");
  ASSERT_EQ(before.rgb.size(), static_cast<size_t>(kScreenPixels) * 3);
  for (const char* name : {"h_on.ppm", "h_off.ppm", "question_on.ppm", "f1_off.ppm", "f1_on.ppm"}) {
    Grab shown = read_grab(folder.root() / name);
    bool on = std::string(name).find("_on") != std::string::npos;
    ASSERT_EQ(shown.rgb.size(), before.rgb.size()) << name;
    for (int i = 0; i < kScreenPixels; ++i) {
      for (int c = 0; c < 3; ++c) {
        const size_t at = static_cast<size_t>(i * 3 + c);
        uint8_t want = on && inside(i) ? help.rgb[at] : before.rgb[at];
        ASSERT_EQ(shown.rgb[at], want) << name << " at " << i % kScreenWidth << "," << i / kScreenWidth;
      }
    }
  }
}

TEST(LiveFailureTest, WithoutADisplayOneLineAndStatusOne) {
  ScratchFolder folder;
  const std::vector<std::vector<std::string>> runs = {
      {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "XDG_RUNTIME_DIR", "-u", "SDL_VIDEODRIVER",
       PLANETVIEW_PATH, "live", "--seed", "1"},
      {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=x11", PLANETVIEW_PATH, "live"},
  };
  for (const std::vector<std::string>& words : runs) {
    RunOutcome outcome = run_in(folder, kEnv, words);
    EXPECT_EQ(outcome.status, 1) << spell_command(words);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "planetview: live: no display\n") << spell_command(words);
  }
  // With a display there, drivers that show nothing still do not count.
  for (const char* driver : {"offscreen", "dummy"}) {
    RunOutcome outcome = run_on_own_display(folder, {std::string("SDL_VIDEODRIVER=") + driver,
                                                     PLANETVIEW_PATH, "live", "--frames", "1"});
    EXPECT_EQ(outcome.status, 1) << driver;
    EXPECT_EQ(outcome.err, "planetview: live: no display\n") << driver;
  }
  EXPECT_TRUE(folder.names().empty());
}

// SDL2 is loaded only when live starts: a program built to load a library
// that is not there runs every other command, and live fails in one line.
TEST(LiveFailureTest, WithoutSdlOnlyLiveFailsInOneLine) {
  ScratchFolder folder;
  RunOutcome version = run_in(folder, PLANETVIEW_WITHOUT_SDL_PATH, {"--version"});
  EXPECT_EQ(version.status, 0) << version.err;
  EXPECT_EQ(version.err, "");
  RunOutcome live = run_in(folder, PLANETVIEW_WITHOUT_SDL_PATH, {"live", "--seed", "1"});
  EXPECT_EQ(live.status, 1);
  EXPECT_EQ(live.out, "");
  EXPECT_EQ(live.err, "planetview: live: cannot load SDL2: " MISSING_SDL_LIBRARY
                      ": cannot open shared object file: No such file or directory\n");
}

// Four or five open files at most leave SDL too few for its display's
// libraries and connection; the run says so rather than that no display is
// there. Descriptors the test's runner leaves open are closed first, so that
// the run has only its three standard ones.
TEST(LiveFailureTest, TooFewOpenFilesAreNamed) {
  ScratchFolder folder;
  for (const char* limit : {"4", "5"}) {
    RunOutcome outcome =
        run_on_own_display(folder, {"SDL_VIDEODRIVER=x11", "/bin/sh", "-c",
                                    "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- && ulimit -n \"$1\" && shift && "
                                    "exec \"$@\"",
                                    "sh", limit, PLANETVIEW_PATH, "live", "--seed", "1", "--frames", "1"});
    EXPECT_EQ(outcome.status, 1) << limit;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "planetview: live: no display: Too many open files\n") << limit;
  }
  EXPECT_TRUE(folder.names().empty());
}

TEST(LiveFailureTest, AMapFileThatCannotBeReadGetsTheMessageOfDisc) {
  ScratchFolder folder;
  ASSERT_TRUE(write_whole(folder.root() / "short.dat", "abc"));
  for (const char* name : {"missing.dat", "short.dat"}) {
    RunOutcome live = run_live(folder, {"--map", name, "--frames", "1"});
    RunOutcome disc = run_in(folder, PLANETVIEW_PATH, {"disc", name, "-o", "d.png"});
    EXPECT_EQ(live.status, 1) << name;
    EXPECT_EQ(live.out, "");
    EXPECT_EQ(live.err, disc.err) << name;
    EXPECT_NE(live.err, "");
  }
}

}  // namespace
