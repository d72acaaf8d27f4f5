// End-to-end tests of mapgen, viewgen and planetview, run as built programs
// in scratch folders. Each row of the table is a command line, a standard
// input and the files present at the start; it states the exit status, what
// the program says on each stream, and which files it creates or changes.
// The rows are grouped by program, each field named.
// Every other name in the folder, hidden ones too, must come out exactly as
// it went in. A second table kills runs part way and checks that the output
// is either the old file or the whole new one.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include "common/map_file.h"
#include "testing/pictures.h"
#include "testing/run_program.h"
#include "testing/scratch.h"
#include "testing/sha256.h"

namespace {

namespace fs = std::filesystem;

// The value picks the program's built path and, through help_of, the wording of its help hint. The
// commands of planetview are not values here: they are the first word of a row's args.
enum class Program { kMapgen, kViewgen, kPlanetview };

// The paths are macros, fixed when the test is built. run_program changes to the scratch folder
// before it starts the program, so a relative path would be looked up in there and the run would
// end with status 127; the paths have to be absolute. The last return is reached only by a value
// outside the enum.
const char* program_path(Program program) {
  switch (program) {
    case Program::kMapgen: return MAPGEN_PATH;
    case Program::kViewgen: return VIEWGEN_PATH;
    case Program::kPlanetview: return PLANETVIEW_PATH;
  }
  return "";
}

// The same length is spelled out in the rows' texts, such as "length 347 bytes" and "TALU.DAT: 347
// bytes", so a change in the size of this gush has to reach those as well as the constant.
constexpr size_t kGushSize4 = 347;  // the gush of radius 4

// Fills the first three members of RunRequest by position: program, args, input. The members after
// them keep their defaults, so the run is made as the test's own user, without limits, with
// captured output and its input in a file. Callers set other members on the result, as
// into_closed_pipe does.
RunRequest request_for(Program program, std::vector<std::string> args, std::string input) {
  return {program_path(program), std::move(args), std::move(input)};
}

// Reference files, made once by the programs themselves.
struct References {
  std::string map;                // mapgen --seed 7
  std::string gush4;              // viewgen, radius 4, phi 0, theta 0
  std::string gush64;             // viewgen, radius 64, phi 30, theta -45
  std::string one_sided_map;      // mapgen --seed 65517, whose heights all lie above 0
  // Importing this picture has to give one_sided_map again, byte for byte; the row
  // planetview_import_heights_one_sided checks that.
  std::string one_sided_heights;  // planetview map --seed 65517 --heights
};

// Runs the programs once, at the first call, and hands out the same strings from then on. That
// first call comes while the rows are being built, because planetview_rows already looks up
// contents for its pipes. The statuses of these runs are not looked at here: a run that made no
// file leaves an empty string, as read_whole gives for a missing file, and
// FilesHaveTheirSizesAndShapes is the test where a wrong map or gush then shows by itself.
const References& references() {
  static References refs = [] {
    References made;
    ScratchFolder folder;
    // The runs share one folder, so each has to write a name of its own. This one gives no -o and
    // its map lands in TALU.DAT, the name mapgen takes by default.
    run_program(request_for(Program::kMapgen, {"--seed", "7", "-q"}, ""), folder.root());
    made.map = read_whole(folder.root() / "TALU.DAT");
    run_program(request_for(Program::kViewgen, {"-q", "-o", "g4"}, "4 0 0\n"), folder.root());
    made.gush4 = read_whole(folder.root() / "g4");
    run_program(request_for(Program::kViewgen, {"-q", "-o", "g64"}, "64 30 -45\n"), folder.root());
    made.gush64 = read_whole(folder.root() / "g64");
    run_program(request_for(Program::kMapgen, {"--seed", "65517", "-q", "-o", "one"}, ""), folder.root());
    made.one_sided_map = read_whole(folder.root() / "one");
    run_program(request_for(Program::kPlanetview,
                            {"map", "--seed", "65517", "--heights", "-q", "-o", "h.png"}, ""),
                folder.root());
    made.one_sided_heights = read_whole(folder.root() / "h.png");
    return made;
  }();
  return refs;
}

// A grey 8-bit PNG of level(x, y), for import.
template <typename Level>
std::string grey_png(uint32_t width, uint32_t height, Level level) {
  // libpng's simplified interface takes the picture's size and format from this struct. The
  // members not set below must be zero before the first call, which the empty braces see to.
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_GRAY;
  // The size is multiplied as size_t, since width * height in 32 bits could wrap for a large
  // picture. The rows lie one after another without padding, which is what the row stride of 0 in
  // the calls below stands for.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
  // level may give more than a byte holds; the cast keeps the low 8 bits. In the 300 x 200 picture
  // of x ^ y, the pixel at x = 299, y = 0 has level 299 = 256 + 43 and is stored as 43.
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x)
      pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(level(x, y));
  }
  // The first call gets no buffer and only sets size to the bytes the PNG needs; the second fills
  // a string of that size and sets size to what it wrote. The resize after it cuts the string to
  // that length, so no unused zero bytes trail the picture.
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::string png(size, '\0');
  png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, nullptr);
  png.resize(size);
  return png;
}

// 256 x 128, each column at its own level: the map of class 1 + 79 * x / 255.
std::string ramp_png() {
  // x runs from 0 to 255, so every grey level stands in exactly one column and the cast in
  // grey_png loses nothing.
  return grey_png(256, 128, [](uint32_t x, uint32_t) { return x; });
}

// Works out the expected import by arithmetic of its own, so that planetview is not compared with
// itself. The multiplication comes before the division, which drops the fraction: column 3 gives 1
// + 237 / 255 = 1, column 4 gives 1 + 316 / 255 = 2, and column 255 gives 1 + 79 = 80. All rows of
// the map are alike.
std::string ramp_map() {
  std::string map(kMapSize, '\0');
  for (size_t i = 0; i < map.size(); ++i)
    map[i] = static_cast<char>(1 + 79 * (i % kMapColumns) / 255);
  return map;
}

// A grey JPEG of the ramp at the best quality, its frame header claiming
// width x height when they are given.
std::string ramp_jpeg(uint16_t width = 0, uint16_t height = 0) {
  // The picture is encoded as baseline, not progressive, because the search below looks for the
  // marker of a baseline frame header, the bytes FF C0. A progressive file carries another marker
  // there.
  std::vector<uint8_t> encoded =
      encode_jpeg(256, 128, 1, false, [](uint32_t x, uint32_t, int) { return static_cast<uint8_t>(x); });
  std::string jpeg(encoded.begin(), encoded.end());
  size_t frame = jpeg.find("\xFF\xC0");
  // A width of 0 leaves the header alone, so ramp_jpeg() without arguments is an honest picture.
  // The width decides for both sides: a height given with a width of 0 has no effect.
  if (width != 0 && frame != std::string::npos) {
    // After the two marker bytes come a length of two bytes and a precision of one, so the height
    // begins at frame + 5 and the width at frame + 7, each with its high byte first. 60000 is
    // 0xEA60 and goes in as EA 60, 30000 is 0x7530 and goes in as 75 30. The pixel data behind the
    // header still belongs to 256 x 128.
    jpeg[frame + 5] = static_cast<char>(height >> 8);
    jpeg[frame + 6] = static_cast<char>(height);
    jpeg[frame + 7] = static_cast<char>(width >> 8);
    jpeg[frame + 8] = static_cast<char>(width);
  }
  return jpeg;
}

// The ramp as a palette picture of three colours: its levels, read as
// indices, go past the palette from the fourth column on.
std::string ramp_past_its_palette() {
  std::string png = ramp_png();
  // Offset 25 is 8 bytes of signature, 4 of length, 4 of type, 4 of width, 4 of height and 1 of
  // bit depth. Type 3 means a palette picture. The depth stays at 8 bits, so the stored grey
  // levels count as palette indices from now on, without a change to the compressed data.
  png[25] = 3;  // the header's colour type
  // Writes v into four bytes from position at, highest byte first, by shifts of 24, 16, 8 and 0
  // bits, as PNG stores its numbers. The bytes must already exist: nothing is appended.
  auto put32 = [](std::string* out, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i)
      (*out)[at + i] = static_cast<char>(v >> (24 - 8 * i));
  };
  // A chunk's checksum covers its type and data but not its length: here 4 + 13 = 17 bytes from
  // offset 12, and it stands right behind them, at 12 + 17 = 29. Left as it was, it would no
  // longer fit the changed colour type, and a reader could stop at the header without ever getting
  // to the palette.
  put32(&png, 29, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data()) + 12, 17)));
  // The length 8 is passed because the literal starts with zero bytes, at which a plain C string
  // would end. The chunk is its data length (9), the word PLTE and three colours of 3 bytes. The
  // four zero bytes added next are room for the checksum, at 4 + 4 + 9 = 17, which covers the 4 +
  // 9 = 13 bytes of type and data from offset 4.
  std::string palette = std::string("\0\0\0\x09PLTE", 8) + std::string(9, '\x40');
  palette += std::string(4, '\0');
  put32(&palette, 17,
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(palette.data()) + 4, 13)));
  // The signature takes 8 bytes and the header chunk 4 + 4 + 13 + 4 = 25, so offset 33 is the
  // first place behind them. The palette has to come before the pixel data that uses it.
  png.insert(33, palette);
  return png;
}

// A PNG whose header claims another size, its checksum mended.
std::string claiming(uint32_t width, uint32_t height) {
  // The picture really holds two pixels, so the file stays tiny whatever its header claims. A
  // reader that took the claim at its word would ask for memory for billions of pixels before it
  // noticed how little data there is.
  std::string png = grey_png(2, 1, [](uint32_t x, uint32_t) { return x; });
  for (size_t i = 0; i < 4; ++i) {
    // The width begins at offset 16 and the height at 20, highest byte first: 100000 is 0x000186A0
    // and goes in as 00 01 86 A0.
    png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
  }
  // With the checksum renewed over type and data, the header passes as undamaged, and the reader
  // has to refuse the picture for its size and for nothing else.
  uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data()) + 12, 17));
  for (size_t i = 0; i < 4; ++i)
    png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  return png;
}

// File contents a row may ask for by name.
std::string content_of(const std::string& token) {
  // What is no known token comes back unchanged, and so rows can give literal contents such as
  // "old map". A misspelt token is therefore taken as literal text too, without a complaint. The
  // references are fetched before the token is looked at, so the very first call runs the programs
  // even when it asks for a literal.
  const References& refs = references();
  if (token == "@png-ramp")
    return ramp_png();
  // 200 bytes keep the signature and the whole header, which end at offset 33, so the file is
  // still known as a PNG. The failure comes later, in the data, and the row expects "the file ends
  // early" rather than "not a picture".
  if (token == "@png-ramp-cut")
    return ramp_png().substr(0, 200);
  if (token == "@map-of-ramp")
    return ramp_map();
  // 300 is not twice 200, so import refuses this picture for its shape unless --stretch is given;
  // the rows use it both ways.
  if (token == "@png-300x200")
    return grey_png(300, 200, [](uint32_t x, uint32_t y) { return x ^ y; });
  if (token == "@png-1x1")
    return grey_png(1, 1, [](uint32_t, uint32_t) { return 0; });
  // Breaks both limits that import's message states: 100000 columns against 65536, and 5000000000
  // pixels against 268435456. The number of pixels does not fit in 32 bits either, so it has to be
  // worked out in a wider type.
  if (token == "@png-huge")
    return claiming(100000, 50000);
  if (token == "@png-past-palette")
    return ramp_past_its_palette();
  if (token == "@jpeg-ramp")
    return ramp_jpeg();
  if (token == "@jpeg-ramp-cut")
    return ramp_jpeg().substr(0, 400);
  // The width of 60000 is within the 65536 that import allows, so it is the total that must refuse
  // this one: 60000 x 30000 = 1800000000 pixels against 268435456.
  if (token == "@jpeg-huge")
    return ramp_jpeg(60000, 30000);
  if (token == "@gif")
    return "GIF89a\x02\x00\x01\x00";
  if (token == "@map")
    return refs.map;
  if (token == "@map-100")
    return refs.map.substr(0, 100);
  if (token == "@map-zero")
    return std::string(kMapSize, '\0');
  // One byte past the size of a map. Together with "@map-100" it stands on the other side of the
  // one length a map file may have.
  if (token == "@map-long")
    return refs.map + "x";
  if (token == "@map-65517")
    return refs.one_sided_map;
  if (token == "@heights-65517")
    return refs.one_sided_heights;
  if (token == "@gush4")
    return refs.gush4;
  if (token == "@gush64")
    return refs.gush64;
  // 200 of 347 bytes. The row that uses it expects the complaint at offset 200, the place where
  // the bytes ran out.
  if (token == "@gush4-short")
    return refs.gush4.substr(0, 200);
  if (token == "@gush4-opcode") {
    std::string damaged = refs.gush4;
    // The references test pins the 13 bytes in front of this one, so offset 13 stays the right
    // place as long as that test passes. The row wants both the offset and the byte 0x90 named in
    // the message.
    damaged[13] = '\x90';  // the first instruction of plane code 0
    return damaged;
  }
  if (token == "@gush4-jump") {
    std::string damaged = refs.gush4;
    // The good file holds 0x09 at this place, as the references test states, so the value goes up
    // by one and the entry leads one byte too far.
    damaged[2] = '\x0A';  // entry 0 no longer leads to plane code 0
    return damaged;
  }
  // 70000 bytes are more than the 65502 that planetview's message allows a gush, so the size has
  // to refuse the file before its content matters.
  if (token == "@gush-huge")
    return std::string(70000, '\xCB');
  return token;
}

// A map file: kMapSize bytes, each a height class.
bool is_map(const std::string& content) {
  // The length is tested first, so a file one byte too short or too long fails before a class is
  // looked at. The lambda takes unsigned char, which makes bytes from 0x80 up count as 128 and
  // more instead of as negative numbers.
  return content.size() == kMapSize && std::all_of(content.begin(), content.end(), [](unsigned char byte) {
           return byte >= kLowestClass && byte <= kHighestClass;
         });
}

// Whether content is what a row's result token asks for: the content of
// content_of, any map file ("@a-map", for a seed from the clock), any N bytes
// ("@bytes:N") or the bytes of a SHA-256 digest ("@sha256:HEX", for the
// golden maps).
std::string digest_of(const std::string& content) {
  // The hex digits are lowercase, so a digest written into a "@sha256:" token has to be lowercase
  // too: holds compares the two strings as they are.
  return sha256_hex(reinterpret_cast<const uint8_t*>(content.data()), content.size());
}

// Tokens that describe a file without spelling it out are settled first. What is left goes through
// content_of, so a plain string asks for exactly that content. An empty token would ask for an
// empty file, but EndsAsStated does not call this function for a row without a result.
bool holds(const std::string& token, const std::string& content) {
  if (token == "@a-map")
    return is_map(content);
  // A search that may only start at 0 finds the word at the front or not at all, so this tests for
  // a prefix. "@bytes:" has 7 characters, and "@bytes:15369" leaves "15369" to be read as a
  // number.
  if (token.rfind("@bytes:", 0) == 0)
    return content.size() == std::stoull(token.substr(7));
  if (token.rfind("@sha256:", 0) == 0)
    return digest_of(content) == token.substr(8);
  return content == content_of(token);
}

// The console lines of a whole mapgen run, max_min being its "Max: " line.
std::string mapgen_lines(const std::string& max_min) {
  std::string text = "Composing riffs\nMaking 8000 fractures\n";
  // One line for every ten fractures: 8000, 7990 and so on down to 10 makes 800 lines. Each ends
  // in a carriage return, so a terminal writes the next one over it, and the blanks wipe out the
  // last digit when 1000 is followed by 990.
  for (int q = 8000; q >= 10; q -= 10)
    text += "   Strike: " + std::to_string(q) + "      \r";
  return text + max_min + "Rescaling\n";
}

enum class Kind { kFile, kFolder, kLink, kFifo };

struct FileSetup {
  // Lets a row write a short list: {"TALU.DAT", "@map"} is a file of mode 0644, and {"out", "", 0,
  // true} is a folder. The 0 in the second form is the mode, and lay_out takes it to mean that the
  // folder keeps the bits it was created with.
  FileSetup(std::string name_in, std::string content_in, mode_t mode_in = 0644, bool folder = false)
      : name(std::move(name_in)),
        content(std::move(content_in)),
        mode(mode_in),
        kind(folder ? Kind::kFolder : Kind::kFile) {}
  // A Kind as the second argument selects this constructor, a string the one above. The default
  // mode of 0755 suits a folder; for links and FIFOs lay_out does not look at the mode at all.
  FileSetup(std::string name_in, Kind kind_in, std::string content_in = "", mode_t mode_in = 0755)
      : name(std::move(name_in)), content(std::move(content_in)), mode(mode_in), kind(kind_in) {}

  std::string name;
  std::string content;  // a token of content_of, the bytes themselves, or a link's body
  mode_t mode = 0644;   // of a file or a folder
  Kind kind = Kind::kFile;
  // 0 leaves the link with the user who runs the test. Another number makes lay_out hand the link
  // over, which takes root.
  uid_t owner = 0;  // of a link
};

// The body is stored as it stands and not checked, so a link may dangle or lead in a circle. A
// relative body is read from the folder the link is in: "hops/second" has to say "../dos/TALU.DAT"
// to reach the folder dos that lies beside hops.
FileSetup link_to(std::string name, std::string body, uid_t owner = 0) {
  FileSetup setup(std::move(name), Kind::kLink, std::move(body));
  setup.owner = owner;
  return setup;
}

// The list is worked off in order, so a folder has to stand before the files inside it. Modes are
// set by chmod after the creation, because the process's umask would take bits away from a mode
// given at creation. The ASSERT macros leave the function they stand in by a plain return, which
// is why this one returns void.
void lay_out(const fs::path& folder, const std::vector<FileSetup>& files) {
  for (const FileSetup& file : files) {
    fs::path path = folder / file.name;
    switch (file.kind) {
      case Kind::kFolder:
        fs::create_directories(path);
        // A mode of 0 is special for folders only. For a file it is applied like every other mode
        // and takes all permissions away, which the row planetview_unreadable_input relies on.
        if (file.mode != 0)
          chmod(path.c_str(), file.mode);
        break;
      case Kind::kFile:
        ASSERT_TRUE(write_whole(path, content_of(file.content))) << path;
        chmod(path.c_str(), file.mode);
        break;
      case Kind::kLink:
        ASSERT_EQ(symlink(file.content.c_str(), path.c_str()), 0) << path;
        // lchown changes the owner of the link itself and not of the file it names. The one row
        // that sets an owner also asks for as_nobody, and so it is skipped where the test does not
        // run as root and could not do this.
        if (file.owner != 0) {
          ASSERT_EQ(lchown(path.c_str(), file.owner, file.owner), 0) << path;
        }
        break;
      case Kind::kFifo:
        // mkfifo's mode goes through the umask, so the chmod after it restores the write
        // permission for other users, which a run as another user needs.
        ASSERT_EQ(mkfifo(path.c_str(), 0666), 0) << path;
        chmod(path.c_str(), 0666);
        break;
    }
  }
}

