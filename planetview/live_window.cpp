#include "planetview/live_window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "mapgen/map_maker.h"
#include "planetview/live_files.h"
#include "viewgen/dialogue.h"

namespace {

// The SDL2 functions the window calls. They are looked up when live starts,
// so that every other command runs without loading SDL2 and the many
// libraries it brings.
#define PLANETVIEW_SDL_FUNCTIONS(X) \
  X(CreateRenderer)                 \
  X(CreateTexture)                  \
  X(CreateWindow)                   \
  X(Delay)                          \
  X(DestroyRenderer)                \
  X(DestroyTexture)                 \
  X(DestroyWindow)                  \
  X(GetCurrentVideoDriver)          \
  X(GetDisplayUsableBounds)         \
  X(GetError)                       \
  X(GetKeyFromName)                 \
  X(GetPerformanceCounter)          \
  X(GetPerformanceFrequency)        \
  X(GetRendererInfo)                \
  X(GetTicks)                       \
  X(GetWindowDisplayMode)           \
  X(Init)                           \
  X(PollEvent)                      \
  X(Quit)                           \
  X(RenderClear)                    \
  X(RenderCopy)                     \
  X(RenderPresent)                  \
  X(RenderSetIntegerScale)          \
  X(RenderSetLogicalSize)           \
  X(SetHint)                        \
  X(SetRenderDrawColor)             \
  X(SetWindowMinimumSize)           \
  X(SetWindowTitle)                 \
  X(ShowWindow)                     \
  X(UpdateTexture)

struct SdlFunctions {
#define X(name) decltype(&SDL_##name) name = nullptr;
  PLANETVIEW_SDL_FUNCTIONS(X)
#undef X
};

SdlFunctions sdl;

// Loads SDL2 once; a second call finds it loaded.
bool load_sdl(std::string* error) {
  static void* library = nullptr;
  if (library)
    return true;
  void* opened = dlopen(PLANETVIEW_SDL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!opened) {
    *error = std::string("live: cannot load SDL2: ") + dlerror();
    return false;
  }
#define X(name)                                                                 \
  sdl.name = reinterpret_cast<decltype(sdl.name)>(dlsym(opened, "SDL_" #name)); \
  if (!sdl.name) {                                                              \
    *error = std::string("live: cannot load SDL2: ") + dlerror();               \
    dlclose(opened);                                                            \
    return false;                                                               \
  }
  PLANETVIEW_SDL_FUNCTIONS(X)
#undef X
  library = opened;
  return true;
}

constexpr int kFallbackRefreshHz = 60;

// Without a display SDL quietly opens one of these, which show nothing.
bool is_real_display(const char* driver) {
  return driver && strcmp(driver, "offscreen") != 0 && strcmp(driver, "dummy") != 0;
}

// Holds standard error shut while SDL looks for a display: the display
// libraries it tries report their own failures there (a Wayland client
// without XDG_RUNTIME_DIR, say), and a run without a display must say only
// that. SDL's own reasons come through SDL_GetError.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(dup(STDERR_FILENO)) {
    int sink = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && sink >= 0)
      dup2(sink, STDERR_FILENO);
    if (sink >= 0)
      close(sink);
  }
  ~QuietStandardError() {
    if (saved_ < 0)
      return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

bool start_display() {
  QuietStandardError quiet;
  return sdl.Init(SDL_INIT_VIDEO) == 0 && is_real_display(sdl.GetCurrentVideoDriver());
}

// SDL tells only that a display is not available when its display
// libraries or its connection could not get a file descriptor. Whether the
// process could have had the descriptors a start takes (the one that holds
// standard error and the two of the display's connection) says whether that
// was the reason, and the system's reason is then told.
std::string display_failure() {
  constexpr int kDescriptorsToStart = 3;
  int opened[kDescriptorsToStart];
  int count = 0;
  int reason = 0;
  for (; count < kDescriptorsToStart; ++count) {
    opened[count] = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (opened[count] < 0) {
      reason = errno;
      break;
    }
  }
  for (int i = 0; i < count; ++i)
    close(opened[i]);
  if (reason == EMFILE || reason == ENFILE)
    return std::string("live: no display: ") + strerror(reason);
  return "live: no display";
}

int fitting_scale() {
  SDL_Rect bounds;
  if (sdl.GetDisplayUsableBounds(0, &bounds) != 0)
    return 1;
  return std::max(1, std::min(bounds.w / kScreenWidth, bounds.h / kScreenHeight));
}

// The window's keys of the key table, as SDL's key codes.
struct WindowKey {
  SDL_Keycode code;
  const LiveKeyRow* row;
};

std::vector<WindowKey> window_keys() {
  std::vector<WindowKey> keys;
  for (const LiveKeyRow& row : live_keys()) {
    for (const char* name : row.window_keys) {
      if (name)
        keys.push_back({sdl.GetKeyFromName(name), &row});
    }
  }
  return keys;
}

const LiveKeyRow* find_key(const std::vector<WindowKey>& keys, const SDL_Keysym& keysym) {
  // SDL names a key by its unshifted sign: '?' comes as '/' with Shift.
  SDL_Keycode code = keysym.sym == SDLK_SLASH && (keysym.mod & KMOD_SHIFT) ? SDLK_QUESTION : keysym.sym;
  for (const WindowKey& key : keys) {
    if (key.code == code)
      return key.row;
  }
  return nullptr;
}

class Window {
 public:
  ~Window() {
    if (texture_)
      sdl.DestroyTexture(texture_);
    if (renderer_)
      sdl.DestroyRenderer(renderer_);
    if (window_)
      sdl.DestroyWindow(window_);
    sdl.Quit();
  }

  // SDL is started before open; Window's end stops it.
  bool open(int scale, const std::string& title, std::string* error) {
    title_ = title;
    // Hidden until it can be drawn in: a renderer of another kind than the
    // window was made for makes SDL replace the window, and a shown window
    // would appear, titled, and vanish again.
    window_ =
        sdl.CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * scale,
                         kScreenHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!window_)
      return fail("cannot open a window", error);
    sdl.SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
    renderer_ = sdl.CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_)
      renderer_ = sdl.CreateRenderer(window_, -1, 0);
    if (!renderer_)
      return fail("cannot draw in the window", error);
    SDL_RendererInfo info;
    vsync_ = sdl.GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    SDL_DisplayMode mode;
    refresh_hz_ = sdl.GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate
                                                                                         : kFallbackRefreshHz;
    // Whole-number scaling with the aspect kept, whatever the window's size.
    sdl.SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    sdl.RenderSetLogicalSize(renderer_, kScreenWidth, kScreenHeight);
    sdl.RenderSetIntegerScale(renderer_, SDL_TRUE);
    texture_ = sdl.CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 kScreenWidth, kScreenHeight);
    if (!texture_)
      return fail("cannot make the screen's texture", error);
    sdl.ShowWindow(window_);
    return true;
  }

  void show(const uint32_t* argb, const std::string& title) {
    // Window lists and task bars redraw for every new title.
    if (title != title_) {
      sdl.SetWindowTitle(window_, title.c_str());
      title_ = title;
    }
    sdl.UpdateTexture(texture_, nullptr, argb, kScreenWidth * sizeof argb[0]);
    sdl.SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    sdl.RenderClear(renderer_);
    sdl.RenderCopy(renderer_, texture_, nullptr, nullptr);
    sdl.RenderPresent(renderer_);
    // A renderer without vsync would spin; wait out the rest of a refresh.
    if (!vsync_) {
      uint32_t period = 1000 / static_cast<uint32_t>(refresh_hz_);
      uint32_t now = sdl.GetTicks();
      if (now - last_show_ < period)
        sdl.Delay(period - (now - last_show_));
      last_show_ = sdl.GetTicks();
    }
  }

 private:
  bool fail(const char* what, std::string* error) {
    *error = std::string("live: ") + what + ": " + sdl.GetError();
    return false;
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool vsync_ = false;
  int refresh_hz_ = kFallbackRefreshHz;
  uint32_t last_show_ = 0;
  std::string title_;
};

