#include "planetview/import.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/console.h"
#include "common/options.h"
#include "common/save.h"
#include "planetview/heights_text.h"
#include "planetview/import_jpeg.h"
#include "planetview/options.h"

namespace {

constexpr size_t kSignatureSize = 8;
constexpr size_t kMessageSize = 200;
// What the image data may still hold after its last row: the end of the
// stream, its checksum and the chunk's CRC are a few bytes, and 64 KB of
// stream inflates in a few milliseconds.
constexpr size_t kTailBytes = size_t{64} << 10;

// Where a row's pixels go: count of them at columns first, first + step,
// ... of picture row y.
struct RowPlace {
  uint32_t count = 0;
  uint32_t first = 0;
  uint32_t step = 1;
  uint32_t y = 0;
};

// What the callbacks of libpng share; plain data, since libpng leaves a
// fault by longjmp.
struct Reader {
  FILE* file = nullptr;
  bool read_failed = false;  // the system refused a read (errno in read_errno)
  int read_errno = 0;
  bool out_of_memory = false;  // an allocation of libpng's or zlib's failed
  char message[kMessageSize] = {};
  size_t held = 0;
  size_t peak = 0;
  // Rows libpng has made of all the picture holds. Once the last is made,
  // libpng goes on to the end of the image data, which may be far; past
  // kTailBytes more the reading stops, and whatever follows is neither read
  // nor inflated.
  uint64_t rows_made = 0;
  uint64_t rows_in_all = UINT64_MAX;  // until the rows are read
  size_t tail_bytes = 0;
  bool stopped = false;
  RowPlace place;  // of the row being read
  HeightsChunkWatch heights;

  void hold(size_t size) {
    held += size;
    if (peak < held)
      peak = held;
  }
};

// Each block libpng takes carries its size in front, so that its release
// can be counted.
constexpr size_t kBlockHeader = alignof(std::max_align_t) > sizeof(size_t) ? alignof(std::max_align_t)
                                                                           : sizeof(size_t);

png_voidp counted_malloc(png_structp png, png_alloc_size_t size) {
  auto* reader = static_cast<Reader*>(png_get_mem_ptr(png));
  auto* block = static_cast<unsigned char*>(malloc(size + kBlockHeader));
  if (!block) {
    reader->out_of_memory = true;
    return nullptr;
  }
  memcpy(block, &size, sizeof size);
  reader->hold(size);
  return block + kBlockHeader;
}

void counted_free(png_structp png, png_voidp pointer) {
  if (!pointer)
    return;
  auto* reader = static_cast<Reader*>(png_get_mem_ptr(png));
  unsigned char* block = static_cast<unsigned char*>(pointer) - kBlockHeader;
  size_t size = 0;
  memcpy(&size, block, sizeof size);
  reader->held -= size;
  free(block);
}

[[noreturn]] void on_error(png_structp png, png_const_charp message) {
  auto* reader = static_cast<Reader*>(png_get_error_ptr(png));
  if (reader->message[0] == '\0')
    snprintf(reader->message, kMessageSize, "%s", message);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep data, size_t length) {
  auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
  if (reader->rows_made == reader->rows_in_all) {
    reader->tail_bytes += length;
    if (reader->tail_bytes > kTailBytes) {
      reader->stopped = true;
      png_longjmp(png, 1);
    }
  }
  if (fread(data, 1, length, reader->file) == length) {
    reader->heights.see(data, length);
    return;
  }
  if (ferror(reader->file)) {
    reader->read_failed = true;
    reader->read_errno = errno;
    png_error(png, "cannot read");
  }
  png_error(png, "the file ends early");
}

// Called for each row once libpng has made it, before it is copied out.
void count_row(png_structp png, png_row_infop, png_bytep) {
  auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
  ++reader->rows_made;
}

// The picture's rows as libpng hands them over after the expansions.
struct Layout {
  SampleLayout samples;
  bool interlaced = false;
  size_t row_bytes = 0;  // of a whole row; a pass's rows are shorter
  // A palette picture's rows are its indices, one a byte, turned into
  // colours here so that an index past the palette is seen.
  png_colorp palette = nullptr;
  int palette_size = 0;
};

// The steps that can meet a fault, each returning false after libpng's
// longjmp with the message in the reader. They hold no object with a
// destructor, so the jump leaves nothing behind.
bool read_header(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png)))
    return false;
  png_set_sig_bytes(png, kSignatureSize);
  // The size limits are the import's own, named in its message.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  // Only the header, the palette and the pixels count: every other chunk,
  // compressed text and colour profiles among them, is passed over unread,
  // so none can make libpng inflate or hold more than a few rows. The
  // heights text is picked out of the bytes as they pass (on_read).
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
#ifdef PLANET_FUZZ_IGNORE_CHECKSUMS
  // The fuzz target's build only: mutated inputs keep their old checksums,
  // which would refuse nearly every one before the import's own code.
  png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
  png_read_info(png, info);
  return true;
}

