// The thin C interface the web page calls: one live run (state and scene)
// held here, driven by the same libraries as planetview live, with the
// screen, the map picture and both files handed out as bytes in the
// module's memory. Functions that can fail return 1 on success and 0 on
// failure, with the reason in web_error(); pointers stay valid until the
// next call that changes what they point at.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Starts the run: the map of seed, the view settled from radius, phi, theta,
// turn 0, spinning. Returns 0 only when the view cannot be compiled.
int web_start(int seed, int radius, int phi, int theta);

// The seed mapgen takes from the clock when given none.
int web_clock_seed(void);

// A new map from seed (0..65535; 0 returned for any other). The run no
// longer shows a map file.
int web_set_seed(int seed);

// Settles and compiles the view as viewgen does with these values.
int web_set_view(int radius, int phi, int theta);

// Checks a map file read by the page as planetview checks one (data holds
// the file, or its first 32769 bytes when longer) and shows it.
int web_open_map(const char* name, const uint8_t* data, size_t size);

// A picture the page decoded, taken as planetview import takes one: rows of
// width x height pixels of 4 bytes (R, G, B and an alpha that counts for
// nothing), added top to bottom between web_import_start and
// web_import_end. web_import_start checks the size as import does (stretch
// takes a picture of any shape) and returns 0, changing nothing, with
// import's message naming the picture when it is refused.
int web_import_start(const char* name, uint32_t width, uint32_t height, int stretch);
void web_import_rows(const uint8_t* rgba, uint32_t rows);
// Classes the picture's heights with sea_level (0..255, or -1 for none) and
// shows the map; again with another sea level as long as no other map comes.
// Returns 0 with no picture to class.
int web_import_end(int sea_level);

// Sets the field named name ("seed", "radius", "phi", "theta" or "turn")
// from text read as its tool's option reads it (mapgen's --seed, viewgen's
// view values, planetview disc's --turn), then settles and shows it as the
// functions above do. Returns 0, changing nothing, with the tool's message
// in web_error() when the text is refused.
int web_set_value(const char* name, const char* text);

// Opens a link: the run takes the values the parts of its fragment give
// ("seed=9&radius=48&turn=3&paused=1", with or without its '#'), each read
// as web_set_value reads it, "paused" and "dos" 0 or 1 and "machine" as
// web_set_machine takes it by name ("none", "8088", "8086", "80286"). A part left out takes the
// default (the seed from the clock, live's view, turn 0, spinning); a part
// refused keeps the run's value, and a name that is no value's is refused.
// Returns 1 when every part was taken, else 0 with the faults on one line
// in web_error().
int web_open_link(const char* fragment, double now_seconds);

// 1 when the last link opened had dos=1: the page opens its DOS panel at once.
int web_link_dos(void);

// Turn (reduced to 0..255) and pause; a pause or resume restarts the pace.
void web_set_turn(int turn);
void web_set_paused(int paused, double now_seconds);

// A key of planetview live by its replay name ("left", "pageup", "space",
// ...). Returns the key's effect, a number web_effect gives by name (0 none,
// 1 new map, 2 new view, 3 save, 4 picture, 5 quit), or -1 for no key. A
// pause or a resume restarts the pace at now.
int web_press(const char* name, double now_seconds);

// live's key table: keys 0 .. web_key_count() - 1, each with its replay name
// (for web_press), its n-th key in the page as KeyboardEvent.key gives it
// ("ArrowLeft", " ", "?"; "" past the last), and 1 when it acts once however
// long it is held. "" and 0 for a number that is no key.
int web_key_count(void);
const char* web_key_name(int key);
const char* web_key_page_key(int key, int n);
int web_key_once(int key);

// Moves the turn on by the columns due at now, 70 a second, or, while
// paused, restarts the pace at now, as planetview live's window does each
// frame. Returns the turn.
int web_tick(double now_seconds);

int web_seed(void);
int web_radius(void);
int web_phi(void);
int web_theta(void);
int web_turn(void);
int web_paused(void);
int web_map_given(void);