// Reads a FIFO of the folder to its end while a program runs.
class FifoReader {
 public:
  // The thread keeps a pointer to this object, so the object must stay where it was built: it may
  // not be copied or moved. The thread starts in the constructor's body, when all members exist;
  // read_ is declared after thread_, so a start in the initialiser list would let the thread
  // append to a string not yet made. finish() has to be called before the object goes, since
  // destroying a thread that was not joined ends the whole process.
  explicit FifoReader(const fs::path& fifo) : fifo_(fifo) {
    thread_ = std::thread([this, fifo] {
      // Opening a FIFO for reading blocks until some process opens it for writing, so it cannot be
      // done on the thread that starts the program.
      int handle = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
      if (handle < 0)
        return;
      char buffer[4096];
      ssize_t moved;
      // A read gives at most one buffer, so a map of 32768 bytes takes 8 reads or more, joined in
      // order. The loop ends when read gives 0, which happens once the data is used up and the
      // last writer has closed its end.
      while ((moved = read(handle, buffer, sizeof buffer)) > 0)
        read_.append(buffer, static_cast<size_t>(moved));
      close(handle);
    });
  }
  // A program that never opened the FIFO leaves the reader waiting for a
  // writer: this test's own open and close end its wait.
  std::string finish() {
    // O_NONBLOCK makes this open fail at once when nobody is at the reading end, as is the case
    // after the thread has read everything and closed. A blocking open would then wait for a
    // reader that never comes.
    int handle = open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (handle >= 0)
      close(handle);
    // read_ belongs to the thread until join returns; after that it can be read without a lock.
    thread_.join();
    return read_;
  }

 private:
  fs::path fifo_;
  std::thread thread_;
  std::string read_;
};

// Tells expect_text how to take the text of a TextCheck: as the whole stream, as a part of it, as
// a number of lines, as the name of a command, or not at all. A new value needs a case there and a
// small maker function like those below.
enum class Check {
  kEmpty,
  kAny,
  kExact,
  kContains,
  kLacks,
  kStartsWith,
  kEndsWith,
  kAll,
  kOneLine,
  kLinesAtMost,
  kUsage
};

struct TextCheck {
  Check check;
  std::string text;
  // A check may hold further checks, which makes kAll a small tree that expect_text walks by
  // calling itself. The default lets the other kinds be written with two members.
  std::vector<TextCheck> parts = {};  // of kAll
};

// The strictest and the loosest check stand side by side: empty() fails on a single byte, while
// any() looks at nothing and leaves the stream unchecked.
TextCheck empty() { return {Check::kEmpty, ""}; }
TextCheck any() { return {Check::kAny, ""}; }
TextCheck exact(const std::string& text) { return {Check::kExact, text}; }
TextCheck contains(const std::string& text) { return {Check::kContains, text}; }
TextCheck lacks(const std::string& text) { return {Check::kLacks, text}; }
TextCheck starts_with(const std::string& text) { return {Check::kStartsWith, text}; }
TextCheck ends_with(const std::string& text) { return {Check::kEndsWith, text}; }
// Every one of parts.
TextCheck all_of(std::vector<TextCheck> parts) { return {Check::kAll, "", std::move(parts)}; }
// Exactly one line, ending in a line feed, that holds text.
TextCheck one_line(const std::string& text) { return {Check::kOneLine, text}; }
// At most count lines, none wider than 80 columns: a terminal shows it whole.
TextCheck lines_at_most(int count) { return {Check::kLinesAtMost, std::to_string(count)}; }
// The complaint about a bad command line: "PROG: what is wrong", then the
// hint at help_command's help ("planetview map" or "mapgen"), nothing else.
TextCheck usage_error(const std::string& help_command) { return {Check::kUsage, help_command}; }

// Most checks here are EXPECT macros, which record a failure and go on, so one run can report a
// wrong status, a wrong standard output and a wrong standard error together. The stream argument
// serves as a label in those messages.
void expect_text(const char* stream, const TextCheck& check, const std::string& actual) {
  switch (check.check) {
    case Check::kEmpty: EXPECT_EQ(actual, "") << stream; break;
    case Check::kAny: break;
    case Check::kExact: EXPECT_EQ(actual, check.text) << stream; break;
    case Check::kContains:
      EXPECT_NE(actual.find(check.text), std::string::npos)
          << stream << " lacks '" << check.text << "': " << actual;
      break;
    case Check::kLacks:
      EXPECT_EQ(actual.find(check.text), std::string::npos)
          << stream << " holds '" << check.text << "': " << actual;
      break;
    case Check::kLinesAtMost: {
      int lines = 0;
      // The count goes up once for each stretch up to a line feed, and a last line without one
      // counts too: "a\nb" gives 2 and "a\n" gives 1. The width is measured in bytes without the
      // line feed, so a line of 80 passes and one of 81 fails.
      for (size_t start = 0; start < actual.size(); ++lines) {
        size_t end = actual.find('\n', start);
        end = end == std::string::npos ? actual.size() : end;
        EXPECT_LE(end - start, 80u) << stream << ": " << actual.substr(start, end - start);
        start = end + 1;
      }
      EXPECT_LE(lines, std::stoi(check.text)) << stream << ": " << actual;
      break;
    }
    case Check::kStartsWith:
      // Searching backwards from position 0 can only match at the very front, so a result of 0
      // means the stream begins with the text.
      EXPECT_EQ(actual.rfind(check.text, 0), 0u)
          << stream << " does not start with '" << check.text << "': " << actual;
      break;
    case Check::kEndsWith:
      // The sizes are compared first because the subtraction is unsigned. For a text longer than
      // the stream it would wrap to a huge position, and compare would throw; the && keeps it from
      // being worked out.
      EXPECT_TRUE(actual.size() >= check.text.size() &&
                  actual.compare(actual.size() - check.text.size(), check.text.size(), check.text) == 0)
          << stream << " does not end with '" << check.text << "': " << actual;
      break;
    case Check::kAll:
      // Each part is checked and reported by itself, so the message names the part that failed and
      // not the whole group.
      for (const TextCheck& part : check.parts)
        expect_text(stream, part, actual);
      break;
    case Check::kOneLine:
      // This check carries the empty case. For an empty string, size() - 1 wraps to the largest
      // value, which is also what find returns when it finds nothing, so the next check alone
      // would take an empty stream for one line.
      EXPECT_FALSE(actual.empty()) << stream;
      EXPECT_EQ(actual.find('\n'), actual.size() - 1) << stream << " is not one line: " << actual;
      EXPECT_NE(actual.find(check.text), std::string::npos)
          << stream << " lacks '" << check.text << "': " << actual;
      break;
    case Check::kUsage: {
      // For "planetview map" the hint names "planetview map --help", while the complaint has to
      // start with the part before the blank, "planetview: ". "mapgen" has no blank: find gives
      // npos and substr then keeps the whole word.
      std::string hint = "Try '" + check.text + " --help' for more information.\n";
      std::string program = check.text.substr(0, check.text.find(' '));
      size_t first_end = actual.find('\n');
      // ASSERT and not EXPECT: without a line feed first_end would be npos, adding 1 would wrap it
      // to 0, and the whole text would be compared with the hint.
      ASSERT_NE(first_end, std::string::npos) << stream << ": " << actual;
      EXPECT_EQ(actual.rfind(program + ": ", 0), 0u) << stream << ": " << actual;
      // Everything behind the first line feed has to be the hint, so the complaint itself cannot
      // spread over two lines.
      EXPECT_EQ(actual.substr(first_end + 1), hint) << stream << ": " << actual;
      break;
    }
  }
}

// One run and what it must end with. Rows name their fields; a field left
// out keeps its default: no input, an empty folder, nothing written.
struct Row {
  // gtest makes this part of the test's name, so it has to be unique in the whole table and may
  // hold only letters, digits and underscores. The rows' named initialisers must follow the order
  // in which the fields are declared here, so moving a field breaks the rows that name it together
  // with its neighbours.
  std::string name;  // the test's name, PROGRAM_what
  Program program;
  std::vector<std::string> args;
  // Handed to the program as it stands. Tokens of content_of are not looked up here, so rows that
  // need such bytes call ramp_png(), ramp_jpeg() or content_of themselves.
  std::string input = "";                 // standard input
  std::vector<FileSetup> files = {};      // the folder at the start
  int status;                             // the exit status
  TextCheck out;                          // standard output
  TextCheck err;                          // standard error
  // Names as take_snapshot spells them, relative to the folder, such as "dos/TALU.DAT". The first
  // is special, since result describes that one alone. A link that must stay is not listed, even
  // when the file it names changes, because a snapshot shows a link by its body.
  std::vector<std::string> changed = {};  // created or changed; everything else stays
  std::string result = "";                // what the first changed file must hold (a token of holds), or ""
  bool as_nobody = false;
  // Applied when the files are already laid out. mkdtemp makes a folder that is open to its owner
  // alone, so the default of 0777 is what lets an unprivileged run enter it and write; 0555 lets
  // it enter but create nothing.
  mode_t folder_mode = 0777;
  long file_limit = kNoFileLimit;
  long address_limit = kNoAddressLimit;
  OutputTarget output = OutputTarget::kCaptured;
  bool input_piped = false;
  // A FIFO is not listed in changed: a snapshot shows it as "<fifo>" before and after the run, and
  // a program that put a plain file in its place would fail the row by that.
  std::string fifo = "";         // a FIFO of the folder read while the program runs, or ""
  std::string fifo_result = "";  // what the reader must get: a content token, or "@png" for any PNG
};

// What a complaint points at for help: a planetview command's own help once
// the line names the command, the program's otherwise.
std::string help_of(Program program, const char* name, const std::vector<std::string>& args) {
  // Only the first word counts: {"map", "-o"} gives "planetview map", while {"-o", "x.png", "map"}
  // gives plain "planetview". A new planetview command has to be added to this list, or the rows
  // for its bad command lines would expect the general hint.
  for (const char* command : {"map", "globe", "disc", "spin", "dump", "live", "import"}) {
    if (program == Program::kPlanetview && !args.empty() && args[0] == command)
      return std::string(name) + " " + command;
  }
  return name;
}

// Every bad command line of a program ends with status 2, nothing on
// standard output, one line on standard error, and no file touched.
void add_usage_rows(std::vector<Row>* rows, Program program, const char* name,
                    const std::vector<std::pair<std::string, std::vector<std::string>>>& lines) {
  for (const auto& [label, args] : lines) {
    // The input holds three valid answers, so a viewgen that let the bad line pass would find what
    // it needs to go on, and its status, its output or a new file would give it away.
    Row row{
        .name = std::string(name) + "_usage_" + label,
        .program = program,
        .args = args,
        .input = "4 0 0\n",
        .status = 2,
        .out = empty(),
        .err = usage_error(help_of(program, name, args)),
    };
    // The same with a map and a gush present, which must stay as they are.
    rows->push_back(row);
    // The second row differs in its name and its files alone. The first shows that nothing is
    // created and this one that nothing present is touched, since changed stays empty in both.
    row.name += "_with_files";
    row.files = {{"TALU.DAT", "@map"}, {"GUSH.DAT", "@gush4"}};
    rows->push_back(row);
  }
}

// Whether the system follows a link in a sticky world-writable folder only
// for the link's owner or the folder's.
bool links_protected_here() {
  // read_whole gives an empty string where the system has no such setting, and that counts as
  // protected. "0\n" means that links are followed freely, "1\n" that they are protected.
  std::string setting = read_whole("/proc/sys/fs/protected_symlinks");
  return setting.empty() || setting[0] != '0';
}

// A map and the radius-4 gush, the inputs of most of planetview's rows.
const std::vector<FileSetup> view_inputs = {{"TALU.DAT", "@map"}, {"GUSH.DAT", "@gush4"}};

