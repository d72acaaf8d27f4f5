// The view dialogue over any standard input. Every input either fails with a
// one-line reason or yields exactly the values the typed numbers settle to,
// worked out here independently from the digits of each token, however long.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "gush/format.h"
#include "testing/console_capture.h"
#include "viewgen/dialogue.h"
#include "viewgen/view.h"

namespace {

constexpr int kValues = 3;
constexpr int kPeriod = 360;

// A token as a number: its sign, its size modulo 360 and whether its size is
// small enough to compare with the radius bounds.
struct Reference {
  bool valid = false;
  bool negative = false;
  int remainder = 0;  // |N| mod 360
  long small = -1;    // |N| when it is at most 1000, else -1
};

Reference reference_of(const std::string& token) {
  Reference ref;
  size_t i = 0;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
    ref.negative = token[i] == '-';
    ++i;
  }
  if (i == token.size())
    return ref;
  long magnitude = 0;
  bool big = false;
  for (; i < token.size(); ++i) {
    if (!isdigit(static_cast<unsigned char>(token[i])))
      return ref;
    ref.remainder = (ref.remainder * 10 + (token[i] - '0')) % kPeriod;
    if (!big) {
      magnitude = magnitude * 10 + (token[i] - '0');
      big = magnitude > 1000;
    }
  }
  ref.valid = true;
  ref.small = big ? -1 : magnitude;
  return ref;
}

std::vector<std::string> tokens_of(const uint8_t* data, size_t size) {
  std::vector<std::string> tokens;
  std::string token;
  for (size_t i = 0; i < size; ++i) {
    if (isspace(data[i])) {
      if (!token.empty())
        tokens.push_back(token);
      token.clear();
    } else {
      token += static_cast<char>(data[i]);
    }
  }
  if (!token.empty())
    tokens.push_back(token);
  return tokens;
}

int settled_angle(const Reference& ref) { return ref.negative ? -ref.remainder : ref.remainder; }

int settled_radius(const Reference& ref) {
  long value = ref.negative ? -ref.small : ref.small;
  if (ref.small < 0 || value < kMinRadius || value > kMaxRadius)
    return 32;
  return static_cast<int>(value & ~3L);
}

void check_parse_view_number(const std::string& token, const Reference& ref) {
  int value = 0;
  bool parsed = parse_view_number(token.data(), token.size(), &value);
  FUZZ_CHECK(parsed == ref.valid);
  if (!parsed)
    return;
  FUZZ_CHECK(value == 0 || (value < 0) == ref.negative);
  int size = value < 0 ? -value : value;
  FUZZ_CHECK(size % kPeriod == ref.remainder);
  if (ref.small >= 0 && ref.small < 2 * kPeriod)
    FUZZ_CHECK(size == ref.small);
  else
    FUZZ_CHECK(size >= kPeriod && size < 2 * kPeriod);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ConsoleCapture console;
  // A zero-sized memory stream is refused by some C libraries; an empty
  // file stands in for it.
  FILE* input = size > 0 ? fmemopen(const_cast<uint8_t*>(data), size, "r") : fopen("/dev/null", "r");
  FUZZ_CHECK(input != nullptr);
  ViewParameters view{};
  std::string error;
  bool read = read_view_parameters(input, ViewPresets(), &view, &error);
  fclose(input);

  std::vector<std::string> tokens = tokens_of(data, size);
  std::vector<Reference> refs;
  bool expect = true;
  for (size_t i = 0; i < kValues; ++i) {
    if (i >= tokens.size()) {
      expect = false;
      break;
    }
    refs.push_back(reference_of(tokens[i]));
    check_parse_view_number(tokens[i], refs.back());
    if (!refs.back().valid) {
      expect = false;
      break;
    }
  }
  FUZZ_CHECK(read == expect);
  if (!read) {
    FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
    return 0;
  }
  FUZZ_CHECK(view.radius == settled_radius(refs[0]));
  FUZZ_CHECK(view.phi == settled_angle(refs[1]));
  FUZZ_CHECK(view.theta == settled_angle(refs[2]));
  return 0;
}
