/*
 * Turns the text of page fields and link fragments into checked numbers, with one table tying each
 * name to its value and option rule. A lone value is looked up by name and then checked by its
 * row's rule; a link is split into parts that each take the same two steps. Nothing is kept
 * between calls: results go out through the caller's pointers.
 */
#include "web/page_values.h"

#include "common/options.h"
#include "gush/format.h"
#include "mapgen/options.h"
#include "viewgen/options.h"

namespace {

// read_page_value finds a row by the enum's number, so a row out of order would check one value by
// another's rule.
struct ValueRow {
  const char* name;
  PageValue value;
  OptionSpec option;
};

// In the order of PageValue.
constexpr ValueRow kValues[kPageValueCount] = {
    {"seed", PageValue::kSeed, kSeedOption},
    {"radius", PageValue::kRadius, kRadiusOption},
    {"phi", PageValue::kPhi, kPhiOption},
    {"theta", PageValue::kTheta, kThetaOption},
    {"turn",
     PageValue::kTurn,
     {.long_name = "turn", .kind = OptionKind::kNumber, .min = 0, .max = kTurns - 1}},
    {"paused", PageValue::kPaused, {.long_name = "paused", .kind = OptionKind::kChoice, .choices = "0 1"}},
    {"machine",
     PageValue::kMachine,
     {.long_name = "machine", .kind = OptionKind::kChoice, .choices = kPageMachines}},
    {"dos", PageValue::kDos, {.long_name = "dos", .kind = OptionKind::kChoice, .choices = "0 1"}},
};

// Returns -1 for any other character, since 0 is a digit's value.
int hex_digit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// %XX as the byte it stands for. A '%' not followed by two hex digits stays,
// and so does %00, which would end the value early for the option's check.
std::string percent_decoded(std::string_view text) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    // The length test comes first and keeps both digits inside text. Zero means that nothing is
    // decoded here, which also covers %00. In "%2B5" the digits give 2 * 16 + 11 = 43, a '+', and
    // the result is "+5".
    int byte =
        i + 2 < text.size() && text[i] == '%' && hex_digit(text[i + 1]) >= 0 && hex_digit(text[i + 2]) >= 0
            ? hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2])
            : 0;
    if (byte != 0) {
      decoded += static_cast<char>(byte);
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

}  // namespace

// The match is exact, and *value is left alone when no name fits.
bool find_page_value(std::string_view name, PageValue* value) {
  for (const ValueRow& row : kValues) {
    if (name == row.name) {
      *value = row.value;
      return true;
    }
  }
  return false;
}

bool read_page_value(PageValue value, const char* text, int* number, std::string* error) {
  return check_option_value(kValues[static_cast<int>(value)].option, text, number, error);
}

std::string read_page_link(std::string_view fragment, PageLink* link) {
  *link = PageLink();
  if (!fragment.empty() && fragment[0] == '#')
    fragment.remove_prefix(1);
  std::string faults;
  auto fault = [&faults](const std::string& message) {
    faults += (faults.empty() ? "the link: " : "; ") + message;
  };
  while (!fragment.empty()) {
    size_t end = fragment.find('&');
    std::string_view part = fragment.substr(0, end);
    // The rest is cut off before any check, so each continue below moves on to the next part.
    fragment = end == std::string_view::npos ? std::string_view() : fragment.substr(end + 1);
    if (part.empty())
      continue;
    size_t equals = part.find('=');
    // The part is split before decoding, so an encoded '=' cannot move the split.
    std::string name = percent_decoded(part.substr(0, equals));
    std::string text =
        equals == std::string_view::npos ? std::string() : percent_decoded(part.substr(equals + 1));
    PageValue value;
    if (!find_page_value(name, &value)) {
      fault("unknown part " + quote_word(percent_decoded(part)));
      continue;
    }
    int number = 0;
    std::string error;
    int index = static_cast<int>(value);
    if (!read_page_value(value, text.c_str(), &number, &error)) {
      fault(error);
      // A bad part after a good one does not count: "phi=1&phi=x" keeps 1.
      link->refused[index] = !link->given[index];
      continue;
    }
    link->given[index] = true;
    link->refused[index] = false;
    link->number[index] = number;
  }
  return faults;
}