// mapgen: its bad command lines, help and version, maps made (the golden
// ones among them), files it cannot write, -q, the option forms, outputs
// that are links, long names or FIFOs, and names holding control codes.
std::vector<Row> mapgen_rows() {
  // Rows that compare a map's bytes name a seed: 7, for which "@map" is the reference, or one of
  // the golden seeds. Rows without a seed get one from the clock, so they can state only what
  // holds for every map.
  std::vector<Row> rows;
  // Several values stand at an edge. 65536 is one past the highest seed, and
  // 99999999999999999999999 does not fit in 64 bits, so a wrapped number must not slip through. "
  // 1" is refused, although C's conversion functions skip leading blanks. After "--", "-q" is an
  // argument and no option any more. "--ver" is refused as ambiguous, while viewgen's rows show
  // one letter more, "--vers", to be enough.
  add_usage_rows(&rows, Program::kMapgen, "mapgen",
                 {{"unknown_long", {"--bogus"}},
                  {"unknown_short", {"-x"}},
                  {"unknown_in_bundle", {"-qx"}},
                  {"value_on_flag", {"--quiet=1"}},
                  {"ambiguous", {"--ver"}},
                  {"output_dash", {"-o", "-"}},
                  {"argument_after_dashes", {"--", "-q"}},
                  {"argument", {"TALU.DAT"}},
                  {"seed_missing", {"--seed"}},
                  {"seed_empty", {"--seed="}},
                  {"seed_word", {"--seed", "abc"}},
                  {"seed_negative", {"--seed", "-1"}},
                  {"seed_too_big", {"--seed", "65536"}},
                  {"seed_huge", {"--seed", "99999999999999999999999"}},
                  {"seed_trailing", {"--seed", "12x"}},
                  {"seed_fraction", {"--seed=1.5"}},
                  {"seed_blank", {"--seed", " 1"}},
                  {"output_missing", {"-o"}},
                  {"output_long_missing", {"--output"}},
                  {"output_empty", {"--output="}},
                  {"output_short_empty", {"-o", ""}},
                  {"bad_after_good", {"--seed", "1", "--bogus"}}});

  // The exact complaints, for one line of each program.
  rows.push_back({
      .name = "mapgen_usage_exact",
      .program = Program::kMapgen,
      .args = {"--bogus"},
      .status = 2,
      .out = empty(),
      .err = exact("mapgen: unknown option '--bogus'\nTry 'mapgen --help' for more information.\n"),
  });

  // Help and version print to standard output and touch nothing.
  rows.push_back({
      .name = "mapgen_help",
      .program = Program::kMapgen,
      .args = {"--help"},
      .status = 0,
      .out = starts_with("Usage: mapgen"),
      .err = empty(),
  });
  // PLANET_VERSION has to be a string literal, since it is joined with its neighbours when the
  // test is compiled. Taking it from the build means this row needs no change when the version
  // moves on.
  rows.push_back({
      .name = "mapgen_version",
      .program = Program::kMapgen,
      .args = {"--version"},
      .status = 0,
      .out = exact("mapgen (planet tools) " PLANET_VERSION "\n"),
      .err = empty(),
  });
  rows.push_back({
      .name = "mapgen_help_short",
      .program = Program::kMapgen,
      .args = {"-h"},
      .status = 0,
      .out = contains("Usage: mapgen"),
      .err = empty(),
  });

  // A run, whole maps, and the ways its file cannot be written.
  rows.push_back({
      .name = "mapgen_creates",
      .program = Program::kMapgen,
      .args = {"--seed", "7"},
      .status = 0,
      .out = exact(mapgen_lines("Max: 203   Min: -109      \n")),
      .err = empty(),
      .changed = {"TALU.DAT"},
      .result = "@map",
  });
  // Any change in the draws, the riff table, the strike or the rescaling
  // shows in these.
  for (auto [seed, max_min, hash] :
       {std::tuple{"0", "Max: 243   Min: -219      \n",
                   "9bdc271b1b69ddc3acdd4687855225439403863a9342d1bc0cc0b03dfc0b4e1d"},
        std::tuple{"1", "Max: 175   Min: -91      \n",
                   "b13248c6f4cb4fd06c6362e408917a87edc3601d47b201cbba2f3783d414ded7"},
        std::tuple{"65535", "Max: 312   Min: -106      \n",
                   "ed9ddfad44b35e3ab327f56a223a3e6a705fa048af127bcf05f847bd79525604"}}) {
    // The extremes on the console and the digest of the file are stated side by side. The "Max: "
    // line comes before "Rescaling", so a run whose console is right and whose digest is wrong
    // went astray at the end. Rows with "@map" compare with a file that the same programs made and
    // would not notice a change in the maps themselves.
    rows.push_back({
        .name = std::string("mapgen_golden_seed_") + seed,
        .program = Program::kMapgen,
        .args = {"--seed", seed},
        .status = 0,
        .out = exact(mapgen_lines(max_min)),
        .err = empty(),
        .changed = {"TALU.DAT"},
        .result = std::string("@sha256:") + hash,
    });
  }
  {
    // The clock's seed: every progress line, then the extremes of that map.
    std::string lines = mapgen_lines("Max: ");
    // mapgen_lines("Max: ") is cut right behind those 5 characters, so every progress line is
    // compared exactly while the two numbers stay open. The end is then checked on its own, from
    // the blanks behind the second number on.
    rows.push_back({
        .name = "mapgen_no_arguments",
        .program = Program::kMapgen,
        .args = {},
        .status = 0,
        .out =
            all_of({starts_with(lines.substr(0, lines.find("Max: ") + 5)), ends_with("      \nRescaling\n")}),
        .err = empty(),
        .changed = {"TALU.DAT"},
        .result = "@a-map",
    });
  }
  // 40000 bytes are more than the 32768 of a map. A program that wrote over the old file without
  // cutting it would leave 7232 old bytes at the end, and "@map" would not match.
  rows.push_back({
      .name = "mapgen_replaces_longer",
      .program = Program::kMapgen,
      .args = {"--seed", "7"},
      .files = {{"TALU.DAT", std::string(40000, 'x')}},
      .status = 0,
      .out = contains("Rescaling\n"),
      .err = empty(),
      .changed = {"TALU.DAT"},
      .result = "@map",
  });
  // The gush lies beside the map to show that mapgen leaves it alone: it is not listed in changed,
  // so a difference of one byte fails the row.
  rows.push_back({
      .name = "mapgen_replaces_shorter",
      .program = Program::kMapgen,
      .args = {"--seed=7", "--quiet"},
      .files = {{"TALU.DAT", "old"}, {"GUSH.DAT", "@gush4"}},
      .status = 0,
      .out = empty(),
      .err = empty(),
      .changed = {"TALU.DAT"},
      .result = "@map",
  });
  // "sub" is a folder that keeps its bits as created. TALU.DAT, the name mapgen takes by default,
  // has to keep its old content when -o names another file.
  rows.push_back({
      .name = "mapgen_output_option",
      .program = Program::kMapgen,
      .args = {"--seed", "7", "-q", "-o", "sub/other.dat"},
      .files = {{"sub", "", 0, true}, {"TALU.DAT", "old"}},
      .status = 0,
      .out = any(),
      .err = empty(),
      .changed = {"sub/other.dat"},
      .result = "@map",
  });
  // -q and -v do not cancel one another: one silences the console lines, the other still reports
  // the seed, and it does so on standard error.
  rows.push_back({
      .name = "mapgen_verbose",
      .program = Program::kMapgen,
      .args = {"--seed", "7", "-q", "-v"},
      .status = 0,
      .out = any(),
      .err = exact("mapgen: seed 7\n"),
      .changed = {"TALU.DAT"},
      .result = "@map",
  });
  // A refused map: the quiet console's lines, its error line last, and the
  // system's reason on standard error.
  auto refused_map = [](const std::string& name) {
    // The rows that use this give no --seed, so the extremes in the middle are not known in
    // advance, and the two ends are what can be compared.
    return all_of({starts_with("Composing riffs\n"), ends_with("ERROR: Cannot create file " + name + "\n")});
  };
  rows.push_back({
      .name = "mapgen_folder_missing",
      .program = Program::kMapgen,
      .args = {"-q", "-o", "nowhere/TALU.DAT"},
      .status = 1,
      .out = refused_map("nowhere/TALU.DAT"),
      .err = exact("mapgen: nowhere/TALU.DAT: No such file or directory\n"),
  });
  // The folder holds a file, so a program that tried to clear the way by removing or renaming the
  // folder would lose "inside" and be caught by the snapshots.
  rows.push_back({
      .name = "mapgen_output_is_folder",
      .program = Program::kMapgen,
      .args = {"-q"},
      .files = {{"TALU.DAT", "", 0, true}, {"TALU.DAT/inside", "kept"}},
      .status = 1,
      .out = refused_map("TALU.DAT"),
      .err = exact("mapgen: TALU.DAT: Is a directory\n"),
  });
  // 16384 bytes are half a map, so the write starts well and fails part way with EFBIG, whose text
  // is "File too large". The old map has to survive that, so the new bytes cannot simply have gone
  // into the old file.
  rows.push_back({
      .name = "mapgen_disk_full",
      .program = Program::kMapgen,
      .args = {"-q"},
      .files = {{"TALU.DAT", "old map"}},
      .status = 1,
      .out = refused_map("TALU.DAT"),
      .err = exact("mapgen: TALU.DAT: File too large\n"),
      .file_limit = 16384,
  });
  // Without an old file nothing at all may be left: half a map or a temporary file would be
  // reported as "appeared". The limit holds for the captured standard output as well, whose few
  // lines fit in 512 bytes.
  rows.push_back({
      .name = "mapgen_disk_full_no_old_file",
      .program = Program::kMapgen,
      .args = {"-q"},
      .status = 1,
      .out = refused_map("TALU.DAT"),
      .err = exact("mapgen: TALU.DAT: File too large\n"),
      .file_limit = 512,
  });
  // The folder can be written by everybody, so putting a new file in place by a rename would work.
  // The row demands that the old file's own lack of write permission is respected all the same.
  rows.push_back({
      .name = "mapgen_read_only_file",
      .program = Program::kMapgen,
      .args = {"-q"},
      .files = {{"TALU.DAT", "old map", 0444}},
      .status = 1,
      .out = refused_map("TALU.DAT"),
      .err = exact("mapgen: TALU.DAT: Permission denied\n"),
      .as_nobody = true,
  });
  rows.push_back({
      .name = "mapgen_read_only_folder",
      .program = Program::kMapgen,
      .args = {"-q"},
      .status = 1,
      .out = refused_map("TALU.DAT"),
      .err = exact("mapgen: TALU.DAT: Permission denied\n"),
      .as_nobody = true,
      .folder_mode = 0555,
  });
  // Here the old file itself may be written, but its folder takes no new name. The row wants a
  // refusal, not a write straight into the old file, which a failure part way would leave damaged.
  rows.push_back({
      .name = "mapgen_read_only_folder_old_file",
      .program = Program::kMapgen,
      .args = {"-q"},
      .files = {{"TALU.DAT", "old map", 0666}},
      .status = 1,
      .out = refused_map("TALU.DAT"),
      .err = exact("mapgen: TALU.DAT: Permission denied\n"),
      .as_nobody = true,
      .folder_mode = 0555,
  });
  // The counterpart of the refusals above: the same unprivileged user with nothing in the way.
  // Without it those rows could pass for a reason that has nothing to do with permission bits,
  // such as a run that gets nowhere as that user.
  rows.push_back({
      .name = "mapgen_writable_as_nobody",
      .program = Program::kMapgen,
      .args = {"-q", "--seed", "7"},
      .files = {{"TALU.DAT", "old map", 0666}},
      .status = 0,
      .out = empty(),
      .err = empty(),
      .changed = {"TALU.DAT"},
      .result = "@map",
      .as_nobody = true,
  });

  // -q: a run that writes its file prints nothing but its prompts; any other
  // outcome prints every line.
  rows.push_back({
      .name = "mapgen_quiet",
      .program = Program::kMapgen,
      .args = {"-q", "--seed", "7"},
      .status = 0,
      .out = empty(),
      .err = empty(),
      .changed = {"TALU.DAT"},
      .result = "@map",
  });
  // "Max: " follows directly on "Making 8000 fractures": the held-back lines come out without the
  // 800 progress lines. The comparison stops there because the seed comes from the clock.
  rows.push_back({
      .name = "mapgen_quiet_failure_shows_the_lines",
      .program = Program::kMapgen,
      .args = {"-q", "-o", "nowhere/m.dat"},
      .status = 1,
      .out = starts_with("Composing riffs\nMaking 8000 fractures\nMax: "),
      .err = one_line("nowhere/m.dat"),
  });

  // Option forms that must run.
  rows.push_back({
      .name = "mapgen_bundled_and_abbreviated",
      .program = Program::kMapgen,
      .args = {"-qvo", "m.dat", "--se", "7", "--"},
      .status = 0,
      .out = empty(),
      .err = exact("mapgen: seed 7\n"),
      .changed = {"m.dat"},
      .result = "@map",
  });

  // Outputs that are links (kept, the file they name replaced), long names,
  // devices, FIFOs and folders, through each program.
  const FileSetup dos("dos", Kind::kFolder);
  // Only the file behind the link is listed, so TALU.DAT must still read "-> dos/TALU.DAT" in the
  // snapshot afterwards. A program that renamed its new file over the link would fail here.
  rows.push_back({
      .name = "mapgen_link_kept",
      .program = Program::kMapgen,
      .args = {"--seed", "7", "-q"},
      .files = {dos, {"dos/TALU.DAT", "old map"}, link_to("TALU.DAT", "dos/TALU.DAT")},
      .status = 0,
      .out = any(),
      .err = empty(),
      .changed = {"dos/TALU.DAT"},
      .result = "@map",
  });
  // The second link's body counts from hops, where that link lies. Read from the folder of the
  // run, "../dos/TALU.DAT" would lead out of the scratch folder, so every hop has to be resolved
  // from the place of its own link.
  rows.push_back({
      .name = "mapgen_link_chain",
      .program = Program::kMapgen,
      .args = {"--seed", "7", "-q", "-o", "first"},
      .files = {dos,
                FileSetup("hops", Kind::kFolder),
                {"dos/TALU.DAT", "old map"},
                link_to("first", "hops/second"),
                link_to("hops/second", "../dos/TALU.DAT")},
      .status = 0,
      .out = any(),
      .err = empty(),
      .changed = {"dos/TALU.DAT"},
      .result = "@map",
  });
  // The target does not exist yet and has to be created where the link points, in dos, while the
  // link stays a link.
  rows.push_back({
      .name = "mapgen_link_dangling",
      .program = Program::kMapgen,
      .args = {"--seed", "7", "-q"},
      .files = {dos, link_to("TALU.DAT", "dos/TALU.DAT")},
      .status = 0,
      .out = any(),
      .err = empty(),
      .changed = {"dos/TALU.DAT"},
      .result = "@map",
  });
  // The console line names TALU.DAT, the word the user knows, and not the target
  // "nowhere/TALU.DAT" that could not be made.
  rows.push_back({
      .name = "mapgen_link_dangling_no_folder",
      .program = Program::kMapgen,
      .args = {"-q"},
      .files = {link_to("TALU.DAT", "nowhere/TALU.DAT")},
      .status = 1,
      .out = contains("ERROR: Cannot create file TALU.DAT\n"),
      .err = one_line("TALU.DAT: No such file or directory"),
  });
  // Two links that name each other. Following them by hand needs a limit on the number of hops,
  // and the outcome has to be the system's own words for this fault.
  rows.push_back({
      .name = "mapgen_link_loop",
      .program = Program::kMapgen,
      .args = {"-q"},
      .files = {link_to("TALU.DAT", "other"), link_to("other", "TALU.DAT")},
      .status = 1,
      .out = any(),
      .err = one_line("TALU.DAT: Too many levels of symbolic links"),
  });
  {
    // A link of another user in a sticky world-writable folder: followed
    // only where the system would follow it.
    bool refused = links_protected_here();
    // The link belongs to user 1, the folder to root and the run to user 65534, so neither
    // exception of the system's rule lets the run through. What the row expects depends on the
    // machine: with protection status 1 and nothing changed, without it an ordinary write through
    // the link.
    rows.push_back({
        .name = "mapgen_link_protected",
        .program = Program::kMapgen,
        .args = {"--seed", "7", "-q"},
        .files = {FileSetup("dos", Kind::kFolder, "", 0777),
                  {"dos/TALU.DAT", "old map", 0666},
                  link_to("TALU.DAT", "dos/TALU.DAT", 1)},
        .status = refused ? 1 : 0,
        .out = any(),
        .err = refused ? one_line("TALU.DAT: Permission denied") : empty(),
        .changed = refused ? std::vector<std::string>{} : std::vector<std::string>{"dos/TALU.DAT"},
        .result = refused ? "" : "@map",
        .as_nobody = true,
        .folder_mode = 01777,
    });
  }

  // 255 bytes is the longest name that common Linux file systems take. A temporary file called
  // ".NAME.XXXXXX" would need 255 + 8 = 263, so a program that only adds to the name could not
  // pass the next row.
  const std::string longest(255, 'n');
  rows.push_back({
      .name = "mapgen_longest_name",
      .program = Program::kMapgen,
      .args = {"--seed", "7", "-q", "-o", longest},
      .files = {{longest, "old map"}},
      .status = 0,
      .out = any(),
      .err = empty(),
      .changed = {longest},
      .result = "@map",
  });
  // One byte more, 256, and the system refuses the name itself; its reason has to reach the user.
  rows.push_back({
      .name = "mapgen_name_too_long",
      .program = Program::kMapgen,
      .args = {"-q", "-o", longest + "n"},
      .status = 1,
      .out = contains("ERROR: Cannot create file"),
      .err = one_line("File name too long"),
  });

  // A device has to be written where it is, not replaced by a new file. It lies outside the
  // scratch folder, so the row can check the status and the messages, and changed stays empty.
  rows.push_back({
      .name = "mapgen_null_device",
      .program = Program::kMapgen,
      .args = {"-o", "/dev/null"},
      .status = 0,
      .out = contains("Rescaling\n"),
      .err = empty(),
  });
  // Opening this device works and writing to it fails, so the row shows that the result of the
  // write is looked at and not just that of the open.
  rows.push_back({
      .name = "mapgen_full_device",
      .program = Program::kMapgen,
      .args = {"-q", "-o", "/dev/full"},
      .status = 1,
      .out = contains("ERROR: Cannot create file /dev/full\n"),
      .err = one_line("/dev/full: No space left on device"),
  });
  // The link itself is what the snapshots watch here: it must still read "-> /dev/null" after the
  // run.
  rows.push_back({
      .name = "mapgen_link_to_null_device",
      .program = Program::kMapgen,
      .args = {"-q"},
      .files = {link_to("TALU.DAT", "/dev/null")},
      .status = 0,
      .out = any(),
      .err = empty(),
  });

  const FileSetup fifo("out.fifo", Kind::kFifo);
  rows.push_back({
      .name = "mapgen_fifo",
      .program = Program::kMapgen,
      .args = {"--seed", "7", "-q", "-o", "out.fifo"},
      .files = {fifo},
      .status = 0,
      .out = any(),
      .err = empty(),
      .fifo = "out.fifo",
      .fifo_result = "@map",
  });
  // The FIFO is reached through a link. Neither is listed in changed, so the link has to stay a
  // link and the FIFO a FIFO, while the map goes through to the reader.
  rows.push_back({
      .name = "mapgen_link_to_fifo",
      .program = Program::kMapgen,
      .args = {"--seed", "7", "-q"},
      .files = {fifo, link_to("TALU.DAT", "out.fifo")},
      .status = 0,
      .out = any(),
      .err = empty(),
      .fifo = "out.fifo",
      .fifo_result = "@map",
  });
  // With no reader the map is not lost for ever in a hang: after a short
  // wait for a reader the run ends with the reason.
  rows.push_back({
      .name = "mapgen_fifo_no_reader",
      .program = Program::kMapgen,
      .args = {"-q", "-o", "out.fifo"},
      .files = {fifo},
      .status = 1,
      .out = contains("ERROR: Cannot create file out.fifo\n"),
      .err = one_line("out.fifo: no process opened the FIFO for reading"),
  });

  // Names holding control codes are shown in the shell's $'...' quoting:
  // every message stays one line and sends no codes to the terminal.
  rows.push_back({
      .name = "mapgen_name_with_line_feed",
      .program = Program::kMapgen,
      .args = {"-q", "-o", "a\nb/TALU.DAT"},
      .status = 1,
      .out = ends_with("\nERROR: Cannot create file $'a\\nb/TALU.DAT'\n"),
      .err = exact("mapgen: $'a\\nb/TALU.DAT': No such file or directory\n"),
  });
  // The name holds the sequence that clears a terminal. lacks() looks for an escape byte anywhere
  // on standard output, since ends_with() sees the last line only. Standard error is compared
  // whole and needs no such extra check.
  rows.push_back({
      .name = "mapgen_name_with_escape",
      .program = Program::kMapgen,
      .args = {"-q", "-o", "\033[2J/TALU.DAT"},
      .status = 1,
      .out = all_of({ends_with("\nERROR: Cannot create file $'\\e[2J/TALU.DAT'\n"), lacks("\033")}),
      .err = exact("mapgen: $'\\e[2J/TALU.DAT': No such file or directory\n"),
  });
  return rows;
}

