/*
 * Decodes a JPEG one row at a time into HeightSums and fills the map only after the last step has
 * succeeded, so a refused picture leaves the map untouched. read_jpeg hooks one JpegReader into
 * libjpeg as both error manager and data source, then runs read_header, start_lines and read_lines
 * in that order. A fault in a callback is noted in the JpegReader and jumps to the setjmp of the
 * step then running, which returns false. The fault lambda in read_jpeg then turns those notes
 * into a result and a message.
 */
#include "planetview/import_jpeg.h"

// jpeglib.h takes size_t and FILE from headers included before it.
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr size_t kBufferSize = size_t{64} << 10;

// A progressive picture is decoded from all its scans at once, which
// libjpeg keeps whole: its coefficients may take this much at most.
constexpr long kMostScanMemory = long{256} << 20;

// What libjpeg's callbacks share; plain data, since a fault leaves by
// longjmp.
struct JpegReader {
  jpeg_error_mgr errors;
  jpeg_source_mgr source;
  std::jmp_buf jump;
  FILE* file = nullptr;
  // Borrowed: libjpeg reads straight from these bytes, so they must outlive the decoding.
  const uint8_t* lead = nullptr;  // bytes read before libjpeg started
  size_t lead_size = 0;
  bool lead_given = false;
  bool read_failed = false;  // the system refused a read (errno in read_errno)
  int read_errno = 0;
  bool ended_early = false;
  int code = 0;  // libjpeg's message code of the fault
  char message[JMSG_LENGTH_MAX] = {};
  JOCTET buffer[kBufferSize];
};

JpegReader* reader_of(j_common_ptr cinfo) { return static_cast<JpegReader*>(cinfo->client_data); }

[[noreturn]] void on_fault(j_common_ptr cinfo) {
  JpegReader* reader = reader_of(cinfo);
  // The code is kept beside the text because fault() picks the result by it.
  reader->code = cinfo->err->msg_code;
  (*cinfo->err->format_message)(cinfo, reader->message);
  std::longjmp(reader->jump, 1);
}

// libjpeg goes on past corrupt data with a warning, guessing the pixels;
// a warning is damage here.
void on_message(j_common_ptr cinfo, int level) {
  // Negative levels are warnings; trace messages, from 0 up, are dropped.
  if (level < 0)
    on_fault(cinfo);
}

void start_source(j_decompress_ptr) {}

// Hands out the lead bytes first and then blocks from the file, which already stands just past the
// lead. It never returns FALSE, which would ask libjpeg to suspend: with no more bytes it jumps
// out, leaving code at 0 and one of the two flags set.
boolean fill_source(j_decompress_ptr cinfo) {
  JpegReader* reader = reader_of(reinterpret_cast<j_common_ptr>(cinfo));
  if (!reader->lead_given) {
    reader->lead_given = true;
    reader->source.next_input_byte = reader->lead;
    reader->source.bytes_in_buffer = reader->lead_size;
    if (reader->lead_size > 0)
      return TRUE;
  }
  size_t got = fread(reader->buffer, 1, kBufferSize, reader->file);
  if (got == 0) {
    if (ferror(reader->file)) {
      reader->read_failed = true;
      reader->read_errno = errno;
    } else {
      reader->ended_early = true;
    }
    std::longjmp(reader->jump, 1);
  }
  reader->source.next_input_byte = reader->buffer;
  reader->source.bytes_in_buffer = got;
  return TRUE;
}

// Skips may run past the buffer: with 30 bytes left and a count of 100, the first turn takes 30,
// then fill_source brings more for the other 70. If the file ends first, fill_source jumps out of
// the loop.
void skip_source(j_decompress_ptr cinfo, long count) {
  jpeg_source_mgr* source = cinfo->src;
  while (count > 0) {
    if (source->bytes_in_buffer == 0)
      fill_source(cinfo);
    size_t step = static_cast<size_t>(count) < source->bytes_in_buffer ? static_cast<size_t>(count)
                                                                       : source->bytes_in_buffer;
    source->next_input_byte += step;
    source->bytes_in_buffer -= step;
    count -= static_cast<long>(step);
  }
}

void end_source(j_decompress_ptr) {}

// The steps that can meet a fault, each returning false after the longjmp.
// They hold no object with a destructor, so the jump leaves nothing behind.
bool read_header(jpeg_decompress_struct* cinfo, JpegReader* reader) {
  // Each step sets the jump anew, since a jmp_buf is valid only while the function that called
  // setjmp is still running.
  if (setjmp(reader->jump))
    return false;
  // Set before the create call, which can already fault and keeps this pointer; on_fault finds the
  // reader through it.
  cinfo->client_data = reader;
  jpeg_create_decompress(cinfo);
  cinfo->src = &reader->source;
  cinfo->mem->max_memory_to_use = kMostScanMemory;
  // Only the pixels count: no marker beside them is kept.
  jpeg_read_header(cinfo, TRUE);
  return true;
}