bool prepare_rows(png_structp png, png_infop info, Layout* layout) {
  if (setjmp(png_jmpbuf(png)))
    return false;
  int type = png_get_color_type(png, info);
  if (type == PNG_COLOR_TYPE_PALETTE) {
    png_set_packing(png);
    png_get_PLTE(png, info, &layout->palette, &layout->palette_size);
  }
  if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
    png_set_expand_gray_1_2_4_to_8(png);
  png_set_read_user_transform_fn(png, count_row);
  // Without libpng's interlace handling every pass comes as rows of its own
  // pixels, which are added where they stand: no whole picture is kept.
  png_read_update_info(png, info);
  layout->samples.channels = layout->palette ? 3 : png_get_channels(png, info);
  layout->samples.sample_bytes = png_get_bit_depth(png, info) == 16 ? 2 : 1;
  layout->row_bytes = png_get_rowbytes(png, info);
  return true;
}

// The columns or rows of a pass of an interlaced picture, as libpng's
// PNG_PASS_COLS and PNG_PASS_ROWS count them, in unsigned arithmetic: a pass
// starts within its first step, so nothing wraps.
uint32_t pass_extent(uint32_t extent, int shift, int start) {
  const uint32_t step = 1u << shift;
  return (extent + step - 1 - static_cast<uint32_t>(start)) >> shift;
}

constexpr const char kPastPalette[] = "a palette index past the palette";

// Hands a row libpng made to the sums, a palette picture's through its
// colours. Returns false, adding nothing, when an index is past the palette.
bool add_row(const Layout& layout, const RowPlace& place, const uint8_t* row, uint8_t* colours,
             HeightSums* sums) {
  if (layout.palette) {
    for (uint32_t k = 0; k < place.count; ++k) {
      if (row[k] >= layout.palette_size)
        return false;
      const png_color& colour = layout.palette[row[k]];
      colours[3 * k] = colour.red;
      colours[3 * k + 1] = colour.green;
      colours[3 * k + 2] = colour.blue;
    }
    row = colours;
  }
  sums->add_row(row, place.count, place.first, place.step, place.y);
  return true;
}

void read_rows(png_structp png, const Layout& layout, Reader* reader, uint8_t* row, uint8_t* colours,
               HeightSums* sums) {
  const uint32_t width = layout.samples.width;
  const uint32_t height = layout.samples.height;
  int passes = layout.interlaced ? PNG_INTERLACE_ADAM7_PASSES : 1;
  for (int pass = 0; pass < passes; ++pass) {
    uint32_t columns =
        layout.interlaced ? pass_extent(width, PNG_PASS_COL_SHIFT(pass), PNG_PASS_START_COL(pass)) : width;
    uint32_t rows =
        layout.interlaced ? pass_extent(height, PNG_PASS_ROW_SHIFT(pass), PNG_PASS_START_ROW(pass)) : height;
    // libpng skips a pass that holds no pixel.
    if (columns == 0 || rows == 0)
      continue;
    RowPlace& place = reader->place;
    place.count = columns;
    place.first = layout.interlaced ? static_cast<uint32_t>(PNG_PASS_START_COL(pass)) : 0;
    place.step = layout.interlaced ? 1u << PNG_PASS_COL_SHIFT(pass) : 1;
    for (uint32_t r = 0; r < rows; ++r) {
      place.y = layout.interlaced ? PNG_ROW_FROM_PASS_ROW(r, pass) : r;
      png_read_row(png, row, nullptr);
      if (!add_row(layout, place, row, colours, sums))
        png_error(png, kPastPalette);
    }
    sums->end_pass();
  }
}

