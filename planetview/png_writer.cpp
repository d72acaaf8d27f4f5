/*
 * Turns palette indices into a colour-mapped PNG held in memory: the whole palette becomes the
 * colour map, and libpng compresses the index rows straight from the caller's buffer.
 */
#include "planetview/png_writer.h"

#include <png.h>

#include <cstring>

#include "common/palette.h"

namespace {

constexpr int kRgbBytes = 3;

}  // namespace

bool encode_png(const uint8_t* indices, int width, int height, std::vector<uint8_t>* png,
                std::string* error) {
  uint8_t colours[kPaletteSize][kRgbBytes];
  for (int i = 0; i < kPaletteSize; ++i)
    palette_rgb(i, colours[i]);

  png_image image;
  // libpng reads the whole structure, so the fields not set below must be zero.
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = kPaletteSize;

  // The bound libpng gives for the whole stream, so that one pass suffices.
  png->resize(PNG_IMAGE_PNG_SIZE_MAX(image));
  // Goes in as the room there is and comes back as the bytes written, to which png is then cut.
  png_alloc_size_t size = png->size();
  if (!png_image_write_to_memory(&image, png->data(), &size, 0, indices, width, colours)) {
    *error = std::string("cannot encode the PNG: ") + image.message;
    png->clear();
    png_image_free(&image);
    return false;
  }
  png->resize(size);
  return true;
}
