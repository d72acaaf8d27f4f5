// Writes a table of damaged gushes for the display's test against
// planetview's reader, each as DIR/Cnnnn/GUSH.DAT, and lists them on
// standard output, one "Cnnnn what" a line:
//
//   damaged_gushes cut BASE DIR      BASE cut at every length short of its own
//   damaged_gushes front|back BASE DIR
//                                            each byte of BASE's front or back half
//                                            changed in turn, to its value with bit 0
//                                            or bit 7 flipped, to RETF and to FF
//   damaged_gushes special DIR       hand-built gushes at the edges of the rules:
//                                            steps, displacements, entries, lengths
//
//   damaged_gushes judge DIR TALU.DAT VERDICTS
//       compares, for each line "Cnnnn STATUS" of VERDICTS (planetview's exit
//       status on that gush), what PLANET /DUMP 0 left in DIR/Cnnnn: its
//       errorlevel (PASSED.TXT or FAILED.TXT), its one line on GUSH.DAT
//       (OUT.TXT) when it refused, the frame planetview draws (DUMP.BIN)
//       when it accepted; prints each disagreement and a count.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gush/format.h"
#include "gush/runner.h"
#include "planetview/input_files.h"
#include "planetview/pictures.h"
#include "testing/gush_builder.h"
#include "testing/text.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Numbers the cases and stores each in a folder of its own. dir must exist already and hold no
// folder of the same name, since mkdir fails on one. A failure clears ok for good but does not
// stop the caller, which goes on to the next case; main turns ok into the exit status.
struct Writer {
  std::string dir;
  int count = 0;
  bool ok = true;

  void write(const Bytes& gush, const std::string& what) {
    // The number is used up even when the write fails, so later cases keep their names.
    std::string name = format_text("C%04d", count++);
    std::string folder = dir + "/" + name;
    if (mkdir(folder.c_str(), 0755) != 0) {
      std::fprintf(stderr, "damaged_gushes: cannot make %s\n", folder.c_str());
      ok = false;
      return;
    }
    std::string path = folder + "/GUSH.DAT";
    FILE* file = std::fopen(path.c_str(), "wb");
    // An empty gush, such as the cut at length 0, skips fwrite and still leaves a file of no
    // bytes.
    bool written = file && (gush.empty() || std::fwrite(gush.data(), 1, gush.size(), file) == gush.size());
    // Buffered bytes may reach the disk only at fclose, so a full disk can show up here first.
    if (file && std::fclose(file) != 0)
      written = false;
    if (!written) {
      std::fprintf(stderr, "damaged_gushes: cannot write %s\n", path.c_str());
      ok = false;
      return;
    }
    // Printed last, so that the list names just the cases whose file was written.
    std::printf("%s %s\n", name.c_str(), what.c_str());
  }
};