bool start_lines(jpeg_decompress_struct* cinfo, JpegReader* reader) {
  if (setjmp(reader->jump))
    return false;
  jpeg_start_decompress(cinfo);
  return true;
}

bool read_lines(jpeg_decompress_struct* cinfo, JpegReader* reader, uint8_t* line, HeightSums* sums) {
  if (setjmp(reader->jump))
    return false;
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW rows[1] = {line};
    // Taken before the read, which advances output_scanline.
    uint32_t y = cinfo->output_scanline;
    if (jpeg_read_scanlines(cinfo, rows, 1) == 1)
      sums->add_row(line, cinfo->output_width, 0, 1, y);
  }
  // Reads on to the end marker, so a file that lacks only its last two bytes still fails here,
  // after every row was summed.
  jpeg_finish_decompress(cinfo);
  return true;
}

struct JpegDeleter {
  jpeg_decompress_struct* cinfo;
  ~JpegDeleter() { jpeg_destroy_decompress(cinfo); }
};

}  // namespace

bool starts_jpeg(const uint8_t* lead, size_t size) {
  return size >= 3 && lead[0] == 0xFF && lead[1] == 0xD8 && lead[2] == 0xFF;
}

ImportResult read_jpeg(const std::string& name, FILE* file, const uint8_t* lead, size_t size,
                       const ImportOptions& options, uint8_t map[kMapSize], PictureFacts* facts,
                       std::string* error) {
  // make_unique zeroes the struct, so source starts with no bytes buffered and libjpeg's first
  // read goes to fill_source. On the heap, the 64 KB buffer also stays off the stack.
  auto reader = std::make_unique<JpegReader>();
  reader->file = file;
  reader->lead = lead;
  reader->lead_size = size;
  jpeg_decompress_struct cinfo = {};
  cinfo.err = jpeg_std_error(&reader->errors);
  reader->errors.error_exit = on_fault;
  reader->errors.emit_message = on_message;
  reader->source.init_source = start_source;
  reader->source.fill_input_buffer = fill_source;
  reader->source.skip_input_data = skip_source;
  reader->source.resync_to_restart = jpeg_resync_to_restart;
  reader->source.term_source = end_source;
  // The order matters: a failed read or an early end leaves message empty, so the flags are looked
  // at before that text is used.
  auto fault = [&]() {
    if (reader->code == JERR_OUT_OF_MEMORY) {
      *error = "out of memory";
      return ImportResult::kOutOfMemory;
    }
    if (reader->read_failed) {
      *error = name + ": cannot read: " + strerror(reader->read_errno);
      return ImportResult::kCannotRead;
    }
    // libjpeg's answer when the scans need more than max_memory_to_use and it has no temporary
    // storage to spill to.
    if (reader->code == JERR_NO_BACKING_STORE) {
      *error = name + ": " + std::to_string(cinfo.image_width) + " x " + std::to_string(cinfo.image_height) +
               " pixels in progressive scans, more than import holds (at most " +
               std::to_string(kMostScanMemory >> 20) + " MB of them)";
      return ImportResult::kTooLarge;
    }
    *error = name + ": a damaged JPEG picture: " +
             (reader->ended_early ? std::string("the file ends early") : std::string(reader->message));
    return ImportResult::kDamaged;
  };
  bool read = read_header(&cinfo, reader.get());
  // Made before the result is checked, so every return from here on frees what libjpeg holds, a
  // failed header included.
  JpegDeleter deleter{&cinfo};
  if (!read)
    return fault();

  // Filled before the checks below, so a refused picture still reports its size.
  facts->width = cinfo.image_width;
  facts->height = cinfo.image_height;
  facts->bit_depth = cinfo.data_precision;
  std::string reason;
  ImportResult shape = check_picture_size(cinfo.image_width, cinfo.image_height, options.stretch, &reason);
  if (shape != ImportResult::kDone) {
    *error = name + ": " + reason;
    return shape;
  }
  // Grey stays one component and YCbCr becomes RGB, so the layout below has 1 or 3 channels.
  switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE: cinfo.out_color_space = JCS_GRAYSCALE; break;
    case JCS_YCbCr:
    case JCS_RGB: cinfo.out_color_space = JCS_RGB; break;
    default:
      *error = name + ": a JPEG picture in CMYK or another colour space (import reads grey and colour ones)";
      return ImportResult::kNotPicture;
  }
  if (!start_lines(&cinfo, reader.get()))
    return fault();

  SampleLayout layout{cinfo.output_width, cinfo.output_height, cinfo.output_components, 1};
  std::vector<uint8_t> line(size_t{cinfo.output_width} * static_cast<size_t>(cinfo.output_components));
  HeightSums sums(layout);
  // Counts the row and the sums, not libjpeg's own memory: a colour picture 2048 wide adds 6144
  // bytes for its row.
  facts->peak_bytes = line.size() + sums.bytes();
  if (!read_lines(&cinfo, reader.get(), line.data(), &sums))
    return fault();
  sums.classify(options.sea_level, map);
  return ImportResult::kDone;
}
