// What the outside watchers share: the clock the local service stamps its request log with,
// the wait for the X connection's next event, and an error handler for windows that go away
// while they are looked at.
#pragma once
#include <X11/Xlib.h>

#include <sys/select.h>
#include <time.h>

static inline double now(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Waits until an event is there to read or `until` (on now()'s clock) has passed: 0 then.
static inline int waitForEvent(Display* d, double until) {
  int fd = ConnectionNumber(d);
  while (!XPending(d)) {
    double left = until - now();
    if (left <= 0) return 0;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    struct timeval tv = {(time_t)left, (suseconds_t)((left - (time_t)left) * 1e6)};
    select(fd + 1, &set, NULL, NULL, &tv);
  }
  return 1;
}

static inline int ignoreErrors(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  return 0;
}
