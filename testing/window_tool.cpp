// A test tool that plays the user and the window manager for an X window:
// "close" asks the window to close, as the close button does, by the
// WM_DELETE_WINDOW message of the window manager protocol; "grab" writes
// what the window shows as a binary PPM (P6) file.
//
// Usage: window_tool close WINDOW
//        window_tool grab WINDOW FILE
// WINDOW is the decimal id, as xdotool prints it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool close_window(Display* display, Window window) {
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  bool sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
  XSync(display, False);
  return sent;
}

// Where mask's lowest set bit stands, for pulling a colour out of a pixel.
int shift_of(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

bool grab_window(Display* display, Window window, const char* path) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes))
    return false;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image)
    return false;
  FILE* file = fopen(path, "wb");
  if (!file) {
    XDestroyImage(image);
    return false;
  }
  fprintf(file, "P6\n%d %d\n255\n", image->width, image->height);
  int red = shift_of(image->red_mask), green = shift_of(image->green_mask), blue = shift_of(image->blue_mask);
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      unsigned long pixel = XGetPixel(image, x, y);
      unsigned char rgb[3] = {static_cast<unsigned char>((pixel & image->red_mask) >> red),
                              static_cast<unsigned char>((pixel & image->green_mask) >> green),
                              static_cast<unsigned char>((pixel & image->blue_mask) >> blue)};
      fwrite(rgb, 1, sizeof rgb, file);
    }
  }
  XDestroyImage(image);
  return fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool close = argc == 3 && strcmp(argv[1], "close") == 0;
  bool grab = argc == 4 && strcmp(argv[1], "grab") == 0;
  if (!close && !grab) {
    fprintf(stderr, "usage: window_tool close WINDOW | window_tool grab WINDOW FILE\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    fprintf(stderr, "window_tool: no display\n");
    return 1;
  }
  Window window = static_cast<Window>(strtoul(argv[2], nullptr, 10));
  bool done = close ? close_window(display, window) : grab_window(display, window, argv[3]);
  XCloseDisplay(display);
  if (!done)
    fprintf(stderr, "window_tool: %s failed\n", argv[1]);
  return done ? 0 : 1;
}
