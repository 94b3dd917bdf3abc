// The popup row's outside watcher, on a second X connection: finds the popup window of a
// program (by its _NET_WM_PID and width), takes it off the screen with a click on its «Позже»
// spot when it is up, then waits for its next map and first damage (drawn, the first damaged rectangle), in
// CLOCK_MONOTONIC seconds, the clock the local service stamps its request log with.
// Reads one command a line on its standard input: "arm" (prints "armed" once it watches),
// then prints "map=T damage=T" when the window is drawn. "quit" ends it.
// Usage: quorix_bench_popupwatch --pid N [--width 400] [--timeout S]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

#include "watch_common.h"

static long pidOf(Display* d, Window w) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = NULL;
  long pid = 0;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success && data && count == 1)
    pid = *(long*)data;
  if (data) XFree(data);
  return pid;
}

// The program's window of that width, at most two levels under the root (a frame between).
static Window find(Display* d, Window parent, long pid, int width, int depth) {
  Window root, up, *children = NULL;
  unsigned count = 0;
  if (!XQueryTree(d, parent, &root, &up, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes a;
    if (pidOf(d, children[i]) == pid && XGetWindowAttributes(d, children[i], &a) && a.width == width)
      found = children[i];
    else if (depth > 0)
      found = find(d, children[i], pid, width, depth - 1);
  }
  if (children) XFree(children);
  return found;
}

// Next event within `seconds`, or 0.
static int next(Display* d, XEvent* e, double seconds) {
  double end = now() + seconds;
  while (!XPending(d)) {
    double left = end - now();
    if (left <= 0) return 0;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(ConnectionNumber(d), &set);
    struct timeval tv = {(time_t)left, (suseconds_t)((left - (time_t)left) * 1e6)};
    select(ConnectionNumber(d) + 1, &set, NULL, NULL, &tv);
  }
  XNextEvent(d, e);
  return 1;
}

int main(int argc, char** argv) {
  long pid = 0;
  int width = 400;
  double timeout = 10;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--pid") && i + 1 < argc) pid = atol(argv[++i]);
    else if (!strcmp(argv[i], "--width") && i + 1 < argc) width = atoi(argv[++i]);
    else if (!strcmp(argv[i], "--timeout") && i + 1 < argc) timeout = atof(argv[++i]);
  }
  Display* d = XOpenDisplay(NULL);
  int damageEvent, damageError, xe, xr, major, minor;
  if (!d || !XDamageQueryExtension(d, &damageEvent, &damageError) || !XTestQueryExtension(d, &xe, &xr, &major, &minor))
    return 3;
  XSetErrorHandler(ignoreErrors);
  setvbuf(stdout, NULL, _IOLBF, 0);
  Window popup = 0;
  Damage damage = 0;
  char line[64];
  while (fgets(line, sizeof line, stdin) && strncmp(line, "quit", 4) != 0) {
    double end = now() + timeout;
    while (!popup && now() < end) {
      popup = find(d, DefaultRootWindow(d), pid, width, 2);
      if (!popup) usleep(50000);
    }
    if (!popup) {
      printf("error=nowindow\n");
      continue;
    }
    if (!damage) {
      XSelectInput(d, popup, StructureNotifyMask);
      damage = XDamageCreate(d, popup, XDamageReportRawRectangles);
    }
    XWindowAttributes a;
    XEvent e;
    if (XGetWindowAttributes(d, popup, &a) && a.map_state == IsViewable) {
      // «Позже»: the right third of the bottom bar.
      Window child;
      int x, y;
      XTranslateCoordinates(d, popup, DefaultRootWindow(d), a.width * 5 / 6, a.height - 22, &x, &y, &child);
      XTestFakeMotionEvent(d, -1, x, y, 0);
      XTestFakeButtonEvent(d, 1, True, 0);
      XTestFakeButtonEvent(d, 1, False, 0);
      XSync(d, False);
      while (next(d, &e, timeout) && !(e.type == UnmapNotify && e.xunmap.window == popup)) {
      }
    }
    // Whatever came before is not this showing.
    XSync(d, False);
    while (XPending(d)) XNextEvent(d, &e);
    printf("armed\n");
    double mapAt = 0, damageAt = 0;
    while (!damageAt && next(d, &e, timeout)) {
      double at = now();
      if (getenv("POPUPWATCH_DEBUG")) fprintf(stderr, "%.6f event %d window %lx\n", at, e.type, e.xany.window);
      if (e.type == MapNotify && e.xmap.window == popup) mapAt = at;
      else if (e.type == damageEvent + XDamageNotify && mapAt)
        damageAt = at;
    }
    if (damageAt)
      printf("map=%.6f damage=%.6f\n", mapAt, damageAt);
    else
      printf("error=notdrawn\n");
  }
  XCloseDisplay(d);
  return 0;
}