// viewgen: its bad command lines and their words, help and version, the
// dialogue's answers, gushes made, --fit, files it cannot write, -q and the
// prompts' lines, the option forms, outputs that are links, long names or
// FIFOs, and names holding control codes.
std::vector<Row> viewgen_rows() {
  std::vector<Row> rows;
  // A radius or an angle out of range is not in this list, because viewgen settles such values
  // instead of refusing them: 70 becomes 32 and 360 becomes 0. What it refuses is a word that is
  // no whole number, such as "3.5", "30deg" or a lone "-".
  add_usage_rows(&rows, Program::kViewgen, "viewgen",
                 {{"unknown_long", {"--bogus"}},
                  {"unknown_short", {"-x"}},
                  {"argument", {"GUSH.DAT"}},
                  {"radius_missing", {"--radius"}},
                  {"radius_empty", {"--radius="}},
                  {"radius_word", {"--radius", "abc"}},
                  {"radius_fraction", {"--radius", "3.5"}},
                  {"radius_sign_only", {"--radius", "-"}},
                  {"phi_missing", {"--phi"}},
                  {"phi_trailing", {"--phi", "30deg"}},
                  {"theta_missing", {"--theta"}},
                  {"theta_word", {"--theta=x"}},
                  {"output_missing", {"-o"}},
                  {"output_empty", {"--output="}},
                  {"output_dash", {"--output=-"}},
                  {"unknown_in_bundle", {"-qz"}},
                  {"bad_after_good", {"--radius", "8", "--bogus"}}});

  // The exact complaints, for one line of each program.
  rows.push_back({
      .name = "viewgen_usage_exact",
      .program = Program::kViewgen,
      .args = {"--radius", "abc"},
      .status = 2,
      .out = empty(),
      .err = exact(
          "viewgen: --radius takes a whole number, not 'abc'\nTry 'viewgen --help' for more information.\n"),
  });
  // The words of viewgen's complaints; the gush present stays as it is.
  struct Complaint {
    const char* label;
    std::vector<std::string> args;
    // The words between "viewgen: " and the line feed. The program's name and the hint are added
    // where the rows are made.
    const char* message;
  };
  // A missing value and an empty one are told apart: "-o" at the end of the line lacks its value,
  // while "--output" with "" has one that is no file name. The "--" behind "--theta" is taken as
  // that option's value and not as the end of the options. The complaint about "-" names --output
  // although -o was typed.
  const std::vector<Complaint> viewgen_complaints = {
      {"unknown_long", {"--bogus"}, "unknown option '--bogus'"},
      {"unknown_short", {"-x"}, "unknown option '-x'"},
      {"argument", {"extra"}, "unexpected argument 'extra'"},
      {"radius_missing", {"--radius"}, "option '--radius' needs a whole number"},
      {"radius_fraction", {"--radius", "3.5"}, "--radius takes a whole number, not '3.5'"},
      {"phi_word", {"--phi", "abc"}, "--phi takes a whole number, not 'abc'"},
      {"theta_dashes", {"--theta", "--"}, "--theta takes a whole number, not '--'"},
      {"output_missing", {"-o"}, "option '-o' needs a file name"},
      {"output_dash", {"-o", "-"}, "--output cannot be '-': standard output carries the console lines"},
      {"output_empty", {"--output", ""}, "--output takes a file name, not ''"},
  };
  for (const Complaint& complaint : viewgen_complaints) {
    // The input would be enough for a whole gush, so a run that passed over the bad option would
    // replace the literal "an old gush" and be caught by the snapshots.
    rows.push_back({
        .name = std::string("viewgen_usage_says_") + complaint.label,
        .program = Program::kViewgen,
        .args = complaint.args,
        .input = "4\n0\n0\n",
        .files = {{"GUSH.DAT", "an old gush"}},
        .status = 2,
        .out = empty(),
        .err = exact(std::string("viewgen: ") + complaint.message +
                     "\nTry 'viewgen --help' for more information.\n"),
    });
  }

  // Help and version print to standard output and touch nothing.
  rows.push_back({
      .name = "viewgen_help_short",
      .program = Program::kViewgen,
      .args = {"-qh"},
      .status = 0,
      .out = contains("Usage: viewgen"),
      .err = empty(),
  });
  // The help's example can be checked by hand: 277 x 360 = 99720, and 100000 - 99720 = 280. The
  // row viewgen_options_settle_values runs the same number.
  rows.push_back({
      .name = "viewgen_help",
      .program = Program::kViewgen,
      .args = {"--help"},
      .status = 0,
      .out = all_of({contains("Usage: viewgen"), contains("100000 means 280")}),
      .err = empty(),
  });
  rows.push_back({
      .name = "viewgen_version",
      .program = Program::kViewgen,
      .args = {"--vers"},
      .status = 0,
      .out = exact("viewgen (planet tools) " PLANET_VERSION "\n"),
      .err = empty(),
  });
  rows.push_back({
      .name = "viewgen_version_whole_word",
      .program = Program::kViewgen,
      .args = {"--version"},
      .status = 0,
      .out = exact("viewgen (planet tools) " PLANET_VERSION "\n"),
      .err = empty(),
  });

  // The dialogue's input, a run, and the ways its file cannot be written.
  const std::string saved4 = "\nData saved to GUSH.DAT, length 347 bytes\n";
  // Each prompt starts with a line feed and ends in a blank. The answers come from a file and are
  // not echoed, so the prompts follow one another directly in the captured output, and what comes
  // after the last one has to bring its own line feed.
  const std::string prompts =
      "\nPlanet radius (max 64): \nBackward tilt in degrees (phi): \nClockwise turn in degrees (theta): ";
  // Builds the progress text for a run, counting from 0: radius 4 has 2 x 4 = 8 lines, so it goes
  // from "Line: 0" to "Line: 7". The carriage returns put them all on one line of a terminal.
  auto progress_lines = [](int lines) {
    std::string text;
    for (int r = 0; r < lines; ++r)
      text += "   Line: " + std::to_string(r) + "\r";
    return text;
  };
  // The complete console of an ordinary run, progress included, is compared in this row. Each
  // answer is on a line of its own here; other rows put the three on one line.
  rows.push_back({
      .name = "viewgen_creates",
      .program = Program::kViewgen,
      .args = {},
      .input = "4\n0\n0\n",
      .status = 0,
      .out = exact(prompts + "\nRadius = 4, Phi = 0, Theta = 0\n\nCalculating 8 lines\n" + progress_lines(8) +
                   "Compiling data\n" + saved4),
      .err = empty(),
      .changed = {"GUSH.DAT"},
      .result = "@gush4",
  });
  // A radius past the maximum of 64 becomes 32 and not 64. The angles keep the remainder of a
  // division by 360 together with its sign: 100000 leaves 280 and -100000 leaves -280. The 64
  // lines are 2 x 32. There is no reference for this gush, so its length alone is checked.
  rows.push_back({
      .name = "viewgen_options_settle_values",
      .program = Program::kViewgen,
      .args = {"--radius", "70", "--phi=100000", "--theta", "-100000", "-o", "other.dat"},
      .status = 0,
      .out = exact("\nRadius = 32, Phi = 280, Theta = -280\n\nCalculating 64 lines\n" + progress_lines(64) +
                   "Compiling data\n\nData saved to other.dat, length 15369 bytes\n"),
      .err = empty(),
      .changed = {"other.dat"},
      .result = "@bytes:15369",
  });
  // Three answers on one line, without a line feed at the end, have to be read as well as three
  // lines. 7 comes down to 4, and 360 and -720 both turn into 0, so the result must be the
  // reference gush of radius 4.
  rows.push_back({
      .name = "viewgen_settles_values",
      .program = Program::kViewgen,
      .args = {},
      .input = "7 360 -720",
      .status = 0,
      .out = contains("\nRadius = 4, Phi = 0, Theta = 0\n\n"),
      .err = empty(),
      .changed = {"GUSH.DAT"},
      .result = "@gush4",
  });
  // With all three values given there is nothing to ask. The input is empty, so a prompt that
  // still waited for an answer would end the run with "the input ended".
  rows.push_back({
      .name = "viewgen_presets",
      .program = Program::kViewgen,
      .args = {"--radius", "4", "--phi=0", "--theta", "0"},
      .status = 0,
      .out = contains(saved4),
      .err = empty(),
      .changed = {"GUSH.DAT"},
      .result = "@gush4",
  });
  // --fit: the radius chosen for a machine and a rate, the tilt and turn
  // given or asked for.
  rows.push_back({
      .name = "viewgen_fit",
      .program = Program::kViewgen,
      .args = {"--fit", "8088:35", "--phi", "20", "--theta=30"},
      .status = 0,
      .out = all_of({starts_with("\nFit: the 8088 shows 42.6 frames a second at radius 36\n"
                                 "\nRadius = 36, Phi = 20, Theta = 30\n\nCalculating 72 lines\n"),
                     contains("Data saved to GUSH.DAT, length 19221 bytes\n")}),
      .err = empty(),
      .changed = {"GUSH.DAT"},
      .result = "@bytes:19221",
  });
  // The fit supplies the radius, so that prompt is gone and the two angles are still asked for. -q
  // hides the line about the fit but not the prompts, whose last line is ended at the close of the
  // run.
  rows.push_back({
      .name = "viewgen_fit_asks_for_the_angles",
      .program = Program::kViewgen,
      .args = {"--fit=80286:70", "-q"},
      .input = "0 0",
      .status = 0,
      .out = exact("\nBackward tilt in degrees (phi): \nClockwise turn in degrees (theta): \n"),
      .err = empty(),
      .changed = {"GUSH.DAT"},
      .result = "@bytes:59689",
  });
  // Both options would settle the radius, so neither is allowed to win silently over the other.
  // The gush present shows that nothing was made before the complaint.
  rows.push_back({
      .name = "viewgen_fit_with_radius",
      .program = Program::kViewgen,
      .args = {"--fit", "8086:35", "--radius", "8"},
      .files = {{"GUSH.DAT", "@gush4"}},
      .status = 2,
      .out = empty(),
      .err = exact("viewgen: --fit and --radius cannot go together: the fit chooses the radius\n"
                   "Try 'viewgen --help' for more information.\n"),
  });
  // The rate goes from 1 to 70, so 0 and 71 stand just outside it. "35.0" is refused for its form,
  // although its value is a whole number, and "8088" lacks the colon and the rate.
  const std::pair<const char*, const char*> bad_fits[] = {
      {"rate_past_the_refresh", "8088:71"}, {"rate_zero", "8088:0"},
      {"unknown_machine", "8087:35"},       {"no_rate", "8088"},
      {"rate_not_whole", "8088:35.0"},
  };
  for (const auto& [label, bad] : bad_fits) {
    // Tilt and turn are given properly, so the fit is the only fault and there is nothing left to
    // ask. The complaint quotes the whole word as typed, machine and rate together.
    rows.push_back({
        .name = std::string("viewgen_fit_refuses_") + label,
        .program = Program::kViewgen,
        .args = {"--phi", "0", "--theta", "0", "--fit", bad},
        .files = {{"GUSH.DAT", "@gush4"}},
        .status = 2,
        .out = empty(),
        .err = exact(std::string("viewgen: --fit takes MACHINE:FPS, MACHINE one of 8088 8086 80286 and FPS a "
                                 "whole number from 1 to 70, not '") +
                     bad + "'\nTry 'viewgen --help' for more information.\n"),
    });
  }
  // Old and new file are both good gushes, of radius 4 and radius 64, so the row tells a file that
  // was replaced from one that was merely left alone.
  rows.push_back({
      .name = "viewgen_replaces",
      .program = Program::kViewgen,
      .args = {},
      .input = "64 30 -45",
      .files = {{"GUSH.DAT", "@gush4"}},
      .status = 0,
      .out = contains("Data saved to GUSH.DAT"),
      .err = empty(),
      .changed = {"GUSH.DAT"},
      .result = "@gush64",
  });
  rows.push_back({
      .name = "viewgen_output_option",
      .program = Program::kViewgen,
      .args = {"--output", "g.dat"},
      .input = "4 0 0",
      .files = {{"GUSH.DAT", "old"}},
      .status = 0,
      .out = contains("Data saved to g.dat, length 347 bytes"),
      .err = empty(),
      .changed = {"g.dat"},
      .result = "@gush4",
  });
  struct Unreadable {
    const char* label;
    std::string input;
    // A part of the one line on standard error and not the whole of it; the exact lines are stated
    // in the rows viewgen_unreadable_says.
    const char* what;
  };
  // The last entry passes its length because the literal holds a zero byte, at which the string
  // would otherwise end: '4', zero, ' ', '0', ' ', '0' are 6 bytes. Bytes that cannot be printed
  // are expected in the message as written-out codes such as \x01 and not raw. "64" and "64 30\n"
  // run dry at the second and the third question.
  const std::vector<Unreadable> unreadable = {
      {"word", "abc\n", "'abc'"},
      {"empty", "", "the input ended"},
      {"blank", " \n\t\n", "the input ended"},
      {"truncated_after_radius", "64", "the input ended"},
      {"truncated_after_phi", "64 30\n", "the input ended"},
      {"fraction", "32 1.5 0", "'1.5'"},
      {"word_theta", "32 0 east", "'east'"},
      {"control_bytes", "\x01\x02", "\\x01\\x02"},
      {"nul_byte", std::string("4\0 0 0", 6), "\\x00"},
  };
  for (const auto& [label, input, what] : unreadable) {
    // Some of these inputs begin with good answers and fail later. The gush present is not listed
    // as changed, so it must be untouched at whatever question the run stopped.
    rows.push_back({
        .name = std::string("viewgen_unreadable_") + label,
        .program = Program::kViewgen,
        .args = {"-q"},
        .input = input,
        .files = {{"GUSH.DAT", "@gush4"}},
        .status = 1,
        .out = any(),
        .err = one_line(what),
    });
  }
  // The exact reasons, after the prompts shown up to the fault, whose line
  // is ended: no value is echoed.
  const std::string radius_prompt = "\nPlanet radius (max 64): ";
  // Each entry holds a label, the input, the whole standard output and the reason. The output
  // shows how far the dialogue came: a bad radius stops it after the first prompt, though good
  // answers follow, and "32\n10\n" carries it as far as the third.
  const std::vector<std::tuple<const char*, std::string, std::string, std::string>> unreadable_said = {
      {"word", "abc\n0\n0\n", radius_prompt + "\n",
       "cannot read the planet radius: 'abc' is not a whole number"},
      {"fraction", "3.5\n0\n0\n", radius_prompt + "\n",
       "cannot read the planet radius: '3.5' is not a whole number"},
      {"dashes", "--\n0\n0\n", radius_prompt + "\n",
       "cannot read the planet radius: '--' is not a whole number"},
      {"empty", "", radius_prompt + "\n", "cannot read the planet radius: the input ended"},
      {"ended_before_theta", "32\n10\n", prompts + "\n",
       "cannot read the clockwise turn (theta): the input ended"},
  };
  for (const auto& [label, input, out, reason] : unreadable_said) {
    rows.push_back({
        .name = std::string("viewgen_unreadable_says_") + label,
        .program = Program::kViewgen,
        .args = {},
        .input = input,
        .files = {{"GUSH.DAT", "an old gush"}},
        .status = 1,
        .out = exact(out),
        .err = exact("viewgen: " + reason + "\n"),
    });
  }
  // -q does not hide the console lines of a failure, so the error line is expected on standard
  // output next to the reason on standard error.
  rows.push_back({
      .name = "viewgen_folder_missing",
      .program = Program::kViewgen,
      .args = {"-q", "-o", "nowhere/GUSH.DAT"},
      .input = "4 0 0",
      .status = 1,
      .out = contains("ERROR: Cannot create nowhere/GUSH.DAT\n"),
      .err = one_line("nowhere/GUSH.DAT"),
  });
  rows.push_back({
      .name = "viewgen_output_is_folder",
      .program = Program::kViewgen,
      .args = {"-q"},
      .input = "4 0 0",
      .files = {{"GUSH.DAT", "", 0, true}},
      .status = 1,
      .out = contains("ERROR: Cannot create GUSH.DAT\n"),
      .err = one_line("GUSH.DAT: Is a directory"),
  });
  // A gush of radius 64 does not fit in 4096 bytes. The console lines held back by -q come out
  // because the run failed, but without the "Line:" progress, and behind the prompts that were
  // already shown. The 128 lines are 2 x 64.
  rows.push_back({
      .name = "viewgen_disk_full",
      .program = Program::kViewgen,
      .args = {"-q"},
      .input = "64 0 0",
      .files = {{"GUSH.DAT", "@gush4"}},
      .status = 1,
      .out = exact(prompts + "\nRadius = 64, Phi = 0, Theta = 0\n\nCalculating 128 lines\nCompiling data\n"
                             "ERROR: Cannot create GUSH.DAT\n"),
      .err = exact("viewgen: GUSH.DAT: File too large\n"),
      .file_limit = 4096,
  });
  rows.push_back({
      .name = "viewgen_read_only_file",
      .program = Program::kViewgen,
      .args = {"-q"},
      .input = "4 0 0",
      .files = {{"GUSH.DAT", "old gush", 0444}},
      .status = 1,
      .out = contains("ERROR: Cannot create GUSH.DAT\n"),
      .err = one_line("GUSH.DAT"),
      .as_nobody = true,
  });
  // There is no old file, and the folder refuses a new one. The unprivileged user still gets
  // through the dialogue and the calculation before the refusal.
  rows.push_back({
      .name = "viewgen_read_only_folder",
      .program = Program::kViewgen,
      .args = {"-q"},
      .input = "4 0 0",
      .status = 1,
      .out = contains("ERROR: Cannot create GUSH.DAT\n"),
      .err = one_line("GUSH.DAT"),
      .as_nobody = true,
      .folder_mode = 0555,
  });

  // -q: a run that writes its file prints nothing but its prompts; any other
  // outcome prints every line.
  // Answers that come from no terminal end no line: the last prompt's line
  // is ended once the run is over.
  rows.push_back({
      .name = "viewgen_quiet_prompts_only",
      .program = Program::kViewgen,
      .args = {"-q"},
      .input = "4 0 0\n",
      .status = 0,
      .out = exact(prompts + "\n"),
      .err = empty(),
      .changed = {"GUSH.DAT"},
      .result = "@gush4",
  });
  // No prompt is shown, so there is no prompt line to end either: standard output has to be empty
  // to the last byte, where viewgen_quiet_prompts_only expects the prompts and a final line feed.
  rows.push_back({
      .name = "viewgen_quiet_presets",
      .program = Program::kViewgen,
      .args = {"-q", "--radius=4", "--phi", "0", "--th", "0"},
      .status = 0,
      .out = empty(),
      .err = empty(),
      .changed = {"GUSH.DAT"},
      .result = "@gush4",
  });
  rows.push_back({
      .name = "viewgen_quiet_failure_shows_the_lines",
      .program = Program::kViewgen,
      .args = {"-q", "-o", "nowhere/g.dat"},
      .input = "4 0 0\n",
      .status = 1,
      .out = exact(prompts + "\nRadius = 4, Phi = 0, Theta = 0\n\nCalculating 8 lines\nCompiling data\n"
                             "ERROR: Cannot create nowhere/g.dat\n"),
      .err = one_line("nowhere/g.dat"),
  });
  // The end of the input at a prompt ends the prompt's line first.
  rows.push_back({
      .name = "viewgen_input_ends_at_a_prompt",
      .program = Program::kViewgen,
      .args = {"-q"},
      .input = "64 30",
      .status = 1,
      .out = exact(prompts + "\n"),
      .err = exact("viewgen: cannot read the clockwise turn (theta): the input ended\n"),
  });
  // The radius is given by option, so the first question is the tilt, and the message has to name
  // that value. The run ends at the bad word: the prompt for the turn must not appear.
  rows.push_back({
      .name = "viewgen_word_at_a_prompt",
      .program = Program::kViewgen,
      .args = {"--radius", "4"},
      .input = "abc\n",
      .status = 1,
      .out = exact("\nBackward tilt in degrees (phi): \n"),
      .err = exact("viewgen: cannot read the backward tilt (phi): 'abc' is not a whole number\n"),
  });

  // Option forms that must run.
  rows.push_back({
      .name = "viewgen_options_anywhere",
      .program = Program::kViewgen,
      .args = {"--rad", "4", "-qoout.dat", "--phi=0"},
      .input = "0\n",
      .status = 0,
      .out = exact("\nClockwise turn in degrees (theta): \n"),
      .err = empty(),
      .changed = {"out.dat"},
      .result = "@gush4",
  });

  // Outputs that are links (kept, the file they name replaced), long names,
  // devices, FIFOs and folders, through each program.
  const FileSetup dos("dos", Kind::kFolder);
  rows.push_back({
      .name = "viewgen_link_kept",
      .program = Program::kViewgen,
      .args = {"-q"},
      .input = "4 0 0",
      .files = {dos, {"dos/GUSH.DAT", "old gush"}, link_to("GUSH.DAT", "dos/GUSH.DAT")},
      .status = 0,
      .out = any(),
      .err = empty(),
      .changed = {"dos/GUSH.DAT"},
      .result = "@gush4",
  });

  const std::string longest(255, 'n');
  // No old file is laid out here, unlike in mapgen's row for the longest name, so the name is
  // created from nothing.
  rows.push_back({
      .name = "viewgen_longest_name",
      .program = Program::kViewgen,
      .args = {"-o", longest},
      .input = "4 0 0",
      .status = 0,
      .out = contains("Data saved to " + longest),
      .err = empty(),
      .changed = {longest},
      .result = "@gush4",
  });

  // The length in the message is that of the gush, 347, although a device keeps nothing that could
  // be measured afterwards.
  rows.push_back({
      .name = "viewgen_null_device",
      .program = Program::kViewgen,
      .args = {"-o", "/dev/null"},
      .input = "4 0 0",
      .status = 0,
      .out = contains("Data saved to /dev/null, length 347 bytes"),
      .err = empty(),
  });

  const FileSetup fifo("out.fifo", Kind::kFifo);
  rows.push_back({
      .name = "viewgen_fifo",
      .program = Program::kViewgen,
      .args = {"-q", "-o", "out.fifo"},
      .input = "64 30 -45",
      .files = {fifo},
      .status = 0,
      .out = any(),
      .err = empty(),
      .fifo = "out.fifo",
      .fifo_result = "@gush64",
  });

  // Names holding control codes are shown in the shell's $'...' quoting:
  // every message stays one line and sends no codes to the terminal.
  rows.push_back({
      .name = "viewgen_name_with_line_feed",
      .program = Program::kViewgen,
      .args = {"-o", "a\nb"},
      .input = "4 0 0\n",
      .status = 0,
      .out = ends_with("\nData saved to $'a\\nb', length 347 bytes\n"),
      .err = empty(),
      .changed = {"a\nb"},
      .result = "@gush4",
  });
  rows.push_back({
      .name = "viewgen_name_with_escape",
      .program = Program::kViewgen,
      .args = {"-q", "-o", "\033[2J/g"},
      .input = "4 0 0\n",
      .status = 1,
      .out = all_of({ends_with("\nERROR: Cannot create $'\\e[2J/g'\n"), lacks("\033")}),
      .err = exact("viewgen: $'\\e[2J/g': No such file or directory\n"),
  });
  return rows;
}

