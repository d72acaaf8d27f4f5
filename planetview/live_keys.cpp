/*
 * Holds the key table and the rules by which a key changes a run's state. Names from a script are
 * looked up in the table to give keys, and apply_key changes the state for a key and returns what
 * the caller must still do, such as remaking the map or recompiling the view. Nothing here touches
 * a scene or a file. The table follows the help's order while the enum follows the replay names'
 * order, so rows are found by search and not by index.
 */
#include "planetview/live_keys.h"

#include <algorithm>

#include "common/options.h"
#include "gush/format.h"
#include "viewgen/dialogue.h"

namespace {

// Adding this modulo kTurns steps one column back without going negative: with 256 turns, a comma
// at turn 0 gives (0 + 255) % 256 = 255.
constexpr int kLastTurn = kTurns - 1;

// Indexed by the number of the LiveEffect, so the names must stay in the enum's order.
const char* const kEffectNames[kLiveEffectCount] = {"none", "new map", "new view", "save", "picture", "quit"};

}  // namespace

// The rows are built on the first call and live until the program ends, so references and pointers
// to them stay valid. A row with nullptr for help is covered by the line of the row before it.
const std::vector<LiveKeyRow>& live_keys() {
  // clang-format off
  static const std::vector<LiveKeyRow> rows = {
      {LiveKey::kLeft, "left", "Left Right  theta -5, +5 degrees", {"Left"}, {"ArrowLeft"}, false},
      {LiveKey::kRight, "right", nullptr, {"Right"}, {"ArrowRight"}, false},
      {LiveKey::kUp, "up", "Up Down     phi +5, -5 degrees", {"Up"}, {"ArrowUp"}, false},
      {LiveKey::kDown, "down", nullptr, {"Down"}, {"ArrowDown"}, false},
      {LiveKey::kPlus, "plus", "+ -         radius +4, -4", {"+", "=", "Keypad +"}, {"+", "="}, false},
      {LiveKey::kMinus, "minus", nullptr, {"-", "Keypad -"}, {"-"}, false},
      {LiveKey::kPageUp, "pageup", "PgUp PgDn   seed +1, -1", {"PageUp"}, {"PageUp"}, false},
      {LiveKey::kPageDown, "pagedown", nullptr, {"PageDown"}, {"PageDown"}, false},
      {LiveKey::kSpace, "space", "Space       pause, resume", {"Space"}, {" "}, true},
      {LiveKey::kPeriod, "period", ". ,         one column on, back", {"."}, {"."}, false},
      {LiveKey::kComma, "comma", nullptr, {","}, {","}, false},
      {LiveKey::kSave, "s", "s           save TALU.DAT, GUSH.DAT", {"s"}, {"s", "S"}, true},
      {LiveKey::kPicture, "p", "p           save planet-NNN.png", {"p"}, {"p", "P"}, true},
      {LiveKey::kHelp, "h", "h ? F1      show, hide this help", {"h", "?", "F1"}, {"h", "H", "?", "F1"}, true},
      // The page is no window to close.
      {LiveKey::kQuit, "q", "q Esc       quit", {"q", "Escape"}, {}, true},
  };
  // clang-format on
  return rows;
}

// The search result is used unchecked, so every LiveKey needs a row in the table; a new enum value
// without one would read past the end.
const LiveKeyRow& live_key_row(LiveKey key) {
  const std::vector<LiveKeyRow>& rows = live_keys();
  return *std::find_if(rows.begin(), rows.end(), [key](const LiveKeyRow& row) { return row.key == key; });
}

const char* live_key_names() {
  // Built on first use, which lets another file's static table call this during start-up. The
  // string is static too, so the returned pointer stays valid.
  static const std::string names = [] {
    std::string joined;
    // Walks the enum and not the table: q comes before h here, though the help lists h first.
    for (int i = 0; i < kLiveKeyCount; ++i) {
      if (i > 0)
        joined += ' ';
      joined += live_key_row(static_cast<LiveKey>(i)).name;
    }
    return joined;
  }();
  return names.c_str();
}