// The number of rows libpng makes of the picture, pass by pass.
uint64_t rows_in_all(const Layout& layout) {
  if (!layout.interlaced)
    return layout.samples.height;
  uint64_t rows = 0;
  for (int pass = 0; pass < PNG_INTERLACE_ADAM7_PASSES; ++pass) {
    if (pass_extent(layout.samples.width, PNG_PASS_COL_SHIFT(pass), PNG_PASS_START_COL(pass)) > 0)
      rows += pass_extent(layout.samples.height, PNG_PASS_ROW_SHIFT(pass), PNG_PASS_START_ROW(pass));
  }
  return rows;
}

// Reads every row into the sums, then the chunks up to the end, which are
// passed over unread (none is inflated). Image data that goes on long after
// the last row stops the reading with that row in.
bool read_pixels(png_structp png, png_infop info, const Layout& layout, Reader* reader, uint8_t* row,
                 uint8_t* colours, HeightSums* sums) {
  reader->rows_in_all = rows_in_all(layout);
  if (setjmp(png_jmpbuf(png))) {
    if (!reader->stopped)
      return false;
    if (!add_row(layout, reader->place, row, colours, sums)) {
      snprintf(reader->message, kMessageSize, "%s", kPastPalette);
      return false;
    }
    return true;
  }
  read_rows(png, layout, reader, row, colours, sums);
  reader->rows_in_all = UINT64_MAX;
  png_read_end(png, info);
  return true;
}

// The range a heights picture's text states, when the picture carries one
// that reads well and fits its depth; false for any other picture, whose
// cells are then classed by their own extremes.
bool stated_levels(const Reader& reader, int bit_depth, int colour_type, StatedLevels* levels) {
  std::string_view text;
  HeightsText heights;
  if (!reader.heights.text(&text) || !parse_heights_text(text, &heights) ||
      !heights_fit_picture(heights, bit_depth, colour_type))
    return false;
  levels->lowest = 0;
  levels->highest = highest_heights_level(heights);
  return true;
}

std::string shown(const char* path) {
  return strcmp(path, kStandardStream) == 0 ? "standard input" : quote_name(path);
}

struct PngDeleter {
  png_structp png;
  png_infop info;
  ~PngDeleter() { png_destroy_read_struct(&png, &info, nullptr); }
};