// Appends to base without clearing it, so callers pass an empty one. After a read error it returns
// false with base holding what came before the error.
bool read_file(const std::string& path, Bytes* base) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file)
    return false;
  uint8_t buffer[4096];
  size_t moved;
  while ((moved = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    base->insert(base->end(), buffer, buffer + moved);
  // fread returns 0 at the end of the file and on an error alike; ferror tells them apart.
  bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

// The text of a file that PLANET or the DOS shell wrote, its CRs left out;
// empty when there is no such file.
std::string read_text(const std::string& path) {
  Bytes bytes;
  std::string text;
  if (!read_file(path, &bytes))
    return text;
  for (uint8_t byte : bytes) {
    if (byte != '\r')
      text += static_cast<char>(byte);
  }
  return text;
}

// The frame "PLANET /DUMP 0" should write: each plane's first page.
bool expected_dump(const uint8_t* map, const std::string& gush_path, Bytes* dump, std::string* error) {
  // Goes through planetview's own loader and drawing, so the result is what planetview shows and
  // not a second reading of the format. Returns false with error filled by load_gush when the gush
  // is refused.
  Gush gush;
  if (!load_gush(gush_path.c_str(), &gush, error))
    return false;
  DisplayMemory memory;
  prepare_display(map, &memory);
  draw_screen(gush, 0, &memory);
  dump->clear();
  // The planes follow one another in the order memory holds them, kPlaneRowBytes * kScreenHeight
  // bytes from the start of each; the dump is compared byte for byte, so order and length both
  // count.
  for (const std::vector<uint8_t>& plane : memory.planes)
    dump->insert(dump->end(), plane.begin(), plane.begin() + kPlaneRowBytes * kScreenHeight);
  return true;
}

// Checks each verdict in three steps: the errorlevel against the status, then for a refusal the
// message and the absence of a dump, or for an acceptance the dump itself. The first disagreement
// found is the one reported for the case.
int judge(const std::string& dir, const char* map_path, const char* verdicts_path) {
  static uint8_t map[kMapSize];
  std::string error;
  if (!load_map(map_path, map, &error)) {
    std::fprintf(stderr, "damaged_gushes: %s\n", error.c_str());
    return 1;
  }
  FILE* verdicts = std::fopen(verdicts_path, "r");
  if (!verdicts) {
    std::fprintf(stderr, "damaged_gushes: cannot read %s\n", verdicts_path);
    return 1;
  }
  int cases = 0, accepted = 0, refused = 0, faults = 0;
  char name[16];
  int status;
  // The width 15 leaves room for the NUL in name. The first line that is not a name and a number
  // ends the loop just as the end of the file does, so VERDICTS must hold nothing else.
  while (std::fscanf(verdicts, "%15s %d", name, &status) == 2) {
    ++cases;
    std::string folder = dir + "/" + name;
    // One of the two files is expected. Joining them lets a single comparison catch the other
    // cases: neither file gives an empty string, both give "PASSED\nFAILED\n", and neither of
    // these equals a proper level.
    std::string level = read_text(folder + "/PASSED.TXT") + read_text(folder + "/FAILED.TXT");
    std::string said = read_text(folder + "/OUT.TXT");
    Bytes dump;
    bool dumped = read_file(folder + "/DUMP.BIN", &dump);
    std::string fault;
    if (level != (status == 0 ? "PASSED\n" : "FAILED\n")) {
      // The first 6 characters are the word PASSED or FAILED without its newline.
      fault = "PLANET " + (level.empty() ? std::string("gave no errorlevel") : level.substr(0, 6)) +
              ", planetview's status " + std::to_string(status) + "; PLANET said: " + said;
    } else if (status != 0) {
      ++refused;
      // The message must start with the given prefix and its first newline must be its last
      // character. Without a newline find gives npos, npos + 1 wraps to 0, and 0 differs from the
      // size of a text that has the prefix, so that counts as a fault too.
      if (dumped)
        fault = "refused, yet wrote DUMP.BIN";
      else if (said.rfind("ERROR: GUSH.DAT ", 0) != 0 || said.find('\n') + 1 != said.size())
        fault = "refused with \"" + said + "\", not one line on GUSH.DAT";
    } else {
      ++accepted;
      // dumped need not be looked at here: a missing DUMP.BIN leaves dump empty, which differs
      // from the expected frame.
      Bytes expected;
      if (!expected_dump(map, folder + "/GUSH.DAT", &expected, &error))
        fault = "planetview accepted it, but its library did not: " + error;
      else if (dump != expected)
        fault = "DUMP.BIN is not the frame planetview draws";
    }
    if (!fault.empty()) {
      ++faults;
      std::printf("%s: %s\n", name, fault.c_str());
    }
  }
  std::fclose(verdicts);
  // A case whose errorlevel and status disagree is in neither the accepted nor the refused count,
  // so the two add up to cases only when there is no such case. Faults of message or frame are
  // counted there as well.
  std::printf("%d damaged gushes: %d accepted and %d refused by both, %d disagreeing\n", cases, accepted,
              refused, faults);
  // An empty or unreadable list of verdicts fails, since it would otherwise pass without comparing
  // anything.
  return cases > 0 && faults == 0 ? 0 : 1;
}

// The shortest plane code used here: it returns at once and draws nothing.
PlaneBuilder lone_retf() {
  PlaneBuilder plane;
  plane.retf();
  return plane;
}

// Plane code 0 as given, planes 1..3 lone RETFs.
Bytes with_plane0(const PlaneBuilder& plane0, uint8_t radius = 4) {
  Bytes lone = lone_retf().bytes();
  return build_gush(radius, {plane0.bytes(), lone, lone, lone});
}

// A well-formed gush of the given size: plane code 0 fills all but the
// header and the three lone RETFs, with pairs and, to make the bytes come
// out even, runs that begin with the 4-byte ADD DI.
Bytes gush_of_size(uint32_t size) {
  constexpr uint32_t kPairBytes = 9;
  constexpr uint32_t kLongRunBytes = 4 + kPairBytes;
  // What pairs and long runs must fill exactly. It has to be at least 8 * 13 = 104, or the
  // unsigned subtraction below could wrap.
  uint32_t left = size - kGushHeaderSize - 3 - 1;  // plane 0's runs, its RETF apart
  uint32_t long_runs = 0;
  // A long run is 13 bytes, 4 more than a pair, and 4 has no factor in common with 9, so at most 8
  // long runs reach a multiple of 9. With 100 bytes left, 7 long runs take 91 and one pair the
  // other 9.
  while ((left - long_runs * kLongRunBytes) % kPairBytes != 0)
    ++long_runs;
  PlaneBuilder plane;
  for (uint32_t i = 0; i < (left - long_runs * kLongRunBytes) / kPairBytes; ++i)
    plane.mov_al(static_cast<uint16_t>(i)).mov_ah(static_cast<uint16_t>(i + 1)).stosw();
  // A step of 200 is beyond a signed byte's 127, so it calls for the 4-byte form.
  for (uint32_t i = 0; i < long_runs; ++i)
    plane.add_di16(200).mov_al(7).mov_ah(8).stosw();
  plane.retf();
  return with_plane0(plane);
}

// Every label names what is unusual about a gush, not the verdict due: judge asks that PLANET and
// planetview agree. plane stays empty throughout; PlaneBuilder(plane) copies it, so each chain
// starts afresh.
void write_special(Writer* out) {
  PlaneBuilder plane;
  out->write(with_plane0(PlaneBuilder(plane).add_di16(0xFFFF).mov_al(0).stosb().retf()),
             "ADD DI,65535 (a huge step)");
  out->write(with_plane0(PlaneBuilder(plane).add_di16(0x8000).mov_al(0).mov_ah(1).stosw().retf()),
             "ADD DI,32768");
  // 128 is the first step a signed byte cannot hold and 127 the last it can, so these cases lie on
  // both sides of the choice between the two forms.
  out->write(with_plane0(PlaneBuilder(plane).add_di16(128).mov_al(0).stosb().retf()), "4-byte ADD DI,128");
  out->write(with_plane0(PlaneBuilder(plane).add_di16(127).mov_al(0).stosb().retf()), "4-byte ADD DI,127");
  out->write(with_plane0(PlaneBuilder(plane).add_di16(0).mov_al(0).stosb().retf()), "4-byte ADD DI,0");
  out->write(with_plane0(PlaneBuilder(plane).add_di8(127).mov_al(0).stosb().retf()), "3-byte ADD DI,127");
  // The byte 0x80 is sign-extended by the processor, so this steps back by 128.
  out->write(with_plane0(PlaneBuilder(plane).add_di8(128).mov_al(0).stosb().retf()),
             "3-byte ADD DI,128 (negative)");
  out->write(with_plane0(PlaneBuilder(plane).add_di8(0).mov_al(0).stosb().retf()), "3-byte ADD DI,0");
  out->write(with_plane0(PlaneBuilder(plane).mov_al(kMaxSourceDisplacement).stosb().retf()),
             "MOV AL at the map's last byte");
  out->write(with_plane0(PlaneBuilder(plane).mov_al(kMaxSourceDisplacement + 1).stosb().retf()),
             "MOV AL one past the map's last row");
  out->write(with_plane0(PlaneBuilder(plane).mov_al(0).mov_ah(kMaxSourceDisplacement).stosw().retf()),
             "MOV AH at the map's last byte");
  out->write(with_plane0(PlaneBuilder(plane).mov_al(0).mov_ah(0xFFFF).stosw().retf()), "MOV AH at 65535");
  out->write(with_plane0(PlaneBuilder(plane).mov_al(1).stosb().mov_al(2).stosb().retf()),
             "a run after a single without ADD DI");
  out->write(with_plane0(PlaneBuilder(plane).mov_al(1).stosb().add_di(3).mov_al(2).stosb().retf()),
             "a run after a single with ADD DI");
  // From here to the lone STOSW the single instructions are ordinary and their order is what
  // varies.
  out->write(with_plane0(PlaneBuilder(plane).add_di(1).add_di(2).mov_al(0).stosb().retf()),
             "two ADD DI in a row");
  out->write(with_plane0(PlaneBuilder(plane).add_di(1).retf()), "ADD DI, then RETF");
  out->write(with_plane0(PlaneBuilder(plane).mov_al(0).retf()), "MOV AL, then RETF");
  out->write(with_plane0(PlaneBuilder(plane).mov_al(0).mov_ah(1).stosb().retf()), "MOV AH, then STOSB");
  out->write(with_plane0(PlaneBuilder(plane).mov_ah(1).stosw().retf()), "MOV AH first");
  out->write(with_plane0(PlaneBuilder(plane).stosw().retf()), "a lone STOSW");
  out->write(with_plane0(PlaneBuilder(plane)
                             .mov_al(0)
                             .mov_ah(1)
                             .stosw()
                             .mov_al(2)
                             .mov_ah(3)
                             .stosw()
                             .mov_al(4)
                             .stosb()
                             .retf()),
             "two pairs and a single in one run");

  Bytes missing = with_plane0(PlaneBuilder(plane).mov_al(0).stosb());
  out->write(missing, "plane code 0 without its RETF (entry 1 then lands on plane 1's)");
  // The base of the cases below: they copy it and change one thing, so a refusal can be traced to
  // that change.
  Bytes good = with_plane0(PlaneBuilder(plane).mov_al(0).stosb().retf());
  Bytes no_last = good;
  no_last.pop_back();
  out->write(no_last, "plane code 3 without its RETF");
  Bytes trailing = good;
  trailing.push_back(kOpRetf);
  out->write(trailing, "a byte after plane code 3's RETF");
  for (int i = 0; i < kGushPlanes; ++i) {
    for (uint16_t target : {uint16_t{0}, uint16_t{5}, uint16_t{kGushHeaderSize - 1}}) {
      Bytes header = good;
      // An entry's displacement counts from entry_base(i), and a target before that wraps modulo
      // 65536: 4 bytes back is stored as 0xFFFC, low byte FC first, then FF.
      uint16_t displacement = static_cast<uint16_t>(target - entry_base(i));
      header[entry_offset(i) + 1] = static_cast<uint8_t>(displacement & 0xFF);
      header[entry_offset(i) + 2] = static_cast<uint8_t>(displacement >> 8);
      out->write(header, "entry " + std::to_string(i) + " into the header at " + std::to_string(target));
    }
    Bytes past = good;
    // The offset good.size() is already just past the last byte; this aims one further.
    uint16_t displacement = static_cast<uint16_t>(good.size() + 1 - entry_base(i));
    past[entry_offset(i) + 1] = static_cast<uint8_t>(displacement & 0xFF);
    past[entry_offset(i) + 2] = static_cast<uint8_t>(displacement >> 8);
    out->write(past, "entry " + std::to_string(i) + " past the end");
  }
  Bytes one_pixel = PlaneBuilder().mov_al(0).stosb().retf().bytes();
  Bytes swapped = build_gush(4, {lone_retf().bytes(), one_pixel, lone_retf().bytes(), lone_retf().bytes()});
  std::swap(swapped[entry_offset(1) + 1], swapped[entry_offset(2) + 1]);
  out->write(swapped, "entries 1 and 2 swapped");
  // Radii run from 4 to 64 in steps of 4. The list takes both ends, values just outside them, 6
  // between two steps, and the extremes of a byte. Only byte 0 changes; the plane codes stay as
  // built for radius 4.
  for (uint8_t radius : std::initializer_list<uint8_t>{0, 3, 4, 6, 60, 64, 68, 255}) {
    Bytes sized = good;
    sized[0] = radius;
    out->write(sized, "radius " + std::to_string(radius));
  }
  Bytes longest = gush_of_size(kMaxGushSize);
  out->write(longest, "the longest gush, " + std::to_string(longest.size()) + " bytes");
  Bytes too_long = longest;
  // The final RETF becomes a STOSB and a new RETF follows, so the gush is too long and its code is
  // altered near the end as well.
  too_long.back() = kOpStosb;
  too_long.push_back(kOpRetf);
  out->write(too_long, "one byte longer than any gush, its last plane code broken");
  // Here the code keeps to the rules, which leaves the length as the only ground for refusal.
  Bytes past_limit = gush_of_size(kMaxGushSize + 1);
  out->write(past_limit, "a well-formed gush one byte longer than any gush, " +
                             std::to_string(past_limit.size()) + " bytes");
  // More than 65535, so the length does not fit 16 bits. Byte 0 is then set to a valid radius, so
  // that the radius is not what gets it refused.
  Bytes huge(70000, kOpRetf);
  huge[0] = 4;
  out->write(huge, "70000 bytes");
  out->write(Bytes(kMapSize, 1), "a map file");
}

}  // namespace

// Exit status 0 means all cases were written or agreed, 1 a failure or a disagreement, and 2 a
// wrong command line.
int main(int argc, char** argv) {
  std::string part = argc > 1 ? argv[1] : "";
  Writer out;
  Bytes base;
  if (part == "judge" && argc == 5)
    return judge(argv[2], argv[3], argv[4]);
  if (part == "special" && argc == 3) {
    out.dir = argv[2];
    write_special(&out);
  } else if ((part == "cut" || part == "front" || part == "back") && argc == 4) {
    // An empty base would yield no cases and still end with status 0, so it is refused like an
    // unreadable one.
    if (!read_file(argv[2], &base) || base.empty()) {
      std::fprintf(stderr, "damaged_gushes: cannot read %s\n", argv[2]);
      return 1;
    }
    out.dir = argv[3];
    if (part == "cut") {
      // Starts at 0 and stops short of the whole, so the case number equals the length kept: C0012
      // holds the first 12 bytes.
      for (size_t size = 0; size < base.size(); ++size)
        out.write(Bytes(base.begin(), base.begin() + static_cast<long>(size)),
                  "cut at " + std::to_string(size));
    } else {
      // An odd byte goes to the back half: of 21 bytes front takes offsets 0 to 9 and back 10 to
      // 20, so the two runs together cover each byte once.
      size_t half = base.size() / 2;
      size_t first = part == "front" ? 0 : half;
      size_t end = part == "front" ? half : base.size();
      for (size_t offset = first; offset < end; ++offset) {
        uint8_t was = base[offset];
        std::vector<uint8_t> values;
        for (uint8_t value :
             {static_cast<uint8_t>(was ^ 0x01), static_cast<uint8_t>(was ^ 0x80), kOpRetf, uint8_t{0xFF}}) {
          // Skips a value equal to the old byte, which would leave the gush undamaged, and one
          // already tried at this offset. For 0x7F the flips give 0x7E and 0xFF, so the later 0xFF
          // is dropped and three cases remain.
          bool seen = value == was;
          for (uint8_t other : values)
            seen = seen || other == value;
          if (seen)
            continue;
          values.push_back(value);
          // Copied anew from base, so that damage does not pile up from case to case.
          Bytes changed = base;
          changed[offset] = value;
          out.write(changed, format_text("offset %zu: 0x%02X to 0x%02X", offset, was, value));
        }
      }
    }
  } else {
    std::fprintf(stderr,
                 "usage: damaged_gushes cut|front|back BASE DIR, special DIR,\n"
                 "       or judge DIR TALU.DAT VERDICTS\n");
    return 2;
  }
  return out.ok ? 0 : 1;
}
