#include "viewgen/gush_maker.h"

#include <memory>

#include "gush/format.h"
#include "viewgen/compile.h"

bool make_gush(const ViewParameters& view, PixelTable* table, std::vector<uint8_t>* gush,
               std::string* error) {
  sample_sphere_quietly(view.radius, view.phi, view.theta, table);
  gush->resize(kGushBufferSize);
  uint16_t length = 0;
  bool fits = generate_gush(view.radius, *table, gush->data(), &length, error);
  gush->resize(length);
  return fits;
}

bool make_gush(const ViewParameters& view, std::vector<uint8_t>* gush, std::string* error) {
  auto table = std::make_unique<PixelTable>();
  return make_gush(view, table.get(), gush, error);
}
