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
constexpr int kRadiusStepMask = ~3;

bool is_blank(int c) { return isspace(static_cast<unsigned char>(c)) != 0; }

// Reads the next token of input: white space skipped, then every byte up to
// the next white space or the end. Returns false at the end of the input.
bool read_token(FILE* input, std::string* token) {
  token->clear();
  int c = getc(input);
  while (c != EOF && is_blank(c))
    c = getc(input);
  if (c == EOF)
    return false;
  while (c != EOF && !is_blank(c)) {
    *token += static_cast<char>(c);
    c = getc(input);
  }
  return true;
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
  std::string token;
  if (!read_token(input, &token)) {
    // Nothing typed ends the prompt's line, so the reason that follows on
    // standard error would start mid-line.
    console_prompt("\n");
    *error = std::string("cannot read ") + name + ": the input ended";
    return false;
  }
  if (!parse_view_number(token.data(), token.size(), value)) {
    *error = std::string("cannot read ") + name + ": " + quote_word(token) + " is not a whole number";
    return false;
  }
  return true;
}

}  // namespace

bool parse_view_number(const char* text, size_t size, int* value) {
  size_t i = 0;
  bool negative = false;
  if (i < size && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == size)
    return false;
  int magnitude = 0;
  for (; i < size; ++i) {
    if (!isdigit(static_cast<unsigned char>(text[i])))
      return false;
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude >= kExactLimit)
      magnitude = kAnglePeriod + magnitude % kAnglePeriod;
  }
  *value = negative ? -magnitude : magnitude;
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

bool read_view_parameters(FILE* input, const ViewPresets& presets, ViewParameters* view, std::string* error) {
  char radius_prompt[sizeof "\nPlanet radius (max 9999): "];
  snprintf(radius_prompt, sizeof radius_prompt, "\nPlanet radius (max %d): ", kMaxRadius);
  int radius = 0, phi = 0, theta = 0;
  if (!ask_value(input, radius_prompt, "the planet radius", presets.radius, &radius, error) ||
      !ask_value(input, "\nBackward tilt in degrees (phi): ", "the backward tilt (phi)", presets.phi, &phi,
                 error) ||
      !ask_value(input, "\nClockwise turn in degrees (theta): ", "the clockwise turn (theta)", presets.theta,
                 &theta, error))
    return false;
  *view = settle_view_parameters(radius, phi, theta);
  console_print("\nRadius = %d, ", view->radius);
  console_print("Phi = %d, Theta = %d\n\n", view->phi, view->theta);
  return true;
}
