#include "planetview/gif_writer.h"

#include <gif_lib.h>

#include <new>

#include "common/palette.h"

namespace {

// GIF colour tables come in powers of two: the 81 colours take 128 entries,
// the rest black and never used.
constexpr int kColourTableSize = 128;
constexpr int kColourResolution = 8;

// The application extension that makes viewers loop: its 11-byte name, then
// one sub-block of 3 bytes, 1 and a 16-bit repeat count where 0 is forever.
constexpr char kLoopName[] = "NETSCAPE2.0";
constexpr int kLoopNameLength = 11;
constexpr GifByteType kLoopForever[3] = {1, 0, 0};
constexpr int kGraphicsControlLength = 4;

// Where giflib's writes go. giflib is C: no exception may cross its frames,
// so a sink that cannot grow says so here and the write reports no bytes.
struct GifSink {
  std::vector<uint8_t>* bytes;
  bool out_of_memory = false;
};

int append_bytes(GifFileType* file, const GifByteType* bytes, int count) {
  auto* sink = static_cast<GifSink*>(file->UserData);
  try {
    sink->bytes->insert(sink->bytes->end(), bytes, bytes + count);
  } catch (const std::bad_alloc&) {
    sink->out_of_memory = true;
    return 0;
  }
  return count;
}

ColorMapObject* make_colour_table() {
  GifColorType colours[kColourTableSize] = {};
  for (int i = 0; i < kPaletteSize; ++i) {
    uint8_t rgb[3];
    palette_rgb(i, rgb);
    colours[i] = GifColorType{rgb[0], rgb[1], rgb[2]};
  }
  return GifMakeMapObject(kColourTableSize, colours);
}

bool put_loop_extension(GifFileType* file) {
  return EGifPutExtensionLeader(file, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(file, kLoopNameLength, kLoopName) == GIF_OK &&
         EGifPutExtensionBlock(file, sizeof kLoopForever, kLoopForever) == GIF_OK &&
         EGifPutExtensionTrailer(file) == GIF_OK;
}

bool put_frame(GifFileType* file, const GifLayout& layout, GifPixelType* pixels) {
  GraphicsControlBlock control = {};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = layout.delay_centiseconds;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[kGraphicsControlLength];
  EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, kGraphicsControlLength, extension) != GIF_OK)
    return false;
  if (EGifPutImageDesc(file, 0, 0, layout.width, layout.height, false, nullptr) != GIF_OK)
    return false;
  for (int y = 0; y < layout.height; ++y) {
    if (EGifPutLine(file, pixels + static_cast<size_t>(y * layout.width), layout.width) != GIF_OK)
      return false;
  }
  return true;
}

bool fail(int code, const GifSink& sink, std::string* error) {
  const char* reason = sink.out_of_memory ? "out of memory" : GifErrorString(code);
  *error = std::string("cannot encode the GIF: ") + (reason ? reason : "unknown giflib error");
  sink.bytes->clear();
  return false;
}

}  // namespace

bool encode_gif(const GifLayout& layout, const FillFrame& fill, std::vector<uint8_t>* gif,
                std::string* error) {
  gif->clear();
  GifSink sink{gif};
  int code = 0;
  GifFileType* file = EGifOpen(&sink, append_bytes, &code);
  if (!file)
    return fail(code, sink, error);
  // The loop and the delays are GIF89a extensions.
  EGifSetGifVersion(file, true);

  ColorMapObject* colours = make_colour_table();
  bool ok = colours && EGifPutScreenDesc(file, layout.width, layout.height, kColourResolution,
                                         kBackgroundColour, colours) == GIF_OK;
  GifFreeMapObject(colours);
  ok = ok && put_loop_extension(file);

  std::vector<GifPixelType> pixels(static_cast<size_t>(layout.width) * static_cast<size_t>(layout.height));
  for (int f = 0; ok && f < layout.frame_count; ++f) {
    fill(f, pixels.data());
    ok = put_frame(file, layout, pixels.data());
  }
  if (!ok)
    code = file->Error;
  int close_code = 0;
  if (EGifCloseFile(file, &close_code) != GIF_OK && ok) {
    ok = false;
    code = close_code;
  }
  if (!ok)
    return fail(code, sink, error);
  return true;
}
