// Writes the hard-case table to standard output:
//   build/release/testing/hard_cases_tool > testing/hard_cases.txt
// The cell-bound views are found by the sampling itself, which counts the
// cosines it works out the long way; each radius gets the view with the most
// of them in every band of tilts, and the best at tilts 0, 90 and -90.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "mapgen/map_maker.h"
#include "testing/hard_cases.h"
#include "testing/sha256.h"
#include "viewgen/dialogue.h"
#include "viewgen/gush_maker.h"
#include "viewgen/options.h"
#include "viewgen/sampling.h"

namespace {

constexpr int kBandWidth = 20;
constexpr size_t kViewsPerRadius = 22;

struct Found {
  int phi = 0, theta = 0, near_bound = 0;
};

bool more_telling(const Found& a, const Found& b) {
  if (a.near_bound != b.near_bound)
    return a.near_bound > b.near_bound;
  if (std::abs(a.phi) != std::abs(b.phi))
    return std::abs(a.phi) < std::abs(b.phi);
  return a.phi != b.phi ? a.phi < b.phi : a.theta < b.theta;
}

bool gush_digest(const std::string& radius, const std::string& phi, const std::string& theta,
                 std::string* digest) {
  int r, p, t;
  if (!read_view_value(radius.c_str(), &r) || !read_view_value(phi.c_str(), &p) ||
      !read_view_value(theta.c_str(), &t))
    return false;
  std::vector<uint8_t> gush;
  std::string error;
  if (!make_gush(settle_view_parameters(r, p, t), &gush, &error))
    return false;
  *digest = sha256_hex(gush.data(), gush.size());
  return true;
}

// The cell-bound views of one radius: first the most telling at the tilts
// 0, 90 and -90, then, band of tilts by band over a half turn either way,
// the most telling left in each, round and round, up to kViewsPerRadius.
// Small radii have few samples to land near a bound: their turns are
// scanned more finely.
std::vector<Found> find_views(int radius) {
  static PixelTable table;
  int step = radius <= 12 ? 1 : radius <= 28 ? 3 : 5;
  std::vector<Found> exact[3];
  std::map<int, std::vector<Found>> bands;
  for (int phi = -180; phi < 180; ++phi) {
    int exact_index = phi == 0 ? 0 : phi == 90 ? 1 : phi == -90 ? 2 : -1;
    for (int theta = 0; theta < 360; theta += exact_index >= 0 ? 1 : step) {
      Found found = {phi, theta, count_near_bound_cosines(radius, phi, theta, &table)};
      if (found.near_bound == 0)
        continue;
      bands[(phi + 180) / kBandWidth].push_back(found);
      if (exact_index >= 0)
        exact[exact_index].push_back(found);
    }
  }
  std::vector<Found> views;
  auto take = [&](std::vector<Found>* candidates) {
    std::sort(candidates->begin(), candidates->end(), more_telling);
    for (size_t i = 0; i < candidates->size(); ++i) {
      const Found& found = (*candidates)[i];
      bool seen = std::any_of(views.begin(), views.end(),
                              [&](const Found& v) { return v.phi == found.phi && v.theta == found.theta; });
      if (!seen) {
        views.push_back(found);
        candidates->erase(candidates->begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
    }
    return false;
  };
  for (auto& candidates : exact)
    take(&candidates);
  for (bool took = true; took && views.size() < kViewsPerRadius;) {
    took = false;
    for (auto& [band, candidates] : bands)
      if (views.size() < kViewsPerRadius && take(&candidates))
        took = true;
  }
  std::sort(views.begin(), views.end(), [](const Found& a, const Found& b) {
    return a.phi != b.phi ? a.phi < b.phi : a.theta < b.theta;
  });
  return views;
}

// Values viewgen settles: beyond int, past a turn, signed, padded, outside
// 4..64 or off its steps of 4.
const char* const kValueViews[][3] = {
    {"0", "0", "0"},
    {"3", "0", "0"},
    {"5", "23", "0"},
    {"63", "-45", "100"},
    {"65", "10", "10"},
    {"68", "90", "0"},
    {"-4", "-90", "-90"},
    {"-64", "180", "-180"},
    {"4294967344", "23", "0"},
    {"99999999999999999999", "1", "1"},
    {"-99999999999999999999", "-1", "-1"},
    {"48", "360", "-360"},
    {"48", "383", "0"},
    {"64", "450", "-270"},
    {"64", "-450", "630"},
    {"32", "719", "-719"},
    {"32", "720", "-720"},
    {"32", "9999999999", "-9999999999"},
    {"32", "2147483647", "-2147483648"},
    {"32", "2147483648", "-2147483649"},
    {"40", "18446744073709551639", "-18446744073709551616"},
    {"+48", "+23", "-0"},
    {"0048", "00090", "-000270"},
    {"64", "-99999999999999999999999999999999999999", "99999999999999999999999999999999999999"},
};

const int kSeeds[] = {0,     1,     2,     3,     255,   256,   1000,  4095, 4096,
                      12345, 16384, 32767, 32768, 40000, 54321, 65534, 65535};

}  // namespace

int main() {
  printf("# The hard cases every build's tests run, made by testing/hard_cases_tool.cpp:\n");
  printf("#   build/release/testing/hard_cases_tool > testing/hard_cases.txt\n");
  printf("# view RADIUS PHI THETA NEAR SHA256: viewgen --radius RADIUS --phi PHI --theta THETA,\n");
  printf("#   NEAR the cosines of its samples within the bound margin of a cell bound\n");
  printf("#   (- for a view kept for its values), SHA256 that of the GUSH.DAT made.\n");
  printf("# seed SEED SHA256: mapgen --seed SEED, SHA256 that of the TALU.DAT made.\n");
  for (int radius = 4; radius <= 64; radius += 4) {
    for (const Found& found : find_views(radius)) {
      HardCase row;
      row.values = {std::to_string(radius), std::to_string(found.phi), std::to_string(found.theta)};
      row.near_bound = found.near_bound;
      if (!gush_digest(row.values[0], row.values[1], row.values[2], &row.sha256))
        return 1;
      printf("%s\n", format_hard_case(row).c_str());
    }
  }
  for (const auto& values : kValueViews) {
    HardCase row;
    row.values = {values[0], values[1], values[2]};
    if (!gush_digest(row.values[0], row.values[1], row.values[2], &row.sha256)) {
      fprintf(stderr, "hard_cases_tool: viewgen refuses %s %s %s\n", values[0], values[1], values[2]);
      return 1;
    }
    printf("%s\n", format_hard_case(row).c_str());
  }
  static uint8_t map[kGridCells];
  for (int seed : kSeeds) {
    make_map(static_cast<uint16_t>(seed), map);
    HardCase row;
    row.kind = HardCaseKind::kSeed;
    row.values = {std::to_string(seed)};
    row.sha256 = sha256_hex(map, sizeof map);
    printf("%s\n", format_hard_case(row).c_str());
  }
  return 0;
}
