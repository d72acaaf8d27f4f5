// A PC for the display program on the Unicorn core: PLANET.COM runs as DOS
// would start it, with the few DOS and BIOS services it calls (memory, the
// two files, the video mode, the keyboard) and the ports of its frame loop
// simulated against a clock that the instructions themselves drive, at the
// speed of one of the cost model's machines (see clock_estimate.h).
//
// The clock. Each instruction adds its execution clocks and its bus clocks
// (its bytes fetched, the memory and ports it moves) to two running sums;
// between two port accesses the two units overlap, so the time there goes
// on by the larger of the two sums since the last access. A port access is
// where the outside sees the time, and there the two are brought level.
//
// The ports. The CRT controller's start address (index 0Ch and 0Dh through
// 3D4h and 3D5h) is taken over only at the start of a vertical retrace, one
// every 800 x 449 dots of a 25.175 MHz clock (70.086 Hz), lasting two lines;
// the input status register 3DAh shows the retrace in bit 3. Timer counter 0
// (ports 40h and 43h) counts at 1.193182 MHz, in mode 2 or 3, with the latch
// command. The sequencer, graphics controller and DAC take their writes and
// nothing more.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gush/cycles.h"

struct ScheduledKey {
  double at_seconds;  // put into the BIOS buffer once the clock passes this
  uint16_t key;       // scan code in the high byte, character in the low
};

struct DisplayRunSpec {
  Cpu cpu = Cpu::k8086;
  std::vector<uint8_t> program;                       // the .COM image
  std::string command_tail;                           // as DOS puts it at 81h, without the CR
  std::map<std::string, std::vector<uint8_t>> files;  // by DOS name
  std::vector<ScheduledKey> keys;                     // in time order
  uint32_t retrace_phase_dots = 12345;                // where the first retrace starts
  uint32_t max_frames = 0;                            // stop once this many are drawn; 0: no bound
  double max_seconds = 60;                            // of the machine's time
  uint64_t max_instructions = 400000000;
};

// One frame as the display drew it: the gush's four entries called in turn
// with DI on one page.
struct DrawnFrame {
  double at_seconds;  // the call of entry 0
  uint16_t turn;      // SI at that call
  int page;           // 0..3, the 16 KB quarter DI0 is in
  int planes;         // entries called for it, in order, on that page
};

// One vertical retrace and the page the CRT controller shows from it on.
struct Refresh {
  double at_seconds;
  int page;
};

struct DisplayRun {
  std::string error;    // what stopped the run other than an exit or a bound
  bool exited = false;  // through DOS function 4Ch
  int exit_code = -1;
  std::string printed;  // by DOS function 09h
  int video_mode = -1;  // the last one set
  int timer_mode = -1;  // counter 0's mode at the end
  double seconds = 0;   // the machine's time at the end
  uint64_t instructions = 0;
  uint64_t unknown_forms = 0;  // instructions timed by a guess

  std::vector<DrawnFrame> frames;
  std::vector<Refresh> refreshes;
  uint32_t handed_over = 0;        // writes of a new page to the start address
  uint32_t pages_never_shown = 0;  // replaced before any retrace showed them

  // Stores into video memory from the first timer set-up on, into the page
  // the screen shows and into the page waiting to be shown.
  uint64_t stores_into_shown = 0;
  uint64_t stores_into_waiting = 0;
  std::string first_bad_store;  // when and where the first of those was
};

// Runs request.program until it exits, fails, or reaches a bound.
DisplayRun run_display(const DisplayRunSpec& request);

// Key words as the BIOS gives them.
constexpr uint16_t kKeySpace = 0x3920;
constexpr uint16_t kKeyLeft = 0x4B00;
constexpr uint16_t kKeyRight = 0x4DE0;  // the grey arrow of a 101-key board
constexpr uint16_t kKeyPlus = 0x4E2B;   // on the number pad
constexpr uint16_t kKeyMinus = 0x0C2D;
constexpr uint16_t kKeyEscape = 0x011B;
constexpr uint16_t kKeyLowerQ = 0x1071;
constexpr uint16_t kKeyUpperQ = 0x1051;
constexpr uint16_t kKeyX = 0x2D78;