// planetview: its bad command lines, help and version, each command,
// missing, unreadable and damaged inputs, import, outputs it cannot write,
// -q, the option forms, inputs through "-" and pipes, outputs that are
// links, FIFOs or folders, memory that runs out, and names holding control
// codes.
std::vector<Row> planetview_rows() {
  std::vector<Row> rows;
  // Many rows mark a range from just outside: scale 0 and 9, turn -1 and 256, frames 0 and 257,
  // widths 254, 2049 and 16386. Others join options that exclude one another, such as --seed with
  // a map file or --width with --scale, or hand a command an option that belongs to another. File
  // endings count whatever their case, and on the last part of the path: "out.d/d.Gif" is refused
  // for its ".Gif".
  add_usage_rows(&rows, Program::kPlanetview, "planetview",
                 {{"nothing", {}},
                  {"unknown_command", {"picture"}},
                  {"option_first", {"-o", "x.png", "map"}},
                  {"map_no_output", {"map"}},
                  {"disc_no_output", {"disc"}},
                  {"spin_no_output", {"spin"}},
                  {"output_missing", {"map", "-o"}},
                  {"output_empty", {"map", "--output="}},
                  {"unknown_option", {"map", "-o", "m.png", "--bogus"}},
                  {"scale_zero", {"map", "-o", "m.png", "--scale", "0"}},
                  {"scale_nine", {"map", "-o", "m.png", "--scale", "9"}},
                  {"scale_word", {"map", "-o", "m.png", "--scale=big"}},
                  {"scale_missing", {"map", "-o", "m.png", "--scale"}},
                  {"turn_negative", {"disc", "-o", "d.png", "--turn", "-1"}},
                  {"turn_too_big", {"disc", "-o", "d.png", "--turn", "256"}},
                  {"turn_on_map", {"map", "-o", "m.png", "--turn", "1"}},
                  {"frames_zero", {"spin", "-o", "s.gif", "--frames", "0"}},
                  {"frames_too_many", {"spin", "-o", "s.gif", "--frames", "257"}},
                  {"delay_off_step", {"spin", "-o", "s.gif", "--delay", "15"}},
                  {"delay_too_short", {"spin", "-o", "s.gif", "--delay", "0"}},
                  {"delay_too_long", {"spin", "-o", "s.gif", "--delay", "10010"}},
                  {"frames_on_disc", {"disc", "-o", "d.png", "--frames", "2"}},
                  {"code_on_map", {"map", "-o", "m.png", "--code"}},
                  {"output_on_dump", {"dump", "-o", "x.txt"}},
                  {"too_many_files_map", {"map", "a", "b", "-o", "m.png"}},
                  {"too_many_files_disc", {"disc", "a", "b", "c", "-o", "d.png"}},
                  {"too_many_files_dump", {"dump", "a", "b"}},
                  {"empty_file_name", {"map", "", "-o", "m.png"}},
                  {"png_as_gif", {"map", "-o", "m.gif"}},
                  {"gif_as_png", {"spin", "-o", "s.PNG"}},
                  {"disc_as_gif", {"disc", "-o", "out.d/d.Gif"}},
                  {"both_inputs_dash", {"disc", "-", "-", "-o", "d.png"}},
                  {"value_on_flag", {"map", "-o", "m.png", "--quiet=1"}},
                  {"unknown_in_bundle", {"map", "-qx", "-o", "m.png"}},
                  {"live_seed_and_map", {"live", "--seed", "1", "--map", "TALU.DAT"}},
                  {"live_seed_too_big", {"live", "--seed", "65536"}},
                  {"live_radius_word", {"live", "--radius", "big"}},
                  {"live_bad_key", {"live", "--keys", "left jump"}},
                  {"live_frames_zero", {"live", "--frames", "0"}},
                  {"live_output", {"live", "-o", "x.png"}},
                  {"live_file", {"live", "TALU.DAT"}},
                  {"import_no_picture", {"import"}},
                  {"import_two_pictures", {"import", "a.png", "b.png"}},
                  {"import_sea_level_too_high", {"import", "p.png", "--sea-level", "256"}},
                  {"import_sea_level_word", {"import", "p.png", "--sea-level=sea"}},
                  {"sea_level_on_map", {"map", "-o", "m.png", "--sea-level", "9"}},
                  {"stretch_on_disc", {"disc", "-o", "d.png", "--stretch"}},
                  {"scale_on_import", {"import", "p.png", "--scale", "2"}},
                  {"width_odd", {"map", "--seed", "1", "-o", "m.png", "--width", "2049"}},
                  {"width_too_small", {"map", "--seed", "1", "-o", "m.png", "--width", "254"}},
                  {"width_too_big", {"map", "--seed", "1", "-o", "m.png", "--width", "16386"}},
                  {"width_word", {"map", "--seed", "1", "-o", "m.png", "--width=wide"}},
                  {"width_missing", {"map", "--seed", "1", "-o", "m.png", "--width"}},
                  {"map_seed_and_file", {"map", "TALU.DAT", "--seed", "1", "-o", "m.png"}},
                  {"heights_without_seed", {"map", "-o", "m.png", "--heights"}},
                  {"scale_with_width", {"map", "-o", "m.png", "--width", "512", "--scale", "2"}},
                  {"globe_no_output", {"globe", "--seed", "1"}},
                  {"globe_size_too_big", {"globe", "--seed", "1", "-o", "g.png", "--size", "4097"}},
                  {"globe_size_word", {"globe", "--seed", "1", "-o", "g.png", "--size", "big"}},
                  {"globe_seed_and_file", {"globe", "TALU.DAT", "--seed", "1", "-o", "g.png"}},
                  {"globe_as_gif", {"globe", "--seed", "1", "-o", "g.gif"}}});

  // The exact complaints, for one line of each program.
  rows.push_back({
      .name = "planetview_usage_exact",
      .program = Program::kPlanetview,
      .args = {"map", "-o", "m.png", "--scale", "9"},
      .status = 2,
      .out = empty(),
      .err = exact("planetview: --scale takes a whole number from 1 to 8, not '9'\n"
                   "Try 'planetview map --help' for more information.\n"),
  });
  // 257 lies within the range and is refused for being odd. The picture is half as high as it is
  // wide, so the width has to divide by 2.
  rows.push_back({
      .name = "planetview_usage_width_exact",
      .program = Program::kPlanetview,
      .args = {"map", "--seed", "1", "-o", "m.png", "--width", "257"},
      .status = 2,
      .out = empty(),
      .err = exact("planetview: --width takes a whole number from 256 to 16384 in steps of 2, not '257'\n"
                   "Try 'planetview map --help' for more information.\n"),
  });
  // The first word is the command, whatever follows it.
  rows.push_back({
      .name = "planetview_usage_unknown_command_with_options",
      .program = Program::kPlanetview,
      .args = {"frobnicate", "x.png", "-o", "y.png"},
      .status = 2,
      .out = empty(),
      .err = exact("planetview: unknown command 'frobnicate' (map, globe, disc, spin, dump, live or import)\n"
                   "Try 'planetview --help' for more information.\n"),
  });
  // A command mistyped by a slip is named; a word far from every command
  // gets the list above.
  for (auto [typed, meant] :
       {std::pair{"mpa", "map"}, std::pair{"Live", "live"}, std::pair{"imprt", "import"},
        std::pair{"dics", "disc"}, std::pair{"spin2", "spin"}}) {
    // The slips cover two letters swapped ("mpa", "dics"), a wrong case ("Live"), a letter left
    // out ("imprt") and one too many ("spin2"). The command meant goes into the row's name, so it
    // can stand in this list once; a second slip for the same command would give two tests one
    // name.
    rows.push_back({
        .name = std::string("planetview_usage_did_you_mean_") + meant,
        .program = Program::kPlanetview,
        .args = {typed, "-o", "x.png"},
        .status = 2,
        .out = empty(),
        .err = exact(std::string("planetview: unknown command '") + typed + "'; did you mean '" + meant +
                     "'?\nTry 'planetview --help' for more information.\n"),
    });
  }
  // live refuses a screenshot in another format, as map refuses its picture.
  rows.push_back({
      .name = "planetview_usage_live_screenshot_gif",
      .program = Program::kPlanetview,
      .args = {"live", "--screenshot", "x.gif", "--frames", "1"},
      .status = 2,
      .out = empty(),
      .err = exact("planetview: --screenshot writes a PNG picture: 'x.gif' should end in .png\n"
                   "Try 'planetview live --help' for more information.\n"),
  });

  // Help and version print to standard output and touch nothing.
  rows.push_back({
      .name = "planetview_help_short",
      .program = Program::kPlanetview,
      .args = {"dump", "-h"},
      .status = 0,
      .out = contains("Usage: planetview"),
      .err = empty(),
  });
  // 24 lines, with the 80 columns that lines_at_most checks as well, fit the classic terminal
  // screen. Searching for "\n  live " finds the command at the start of an indented line and not a
  // mention of the word within a sentence.
  rows.push_back({
      .name = "planetview_help",
      .program = Program::kPlanetview,
      .args = {"--help"},
      .status = 0,
      .out = all_of({starts_with("Usage: planetview COMMAND"), contains("\n  live "), lines_at_most(24)}),
      .err = empty(),
  });
  // A command's help is its usage and its options only.
  rows.push_back({
      .name = "planetview_help_of_map",
      .program = Program::kPlanetview,
      .args = {"map", "--help"},
      .status = 0,
      .out = all_of({starts_with("Usage: planetview map "), contains("--scale N"), lacks("--turn"),
                     lacks("--frames"), lines_at_most(24)}),
      .err = empty(),
  });
  // --output must not be in this text because dump takes none: the usage row output_on_dump has
  // "-o" refused.
  rows.push_back({
      .name = "planetview_help_of_dump",
      .program = Program::kPlanetview,
      .args = {"dump", "-h"},
      .status = 0,
      .out = all_of({starts_with("Usage: planetview dump "), contains("--cycles"), lacks("--output")}),
      .err = empty(),
  });
  rows.push_back({
      .name = "planetview_help_of_import",
      .program = Program::kPlanetview,
      .args = {"import", "--help"},
      .status = 0,
      .out = all_of({starts_with("Usage: planetview import "), contains("--sea-level L"), lacks("--scale"),
                     lines_at_most(24)}),
      .err = empty(),
  });
  // A request for help wins over the unknown option in front of it. The same line without -h would
  // end with status 2.
  rows.push_back({
      .name = "planetview_help_after_bad",
      .program = Program::kPlanetview,
      .args = {"map", "--bogus", "-h"},
      .status = 0,
      .out = contains("Usage: planetview"),
      .err = empty(),
  });
  rows.push_back({
      .name = "planetview_version",
      .program = Program::kPlanetview,
      .args = {"--version"},
      .status = 0,
      .out = exact("planetview (planet tools) " PLANET_VERSION "\n"),
      .err = empty(),
  });

  // Each command, missing, unreadable and damaged inputs, and
  // outputs that cannot be written. A failure writes nothing.
  rows.push_back({
      .name = "planetview_map",
      .program = Program::kPlanetview,
      .args = {"map", "-o", "m.png"},
      .files = view_inputs,
      .status = 0,
      .out = contains("m.png: 256 x 128 pixels, "),
      .err = empty(),
      .changed = {"m.png"},
  });
  // The scale multiplies both sides: 256 x 2 = 512 and 128 x 2 = 256. The map file is named here,
  // where the row above leaves it to the default.
  rows.push_back({
      .name = "planetview_map_scaled",
      .program = Program::kPlanetview,
      .args = {"map", "TALU.DAT", "-o", "m.png", "--scale=2"},
      .files = view_inputs,
      .status = 0,
      .out = contains("m.png: 512 x 256 pixels, "),
      .err = empty(),
      .changed = {"m.png"},
  });
  // The folder is empty: with --seed the planet is made by planetview itself and no TALU.DAT is
  // needed. The height follows from the width, 4096 / 2 = 2048.
  rows.push_back({
      .name = "planetview_map_seed_wide",
      .program = Program::kPlanetview,
      .args = {"map", "--seed", "1", "--width", "4096", "-o", "m.png"},
      .status = 0,
      .out = contains("m.png: 4096 x 2048 pixels, "),
      .err = empty(),
      .changed = {"m.png"},
  });
  // 300 is no multiple of the map's 256 columns, so the width is tied to even numbers and not to
  // whole steps of the map.
  rows.push_back({
      .name = "planetview_map_heights",
      .program = Program::kPlanetview,
      .args = {"map", "--seed", "65535", "--width", "300", "--heights", "-o", "h.png"},
      .status = 0,
      .out = contains("h.png: 300 x 150 pixels, "),
      .err = empty(),
      .changed = {"h.png"},
  });
  // A width can be asked of a map file as well as of a seed; 1000 columns give 1000 / 2 = 500
  // rows.
  rows.push_back({
      .name = "planetview_map_file_wide",
      .program = Program::kPlanetview,
      .args = {"map", "TALU.DAT", "--width", "1000", "-o", "m.png"},
      .files = view_inputs,
      .status = 0,
      .out = contains("m.png: 1000 x 500 pixels, "),
      .err = empty(),
      .changed = {"m.png"},
  });
  // Radius, tilt and size are independent here: the picture is 300 pixels square because of
  // --size, whatever the radius of 48.
  rows.push_back({
      .name = "planetview_globe",
      .program = Program::kPlanetview,
      .args = {"globe", "--seed", "7", "--radius", "48", "--phi", "20", "--size", "300", "-o", "g.png"},
      .status = 0,
      .out = contains("g.png: 300 x 300 pixels, "),
      .err = empty(),
      .changed = {"g.png"},
  });
  // The picture is twice the gush's radius on each side, 2 x 4 = 8 pixels. 255 is the highest
  // turn, next to the 256 that the usage rows have refused.
  rows.push_back({
      .name = "planetview_disc",
      .program = Program::kPlanetview,
      .args = {"disc", "-o", "d.png", "--turn", "255"},
      .files = view_inputs,
      .status = 0,
      .out = contains("d.png: 8 x 8 pixels, "),
      .err = empty(),
      .changed = {"d.png"},
  });
  rows.push_back({
      .name = "planetview_disc_replaces",
      .program = Program::kPlanetview,
      .args = {"disc", "-o", "d.png"},
      .files = {{"TALU.DAT", "@map"}, {"GUSH.DAT", "@gush4"}, {"d.png", "old picture"}},
      .status = 0,
      .out = contains("d.png: 8 x 8 pixels, "),
      .err = empty(),
      .changed = {"d.png"},
  });
  // Rows that make pictures have no result to compare. They check that the file is there and which
  // size the console reports, and leave the pixels and frames unread.
  rows.push_back({
      .name = "planetview_spin",
      .program = Program::kPlanetview,
      .args = {"spin", "-o", "s.gif", "--frames", "4", "--delay", "20"},
      .files = view_inputs,
      .status = 0,
      .out = contains("s.gif: 8 x 8 pixels, "),
      .err = empty(),
      .changed = {"s.gif"},
  });
  // dump makes no file: its text on standard output is the product, and with no name given it
  // reads GUSH.DAT.
  rows.push_back({
      .name = "planetview_dump",
      .program = Program::kPlanetview,
      .args = {"dump"},
      .files = view_inputs,
      .status = 0,
      .out = contains("radius 4"),
      .err = empty(),
  });
  rows.push_back({
      .name = "planetview_dump_code",
      .program = Program::kPlanetview,
      .args = {"dump", "--code"},
      .files = view_inputs,
      .status = 0,
      .out = contains("RETF"),
      .err = empty(),
  });
  rows.push_back({
      .name = "planetview_dump_cycles",
      .program = Program::kPlanetview,
      .args = {"dump", "--cycles"},
      .files = view_inputs,
      .status = 0,
      .out = contains("80286 at 12.00 MHz:"),
      .err = empty(),
  });
  // import: a picture becomes the map file, through the saver; a picture it
  // cannot take leaves everything as it was.
  const std::vector<FileSetup> ramp = {{"p.png", "@png-ramp"}, {"TALU.DAT", "old map"}};
  // T.DAT is created while TALU.DAT has to stay "old map", since it is not listed. The bytes
  // expected come from the arithmetic in ramp_map, not from a run of planetview.
  rows.push_back({
      .name = "planetview_import",
      .program = Program::kPlanetview,
      .args = {"import", "p.png", "-o", "T.DAT"},
      .files = ramp,
      .status = 0,
      .out = exact("T.DAT: the map of a 256 x 128 picture\n"),
      .err = empty(),
      .changed = {"T.DAT"},
      .result = "@map-of-ramp",
  });
  // JPEG loses detail, so an exact match asks that every level comes back close enough to stay in
  // its class; the best quality that encode_jpeg works at serves that.
  rows.push_back({
      .name = "planetview_import_jpeg",
      .program = Program::kPlanetview,
      .args = {"import", "ramp.jpg", "-o", "T.DAT"},
      .files = {{"ramp.jpg", "@jpeg-ramp"}},
      .status = 0,
      .out = exact("T.DAT: the map of a 256 x 128 picture\n"),
      .err = empty(),
      .changed = {"T.DAT"},
      .result = "@map-of-ramp",
  });
  // The input has to be the bytes themselves, so ramp_jpeg() is called where a file entry could
  // say "@jpeg-ramp". There is no file name to go by, so the kind of picture has to be told from
  // its bytes.
  rows.push_back({
      .name = "planetview_import_jpeg_from_stdin",
      .program = Program::kPlanetview,
      .args = {"import", "-", "-q"},
      .input = ramp_jpeg(),
      .status = 0,
      .out = empty(),
      .err = empty(),
      .changed = {"TALU.DAT"},
      .result = "@map-of-ramp",
  });
  // Without -o the map goes to TALU.DAT and replaces the "old map" that lies there, so the row
  // shows the default name and the replacement at once.
  rows.push_back({
      .name = "planetview_import_default_name",
      .program = Program::kPlanetview,
      .args = {"import", "p.png"},
      .files = ramp,
      .status = 0,
      .out = exact("TALU.DAT: the map of a 256 x 128 picture\n"),
      .err = empty(),
      .changed = {"TALU.DAT"},
      .result = "@map-of-ramp",
  });
  rows.push_back({
      .name = "planetview_import_quiet",
      .program = Program::kPlanetview,
      .args = {"import", "-q", "p.png"},
      .files = ramp,
      .status = 0,
      .out = empty(),
      .err = empty(),
      .changed = {"TALU.DAT"},
      .result = "@map-of-ramp",
  });
  rows.push_back({
      .name = "planetview_import_from_stdin",
      .program = Program::kPlanetview,
      .args = {"import", "-"},
      .input = ramp_png(),
      .status = 0,
      .out = exact("TALU.DAT: the map of a 256 x 128 picture\n"),
      .err = empty(),
      .changed = {"TALU.DAT"},
      .result = "@map-of-ramp",
  });
  // The map itself takes standard output, so the usual line about it must not be mixed in; exact()
  // compares all 32768 bytes. changed is empty, so TALU.DAT keeps its old content.
  rows.push_back({
      .name = "planetview_import_to_stdout",
      .program = Program::kPlanetview,
      .args = {"import", "p.png", "-o", "-"},
      .files = ramp,
      .status = 0,
      .out = exact(ramp_map()),
      .err = empty(),
  });
  // The bytes for a sea level are not worked out here. "@a-map" asks for the right length and for
  // classes within their range, which a level that ran past either end would break.
  rows.push_back({
      .name = "planetview_import_sea_level",
      .program = Program::kPlanetview,
      .args = {"import", "p.png", "--sea-level", "128"},
      .files = ramp,
      .status = 0,
      .out = any(),
      .err = empty(),
      .changed = {"TALU.DAT"},
      .result = "@a-map",
  });
  // The same picture without --stretch is refused in the row planetview_import_not_two_to_one.
  rows.push_back({
      .name = "planetview_import_stretch",
      .program = Program::kPlanetview,
      .args = {"import", "w.png", "--stretch"},
      .files = {{"w.png", "@png-300x200"}},
      .status = 0,
      .out = exact("TALU.DAT: the map of a 300 x 200 picture\n"),
      .err = empty(),
      .changed = {"TALU.DAT"},
      .result = "@a-map",
  });
  // A round trip: planetview drew the heights of seed 65517 as a picture, and importing that
  // picture has to give the very bytes that mapgen writes for the seed.
  rows.push_back({
      .name = "planetview_import_heights_one_sided",
      .program = Program::kPlanetview,
      .args = {"import", "h.png", "-o", "T.DAT"},
      .files = {{"h.png", "@heights-65517"}},
      .status = 0,
      .out = exact("T.DAT: the map of a 256 x 128 picture\n"),
      .err = empty(),
      .changed = {"T.DAT"},
      .result = "@map-65517",
  });
  rows.push_back({
      .name = "planetview_disc_of_imported",
      .program = Program::kPlanetview,
      .args = {"disc", "-o", "d.png"},
      .files = {{"TALU.DAT", "@map-of-ramp"}, {"GUSH.DAT", "@gush4"}},
      .status = 0,
      .out = contains("d.png: 8 x 8 pixels, "),
      .err = empty(),
      .changed = {"d.png"},
  });
  struct BadPicture {
    const char* label;
    std::string content;
    // The whole line on standard error without its line feed, the program's name included, and so
    // stricter than the part of a line in BadInput.
    const char* what;
  };
  // The file is called p.png in all of these rows, JPEG contents included, and yet the complaint
  // speaks of a JPEG picture: the kind is told by the content and not by the name. Plain text, an
  // empty file and a GIF all get the same words.
  const std::vector<BadPicture> bad_pictures = {
      {"text", "hello\n", "planetview: p.png: not a picture import reads (PNG or JPEG)"},
      {"empty", "", "planetview: p.png: not a picture import reads (PNG or JPEG)"},
      {"gif", "@gif", "planetview: p.png: not a picture import reads (PNG or JPEG)"},
      {"past_palette", "@png-past-palette",
       "planetview: p.png: a damaged PNG picture: a palette index past the palette"},
      {"jpeg_damaged", "@jpeg-ramp-cut", "planetview: p.png: a damaged JPEG picture: the file ends early"},
      {"jpeg_huge", "@jpeg-huge",
       "planetview: p.png: 60000 x 30000 pixels, more than import reads (at most 65536 wide and 268435456 "
       "in all)"},
      {"damaged", "@png-ramp-cut", "planetview: p.png: a damaged PNG picture: the file ends early"},
      {"one_pixel", "@png-1x1", "planetview: p.png: 1 x 1 pixels, too few for a map (at least 2 x 1)"},
      {"huge", "@png-huge",
       "planetview: p.png: 100000 x 50000 pixels, more than import reads (at most 65536 wide and 268435456 "
       "in all)"},
      {"not_two_to_one", "@png-300x200",
       "planetview: p.png: 300 x 200 pixels, not twice as wide as high (--stretch takes it all the same)"},
  };
  for (const BadPicture& bad : bad_pictures) {
    // TALU.DAT is where a good picture's map would go. It has to stay "old map", so a refused
    // picture must not have reached it.
    rows.push_back({
        .name = std::string("planetview_import_") + bad.label,
        .program = Program::kPlanetview,
        .args = {"import", "p.png"},
        .files = {{"p.png", bad.content}, {"TALU.DAT", "old map"}},
        .status = 1,
        .out = empty(),
        .err = exact(std::string(bad.what) + "\n"),
    });
  }
  rows.push_back({
      .name = "planetview_import_missing",
      .program = Program::kPlanetview,
      .args = {"import", "p.png"},
      .status = 1,
      .out = empty(),
      .err = exact("planetview: p.png: cannot open: No such file or directory\n"),
  });
  rows.push_back({
      .name = "planetview_import_folder_missing",
      .program = Program::kPlanetview,
      .args = {"import", "p.png", "-o", "no/T.DAT"},
      .files = ramp,
      .status = 1,
      .out = empty(),
      .err = one_line("no/T.DAT: cannot write"),
  });
  // 1024 bytes are too few for a map, so the picture is read well and the saving fails. Standard
  // output has to be empty: the line that reports success may not come before the file is in
  // place.
  rows.push_back({
      .name = "planetview_import_disk_full",
      .program = Program::kPlanetview,
      .args = {"import", "p.png"},
      .files = ramp,
      .status = 1,
      .out = empty(),
      .err = one_line("TALU.DAT: cannot write"),
      .file_limit = 1024,
  });

  struct BadInput {
    const char* label;
    std::vector<std::string> args;
    std::vector<FileSetup> files;
    // A part that has to stand in the single line on standard error; most entries name the file
    // and the beginning of the reason.
    const char* what;
  };
  // /dev/zero never ends, so a reader that wanted the whole file first would not come back;
  // reading has to stop past the limit, 32768 bytes for a map and 65502 for a gush. A cut gush is
  // reported at offset 200, its own length. A map and a gush taken for one another get a hint at
  // the mix-up, and "@map-zero" fails at its first byte because 0 is no height class.
  const std::vector<BadInput> bad_inputs = {
      {"map_missing", {"disc", "-o", "d.png"}, {{"GUSH.DAT", "@gush4"}}, "TALU.DAT: cannot open"},
      {"map_100_bytes", {"map", "-o", "m.png"}, {{"TALU.DAT", "@map-100"}}, "TALU.DAT: 100 bytes"},
      {"map_empty", {"map", "-o", "m.png"}, {{"TALU.DAT", ""}}, "TALU.DAT: 0 bytes"},
      {"map_one_too_long",
       {"map", "-o", "m.png"},
       {{"TALU.DAT", "@map-long"}},
       "TALU.DAT: more than 32768 bytes"},
      {"map_is_gush",
       {"map", "-o", "m.png"},
       {{"TALU.DAT", "@gush4"}},
       "TALU.DAT: 347 bytes, a map file holds exactly 32768 (it looks like a gush file)"},
      {"map_from_dev_zero", {"map", "/dev/zero", "-o", "m.png"}, {}, "/dev/zero: more than 32768 bytes"},
      {"map_no_height_class",
       {"disc", "-o", "d.png"},
       {{"TALU.DAT", "@map-zero"}, {"GUSH.DAT", "@gush4"}},
       "TALU.DAT: offset 0"},
      {"map_is_folder", {"map", "-o", "m.png"}, {{"TALU.DAT", "", 0, true}}, "TALU.DAT"},
      {"map_truncated_for_spin",
       {"spin", "-o", "s.gif"},
       {{"TALU.DAT", "@map-100"}, {"GUSH.DAT", "@gush4"}},
       "TALU.DAT: 100 bytes"},
      {"gush_missing", {"disc", "-o", "d.png"}, {{"TALU.DAT", "@map"}}, "GUSH.DAT: cannot open"},
      {"gush_empty", {"disc", "-o", "d.png"}, {{"TALU.DAT", "@map"}, {"GUSH.DAT", ""}}, "GUSH.DAT: offset 0"},
      {"gush_truncated",
       {"disc", "-o", "d.png"},
       {{"TALU.DAT", "@map"}, {"GUSH.DAT", "@gush4-short"}},
       "GUSH.DAT: offset 200"},
      {"gush_bad_opcode",
       {"spin", "-o", "s.gif"},
       {{"TALU.DAT", "@map"}, {"GUSH.DAT", "@gush4-opcode"}},
       "GUSH.DAT: offset 13: byte 0x90 begins no gush instruction"},
      {"gush_bad_jump", {"dump"}, {{"GUSH.DAT", "@gush4-jump"}}, "GUSH.DAT: offset"},
      {"gush_huge", {"dump"}, {{"GUSH.DAT", "@gush-huge"}}, "GUSH.DAT: more than 65502 bytes"},
      {"gush_from_dev_zero", {"dump", "/dev/zero"}, {}, "/dev/zero: more than 65502 bytes"},
      {"gush_is_map",
       {"disc", "-o", "d.png"},
       {{"TALU.DAT", "@map"}, {"GUSH.DAT", "@map"}},
       "(32768 bytes: it looks like a map file)"},
      {"gush_is_folder", {"dump"}, {{"GUSH.DAT", "", 0, true}}, "GUSH.DAT"},
  };
  for (const BadInput& bad : bad_inputs) {
    // Nothing is listed as changed, so the picture that -o names must not be left behind, not even
    // empty, when an input turns out bad.
    rows.push_back({
        .name = std::string("planetview_input_") + bad.label,
        .program = Program::kPlanetview,
        .args = bad.args,
        .files = bad.files,
        .status = 1,
        .out = empty(),
        .err = one_line(bad.what),
    });
  }
  rows.push_back({
      .name = "planetview_folder_missing",
      .program = Program::kPlanetview,
      .args = {"map", "-o", "nowhere/m.png"},
      .files = view_inputs,
      .status = 1,
      .out = empty(),
      .err = one_line("nowhere/m.png: cannot write"),
  });
  // The name "out" has no ending that could be refused beforehand, so it is the system's own
  // reason, a folder in the way, that has to come through.
  rows.push_back({
      .name = "planetview_output_is_folder",
      .program = Program::kPlanetview,
      .args = {"disc", "-o", "out"},
      .files = {{"TALU.DAT", "@map"}, {"GUSH.DAT", "@gush4"}, {"out", "", 0, true}},
      .status = 1,
      .out = empty(),
      .err = one_line("out: cannot write: Is a directory"),
  });
  rows.push_back({
      .name = "planetview_disk_full",
      .program = Program::kPlanetview,
      .args = {"map", "-o", "m.png"},
      .files = {{"TALU.DAT", "@map"}, {"m.png", "old picture"}},
      .status = 1,
      .out = empty(),
      .err = one_line("m.png: cannot write"),
      .file_limit = 1024,
  });
  // This picture outgrows 70000 bytes, so the write fails late, after much of it has gone through.
  // The old picture has to be whole even then.
  rows.push_back({
      .name = "planetview_disk_full_wide_map",
      .program = Program::kPlanetview,
      .args = {"map", "--seed", "1", "--width", "2048", "-o", "m.png"},
      .files = {{"m.png", "old picture"}},
      .status = 1,
      .out = empty(),
      .err = one_line("m.png: cannot write"),
      .file_limit = 70000,
  });
  // 64 frames of a radius-64 planet at scale 4 make a far larger file than the rows before, under
  // the same limit. Here, too, the old file's three bytes must remain.
  rows.push_back({
      .name = "planetview_disk_full_large",
      .program = Program::kPlanetview,
      .args = {"spin", "-o", "s.gif", "--frames", "64", "--scale", "4"},
      .files = {{"TALU.DAT", "@map"}, {"GUSH.DAT", "@gush64"}, {"s.gif", "old"}},
      .status = 1,
      .out = empty(),
      .err = one_line("s.gif: cannot write"),
      .file_limit = 70000,
  });
  rows.push_back({
      .name = "planetview_read_only_file",
      .program = Program::kPlanetview,
      .args = {"map", "-o", "m.png"},
      .files = {{"TALU.DAT", "@map"}, {"m.png", "old picture", 0444}},
      .status = 1,
      .out = empty(),
      .err = one_line("m.png: cannot write"),
      .as_nobody = true,
  });
  rows.push_back({
      .name = "planetview_read_only_folder",
      .program = Program::kPlanetview,
      .args = {"map", "-o", "m.png"},
      .files = view_inputs,
      .status = 1,
      .out = empty(),
      .err = one_line("m.png: cannot write"),
      .as_nobody = true,
      .folder_mode = 0555,
  });
  rows.push_back({
      .name = "planetview_read_only_wide_map",
      .program = Program::kPlanetview,
      .args = {"map", "--seed", "1", "--width", "2048", "-o", "m.png"},
      .files = {{"m.png", "old picture", 0444}},
      .status = 1,
      .out = empty(),
      .err = one_line("m.png: cannot write"),
      .as_nobody = true,
  });
  rows.push_back({
      .name = "planetview_read_only_large",
      .program = Program::kPlanetview,
      .args = {"spin", "-o", "s.gif", "--frames", "64", "--scale", "4"},
      .files = {{"TALU.DAT", "@map"}, {"GUSH.DAT", "@gush64"}, {"s.gif", "old", 0444}},
      .status = 1,
      .out = empty(),
      .err = one_line("s.gif: cannot write"),
      .as_nobody = true,
  });
  // lay_out passes over a mode of 0 for folders but applies it to files, so this map really has no
  // permission bits. The run must be unprivileged, since root would read the file regardless; the
  // test itself, being root then, can still take its snapshots.
  rows.push_back({
      .name = "planetview_unreadable_input",
      .program = Program::kPlanetview,
      .args = {"map", "-o", "m.png"},
      .files = {{"TALU.DAT", "@map", 0000}},
      .status = 1,
      .out = empty(),
      .err = one_line("TALU.DAT: cannot open"),
      .as_nobody = true,
  });

  // -q: a run that writes its file prints nothing but its prompts; any other
  // outcome prints every line.
  rows.push_back({
      .name = "planetview_quiet",
      .program = Program::kPlanetview,
      .args = {"disc", "-qo", "d.png", "--tu=3", "--sc", "2"},
      .files = view_inputs,
      .status = 0,
      .out = empty(),
      .err = empty(),
      .changed = {"d.png"},
  });
  rows.push_back({
      .name = "planetview_quiet_failure",
      .program = Program::kPlanetview,
      .args = {"map", "-q", "-o", "m.png"},
      .files = {{"TALU.DAT", "@map-100"}},
      .status = 1,
      .out = empty(),
      .err = one_line("TALU.DAT: 100 bytes"),
  });

  // Option forms that must run.
  rows.push_back({
      .name = "planetview_spin_abbreviated",
      .program = Program::kPlanetview,
      .args = {"spin", "--fr", "2", "--de=20", "-o", "S.GIF", "--", "TALU.DAT"},
      .files = view_inputs,
      .status = 0,
      .out = contains("S.GIF: 8 x 8 pixels"),
      .err = empty(),
      .changed = {"S.GIF"},
  });
  // A name is refused when its ending stands for another format, as in the usage row png_as_gif,
  // but not for having no ending.
  rows.push_back({
      .name = "planetview_output_without_extension",
      .program = Program::kPlanetview,
      .args = {"map", "-o", "picture"},
      .files = view_inputs,
      .status = 0,
      .out = contains("picture: 256 x 128 pixels"),
      .err = empty(),
      .changed = {"picture"},
  });

  // "-" and streams on the input side: read to the end, never sought.
  rows.push_back({
      .name = "planetview_picture_to_stdout",
      .program = Program::kPlanetview,
      .args = {"map", "-o", "-"},
      .files = view_inputs,
      .status = 0,
      .out = contains("\x89PNG\r\n"),
      .err = contains("standard output: 256 x 128 pixels, "),
  });
  // "-qo-" joins -q with -o and gives -o the value "-". The picture takes standard output, so the
  // line about its size belongs on standard error, and -q leaves that out too.
  rows.push_back({
      .name = "planetview_quiet_picture_to_stdout",
      .program = Program::kPlanetview,
      .args = {"spin", "-qo-", "--frames=2"},
      .files = view_inputs,
      .status = 0,
      .out = contains("GIF89a"),
      .err = empty(),
  });
  struct Piped {
    const char* label;
    std::vector<std::string> args;
    // A token of content_of, looked up when the rows are made below; an empty string gives a pipe
    // that ends at once.
    std::string input;
    int status;
    TextCheck err;
    std::vector<std::string> changed = {};
  };
  // /dev/stdin reaches the same pipe by a file name, so even an input that has a name may be one
  // that cannot be sought. Where the size is wrong, the message has to say "standard input" in the
  // place of a file's name.
  const std::vector<Piped> piped = {
      {"map_from_dash", {"map", "-", "-o", "m.png"}, "@map", 0, empty(), {"m.png"}},
      {"map_from_dev_stdin", {"map", "/dev/stdin", "-o", "m.png"}, "@map", 0, empty(), {"m.png"}},
      {"gush_from_dash", {"disc", "TALU.DAT", "-", "-o", "d.png"}, "@gush4", 0, empty(), {"d.png"}},
      {"dump_from_dash", {"dump", "-"}, "@gush4", 0, empty(), {}},
      {"map_short_from_pipe",
       {"map", "-", "-o", "m.png"},
       "@map-100",
       1,
       one_line("planetview: standard input: 100 bytes, a map file holds exactly 32768"),
       {}},
      {"map_long_from_pipe",
       {"map", "-", "-o", "m.png"},
       "@map-long",
       1,
       one_line("planetview: standard input: more than 32768 bytes"),
       {}},
      {"map_empty_pipe", {"map", "-", "-o", "m.png"}, "", 1, one_line("standard input: 0 bytes"), {}},
      {"gush_is_map_from_pipe", {"dump", "-"}, "@map", 1, one_line("it looks like a map file"), {}},
  };
  for (const Piped& pipe_case : piped) {
    // A good map and a good gush lie in the folder under their default names. The failing rows
    // therefore also show that the pipe was read: TALU.DAT or GUSH.DAT would have given no
    // complaint.
    rows.push_back({
        .name = std::string("planetview_piped_") + pipe_case.label,
        .program = Program::kPlanetview,
        .args = pipe_case.args,
        .input = content_of(pipe_case.input),
        .files = view_inputs,
        .status = pipe_case.status,
        .out = any(),
        .err = pipe_case.err,
        .changed = pipe_case.changed,
        .input_piped = true,
    });
  }

  // Outputs that are links (kept, the file they name replaced), long names,
  // devices, FIFOs and folders, through each program.
  rows.push_back({
      .name = "planetview_link_kept",
      .program = Program::kPlanetview,
      .args = {"map", "-o", "m.png"},
      .files = {view_inputs[0],
                FileSetup("pics", Kind::kFolder),
                {"pics/m.png", "old picture"},
                link_to("m.png", "pics/m.png")},
      .status = 0,
      .out = contains("m.png: 256 x 128 pixels"),
      .err = empty(),
      .changed = {"pics/m.png"},
  });

  // 251 letters and the 4 of ".png" make 255 bytes, the longest name, while the ending stays one
  // that map accepts.
  rows.push_back({
      .name = "planetview_longest_name",
      .program = Program::kPlanetview,
      .args = {"map", "-o", std::string(251, 'n') + ".png"},
      .files = view_inputs,
      .status = 0,
      .out = contains(" 256 x 128 pixels"),
      .err = empty(),
      .changed = {std::string(251, 'n') + ".png"},
  });

  rows.push_back({
      .name = "planetview_null_device",
      .program = Program::kPlanetview,
      .args = {"map", "-o", "/dev/null"},
      .files = view_inputs,
      .status = 0,
      .out = contains("/dev/null: 256 x 128 pixels"),
      .err = empty(),
  });

  // The FIFO carries the picture's name. "@png" is known to EndsAsStated alone and not to
  // content_of; it compares the 8 bytes of the PNG signature and nothing behind them.
  rows.push_back({
      .name = "planetview_fifo",
      .program = Program::kPlanetview,
      .args = {"map", "-o", "m.png"},
      .input = "64 30 -45",
      .files = {view_inputs[0], FileSetup("m.png", Kind::kFifo)},
      .status = 0,
      .out = any(),
      .err = empty(),
      .fifo = "m.png",
      .fifo_result = "@png",
  });
  // The link would be followed to a plain file, but it leads to a folder, which no picture can
  // replace. Link and folder both have to stay.
  rows.push_back({
      .name = "planetview_output_is_folder_link",
      .program = Program::kPlanetview,
      .args = {"map", "-o", "m.png"},
      .files = {view_inputs[0], FileSetup("pics", Kind::kFolder), link_to("m.png", "pics")},
      .status = 1,
      .out = empty(),
      .err = one_line("m.png: cannot write: Is a directory"),
  });

  // Memory that runs out: one line, status 1, the old file as it was. The
  // programs start in some 24 MB of address space; this spin's GIF alone
  // is 32 MB, so 40 MB leave room on either side.
  constexpr long kKilobyte = 1024;
  // A frame of the radius-64 gush is 128 pixels wide, and scale 8 makes it 1024 x 1024. 256 such
  // frames are 268435456 pixels, the most that these options allow for this gush.
  const std::vector<std::string> big_spin = {"spin", "TALU.DAT", "GUSH.DAT", "--frames",
                                             "256",  "--scale",  "8"};
  for (auto [label, output] : {std::pair{"file", "big.gif"}, std::pair{"stdout", "-"}}) {
    std::vector<std::string> args = big_spin;
    args.insert(args.end(), {"-o", output});
    // The limit is 40000 x 1024 = 40960000 bytes. big.gif is present in both rows and must stay,
    // and when the GIF goes to "-" no part of it may have reached standard output before the
    // memory ran out.
    rows.push_back({
        .name = std::string("planetview_out_of_memory_spin_") + label,
        .program = Program::kPlanetview,
        .args = args,
        .files = {{"TALU.DAT", "@map"}, {"GUSH.DAT", "@gush64"}, {"big.gif", "old picture"}},
        .status = 1,
        .out = empty(),
        .err = exact("planetview: out of memory\n"),
        .address_limit = 40000 * kKilobyte,
    });
  }
  // The widest map's grid alone is 256 MB.
  rows.push_back({
      .name = "planetview_out_of_memory_wide_map",
      .program = Program::kPlanetview,
      .args = {"map", "--seed", "1", "--width", "16384", "--heights", "-o", "big.png"},
      .files = {{"big.png", "old picture"}},
      .status = 1,
      .out = empty(),
      .err = exact("planetview: out of memory\n"),
      .address_limit = 40000 * kKilobyte,
  });

  // Names holding control codes are shown in the shell's $'...' quoting:
  // every message stays one line and sends no codes to the terminal.
  rows.push_back({
      .name = "planetview_name_with_line_feed",
      .program = Program::kPlanetview,
      .args = {"map", "-o", "a\nb.png"},
      .files = {{"TALU.DAT", "@map"}},
      .status = 0,
      .out = all_of({starts_with("$'a\\nb.png': 256 x 128 pixels, "), one_line(" bytes")}),
      .err = empty(),
      .changed = {"a\nb.png"},
  });
  // The whole file name is an escape sequence. The complaint has to show it in quoted form, and
  // exact() leaves no room for a raw escape byte.
  rows.push_back({
      .name = "planetview_name_with_escape",
      .program = Program::kPlanetview,
      .args = {"dump", "\033[2J"},
      .status = 1,
      .out = empty(),
      .err = exact("planetview: $'\\e[2J': cannot open: No such file or directory\n"),
  });
  rows.push_back({
      .name = "planetview_import_name_with_line_feed",
      .program = Program::kPlanetview,
      .args = {"import", "a\nb.png"},
      .status = 1,
      .out = empty(),
      .err = exact("planetview: $'a\\nb.png': cannot open: No such file or directory\n"),
  });
  return rows;
}

