// Counts the pictures a window gets from outside, on a second X connection: XDamage reports
// on the window over SECONDS; reports closer than 4 ms together count as one picture (one
// frame can reach the server as several rectangles).
// Usage: quorix_bench_damagecount WINDOW_ID SECONDS
// Prints one line: frames=N seconds=S
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <stdio.h>
#include <stdlib.h>

#include "watch_common.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  Window window = (Window)strtoul(argv[1], NULL, 0);
  double seconds = atof(argv[2]);
  Display* d = XOpenDisplay(NULL);
  if (!d) return 3;
  int damageEvent, damageError;
  if (!XDamageQueryExtension(d, &damageEvent, &damageError)) return 3;
  XSetErrorHandler(ignoreErrors);
  Damage damage = XDamageCreate(d, window, XDamageReportNonEmpty);
  XSync(d, False);
  const double start = now();
  double last = 0;
  long frames = 0;
  while (waitForEvent(d, start + seconds)) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type != damageEvent + XDamageNotify) continue;
    XDamageSubtract(d, damage, None, None);
    double at = now();
    if (at - start > seconds) break;
    if (at - last > 0.004) ++frames;
    last = at;
  }
  printf("frames=%ld seconds=%.3f\n", frames, now() - start);
  XDamageDestroy(d, damage);
  XCloseDisplay(d);
  return 0;
}
