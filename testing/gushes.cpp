/*
 * Makes the inputs other tests read: a map from a fixed hash, gushes from view_gush or
 * compile_table, and, through decode, a read-in Gush. Both makers return an empty vector on
 * failure.
 */
#include "testing/gushes.h"

#include "common/map_file.h"
#include "gush/format.h"
#include "viewgen/compile.h"
#include "viewgen/gush_maker.h"

std::vector<uint8_t> make_test_map() {
  std::vector<uint8_t> map(kMapSize);
  // The product wraps at 32 bits before the shift: index 1 gives 324027, and 324027 % 80 is 27, so
  // class 28.
  for (uint32_t i = 0; i < map.size(); ++i)
    map[i] = static_cast<uint8_t>(kLowestClass + (i * 2654435761u >> 13) % kHighestClass);
  return map;
}

std::vector<uint8_t> view_gush(int radius, int phi, int theta, PixelTable* table) {
  std::vector<uint8_t> gush;
  std::string error;
  bool made = table ? make_gush(view_parameters(radius, phi, theta), table, &gush, &error)
                    : make_gush(view_parameters(radius, phi, theta), &gush, &error);
  return made ? gush : std::vector<uint8_t>();
}

std::vector<uint8_t> compile_table(int radius, const PixelTable& table) {
  std::vector<uint8_t> buffer(kGushBufferSize);
  uint16_t length = 0;
  std::string error;
  if (!generate_gush(radius, table, buffer.data(), &length, &error))
    return {};
  buffer.resize(length);
  return buffer;
}

Gush decode(const std::vector<uint8_t>& file) {
  Gush gush{};
  read_gush(file.data(), file.size(), &gush, nullptr);
  return gush;
}