// What the three programs do alike: the same fault in the same words, a
// bad word holding a line feed kept to one line, and standard output closed,
// full or a pipe its reader left.
std::vector<Row> rows_of_every_program() {
  std::vector<Row> rows;
  // The same fault gets the same words from every program.
  for (auto [program, name, args] :
       {std::tuple{Program::kMapgen, "mapgen", std::vector<std::string>{"--seed", "x"}},
        std::tuple{Program::kPlanetview, "planetview", std::vector<std::string>{"live", "--seed", "x"}}}) {
    // help_of gives "mapgen" for the first entry and "planetview live" for the second, so the
    // complaint is the same to the letter and only the name in front and the hint differ.
    rows.push_back({
        .name = std::string(name) + "_usage_same_seed_fault",
        .program = program,
        .args = args,
        .status = 2,
        .out = empty(),
        .err = exact(std::string(name) + ": --seed takes a whole number from 0 to 65535, not 'x'\nTry '" +
                     help_of(program, name, args) + " --help' for more information.\n"),
    });
  }
  for (auto [program, name, args] :
       {std::tuple{Program::kViewgen, "viewgen", std::vector<std::string>{"--radius", "big"}},
        std::tuple{Program::kPlanetview, "planetview",
                   std::vector<std::string>{"live", "--radius", "big"}}}) {
    rows.push_back({
        .name = std::string(name) + "_usage_same_radius_fault",
        .program = program,
        .args = args,
        .status = 2,
        .out = empty(),
        .err = exact(std::string(name) + ": --radius takes a whole number, not 'big'\nTry '" +
                     help_of(program, name, args) + " --help' for more information.\n"),
    });
  }
  for (auto [program, name, args] :
       {std::tuple{Program::kMapgen, "mapgen", std::vector<std::string>{"-o", ""}},
        std::tuple{Program::kViewgen, "viewgen", std::vector<std::string>{"-o", ""}},
        std::tuple{Program::kPlanetview, "planetview", std::vector<std::string>{"map", "-o", ""}}}) {
    // The option is typed as -o in all three command lines, and the complaint calls it --output in
    // all three.
    rows.push_back({
        .name = std::string(name) + "_usage_same_empty_output",
        .program = program,
        .args = args,
        .status = 2,
        .out = empty(),
        .err = exact(std::string(name) + ": --output takes a file name, not ''\nTry '" +
                     help_of(program, name, args) + " --help' for more information.\n"),
    });
  }
  // A bad word is quoted in the complaint; one holding a line feed must not
  // break it into two lines.
  for (auto [program, name, word] :
       {std::tuple{Program::kMapgen, "mapgen", "--x\ny"}, std::tuple{Program::kViewgen, "viewgen", "--x\ny"},
        std::tuple{Program::kPlanetview, "planetview", "map\nx"}}) {
    // usage_error wants one line of complaint and then the hint at once, so a raw line feed out of
    // the word would push the hint down by a line and fail. "map\nx" is not the command map, so
    // the general hint, with the program's name alone, is right for planetview as well.
    rows.push_back({
        .name = std::string(name) + "_usage_line_feed_in_word",
        .program = program,
        .args = {word},
        .status = 2,
        .out = empty(),
        .err = usage_error(name),
    });
  }

  // Standard output. Where it carries the console lines beside a file, the
  // file is made whole and the status is the file's, whatever became of the
  // lines; where it is the product, its loss is a failure, except that a
  // reader that went away ends the run quietly by SIGPIPE, as pipelines expect.
  struct Stream {
    const char* label;
    Program program;
    std::vector<std::string> args;
    std::string input;
    OutputTarget output;
    int status;
    TextCheck err;
    std::vector<std::string> changed;
    std::string result = "";
  };
  const std::string full = "standard output: No space left on device";
  // SIGPIPE is signal 13 on Linux, so this is 128 + 13 = 141. A program that caught the failed
  // write and reported an error would end with 1 instead.
  const int closed_pipe = kSignalStatusBase + SIGPIPE;
  // Where a file is the product, the status is 0 either way: a full device adds one line on
  // standard error, a closed pipe adds nothing. Where standard output is the product, as for help,
  // version, dump or a picture to "-", a full device gives 1 and a closed pipe 141.
  // mapgen_quiet_full prints nothing, so it has nothing to lose and stays silent. An input that
  // ends too early is still a failure of its own, with status 1, behind a closed pipe.
  const std::vector<Stream> streams = {
      {"mapgen_closed_pipe",
       Program::kMapgen,
       {"--seed", "7"},
       "",
       OutputTarget::kClosedPipe,
       0,
       empty(),
       {"TALU.DAT"},
       "@map"},
      {"mapgen_full",
       Program::kMapgen,
       {"--seed", "7"},
       "",
       OutputTarget::kFull,
       0,
       one_line(full),
       {"TALU.DAT"},
       "@map"},
      {"mapgen_quiet_full",
       Program::kMapgen,
       {"-q", "--seed", "7"},
       "",
       OutputTarget::kFull,
       0,
       empty(),
       {"TALU.DAT"},
       "@map"},
      {"mapgen_help_full",
       Program::kMapgen,
       {"--help"},
       "",
       OutputTarget::kFull,
       1,
       one_line("mapgen: " + full),
       {}},
      {"mapgen_version_closed_pipe",
       Program::kMapgen,
       {"--version"},
       "",
       OutputTarget::kClosedPipe,
       closed_pipe,
       empty(),
       {}},
      {"viewgen_closed_pipe",
       Program::kViewgen,
       {},
       "4 0 0\n",
       OutputTarget::kClosedPipe,
       0,
       empty(),
       {"GUSH.DAT"},
       "@gush4"},
      {"viewgen_full",
       Program::kViewgen,
       {},
       "4 0 0\n",
       OutputTarget::kFull,
       0,
       one_line(full),
       {"GUSH.DAT"},
       "@gush4"},
      {"viewgen_closed_pipe_input_ended",
       Program::kViewgen,
       {},
       "4 0",
       OutputTarget::kClosedPipe,
       1,
       one_line("the input ended"),
       {}},
      {"viewgen_help_closed_pipe",
       Program::kViewgen,
       {"--help"},
       "",
       OutputTarget::kClosedPipe,
       closed_pipe,
       empty(),
       {}},
      {"viewgen_version_full",
       Program::kViewgen,
       {"--version"},
       "",
       OutputTarget::kFull,
       1,
       one_line("viewgen: " + full),
       {}},
      {"planetview_dump_full",
       Program::kPlanetview,
       {"dump"},
       "",
       OutputTarget::kFull,
       1,
       one_line("planetview: " + full),
       {}},
      {"planetview_dump_closed_pipe",
       Program::kPlanetview,
       {"dump", "--code"},
       "",
       OutputTarget::kClosedPipe,
       closed_pipe,
       empty(),
       {}},
      {"planetview_help_full",
       Program::kPlanetview,
       {"-h"},
       "",
       OutputTarget::kFull,
       1,
       one_line("planetview: " + full),
       {}},
      {"planetview_version_closed_pipe",
       Program::kPlanetview,
       {"--version"},
       "",
       OutputTarget::kClosedPipe,
       closed_pipe,
       empty(),
       {}},
      {"planetview_picture_to_full",
       Program::kPlanetview,
       {"map", "-o", "-"},
       "",
       OutputTarget::kFull,
       1,
       one_line("planetview: standard output: cannot write: No space left on device"),
       {}},
      {"planetview_picture_to_closed_pipe",
       Program::kPlanetview,
       {"disc", "-o", "-"},
       "",
       OutputTarget::kClosedPipe,
       closed_pipe,
       empty(),
       {}},
      {"planetview_picture_file_closed_pipe",
       Program::kPlanetview,
       {"map", "-o", "m.png"},
       "",
       OutputTarget::kClosedPipe,
       0,
       empty(),
       {"m.png"}},
      {"planetview_picture_file_full",
       Program::kPlanetview,
       {"map", "-o", "m.png"},
       "",
       OutputTarget::kFull,
       0,
       one_line(full),
       {"m.png"}},
  };
  for (const Stream& stream : streams) {
    // planetview's commands need a map and a gush, so those rows start with both; mapgen and
    // viewgen start in an empty folder. These runs do not capture standard output, so there is no
    // text to compare and any() leaves it open.
    rows.push_back({
        .name = std::string("stdout_") + stream.label,
        .program = stream.program,
        .args = stream.args,
        .input = stream.input,
        .files = stream.program == Program::kPlanetview ? view_inputs : std::vector<FileSetup>{},
        .status = stream.status,
        .out = any(),
        .err = stream.err,
        .changed = stream.changed,
        .result = stream.result,
        .output = stream.output,
    });
  }
  return rows;
}

