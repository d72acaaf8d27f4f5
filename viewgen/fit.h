// A view fitted to a frame rate: the largest radius whose gush the display
// shows at a given rate or faster on one of the machines of the cost model
// (gush/cycles.h), the tilt and turn being given. Also reads the machine and
// rate as the command line writes them, "8088:35".
#pragma once

#include <string>

#include "gush/cycles.h"

constexpr int kMinFitRate = 1;
constexpr int kMaxFitRate = 70;

struct FitTarget {
  Cpu cpu = Cpu::k8088;
  int fps = 0;  // kMinFitRate..kMaxFitRate
};

// Reads "MACHINE:FPS", MACHINE a name of cpu_spec and FPS a whole decimal
// number from kMinFitRate to kMaxFitRate. Returns false for anything else.
bool parse_fit_target(const char* text, FitTarget* target);

struct Fit {
  bool reached = false;  // some radius shows target.fps or more
  int radius = 0;        // the largest that does, or the smallest when none does
  double shown_fps = 0;  // the cost model's "shown" figure at that radius
};

// Tries the radii from the largest admitted down, in steps of 4, with phi
// and theta as settle_view_parameters leaves them.
Fit fit_radius(int phi, int theta, const FitTarget& target);

// The fit as the console says it: "Fit: the 8088 shows 42.6 frames a second
// at radius 36", or, when no radius reaches the rate, "no radius reaches 71
// frames a second on the 8088: radius 4 shows 70.1".
std::string describe_fit(const FitTarget& target, const Fit& fit);

// A target as the command line writes it, for the option's reader.
inline bool read_fit_target(const char* text) {
  FitTarget target;
  return parse_fit_target(text, &target);
}