double seconds_now() {
  return static_cast<double>(sdl.GetPerformanceCounter()) /
         static_cast<double>(sdl.GetPerformanceFrequency());
}

// Gathers the keys of this frame; false when the window is to close. A
// replay takes from the keyboard only the keys that quit, which change no
// pixel of the frames it shows.
bool read_events(const std::vector<WindowKey>& window_keys, bool replay, std::vector<LiveKey>* keys) {
  bool open = true;
  SDL_Event event;
  while (sdl.PollEvent(&event)) {
    if (event.type == SDL_QUIT)
      open = false;
    const LiveKeyRow* row = event.type == SDL_KEYDOWN ? find_key(window_keys, event.key.keysym) : nullptr;
    if (!row || (replay && row->key != LiveKey::kQuit) || (event.key.repeat && row->once))
      continue;
    keys->push_back(row->key);
  }
  return open;
}

void print_lines(const FrameRequests& requests) {
  if (!requests.out.empty()) {
    fputs(requests.out.c_str(), stdout);
    fflush(stdout);
  }
  for (const std::string& reason : requests.errors)
    fprintf(stderr, "planetview: %s\n", reason.c_str());
}

void save_picture_by_key(const uint8_t* screen) {
  std::string name = next_picture_name();
  std::string error;
  if (name.empty()) {
    fprintf(stderr, "planetview: planet-000.png to planet-999.png are all taken\n");
  } else if (save_screen_png(name.c_str(), screen, &error)) {
    printf("%s: %d x %d pixels\n", name.c_str(), kScreenWidth, kScreenHeight);
    fflush(stdout);
  } else {
    fprintf(stderr, "planetview: %s\n", error.c_str());
  }
}

}  // namespace