std::vector<Row> make_rows() {
  std::vector<Row> rows;
  // The order of the groups decides nothing but the order of the tests. The names have to be
  // unique across all four groups together.
  for (const std::vector<Row>& group :
       {mapgen_rows(), viewgen_rows(), planetview_rows(), rows_of_every_program()})
    rows.insert(rows.end(), group.begin(), group.end());
  return rows;
}

// gtest finds this by its argument's type and prints the row's name in listings and failures.
// Without it the raw bytes of the Row would be shown.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class EndToEnd : public testing::TestWithParam<Row> {};

// The steps depend on their order: lay out the files, set the folder's mode, take the first
// snapshot, start the FIFO's reader, run, open the folder again, collect the reader, compare. The
// snapshot comes after all preparations, so that it holds what the program finds and every later
// difference is the program's doing.
TEST_P(EndToEnd, EndsAsStated) {
  const Row& row = GetParam();
  std::string reason;
  if (row.as_nobody && !can_run_as_nobody(&reason))
    GTEST_SKIP() << "needs a run as an unprivileged user: " << reason;
  if (row.address_limit != kNoAddressLimit && !kAddressLimitWorks)
    GTEST_SKIP() << "AddressSanitizer reserves more address space at start than the row's limit allows";

  ScratchFolder folder;
  lay_out(folder.root(), row.files);
  // The mode comes after lay_out, so a folder that is to be read-only can still be filled first.
  chmod(folder.root().c_str(), row.folder_mode);
  Snapshot before = take_snapshot(folder.root());

  // Filled by position, so this list has to follow the order of RunRequest's members. Two flags or
  // two limits exchanged would still compile and quietly run something else.
  RunRequest request{program_path(row.program),
                     row.args,
                     row.input,
                     row.as_nobody,
                     row.file_limit,
                     row.output,
                     row.input_piped,
                     row.address_limit};
  std::optional<FifoReader> reader;
  // emplace builds the reader inside the optional, where its thread's pointer to it stays right.
  // It is started before the run, because a program that finds no reader at the FIFO gives up
  // after a short wait.
  if (!row.fifo.empty())
    reader.emplace(folder.root() / row.fifo);
  RunOutcome outcome = run_program(request, folder.root());
  // The row's mode is taken back before the checks, so that the second snapshot does not depend on
  // what the row did to the folder.
  chmod(folder.root().c_str(), 0777);
  if (reader) {
    // The run has ended by now and its end of the FIFO is closed, so the reader gets to the end of
    // the data and finish() can join it.
    std::string got = reader->finish();
    if (row.fifo_result == "@png")
      EXPECT_EQ(got.substr(0, 8), "\x89PNG\r\n\x1a\n") << row.fifo << " did not carry a picture";
    else
      EXPECT_TRUE(got == content_of(row.fifo_result)) << row.fifo << " carried " << got.size() << " bytes";
  }

  EXPECT_EQ(outcome.status, row.status) << "stdout: " << outcome.out << "\nstderr: " << outcome.err;
  expect_text("stdout", row.out, outcome.out);
  expect_text("stderr", row.err, outcome.err);

  Snapshot after = take_snapshot(folder.root());
  // A name counts as changed when it is new or when its content differs. A row that has a file
  // replaced therefore needs an old content unlike the result, such as "old map": a file rewritten
  // with the same bytes would fail here.
  for (const std::string& name : row.changed) {
    ASSERT_TRUE(after.count(name)) << name << " was not written";
    EXPECT_TRUE(!before.count(name) || before.at(name) != after.at(name)) << name << " did not change";
  }
  if (!row.changed.empty()) {
    const std::string& result = after[row.changed[0]];
    if (!row.result.empty()) {
      // The message gives the file's digest in place of its bytes. For a "@sha256:" row this is
      // the value to hold against the one in the table.
      EXPECT_TRUE(holds(row.result, result)) << row.changed[0] << " is not the file expected (" << row.result
                                             << "), SHA-256 " << digest_of(result);
    }
  }
  // Every name not listed has to be there from before with the same content. Hidden names are in
  // the snapshot too, so a temporary file left behind fails as "appeared".
  for (const auto& [name, content] : after) {
    bool listed = std::find(row.changed.begin(), row.changed.end(), name) != row.changed.end();
    if (listed)
      continue;
    ASSERT_TRUE(before.count(name)) << name << " appeared";
    EXPECT_TRUE(before.at(name) == content) << name << " changed";
  }
  // A name that is gone cannot show in the loop above, which walks the names present after the
  // run.
  for (const auto& [name, content] : before)
    EXPECT_TRUE(after.count(name)) << name << " disappeared";
}

