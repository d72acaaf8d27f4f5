#include "viewgen/dialogue.h"

#include <cctype>

#include "common/console.h"
#include "common/options.h"
#include "gush/format.h"

namespace {

// Below twice the period a number is kept exactly; above, it is folded into
// [period, 2 * period) with the same remainder, which keeps it outside the
// radius range as well.
constexpr int kExactLimit = 2 * kAnglePeriod;

// Clears the two lowest bits: radii are multiples of 4.
constexpr int kRadiusStepMask = ~(kRadiusStep - 1);

// The first bytes of a typed value kept for the message that refuses it:
// more than the message ever shows of a word, so that it reads as it would
// for the whole value.
constexpr size_t kShownBytes = 64;

bool is_blank(int c) { return isspace(static_cast<unsigned char>(c)) != 0; }

// A value may be any length, so its bytes are taken without the stream's
// lock for each one: the dialogue holds the stream for the whole value.
#ifdef _WIN32
int next_byte(FILE* input) { return _getc_nolock(input); }
void hold_stream(FILE* input) { _lock_file(input); }
void release_stream(FILE* input) { _unlock_file(input); }
#else
int next_byte(FILE* input) { return getc_unlocked(input); }
void hold_stream(FILE* input) { flockfile(input); }
void release_stream(FILE* input) { funlockfile(input); }
#endif

// A number taken in byte by byte, in constant space: the sign, then the
// magnitude reduced as each digit arrives.
class TypedNumber {
 public:
  void take(char c) {
    if (count_++ == 0 && (c == '+' || c == '-')) {
      negative_ = c == '-';
    } else if (isdigit(static_cast<unsigned char>(c))) {
      digits_ = true;
      magnitude_ = magnitude_ * 10 + (c - '0');
      if (magnitude_ >= kExactLimit)
        magnitude_ = kAnglePeriod + magnitude_ % kAnglePeriod;
    } else {
      refused_ = true;
    }
  }
  // Whether the bytes so far can no longer be a number, whatever follows.
  bool refused() const { return refused_; }
  bool whole() const { return digits_ && !refused_; }
  int value() const { return negative_ ? -magnitude_ : magnitude_; }

 private:
  size_t count_ = 0;
  bool negative_ = false;
  bool digits_ = false;
  bool refused_ = false;
  int magnitude_ = 0;
};

// Reads the next value of input: white space skipped, then the bytes up to
// the next white space or the end, each taken as it arrives, and the first
// of them kept in *shown. A value already refused is read no further than a
// message needs. Returns false at the end of the input.
bool read_value(FILE* input, TypedNumber* number, std::string* shown) {
  shown->clear();
  hold_stream(input);
  int c = next_byte(input);
  while (c != EOF && is_blank(c))
    c = next_byte(input);
  bool found = c != EOF;
  while (c != EOF && !is_blank(c)) {
    number->take(static_cast<char>(c));
    if (shown->size() < kShownBytes)
      *shown += static_cast<char>(c);
    else if (number->refused())
      break;
    c = next_byte(input);
  }
  release_stream(input);
  return found;
}

bool ask_value(FILE* input, const char* prompt, const char* name, const PresetValue& preset, int* value,
               std::string* error) {
  if (preset.given) {
    *value = preset.value;
    return true;
  }
  // The prompt has no line end; it must show before the program waits,
  // quiet or not.
  console_prompt("%s", prompt);
  TypedNumber number;
  std::string shown;
  if (!read_value(input, &number, &shown)) {
    // Nothing typed ends the prompt's line, so the reason that follows on
    // standard error would start mid-line.
    console_prompt("\n");
    *error = std::string("cannot read ") + name + ": the input ended";
    return false;
  }
  if (!number.whole()) {
    *error = std::string("cannot read ") + name + ": " + quote_word(shown) + " is not a whole number";
    return false;
  }
  *value = number.value();
  return true;
}

}  // namespace

bool parse_view_number(const char* text, size_t size, int* value) {
  TypedNumber number;
  for (size_t i = 0; i < size && !number.refused(); ++i)
    number.take(text[i]);
  if (!number.whole())
    return false;
  *value = number.value();
  return true;
}

ViewParameters settle_view_parameters(int radius, int phi, int theta) {
  if (radius > kMaxRadius || radius < kMinRadius)
    radius = kDefaultRadius;
  ViewParameters view;
  view.radius = static_cast<int16_t>(radius & kRadiusStepMask);
  view.phi = static_cast<int16_t>(phi % kAnglePeriod);
  view.theta = static_cast<int16_t>(theta % kAnglePeriod);
  return view;
}

bool ask_view_values(FILE* input, const ViewPresets& presets, int* radius, int* phi, int* theta,
                     std::string* error) {
  // Made only when it is shown: a radius given on the command line needs none.
  char radius_prompt[sizeof "\nPlanet radius (max 9999): "] = "";
  if (!presets.radius.given)
    snprintf(radius_prompt, sizeof radius_prompt, "\nPlanet radius (max %d): ", kMaxRadius);
  return ask_value(input, radius_prompt, "the planet radius", presets.radius, radius, error) &&
         ask_value(input, "\nBackward tilt in degrees (phi): ", "the backward tilt (phi)", presets.phi, phi,
                   error) &&
         ask_value(input, "\nClockwise turn in degrees (theta): ", "the clockwise turn (theta)",
                   presets.theta, theta, error);
}

void echo_view_parameters(const ViewParameters& view) {
  console_print("\nRadius = %d, Phi = %d, Theta = %d\n\n", view.radius, view.phi, view.theta);
}

bool read_view_parameters(FILE* input, const ViewPresets& presets, ViewParameters* view, std::string* error) {
  int radius = 0, phi = 0, theta = 0;
  if (!ask_view_values(input, presets, &radius, &phi, &theta, error))
    return false;
  *view = settle_view_parameters(radius, phi, theta);
  echo_view_parameters(*view);
  return true;
}
