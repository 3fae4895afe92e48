// x11_probe: looks at the X display the way a viewer would, for the
// end-to-end tests of the real show.
//   x11_probe find TITLE       window id of a mapped window called TITLE
//   x11_probe geometry TITLE   "x y width height" of its client area
//   x11_probe lit TITLE        number of pixels in it that are not black
//   x11_probe litbox TITLE     "count left top right bottom" of those pixels
//                              (client coordinates, edges included; 0 -1 -1
//                              -1 -1 when none is lit)
//   x11_probe close TITLE      asks it to close, as a window manager would
// Exit code 0 on success, 1 when no such window is mapped, 2 on bad usage.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

Window findMapped(Display* display, Window window, const char* title) {
  // The name's bytes, whatever its encoding: the titles looked for are ASCII.
  XTextProperty name{};
  if (XGetWMName(display, window, &name) != 0 && name.value != nullptr) {
    const bool same = std::string(reinterpret_cast<const char*>(name.value), name.nitems) == title;
    XFree(name.value);
    XWindowAttributes attributes;
    if (same && XGetWindowAttributes(display, window, &attributes) != 0 &&
        attributes.map_state == IsViewable)
      return window;
  }
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && found == 0; ++i) found = findMapped(display, children[i], title);
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: x11_probe find|geometry|lit|litbox|close TITLE\n");
    return 2;
  }
  const std::string command = argv[1];
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x11_probe: cannot open the display\n");
    return 2;
  }
  const Window window = findMapped(display, DefaultRootWindow(display), argv[2]);
  if (window == 0) {
    XCloseDisplay(display);
    return 1;
  }
  int status = 0;
  if (command == "find") {
    std::printf("%lu\n", window);
  } else if (command == "geometry") {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    std::printf("%d %d %d %d\n", x, y, attributes.width, attributes.height);
  } else if (command == "lit" || command == "litbox") {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    long lit = 0;
    int left = -1, top = -1, right = -1, bottom = -1;
    if (image != nullptr) {
      for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
          if ((XGetPixel(image, x, y) & 0xE0E0E0) == 0) continue;
          if (lit++ == 0) {
            left = right = x;
            top = bottom = y;
          }
          left = x < left ? x : left;
          right = x > right ? x : right;
          bottom = y;
        }
      }
      XDestroyImage(image);
    }
    if (command == "lit") {
      std::printf("%ld\n", lit);
    } else {
      std::printf("%ld %d %d %d %d\n", lit, left, top, right, bottom);
    }
  } else if (command == "close") {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
  } else {
    std::fprintf(stderr, "x11_probe: unknown command %s\n", command.c_str());
    status = 2;
  }
  XCloseDisplay(display);
  return status;
}