bool parse_key_script(std::string_view text, std::vector<LiveKey>* keys, std::string* error) {
  keys->clear();
  for (std::string_view word : split_words(text)) {
    const std::vector<LiveKeyRow>& rows = live_keys();
    auto found =
        std::find_if(rows.begin(), rows.end(), [word](const LiveKeyRow& row) { return word == row.name; });
    // One bad word ends the reading, and keys then holds the names before it. A text without words
    // succeeds with no keys.
    if (found == rows.end()) {
      *error = quote_word(word) + " is not a key (" + live_key_names() + ")";
      return false;
    }
    keys->push_back(found->key);
  }
  return true;
}

const char* live_effect_name(LiveEffect effect) { return kEffectNames[static_cast<int>(effect)]; }

LiveEffect apply_key(LiveKey key, LiveState* state) {
  ViewParameters& view = state->view;
  switch (key) {
    case LiveKey::kLeft:
      // The whole view goes through the settling, not just the changed angle, so the state always
      // leaves an angle key in a form the view compiler accepts.
      view = settle_view_parameters(view.radius, view.phi, view.theta - kThetaStep);
      return LiveEffect::kNewView;
    case LiveKey::kRight:
      view = settle_view_parameters(view.radius, view.phi, view.theta + kThetaStep);
      return LiveEffect::kNewView;
    case LiveKey::kUp:
      view = settle_view_parameters(view.radius, view.phi + kPhiStep, view.theta);
      return LiveEffect::kNewView;
    case LiveKey::kDown:
      view = settle_view_parameters(view.radius, view.phi - kPhiStep, view.theta);
      return LiveEffect::kNewView;
    case LiveKey::kPlus:
    case LiveKey::kMinus: {
      int step = key == LiveKey::kPlus ? kRadiusStep : -kRadiusStep;
      // From 48 a plus gives 52; at 64 the sum 68 is clamped back to 64, and the unchanged radius
      // then returns kNone, sparing a needless recompile.
      int radius = std::clamp(view.radius + step, kMinRadius, kMaxRadius);
      if (radius == view.radius)
        return LiveEffect::kNone;
      view.radius = static_cast<int16_t>(radius);
      return LiveEffect::kNewView;
    }
    case LiveKey::kPageUp:
    case LiveKey::kPageDown:
      // With a map file the seed plays no part in the picture, so it stays put.
      if (state->map_given)
        return LiveEffect::kNone;
      // The sum is made as an int and the cast wraps it: 65535 + 1 becomes 0, and 0 - 1 becomes
      // 65535.
      state->seed = static_cast<uint16_t>(state->seed + (key == LiveKey::kPageUp ? 1 : -1));
      return LiveEffect::kNewMap;
    case LiveKey::kSpace: state->paused = !state->paused; return LiveEffect::kNone;
    case LiveKey::kPeriod:
    case LiveKey::kComma:
      // While the planet spins the step keys are ignored, since the clock is moving the turn.
      if (state->paused)
        state->turn = (state->turn + (key == LiveKey::kPeriod ? 1 : kLastTurn)) % kTurns;
      return LiveEffect::kNone;
    case LiveKey::kSave: return LiveEffect::kSave;
    case LiveKey::kPicture: return LiveEffect::kPicture;
    case LiveKey::kQuit: return LiveEffect::kQuit;
    case LiveKey::kHelp: state->help = !state->help; return LiveEffect::kNone;
  }
  return LiveEffect::kNone;
}

void advance_turn(int columns, LiveState* state) {
  // Reducing columns first keeps the sum small however many are due: from turn 250, 300 columns
  // give (250 + 44) % 256 = 38. columns must not be negative, because % keeps the sign and the
  // turn could leave its range.
  if (!state->paused)
    state->turn = (state->turn + columns % kTurns) % kTurns;
}

std::string mapgen_command_line(uint16_t seed) { return "mapgen --seed " + std::to_string(seed); }

std::string viewgen_command_line(const ViewParameters& view) {
  return "viewgen --radius " + std::to_string(view.radius) + " --phi " + std::to_string(view.phi) +
         " --theta " + std::to_string(view.theta);
}

std::string live_title(const LiveState& state, const std::string& map_path) {
  std::string title = "planetview live: ";
  title += state.map_given ? map_path : "seed " + std::to_string(state.seed);
  title += ", R " + std::to_string(state.view.radius) + ", phi " + std::to_string(state.view.phi) +
           ", theta " + std::to_string(state.view.theta);
  if (state.paused)
    title += " (paused)";
  return title;
}
