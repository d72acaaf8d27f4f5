/*
 * Turns keys and clock time into pictures of the spinning planet, without a window. A key first
 * changes LiveState, and the effect it returns tells whether the map or the gush in LiveScene must
 * be remade, which apply_scene_key does. SpinClock turns elapsed seconds into columns, and
 * advance_turn adds them to the turn. To draw, the gush runs in the scene's display memory at that
 * turn, the screen is read back as palette indices, the help is laid over it and colour_screen
 * makes window pixels of it. A scene needs both a map and a compiled view before its first
 * drawing.
 */
#include "planetview/live.h"

#include <algorithm>
#include <cstring>

#include "common/options.h"
#include "common/palette.h"
#include "mapgen/map_maker.h"
#include "viewgen/dialogue.h"
#include "viewgen/gush_maker.h"

namespace {

struct KeyName {
  const char* name;
  LiveKey key;
};

// The names a replay script may use. The error text in parse_key_script lists them again by hand,
// so a new key must be added in both places.
constexpr KeyName kKeyNames[] = {
    {"left", LiveKey::kLeft},     {"right", LiveKey::kRight},
    {"up", LiveKey::kUp},         {"down", LiveKey::kDown},
    {"plus", LiveKey::kPlus},     {"minus", LiveKey::kMinus},
    {"pageup", LiveKey::kPageUp}, {"pagedown", LiveKey::kPageDown},
    {"space", LiveKey::kSpace},   {"period", LiveKey::kPeriod},
    {"comma", LiveKey::kComma},   {"s", LiveKey::kSave},
    {"p", LiveKey::kPicture},     {"q", LiveKey::kQuit},
    {"h", LiveKey::kHelp},
};

// Adding this modulo kTurns is one step back without going negative: with 256 turns, 10 becomes
// 265 % 256 = 9, and 0 becomes 255.
constexpr int kLastTurn = kTurns - 1;

// A 5 x 7 font with an eighth row for the tails of g, j, p, q, y and the
// comma: each row of a glyph is 5 bits, the leftmost pixel the highest bit.
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 8;
// One blank column parts the characters, and two blank rows part the lines.
constexpr int kCellWidth = kGlyphWidth + 1;
constexpr int kLineHeight = kGlyphHeight + 2;
constexpr int kHelpMargin = 6;
constexpr uint8_t kHelpBoxColour = 1;    // the deepest sea's dark blue
constexpr uint8_t kHelpTextColour = 80;  // the highest snow's white

struct Glyph {
  char c;
  uint8_t rows[kGlyphHeight];
};

// Each character should stand here once; the order does not matter, as find_glyph searches from
// the top. A character used in live_help_lines needs an entry, or its cell stays blank.
constexpr Glyph kFont[] = {
    {' ', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04, 0x00}},
    {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02, 0x00}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08, 0x00}},
    {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00, 0x00}},
    {',', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C, 0x00}},
    {'/', {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00, 0x00}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00, 0x00}},
    {'=', {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04, 0x00}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E, 0x00}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E, 0x00}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F, 0x00}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E, 0x00}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02, 0x00}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E, 0x00}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E, 0x00}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08, 0x00}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E, 0x00}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C, 0x00}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11, 0x00}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E, 0x00}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E, 0x00}},
    {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C, 0x00}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F, 0x00}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10, 0x00}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F, 0x00}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11, 0x00}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E, 0x00}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C, 0x00}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11, 0x00}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F, 0x00}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11, 0x00}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x00}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E, 0x00}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10, 0x00}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D, 0x00}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11, 0x00}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E, 0x00}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x00}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E, 0x00}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04, 0x00}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A, 0x00}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11, 0x00}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x00}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F, 0x00}},
    {'a', {0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F, 0x00}},
    {'b', {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x1E, 0x00}},
    {'c', {0x00, 0x00, 0x0E, 0x10, 0x10, 0x11, 0x0E, 0x00}},
    {'d', {0x01, 0x01, 0x0D, 0x13, 0x11, 0x11, 0x0F, 0x00}},
    {'e', {0x00, 0x00, 0x0E, 0x11, 0x1F, 0x10, 0x0E, 0x00}},
    {'f', {0x06, 0x09, 0x08, 0x1C, 0x08, 0x08, 0x08, 0x00}},
    {'g', {0x00, 0x00, 0x0F, 0x11, 0x11, 0x0F, 0x01, 0x0E}},
    {'h', {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x11, 0x00}},
    {'i', {0x04, 0x00, 0x0C, 0x04, 0x04, 0x04, 0x0E, 0x00}},
    {'j', {0x02, 0x00, 0x06, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'k', {0x10, 0x10, 0x12, 0x14, 0x18, 0x14, 0x12, 0x00}},
    {'l', {0x0C, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E, 0x00}},
    {'m', {0x00, 0x00, 0x1A, 0x15, 0x15, 0x11, 0x11, 0x00}},
    {'n', {0x00, 0x00, 0x16, 0x19, 0x11, 0x11, 0x11, 0x00}},
    {'o', {0x00, 0x00, 0x0E, 0x11, 0x11, 0x11, 0x0E, 0x00}},
    {'p', {0x00, 0x00, 0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10}},
    {'q', {0x00, 0x00, 0x0F, 0x11, 0x11, 0x0F, 0x01, 0x01}},
    {'r', {0x00, 0x00, 0x16, 0x19, 0x10, 0x10, 0x10, 0x00}},
    {'s', {0x00, 0x00, 0x0E, 0x10, 0x0E, 0x01, 0x1E, 0x00}},
    {'t', {0x08, 0x08, 0x1C, 0x08, 0x08, 0x09, 0x06, 0x00}},
    {'u', {0x00, 0x00, 0x11, 0x11, 0x11, 0x13, 0x0D, 0x00}},
    {'v', {0x00, 0x00, 0x11, 0x11, 0x11, 0x0A, 0x04, 0x00}},
    {'w', {0x00, 0x00, 0x11, 0x11, 0x15, 0x15, 0x0A, 0x00}},
    {'x', {0x00, 0x00, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x00}},
    {'y', {0x00, 0x00, 0x11, 0x11, 0x11, 0x0F, 0x01, 0x0E}},
    {'z', {0x00, 0x00, 0x1F, 0x02, 0x04, 0x08, 0x1F, 0x00}},
};

