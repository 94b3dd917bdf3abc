// What the two outside watchers share: the clock the local service stamps its request log
// with, and an error handler for windows that go away while they are looked at.
#pragma once
#include <X11/Xlib.h>

#include <time.h>

static inline double now(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

static inline int ignoreErrors(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  return 0;
}
