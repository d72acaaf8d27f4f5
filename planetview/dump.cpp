#include "planetview/dump.h"

#include "gush/format.h"
#include "planetview/account_text.h"

namespace {

// The two ADD DI forms share a mnemonic; the account tells them apart.
constexpr const char* kFormLabel[kGushOpCount] = {"ADD DI,imm8", "ADD DI,imm16", "MOV AL", "MOV AH",
                                                  "STOSW",       "STOSB",        "RETF"};

}  // namespace

std::string describe_gush(const char* name, const Gush& gush, bool code) {
  const GushPlaneCode& last = gush.planes[kGushPlanes - 1];
  uint32_t size = static_cast<uint32_t>(last.start) + last.length;
  std::string text;
  append_text(&text, "%s: %u bytes\n", name, size);
  append_text(&text, "radius %d: a box of %d x %d pixels\n", gush.radius, 2 * gush.radius, 2 * gush.radius);
  for (int i = 0; i < kGushPlanes; ++i) {
    uint16_t target = static_cast<uint16_t>(entry_base(i) + gush.displacement[i]);
    append_text(&text, "entry %d at offset %u: jump %u, to offset %u\n", i, entry_offset(i),
                gush.displacement[i], target);
  }
  uint32_t total_pixels = 0;
  for (int i = 0; i < kGushPlanes; ++i) {
    const GushPlaneCode& plane = gush.planes[i];
    GushPlaneCounts counts = count_plane_forms(plane);
    total_pixels += counts.pixels;
    append_text(&text, "plane %d: offset %u, %u bytes, %u runs, %u pixels\n", i, plane.start, plane.length,
                counts.runs, counts.pixels);
    for (int form = 0; form < kGushOpCount; ++form)
      append_text(&text, "  %-13s %u\n", kFormLabel[form], counts.forms[form]);
    if (!code)
      continue;
    for (const GushInstruction& instruction : plane.code)
      append_text(&text, "  %5u  %s\n", instruction.offset, describe_instruction(instruction).c_str());
  }
  append_text(&text, "pixels drawn: %u\n", total_pixels);
  return text;
}