const Glyph* find_glyph(char c) {
  for (const Glyph& glyph : kFont) {
    if (glyph.c == c)
      return &glyph;
  }
  return nullptr;
}

}  // namespace

// The list is emptied first, so a text without words gives true and no keys. After a failure it
// still holds the keys before the bad word, so callers should use it only on true.
bool parse_key_script(std::string_view text, std::vector<LiveKey>* keys, std::string* error) {
  keys->clear();
  for (std::string_view word : split_words(text)) {
    const KeyName* found = nullptr;
    for (const KeyName& entry : kKeyNames) {
      if (word == entry.name)
        found = &entry;
    }
    if (!found) {
      *error = quote_word(word) +
               " is not a key (left right up down plus minus pageup "
               "pagedown space period comma s p q h)";
      return false;
    }
    keys->push_back(found->key);
  }
  return true;
}

// Changes the state alone and never the scene. Until the caller acts on kNewMap or kNewView, the
// scene still shows the old seed or view; apply_scene_key does both steps.
LiveEffect apply_key(LiveKey key, LiveState* state) {
  ViewParameters& view = state->view;
  switch (key) {
    case LiveKey::kLeft:
      // The sum may step outside the range of theta; settling brings it back to values the view
      // compiler accepts, which compile_scene_view requires.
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
      int radius = std::clamp(view.radius + step, kMinRadius, kMaxRadius);
      // At the limit the clamp gives the old radius back, as 64 + 4 = 68 becomes 64, and reporting
      // no effect spares a needless compile.
      if (radius == view.radius)
        return LiveEffect::kNone;
      view.radius = static_cast<int16_t>(radius);
      return LiveEffect::kNewView;
    }
    case LiveKey::kPageUp:
    case LiveKey::kPageDown:
      // The seed does not describe a map from a file, and kNewMap would overwrite that map with a
      // generated one.
      if (state->map_given)
        return LiveEffect::kNone;
      // The sum is made as int and cut to 16 bits, so 65535 + 1 becomes 0 and 0 - 1 becomes 65535.
      state->seed = static_cast<uint16_t>(state->seed + (key == LiveKey::kPageUp ? 1 : -1));
      return LiveEffect::kNewMap;
    case LiveKey::kSpace: state->paused = !state->paused; return LiveEffect::kNone;
    case LiveKey::kPeriod:
    case LiveKey::kComma:
      // While the planet spins the step keys do nothing. No effect is reported because the turn is
      // read afresh at each drawing and nothing has to be remade.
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

// Expects columns of 0 or more, as columns_due gives; a negative count could leave the turn below
// 0. Reducing columns first keeps the sum small: turn 250 and 10 columns give 260 % 256 = 4.
void advance_turn(int columns, LiveState* state) {
  if (!state->paused)
    state->turn = (state->turn + columns % kTurns) % kTurns;
}

// Needed on resuming as well as at the start: otherwise the time since the last call of
// columns_due would come due in one jump.
void restart_spin(double now, SpinClock* clock) {
  clock->start = now;
  clock->columns = 0;
}

// Works from the total since the start instead of adding up frame times, so fractions of a column
// are not lost. At 0.54 s the total is 37 (from 37.8) and at 0.56 s it is 39 (from 39.2), so that
// frame moves by 2.
int columns_due(double now, SpinClock* clock) {
  double elapsed = std::max(0.0, now - clock->start);
  int64_t total = static_cast<int64_t>(elapsed * kColumnsPerSecond);
  // A clock that steps back gives 0, not a negative move, and the count already handed out stays
  // as it was.
  int64_t due = std::max<int64_t>(0, total - clock->columns);
  // The whole amount is booked although only the remainder is returned, since full turns change
  // nothing on screen: 300 columns due move the turn by 44.
  clock->columns += due;
  return static_cast<int>(due % kTurns);
}

// The map and the display memory must change together: drawing uses only the memory, while saving
// writes the map.
void make_scene_map(uint16_t seed, LiveScene* scene) {
  make_map(seed, scene->map);
  prepare_display(scene->map, &scene->memory);
}

// The given map must not be the scene's own array, as memcpy needs areas that do not overlap.
void set_scene_map(const uint8_t map[kMapSize], LiveScene* scene) {
  memcpy(scene->map, map, kMapSize);
  prepare_display(scene->map, &scene->memory);
}

bool compile_scene_view(const ViewParameters& view, LiveScene* scene, std::string* error) {
  // The new gush is built and decoded in locals and moved into the scene only when both steps
  // succeed, so a failure leaves the old gush and its file bytes in place, still matching each
  // other.
  std::vector<uint8_t> buffer;
  if (!make_gush(view, &scene->table, &buffer, error))
    return false;
  GushFault fault;
  Gush gush;
  if (!read_gush(buffer.data(), buffer.size(), &gush, &fault)) {
    *error = "the compiled gush breaks its structure at offset " + std::to_string(fault.offset) + ": " +
             fault.message;
    return false;
  }
  scene->gush_file = std::move(buffer);
  scene->gush = std::move(gush);
  return true;
}

// The scene is not const because the gush draws into its display memory, from which the screen is
// then copied.
void draw_scene(int turn, LiveScene* scene, uint8_t screen[kScreenPixels]) {
  draw_screen(scene->gush, turn, &scene->memory);
  read_screen(scene->memory, 0, 0, kScreenWidth, kScreenHeight, screen);
}

// Looks each palette entry up once and then maps the pixels through the table. Every index in
// screen must be below kPaletteSize, as it is not checked.
void colour_screen(const uint8_t screen[kScreenPixels], uint32_t argb[kScreenPixels]) {
  uint32_t colours[kPaletteSize];
  for (int i = 0; i < kPaletteSize; ++i) {
    uint8_t rgb[3];
    palette_rgb(i, rgb);
    // The top byte makes the pixel opaque; an rgb of 0x12, 0x34, 0x56 gives 0xFF123456.
    colours[i] = 0xFF000000u | uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
  }
  for (int i = 0; i < kScreenPixels; ++i)
    argb[i] = colours[screen[i]];
}

std::string mapgen_command(uint16_t seed) { return "mapgen --seed " + std::to_string(seed); }

std::string viewgen_command(const ViewParameters& view) {
  return "viewgen --radius " + std::to_string(view.radius) + " --phi " + std::to_string(view.phi) +
         " --theta " + std::to_string(view.theta);
}

bool apply_scene_key(LiveKey key, LiveState* state, LiveScene* scene, LiveEffect* effect,
                     std::string* error) {
  LiveEffect made = apply_key(key, state);
  // Set before anything is remade, so the caller learns the effect even when the compile fails. By
  // then the state already holds the new view.
  if (effect)
    *effect = made;
  if (made == LiveEffect::kNewMap)
    make_scene_map(state->seed, scene);
  if (made == LiveEffect::kNewView)
    return compile_scene_view(state->view, scene, error);
  return true;
}

const std::vector<std::string>& live_help_lines() {
  // Built on the first call and kept, so the returned reference stays valid. The box is measured
  // from these same lines, and it must still fit the screen when they grow.
  static const std::vector<std::string> lines = {
      "Keys of planetview live",
      "",
      "Left Right  theta -5, +5 degrees",
      "Up Down     phi +5, -5 degrees",
      "+ -         radius +4, -4",
      "PgUp PgDn   seed +1, -1",
      "Space       pause, resume",
      ". ,         one column on, back",
      "s           save TALU.DAT, GUSH.DAT",
      "p           save planet-NNN.png",
      "h ? F1      show, hide this help",
      "q Esc       quit",
  };
  return lines;
}

ScreenBox help_box() {
  size_t longest = 0;
  for (const std::string& line : live_help_lines())
    longest = std::max(longest, line.size());
  // The last character needs no gap behind it and the last line none below, hence - 1 and - 2. The
  // longest line has 35 characters, so the width is 35 * 6 - 1 + 12 = 221; 12 lines give a height
  // of 12 * 10 - 2 + 12 = 130. Centred, the box starts at 49, 35.
  int width = static_cast<int>(longest) * kCellWidth - 1 + 2 * kHelpMargin;
  int height = static_cast<int>(live_help_lines().size()) * kLineHeight - 2 + 2 * kHelpMargin;
  return {(kScreenWidth - width) / 2, (kScreenHeight - height) / 2, width, height};
}

bool has_glyph(char c) { return find_glyph(c) != nullptr; }

// Nothing is clipped: text running past the right edge would go on in the next row of pixels, and
// past the last row it would write outside the array.
void draw_help_text(std::string_view text, int x, int y, uint8_t screen[kScreenPixels]) {
  for (char c : text) {
    const Glyph* glyph = find_glyph(c);
    // A character without a glyph skips the rows but still moves x on, so the text behind it stays
    // aligned.
    for (int row = 0; glyph && row < kGlyphHeight; ++row) {
      for (int column = 0; column < kGlyphWidth; ++column) {
        // Column 0 shifts by 4 and tests the highest of the five bits, column 4 shifts by 0 and
        // tests the lowest.
        if (glyph->rows[row] >> (kGlyphWidth - 1 - column) & 1)
          screen[(y + row) * kScreenWidth + x + column] = kHelpTextColour;
      }
    }
    x += kCellWidth;
  }
}

void draw_help(uint8_t screen[kScreenPixels]) {
  ScreenBox box = help_box();
  for (int y = box.y; y < box.y + box.height; ++y) {
    for (int x = box.x; x < box.x + box.width; ++x) {
      // The outermost pixels of the box form a frame one pixel wide in the text's colour.
      bool edge = y == box.y || y == box.y + box.height - 1 || x == box.x || x == box.x + box.width - 1;
      screen[y * kScreenWidth + x] = edge ? kHelpTextColour : kHelpBoxColour;
    }
  }
  int y = box.y + kHelpMargin;
  for (const std::string& line : live_help_lines()) {
    draw_help_text(line, box.x + kHelpMargin, y, screen);
    // An empty line draws nothing but still takes up its height.
    y += kLineHeight;
  }
}

void draw_live_screen(const LiveState& state, LiveScene* scene, uint8_t screen[kScreenPixels]) {
  // This must come first, as it overwrites the whole screen. For the same reason hiding the help
  // needs no repair: the next drawing replaces it.
  draw_scene(state.turn, scene, screen);
  if (state.help)
    draw_help(screen);
}

std::string live_title(const LiveState& state, const std::string& map_path) {
  std::string title = "planetview live: ";
  // map_path is used only when the map came from a file.
  title += state.map_given ? map_path : "seed " + std::to_string(state.seed);
  title += ", R " + std::to_string(state.view.radius) + ", phi " + std::to_string(state.view.phi) +
           ", theta " + std::to_string(state.view.theta);
  if (state.paused)
    title += " (paused)";
  return title;
}