// The screen at the current turn, 320 x 200 pixels of 4 bytes (R, G, B, 255),
// with live's help over it while the key "h" has it on.
const uint8_t* web_draw_screen(void);
// The map as planetview map draws it, 256 x 128 pixels of 4 bytes.
const uint8_t* web_draw_map(void);

// The two files of the run: the map file's 32768 bytes and the gush's.
const uint8_t* web_map_file(void);
const uint8_t* web_gush_file(void);
size_t web_gush_size(void);

// "mapgen --seed N", "viewgen --radius R --phi P --theta T", the cycle lines
// of planetview dump --cycles, and the window's title.
const char* web_mapgen_command(void);
const char* web_viewgen_command(void);
const char* web_cycles(void);
const char* web_title(const char* map_name);

// The frames a second the display shows on cpu (0 the 8088, 1 the 8086,
// 2 the 80286), triple buffered, as planetview dump --cycles gives them.
double web_shown_fps(int cpu);

// The machine whose pace the spin keeps: -1 the page's own 70 columns a
// second, or a cpu as above, frame by frame as the display shows the view
// there; the pace restarts at now. Returns 0 for another number.
int web_set_machine(int machine, double now_seconds);
int web_machine(void);

// The frames a second the display shows on the run's machine (0 for -1).
double web_machine_fps(void);

// Fits the radius as viewgen --fit does: text "MACHINE:FPS" read by its
// rule, the largest radius whose gush the display shows at FPS frames a
// second or more on MACHINE at the run's tilt and turn, compiled. Returns 1
// with the fit's line in web_fit_line(), or 0, the view left as it was,
// with the option's complaint or the rate no radius reaches in web_error().
int web_fit(const char* text);
const char* web_fit_line(void);

// DOSBox's cycles for cpu: the instructions a millisecond the display runs
// there on the view's frame by the cost model, rounded.
int web_dosbox_cycles(int cpu);

// The large pictures of the run, as planetview makes them, as PNG files of
// web_picture_size() bytes at web_picture(): the map width pixels wide
// ("planetview map --seed N --width W", or with a map file shown
// "planetview map FILE --width W"), its heights as 16-bit grey ("--heights";
// refused for a map file, which holds classes, not heights), and the planet
// at the current view and turn as a size x size poster ("planetview globe").
// Return 0 with the reason in web_error() for a width or size out of range.
int web_make_wide_map(int width, int heights);
int web_make_globe(int size);
const uint8_t* web_picture(void);
size_t web_picture_size(void);

// The spin as planetview spin draws it with its defaults: web_spin_frames()
// frames of web_spin_delay_ms() each, frame f at turn web_spin_turn(f, n),
// each the disc's box of web_disc_side() x web_disc_side() palette indices
// (web_draw_disc), coloured by web_palette() (kPaletteSize R, G, B triples,
// web_palette_size() of them).
int web_spin_frames(void);
int web_spin_delay_ms(void);
int web_spin_turn(int frame, int frames);
int web_disc_side(void);
const uint8_t* web_draw_disc(int turn);
const uint8_t* web_palette(void);
int web_palette_size(void);

const char* web_error(void);

// The page's numbers, read here so that it copies none: the screen's and
// the map's sizes in pixels, the map file's bytes, the columns of a whole
// turn, the radius's range and step, the largest settled angle (angles lie
// within -359..359) and live's view.
int web_screen_width(void);
int web_screen_height(void);
int web_map_width(void);
int web_map_height(void);
int web_map_file_size(void);
int web_turns(void);
int web_min_radius(void);
int web_max_radius(void);
int web_radius_step(void);
int web_max_angle(void);
int web_default_radius(void);
int web_default_phi(void);
int web_default_theta(void);

// The code web_press returns for an effect named "none", "new map",
// "new view", "save", "picture" or "quit"; -1 for any other name.
int web_effect(const char* name);

#ifdef __cplusplus
}
#endif