INSTANTIATE_TEST_SUITE_P(Table, EndToEnd, testing::ValuesIn(make_rows()),
                         [](const testing::TestParamInfo<Row>& case_info) { return case_info.param.name; });

TEST(EndToEndReferences, FilesHaveTheirSizesAndShapes) {
  const std::string& map = references().map;
  // The checks behind this one mean something only for a real map, so a failure here ends the
  // test.
  ASSERT_TRUE(is_map(map));
  // The lowest and the highest class both have to occur, so the map uses the full range from end
  // to end and is not just within it.
  EXPECT_NE(map.find(static_cast<char>(kLowestClass)), std::string::npos);
  EXPECT_NE(map.find(static_cast<char>(kHighestClass)), std::string::npos);
  EXPECT_EQ(references().gush4.size(), kGushSize4);
  // The length 13 is passed because the literal holds zero bytes. "@gush4-jump" and
  // "@gush4-opcode" alter offsets 2 and 13 of this file and count on these bytes being as stated.
  EXPECT_EQ(references().gush4.substr(0, 13),
            std::string("\x04\xE9\x09\x00\xE9\x57\x00\xE9\xAD\x00\xE9\x00\x01", 13));
  EXPECT_GT(references().gush64.size(), references().gush4.size());
}

// The fit against planetview's own figures: the radius viewgen --fit takes
// shows the rate or more on that machine by "dump --cycles", the next
// radius up shows less, and the gush is the one of that radius.
TEST(EndToEndFit, AgreesWithTheCycleFigures) {
  struct Case {
    const char* machine;
    int fps, phi, theta;
  };
  // The rates include 1 and 70, the two ends of what --fit takes. The angles include negative ones
  // and one past 180 degrees, so the fit is not tried on the plain view alone.
  const Case kCases[] = {
      {"8088", 35, 0, 0},   {"8088", 20, 30, -45},  {"8088", 70, 0, 0},  {"8088", 1, 90, 0},
      {"8086", 35, 20, 30}, {"8086", 25, -60, 200}, {"80286", 70, 0, 0}, {"80286", 50, 45, 45},
  };
  // The machine's "shown" figure in the account of gush, or -1.
  auto shown = [](const fs::path& folder, const char* gush, const std::string& machine) {
    RunOutcome dump = run_program(request_for(Program::kPlanetview, {"dump", "--cycles", gush}, ""), folder);
    // The line feed in front ties the search to a line that begins with the machine's name, and
    // the " at " behind it to the heading of that machine's account.
    size_t at = dump.out.find("\n" + machine + " at ");
    // Starting at the machine's heading skips the figures of machines listed before it. When the
    // heading was not found, at is npos, this search finds nothing either, and the figure stays at
    // -1.
    size_t line = dump.out.find("  shown: ", at);
    double figure = -1;
    if (dump.status == 0 && at != std::string::npos && line != std::string::npos)
      sscanf(dump.out.c_str() + line, "  shown: %lf", &figure);
    return figure;
  };
  for (const Case& c : kCases) {
    std::string target = std::string(c.machine) + ":" + std::to_string(c.fps);
    SCOPED_TRACE(target + " phi " + std::to_string(c.phi) + " theta " + std::to_string(c.theta));
    ScratchFolder folder;
    RunOutcome fit = run_program(request_for(Program::kViewgen,
                                             {"--fit", target, "--phi", std::to_string(c.phi), "--theta",
                                              std::to_string(c.theta), "-o", "fit.dat"},
                                             ""),
                                 folder.root());
    ASSERT_EQ(fit.status, 0) << fit.err;
    // %7s in the scan below stores up to 7 characters and a closing zero, which is just what 8
    // bytes hold.
    char machine[8] = "";
    double rate = 0;
    int radius = 0;
    // From "Fit: the 8088 shows 42.6 frames a second at radius 36" this takes "8088", 42.6 and 36.
    // The result 3 says that all three were found, and without them nothing further can be
    // checked.
    ASSERT_EQ(sscanf(fit.out.c_str(), "\nFit: the %7s shows %lf frames a second at radius %d", machine, &rate,
                     &radius),
              3)
        << fit.out;
    EXPECT_STREQ(machine, c.machine);
    // The two doubles are compared exactly. Both are read from decimal text, so the same digits
    // give the same value, and the two programs have to print the same figure.
    EXPECT_EQ(shown(folder.root(), "fit.dat", c.machine), rate);
    EXPECT_GE(rate, c.fps);
    // A run with the radius that the fit named has to give the same bytes, so --fit does nothing
    // to the gush beyond choosing its radius.
    RunOutcome same =
        run_program(request_for(Program::kViewgen,
                                {"-q", "--radius", std::to_string(radius), "--phi", std::to_string(c.phi),
                                 "--theta", std::to_string(c.theta), "-o", "same.dat"},
                                ""),
                    folder.root());
    ASSERT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(read_whole(folder.root() / "fit.dat"), read_whole(folder.root() / "same.dat"));
    // 64 is the maximum, so there is no larger radius to try. Below it the next one is 4 more:
    // after 36 comes 40, and it has to be too slow, or the fit did not choose the largest radius
    // that serves.
    if (radius < 64) {
      RunOutcome larger = run_program(request_for(Program::kViewgen,
                                                  {"-q", "--radius", std::to_string(radius + 4), "--phi",
                                                   std::to_string(c.phi), "--theta", std::to_string(c.theta),
                                                   "-o", "larger.dat"},
                                                  ""),
                                      folder.root());
      ASSERT_EQ(larger.status, 0) << larger.err;
      double next = shown(folder.root(), "larger.dat", c.machine);
      // shown gives -1 when it finds no figure, and -1 would pass the next check as a very low
      // rate. This line rules that out.
      EXPECT_GE(next, 0);
      EXPECT_LT(next, c.fps);
    }
  }
}

// A map from the clock's seed is made again from the seed -v reports.
TEST(EndToEndClockSeed, ReportedSeedMakesTheSameMap) {
  ScratchFolder folder;
  RunOutcome first = run_program(request_for(Program::kMapgen, {"-v", "-q"}, ""), folder.root());
  ASSERT_EQ(first.status, 0) << first.err;
  unsigned seed = 0;
  ASSERT_EQ(sscanf(first.err.c_str(), "mapgen: seed %u\n", &seed), 1) << first.err;
  // sscanf stops behind the number and says nothing about what follows it. Building the line again
  // and comparing it whole shows stray text, and a number that did not come through as printed.
  EXPECT_EQ(first.err, "mapgen: seed " + std::to_string(seed) + "\n");
  std::string map = read_whole(folder.root() / "TALU.DAT");
  ASSERT_TRUE(is_map(map));

  // The second run gets a name of its own, so it cannot be taken for the first run's file if it
  // writes nothing. It leaves out -v, since the seed is now given.
  RunOutcome again =
      run_program(request_for(Program::kMapgen,
                              {"--seed", std::to_string(seed), "--quiet", "-o", "again.dat"}, ""),
                  folder.root());
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, first.out);
  EXPECT_EQ(read_whole(folder.root() / "again.dat"), map);
}

// Memory that runs out at any point of a run, from the loader's start up,
// ends it in one of three ways: the loader's refusal before the program
// runs, the program's out-of-memory line and status 1, or the run done. A
// decoder's failed allocation is no damaged picture, and the report itself
// never needs memory (no abort through the C++ runtime).
TEST(EndToEndAddressLimits, EveryLimitEndsInOneLine) {
  if (!kAddressLimitWorks)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit here";
  struct Case {
    Program program;
    std::vector<std::string> args;
    std::string input;
    // Compared with the end of standard output only, since viewgen may have shown prompts and
    // console lines before the memory ran out. out_of_memory_err is compared with the whole of
    // standard error.
    const char* out_of_memory_out;
    const char* out_of_memory_err;
  };
  // The programs report in different places: viewgen's line goes to standard output and leaves
  // standard error empty, planetview's goes to standard error. The first two cases differ by -q,
  // so the report is checked with console lines held back and without.
  const Case kCases[] = {
      {Program::kViewgen, {"-o", "G.DAT"}, "4 0 0\n", "ERROR: Run out of memory\n", ""},
      {Program::kViewgen, {"-q", "-o", "G.DAT"}, "4 0 0\n", "ERROR: Run out of memory\n", ""},
      {Program::kPlanetview, {"import", "p.png", "-q"}, "", "", "planetview: out of memory\n"},
  };
  constexpr long kKilobyte = 1024;
  for (const Case& c : kCases) {
    int ran_out = 0;
    // From 2 MB to 8 MB in steps of 16 KB are 385 runs for each case, close enough together for
    // the limit to strike at many different allocations.
    for (long limit = 2048; limit <= 8192; limit += 16) {
      ScratchFolder folder;
      write_whole(folder.root() / "p.png", ramp_png());
      RunRequest request = request_for(c.program, c.args, c.input);
      request.address_limit = limit * kKilobyte;
      RunOutcome outcome = run_program(request, folder.root());
      std::string label = c.args[0] + " under " + std::to_string(limit) + " KB";
      // run_program's child gives the same status when execv itself fails. In both cases the
      // program's own code has not run, so there is no report to check.
      if (outcome.status == 127)
        continue;  // the loader could not map a library
      if (outcome.status == 1) {
        ++ran_out;
        // The sizes come first to keep the unsigned subtraction from wrapping. For the import,
        // whose expected text is empty, this holds for every output.
        EXPECT_TRUE(outcome.out.size() >= strlen(c.out_of_memory_out) &&
                    outcome.out.compare(outcome.out.size() - strlen(c.out_of_memory_out), std::string::npos,
                                        c.out_of_memory_out) == 0)
            << label << ": " << outcome.out;
        EXPECT_EQ(outcome.err, c.out_of_memory_err) << label;
        continue;
      }
      // A status that is neither 127, 1 nor 0 fails here, a death by a signal above all: an abort
      // would show as 128 + 6 = 134.
      ASSERT_EQ(outcome.status, 0) << label << ": " << outcome.err;
      EXPECT_EQ(outcome.err, "") << label;
    }
    // If every limit ended in the loader's refusal or in a complete run, no report would have been
    // looked at and the loop would pass without showing anything.
    EXPECT_GT(ran_out, 0) << c.args[0];
  }
}

// A run killed at some moment leaves under its output's name either the old
// file or the whole new one. The write-then-rename may leave its hidden
// temporary file behind (".NAME.XXXXXX"); nothing else may change.
struct KillCase {
  std::string name;
  RunRequest request;
  // The output's old file has to be the last entry, because the test takes the old content from
  // files.back().
  std::vector<FileSetup> files;
  std::string output;
  // SIGKILL cannot be caught, so none of the program's own code can clean up behind it. SIGINT,
  // which two cases use, is a signal that a program could handle or ignore.
  int signal = SIGKILL;
};

// Takes the request as a copy and hands the changed copy back, so it can be wrapped around
// request_for within the table below.
RunRequest into_closed_pipe(RunRequest request) {
  request.output = OutputTarget::kClosedPipe;
  return request;
}

// Every request here has to give the same bytes whenever it is run, with a fixed seed or fixed
// inputs, because the test compares what a killed run leaves with the file of a complete one. A
// map from the clock's seed could not be judged that way.
std::vector<KillCase> make_kill_cases() {
  std::vector<FileSetup> inputs = {{"TALU.DAT", "@map"}, {"GUSH.DAT", "@gush64"}};
  return {
      {"mapgen",
       request_for(Program::kMapgen, {"--seed", "4242"}, ""),
       {{"TALU.DAT", "an old map"}},
       "TALU.DAT"},
      {"viewgen",
       request_for(Program::kViewgen, {}, "64 17 -123\n"),
       {{"GUSH.DAT", "an old gush"}},
       "GUSH.DAT"},
      {"planetview_disc",
       request_for(Program::kPlanetview, {"disc", "-o", "d.png", "--scale", "8"}, ""),
       {inputs[0], inputs[1], {"d.png", "an old picture"}},
       "d.png"},
      {"planetview_spin",
       request_for(Program::kPlanetview, {"spin", "-o", "s.gif", "--frames", "32", "--scale", "2"}, ""),
       {inputs[0], inputs[1], {"s.gif", "an old picture"}},
       "s.gif"},
      // An interrupt from the keyboard still ends a run whose console is
      // a pipe, though a reader going away does not.
      {"mapgen_interrupted",
       into_closed_pipe(request_for(Program::kMapgen, {"--seed", "4242"}, "")),
       {{"TALU.DAT", "an old map"}},
       "TALU.DAT",
       SIGINT},
      {"viewgen_interrupted",
       into_closed_pipe(request_for(Program::kViewgen, {}, "64 17 -123\n")),
       {{"GUSH.DAT", "an old gush"}},
       "GUSH.DAT",
       SIGINT},
  };
}

void PrintTo(const KillCase& kill_case, std::ostream* out) { *out << kill_case.name; }

class KilledRun : public testing::TestWithParam<KillCase> {};

TEST_P(KilledRun, LeavesOldOrWholeNewFile) {
  const KillCase& kill_case = GetParam();
  std::string complete;
  {
    // The first run is left alone. It gives the new content to compare with and shows that the
    // case ends with status 0 when nothing disturbs it, behind a closed pipe as well.
    ScratchFolder folder;
    lay_out(folder.root(), kill_case.files);
    RunOutcome outcome = run_program(kill_case.request, folder.root());
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    complete = read_whole(folder.root() / kill_case.output);
    ASSERT_FALSE(complete.empty());
  }
  // Looked up through content_of as lay_out does it, so the old file may be given as a token or as
  // literal text.
  std::string old_content = content_of(kill_case.files.back().content);
  // For TALU.DAT this is ".TALU.DAT.", and names that begin so are the only new ones a killed run
  // may leave.
  std::string temp_prefix = "." + kill_case.output + ".";

  // Stepped delays from the start of the run to well past its end, and a few
  // drawn at random.
  std::vector<int> delays_us = {0,    200,   500,   1000,  2000,  3000,  5000,
                                8000, 12000, 18000, 27000, 40000, 60000, 90000};
  // The draws differ from one run of the test to the next, so over time other moments are hit than
  // the fixed ones. The trace below names the delay of a run that fails, which is what is needed
  // to try it again.
  std::mt19937 random(std::random_device{}());
  for (int i = 0; i < 6; ++i)
    delays_us.push_back(std::uniform_int_distribution<int>(0, 60000)(random));

  int killed = 0;
  for (int delay : delays_us) {
    SCOPED_TRACE("killed after " + std::to_string(delay) + " us");
    ScratchFolder folder;
    lay_out(folder.root(), kill_case.files);
    Snapshot before = take_snapshot(folder.root());
    // The program is under way when the constructor returns, so the delay counts from about its
    // start. With a delay of 0 the signal may arrive before the child has reached the program at
    // all; the old file then has to be there, which the check below allows.
    RunningProgram run(kill_case.request, folder.root());
    usleep(static_cast<useconds_t>(delay));  // every delay is 0 or more
    // A program that has ended but was not waited for keeps its process id, so a late signal
    // cannot hit another process, and wait() then reports the program's own status.
    run.kill_now(kill_case.signal);
    RunOutcome outcome = run.wait();
    // SIGKILL shows as 128 + 9 = 137 and SIGINT as 128 + 2 = 130. A run that the signal came too
    // late for has to be a full success; no other ending is accepted.
    if (outcome.status == kSignalStatusBase + kill_case.signal)
      ++killed;
    else
      EXPECT_EQ(outcome.status, 0);

    Snapshot after = take_snapshot(folder.root());
    // The output is there from the start, so it has to be there at every moment. A program that
    // removed the old file first and put the new one in place afterwards could be caught in
    // between by this line.
    ASSERT_TRUE(after.count(kill_case.output));
    const std::string& left = after[kill_case.output];
    EXPECT_TRUE(left == old_content || left == complete)
        << kill_case.output << " holds " << left.size() << " bytes, neither the old file nor the new one";
    // A temporary file is passed over without a look at its content, since one left by a kill may
    // well be half written. Everything else, the inputs included, has to be as it was.
    for (const auto& [name, content] : after) {
      if (name == kill_case.output || name.rfind(temp_prefix, 0) == 0)
        continue;
      ASSERT_TRUE(before.count(name)) << name << " appeared";
      EXPECT_TRUE(before.at(name) == content) << name << " changed";
    }
  }
  // The table only means something when some runs did die part way.
  EXPECT_GT(killed, 0);
}

INSTANTIATE_TEST_SUITE_P(Programs, KilledRun, testing::ValuesIn(make_kill_cases()),
                         [](const testing::TestParamInfo<KillCase>& case_info) {
                           return case_info.param.name;
                         });

}  // namespace
