/*
 * Decodes PNG and GIF files held in memory into plain structures, and encodes JPEGs from a sample
 * function. The 16-bit PNG and the GIF decoders feed their library through a callback and a small
 * source struct, whose position moves on with each read. Each decoder sets ok only once the
 * pictures are read, so a caller checks ok before the rest.
 */
#include "testing/pictures.h"

#include <gif_lib.h>
#include <png.h>

// jpeglib.h takes size_t and FILE from headers included before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

DecodedPng decode_png(const std::vector<uint8_t>& png) {
  DecodedPng decoded;
  png_image image;
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
    return decoded;
  // Taken before the next assignment, which replaces the file's own format with the one wanted for
  // output.
  decoded.colour_mapped = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  image.format = PNG_FORMAT_RGB;
  decoded.width = static_cast<int>(image.width);
  decoded.height = static_cast<int>(image.height);
  // The size follows from the format just set: three bytes a pixel, so 10 x 4 needs 120.
  decoded.rgb.resize(PNG_IMAGE_SIZE(image));
  decoded.ok = png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr) != 0;
  return decoded;
}

namespace {

struct PngSource {
  const std::vector<uint8_t>* data;
  size_t at;
};

// libpng expects exactly count bytes or an error. png_error does not return: it jumps to the
// setjmp in decode_grey16_png. The position never passes the end, so the subtraction cannot wrap.
void read_png_bytes(png_structp png, png_bytep into, png_size_t count) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (source->data->size() - source->at < count)
    png_error(png, "the PNG ends early");
  memcpy(into, source->data->data() + source->at, count);
  source->at += count;
}

}  // namespace

DecodedGrey16 decode_grey16_png(const std::vector<uint8_t>& file) {
  DecodedGrey16 decoded;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  PngSource source{&file, 0};
  // Errors raised by the libpng calls below come back here with a nonzero value, and the result is
  // then a new, empty one, not the partly filled decoded.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return DecodedGrey16();
  }
  png_set_read_fn(png, &source, read_png_bytes);
  png_read_info(png, info);
  if (png_get_bit_depth(png, info) != 16 || png_get_color_type(png, info) != PNG_COLOR_TYPE_GRAY) {
    png_destroy_read_struct(&png, &info, nullptr);
    return decoded;
  }
  decoded.width = static_cast<int>(png_get_image_width(png, info));
  decoded.height = static_cast<int>(png_get_image_height(png, info));
  std::vector<uint8_t> row(2 * static_cast<size_t>(decoded.width));
  for (int y = 0; y < decoded.height; ++y) {
    png_read_row(png, row.data(), nullptr);
    // PNG stores 16-bit samples high byte first: bytes 0x12 0x34 become 0x1234.
    for (int x = 0; x < decoded.width; ++x)
      decoded.samples.push_back(
          static_cast<uint16_t>(row[2 * static_cast<size_t>(x)] << 8 | row[2 * static_cast<size_t>(x) + 1]));
  }
  // Reading on to the end also gathers text chunks that follow the image data, so it comes before
  // png_get_text.
  png_read_end(png, info);
  png_textp texts = nullptr;
  int count = png_get_text(png, info, &texts, nullptr);
  for (int i = 0; i < count; ++i)
    decoded.texts.emplace_back(texts[i].key, texts[i].text);
  png_destroy_read_struct(&png, &info, nullptr);
  decoded.ok = true;
  return decoded;
}