// Reads the PNG whose signature was read from reader's file.
ImportResult read_png(const char* name, Reader* reader, const ImportOptions& options, uint8_t map[kMapSize],
                      PictureFacts* facts, std::string* error) {
  PngDeleter png{png_create_read_struct_2(PNG_LIBPNG_VER_STRING, reader, on_error, on_warning, reader,
                                          counted_malloc, counted_free),
                 nullptr};
  if (png.png)
    png.info = png_create_info_struct(png.png);
  if (!png.png || !png.info) {
    *error = "out of memory";
    return ImportResult::kOutOfMemory;
  }
  png_set_read_fn(png.png, reader, on_read);
  auto fault = [&]() {
    if (reader->out_of_memory) {
      *error = "out of memory";
      return ImportResult::kOutOfMemory;
    }
    if (reader->read_failed) {
      *error = std::string(name) + ": cannot read: " + strerror(reader->read_errno);
      return ImportResult::kCannotRead;
    }
    *error = std::string(name) + ": a damaged PNG picture: " + reader->message;
    return ImportResult::kDamaged;
  };
  if (!read_header(png.png, png.info))
    return fault();

  Layout layout;
  layout.samples.width = png_get_image_width(png.png, png.info);
  layout.samples.height = png_get_image_height(png.png, png.info);
  layout.interlaced = png_get_interlace_type(png.png, png.info) == PNG_INTERLACE_ADAM7;
  facts->width = layout.samples.width;
  facts->height = layout.samples.height;
  facts->bit_depth = png_get_bit_depth(png.png, png.info);
  const int colour_type = png_get_color_type(png.png, png.info);
  facts->peak_bytes = reader->peak;
  std::string reason;
  ImportResult size =
      check_picture_size(layout.samples.width, layout.samples.height, options.stretch, &reason);
  if (size != ImportResult::kDone) {
    *error = std::string(name) + ": " + reason;
    return size;
  }
  if (!prepare_rows(png.png, png.info, &layout))
    return fault();

  std::vector<uint8_t> row(layout.row_bytes);
  std::vector<uint8_t> colours(layout.palette ? 3 * size_t{layout.samples.width} : 0);
  HeightSums sums(layout.samples);
  size_t own = row.size() + colours.size() + sums.bytes();
  reader->hold(own);
  bool read = read_pixels(png.png, png.info, layout, reader, row.data(), colours.data(), &sums);
  facts->peak_bytes = reader->peak;
  reader->held -= own;
  if (!read)
    return fault();
  StatedLevels levels;
  bool stated = stated_levels(*reader, facts->bit_depth, colour_type, &levels);
  facts->stated_levels = sums.classify(options.sea_level, map, stated ? &levels : nullptr);
  return ImportResult::kDone;
}

}  // namespace

ImportResult import_picture(const char* path, const ImportOptions& options, uint8_t map[kMapSize],
                            PictureFacts* facts, std::string* error) {
  *facts = PictureFacts();
  std::string name = shown(path);
  bool standard = strcmp(path, kStandardStream) == 0;
  Reader reader;
  reader.file = standard ? stdin : fopen(path, "rb");
  if (!reader.file) {
    *error = name + ": cannot open: " + strerror(errno);
    return ImportResult::kCannotRead;
  }
  uint8_t classes[kMapSize];
  uint8_t signature[kSignatureSize];
  size_t got = fread(signature, 1, kSignatureSize, reader.file);
  ImportResult result = ImportResult::kNotPicture;
  if (got < kSignatureSize && ferror(reader.file)) {
    *error = name + ": cannot read: " + strerror(errno);
    result = ImportResult::kCannotRead;
  } else if (got == kSignatureSize && png_sig_cmp(signature, 0, kSignatureSize) == 0) {
    result = read_png(name.c_str(), &reader, options, classes, facts, error);
  } else if (starts_jpeg(signature, got)) {
    result = read_jpeg(name, reader.file, signature, got, options, classes, facts, error);
  } else {
    *error = name + ": not a picture import reads (PNG or JPEG)";
  }
  if (!standard)
    fclose(reader.file);
  if (result == ImportResult::kDone)
    memcpy(map, classes, kMapSize);
  return result;
}

bool import_map_file(const char* picture, const std::string& output, const ImportOptions& options,
                     std::string* error) {
  uint8_t map[kMapSize];
  PictureFacts facts;
  if (import_picture(picture, options, map, &facts, error) != ImportResult::kDone)
    return false;
  std::string path = output.empty() ? kMapFileName : output;
  if (path == kStandardStream) {
    if (fwrite(map, 1, kMapSize, stdout) == kMapSize && fflush(stdout) == 0)
      return true;
    *error = std::string("standard output: cannot write: ") + strerror(errno);
    return false;
  }
  if (!save_block(path.c_str(), map, kMapSize)) {
    *error = quote_name(path) + ": cannot write: " + save_reason(file_error);
    return false;
  }
  console_print("%s: the map of a %u x %u picture\n", quote_name(path).c_str(), facts.width, facts.height);
  return true;
}
