#include "viewgen/gush_writer.h"

#include <cstdint>
#include <cstdlib>

#include "common/console.h"
#include "common/options.h"
#include "common/save.h"
#include "gush/format.h"
#include "viewgen/compile.h"

CompileResult compile_gush(int radius, const PixelTable& table, const char* file_name, GushAllocator allocate,
                           std::string* error) {
  console_print("Compiling data\n");
  uint8_t* buffer = static_cast<uint8_t*>(allocate(kGushBufferSize));
  if (!buffer) {
    console_print("ERROR: Run out of memory\n");
    return CompileResult::kOutOfMemory;
  }
  uint16_t length = 0;
  CompileResult result = CompileResult::kSaved;
  // The console words the outgrown gush for the user; the reason is not shown.
  std::string outgrown;
  if (!generate_gush(radius, table, buffer, &length, &outgrown)) {
    console_print("Sorry, run out of space for gush\nTry a smaller planet radius\n");
    result = CompileResult::kOutOfSpace;
  } else if (!save_block(file_name, buffer, length)) {
    *error = quote_name(file_name) + ": " + save_reason(file_error);
    console_print("ERROR: Cannot create %s\n", quote_name(file_name).c_str());
    result = CompileResult::kCannotSave;
  } else {
    console_print("\nData saved to %s, length %u bytes\n", quote_name(file_name).c_str(),
                  static_cast<unsigned>(length));
  }
  free(buffer);
  return result;
}