bool run_live(const LiveOptions& options, std::string* error) {
  LiveState start;
  start.map_given = !options.map_path.empty();
  start.seed = options.seed_given ? options.seed : clock_seed();
  start.view = settle_view_parameters(options.radius, options.phi, options.theta);
  uint8_t map[kMapSize];
  if (start.map_given && !load_map(options.map_path.c_str(), map, error))
    return false;
  auto run = std::make_unique<LiveRun>();
  if (!start_live_run(start, map, run.get(), error))
    return false;

  if (!load_sdl(error))
    return false;
  if (!start_display()) {
    sdl.Quit();
    *error = display_failure();
    return false;
  }
  Window window;
  int scale = options.scale > 0 ? options.scale : fitting_scale();
  if (!window.open(scale, live_title(run->state, options.map_path), error))
    return false;
  if (!options.replay && !options.quiet) {
    fputs("planetview: press h for the keys\n", stderr);
    fflush(stderr);
  }

  std::vector<WindowKey> keys_of_window = window_keys();
  std::vector<uint8_t> screen(kScreenPixels);
  std::vector<uint32_t> colours(kScreenPixels);
  std::vector<LiveKey> keys;
  restart_spin(seconds_now(), &run->clock);
  bool running = true;
  for (int frame = 0; running; ++frame) {
    keys.clear();
    running = read_events(keys_of_window, options.replay, &keys);
    if (options.replay && frame < static_cast<int>(options.keys.size()))
      keys.push_back(options.keys[static_cast<size_t>(frame)]);
    FrameRequests requests;
    if (!apply_frame_keys(keys, &run->state, &run->scene, &requests, error))
      return false;
    print_lines(requests);
    if (requests.quit)
      running = false;
    draw_live_run(run.get(), screen.data());
    colour_screen(screen.data(), colours.data());
    window.show(colours.data(), live_title(run->state, options.map_path));
    if (requests.picture)
      save_picture_by_key(screen.data());
    if (options.frames > 0 && frame + 1 >= options.frames)
      running = false;

    // A replay shows turn i in frame i, whatever the clock.
    if (options.replay)
      advance_turn(1, &run->state);
    else
      tick_live_run(seconds_now(), run.get());
  }

  if (!options.screenshot_path.empty() &&
      !save_screen_png(options.screenshot_path.c_str(), screen.data(), error))
    return false;
  return true;
}