namespace {

struct GifSource {
  const std::vector<uint8_t>* data;
  size_t at;
};

// Unlike the PNG callback, this one hands over what is left and returns the smaller count, by
// which giflib notices the end.
int read_gif_bytes(GifFileType* file, GifByteType* into, int count) {
  auto* source = static_cast<GifSource*>(file->UserData);
  size_t left = source->data->size() - source->at;
  size_t moved = std::min(left, static_cast<size_t>(count));
  memcpy(into, source->data->data() + source->at, moved);
  source->at += moved;
  return static_cast<int>(moved);
}

// Looks for the application block and the data block right after it, hence the bound i + 1. The
// data is a 1 and a two-byte loop count, low byte first: 1 0 0 loops for ever, 1 3 0 does not.
bool is_loop_forever(const SavedImage& first) {
  for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
    const ExtensionBlock& name = first.ExtensionBlocks[i];
    const ExtensionBlock& data = first.ExtensionBlocks[i + 1];
    if (name.Function == APPLICATION_EXT_FUNC_CODE && name.ByteCount == 11 &&
        memcmp(name.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount == 3 && data.Bytes[0] == 1 &&
        data.Bytes[1] == 0 && data.Bytes[2] == 0)
      return true;
  }
  return false;
}

}  // namespace

DecodedGif decode_gif(const std::vector<uint8_t>& gif) {
  DecodedGif decoded;
  GifSource source{&gif, 0};
  int code = 0;
  GifFileType* file = DGifOpen(&source, read_gif_bytes, &code);
  if (!file)
    return decoded;
  // A GIF without a global colour table leaves ok false, even if its frames carry their own.
  if (DGifSlurp(file) == GIF_OK && file->ImageCount > 0 && file->SColorMap) {
    decoded.ok = true;
    decoded.width = file->SWidth;
    decoded.height = file->SHeight;
    decoded.loops_forever = is_loop_forever(file->SavedImages[0]);
    for (int c = 0; c < file->SColorMap->ColorCount; ++c) {
      const GifColorType& colour = file->SColorMap->Colors[c];
      decoded.colours.push_back({colour.Red, colour.Green, colour.Blue});
    }
    for (int f = 0; f < file->ImageCount; ++f) {
      const SavedImage& image = file->SavedImages[f];
      size_t size = static_cast<size_t>(image.ImageDesc.Width) * static_cast<size_t>(image.ImageDesc.Height);
      // One colour index a pixel, sized by the frame's own rectangle, which may be smaller than
      // the canvas.
      decoded.frames.emplace_back(image.RasterBits, image.RasterBits + size);
      const GifImageDesc& desc = image.ImageDesc;
      decoded.whole_canvas.push_back(desc.Left == 0 && desc.Top == 0 && desc.Width == file->SWidth &&
                                     desc.Height == file->SHeight);
      GraphicsControlBlock control;
      bool has_control = DGifSavedExtensionToGCB(file, f, &control) == GIF_OK;
      // The four lists after frames stay in step with it, so a frame without a control block still
      // gets an entry, -1. Delays are in hundredths of a second.
      decoded.delays.push_back(has_control ? control.DelayTime : -1);
      decoded.disposals.push_back(has_control ? control.DisposalMode : -1);
      decoded.transparent.push_back(has_control ? control.TransparentColor : -1);
    }
  }
  // Closing frees the saved images, so everything kept has been copied by now.
  DGifCloseFile(file, &code);
  return decoded;
}

std::vector<uint8_t> encode_jpeg(uint32_t width, uint32_t height, int components, bool progressive,
                                 const std::function<uint8_t(uint32_t x, uint32_t y, int c)>& sample) {
  jpeg_compress_struct cinfo = {};
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  // Starting from null makes jpeg_mem_dest allocate the buffer, which then belongs to this
  // function and outlives the compressor until free.
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &bytes, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = components;
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on in_color_space, so that is set first; quality and progression adjust
  // the defaults and must follow.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 100, TRUE);
  if (progressive)
    jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> line(size_t{width} * static_cast<size_t>(components));
  // jpeg_write_scanlines advances next_scanline, which is both the loop counter and the y given to
  // sample.
  while (cinfo.next_scanline < height) {
    for (uint32_t x = 0; x < width; ++x) {
      // Components are interleaved: with three of them, x = 2 and c = 1 land at index 7.
      for (int c = 0; c < components; ++c)
        line[x * static_cast<size_t>(components) + static_cast<size_t>(c)] =
            sample(x, cinfo.next_scanline, c);
    }
    JSAMPROW rows[1] = {line.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> out(bytes, bytes + size);
  free(bytes);
  return out;
}
