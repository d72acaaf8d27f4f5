// Writes a grey PNG of 2 x 134217728 pixels (each row a dark and a light
// pixel, about 400 KB deflated) and the map planetview import must make of
// it, for the test that a picture's cost follows its pixels, not its rows.
// Usage: tall_picture_tool PICTURE.png MAP
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWidth = 2;
constexpr uint32_t kHeight = uint32_t{1} << 27;
constexpr uint8_t kDark = 0x10;
constexpr uint8_t kLight = 0xF0;

void put32(std::string* out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out->push_back(static_cast<char>(v >> shift));
}

void append_chunk(std::string* out, const char* type, const std::string& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out->append(body);
  put32(out, static_cast<uint32_t>(
                 crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

bool write_file(const char* path, const std::string& bytes) {
  FILE* file = fopen(path, "wb");
  if (!file)
    return false;
  bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: tall_picture_tool PICTURE.png MAP\n");
    return 2;
  }
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  put32(&header, kWidth);
  put32(&header, kHeight);
  header.append({8, 0, 0, 0, 0});
  append_chunk(&png, "IHDR", header);

  // Every row: filter byte 0, the two levels.
  std::vector<uint8_t> rows;
  constexpr uint32_t kRowsAtOnce = 1 << 20;
  for (uint32_t r = 0; r < kRowsAtOnce; ++r)
    rows.insert(rows.end(), {0, kDark, kLight});
  z_stream stream = {};
  deflateInit(&stream, Z_BEST_COMPRESSION);
  std::string packed;
  std::vector<uint8_t> buffer(1 << 16);
  for (uint32_t done = 0; done < kHeight; done += kRowsAtOnce) {
    bool last = done + kRowsAtOnce >= kHeight;
    stream.next_in = rows.data();
    stream.avail_in = static_cast<uInt>(rows.size());
    do {
      stream.next_out = buffer.data();
      stream.avail_out = static_cast<uInt>(buffer.size());
      deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
      packed.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - stream.avail_out);
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  for (size_t at = 0; at < packed.size(); at += buffer.size())
    append_chunk(&png, "IDAT", packed.substr(at, buffer.size()));
  append_chunk(&png, "IEND", "");

  // The left half of every row of cells the lowest class, the right the highest.
  std::string map;
  for (int row = 0; row < 128; ++row)
    map += std::string(128, '\x01') + std::string(128, '\x50');
  if (!write_file(argv[1], png) || !write_file(argv[2], map)) {
    perror("tall_picture_tool");
    return 1;
  }
  return 0;
}
