/*
 * Reads a machine and rate, searches for the radius that meets them, and words the outcome. The
 * search makes a real gush for each radius, decodes it and asks the cost model for its rate, so a
 * fit costs up to sixteen compilations.
 */
#include "viewgen/fit.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/options.h"
#include "gush/format.h"
#include "gush/reader.h"
#include "viewgen/gush_maker.h"

bool parse_fit_target(const char* text, FitTarget* target) {
  const char* colon = strchr(text, ':');
  if (!colon)
    return false;
  // Splits at the first colon, so "8088:35:1" leaves "35:1" as the rate, which is no whole number.
  std::string name(text, static_cast<size_t>(colon - text));
  for (int c = 0; c < kCpuCount; ++c) {
    Cpu cpu = static_cast<Cpu>(c);
    long long fps = 0;
    if (name == cpu_spec(cpu).name) {
      if (!parse_integer(colon + 1, kMinFitRate, kMaxFitRate, &fps))
        return false;
      *target = {cpu, static_cast<int>(fps)};
      return true;
    }
  }
  return false;
}

Fit fit_radius(int phi, int theta, const FitTarget& target) {
  Fit fit;
  std::vector<uint8_t> bytes;
  std::string error;
  // Going downward makes the first radius that passes the largest one.
  for (int radius = kMaxRadius; radius >= kMinRadius; radius -= kRadiusStep) {
    Gush gush;
    if (!make_gush(view_parameters(radius, phi, theta), &bytes, &error) ||
        !read_gush(bytes.data(), bytes.size(), &gush, nullptr))
      continue;
    // Stored before the rate is checked, so when none passes, the last radius costed remains for
    // the message.
    fit.radius = radius;
    fit.shown_fps = estimate_frame(gush, target.cpu).shown_fps;
    if (fit.shown_fps >= target.fps) {
      fit.reached = true;
      break;
    }
  }
  return fit;
}

std::string describe_fit(const FitTarget& target, const Fit& fit) {
  const char* machine = cpu_spec(target.cpu).name;
  char line[128];
  if (fit.reached)
    snprintf(line, sizeof line, "Fit: the %s shows %.1f frames a second at radius %d", machine, fit.shown_fps,
             fit.radius);
  else
    snprintf(line, sizeof line, "no radius reaches %d frames a second on the %s: radius %d shows %.1f",
             target.fps, machine, fit.radius, fit.shown_fps);
  return line;
}
