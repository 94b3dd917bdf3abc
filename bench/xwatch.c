// Starts a program and reads its launch from outside, on a second X connection: when its
// first top-level window is mapped and when that window is first damaged (drawn), in
// CLOCK_MONOTONIC seconds, the clock the local service stamps its request log with.
// Optionally types keys through XTEST once the window is drawn and says when the last one
// went out. The program keeps running after this one exits.
// Usage: quorix_bench_xwatch [--keys 1234] [--keys-after MS] [--timeout S] [--log FILE] -- PROGRAM ARGS...
// Prints one line: pid=N start=T map=T damage=T [keys=T]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "watch_common.h"

static void typeKeys(Display* d, const char* keys) {
  for (const char* k = keys; *k; ++k) {
    char name[2] = {*k, 0};
    KeyCode code = XKeysymToKeycode(d, XStringToKeysym(name));
    if (!code) continue;
    XTestFakeKeyEvent(d, code, True, 0);
    XTestFakeKeyEvent(d, code, False, 0);
    XSync(d, False);
    usleep(30000);
  }
}

int main(int argc, char** argv) {
  const char* keys = NULL;
  int keysAfterMs = 300;
  double timeout = 30;
  const char* logPath = "/dev/null";
  int i = 1;
  for (; i < argc && strcmp(argv[i], "--") != 0; ++i) {
    if (!strcmp(argv[i], "--keys") && i + 1 < argc) keys = argv[++i];
    else if (!strcmp(argv[i], "--keys-after") && i + 1 < argc) keysAfterMs = atoi(argv[++i]);
    else if (!strcmp(argv[i], "--timeout") && i + 1 < argc) timeout = atof(argv[++i]);
    else if (!strcmp(argv[i], "--log") && i + 1 < argc) logPath = argv[++i];
  }
  if (i + 1 >= argc) {
    fprintf(stderr, "usage: %s [--keys K] [--keys-after MS] [--timeout S] -- PROGRAM ARGS...\n", argv[0]);
    return 2;
  }
  char** program = argv + i + 1;

  Display* d = XOpenDisplay(NULL);
  if (!d) return 3;
  int damageEvent, damageError, xtestEvent, xtestError, major, minor;
  if (!XDamageQueryExtension(d, &damageEvent, &damageError)) return 3;
  if (keys && !XTestQueryExtension(d, &xtestEvent, &xtestError, &major, &minor)) return 3;
  XSetErrorHandler(ignoreErrors);
  Window root = DefaultRootWindow(d);
  XSelectInput(d, root, SubstructureNotifyMask);
  XSync(d, False);

  double start = now();
  pid_t pid = fork();
  if (pid < 0) return 4;
  if (pid == 0) {
    setsid();
    // Its output to the log, so whoever reads ours sees the end of it when we exit.
    int log = open(logPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log >= 0) {
      dup2(log, 1);
      dup2(log, 2);
      close(log);
    }
    execvp(program[0], program);
    _exit(127);
  }

  Window mapped = 0;
  double mapAt = 0, damageAt = 0;
  while (!damageAt) {
    if (!waitForEvent(d, start + timeout)) {
      fprintf(stderr, "xwatch: no window drawn in %.0f s\n", timeout);
      printf("pid=%d\n", (int)pid);
      return 1;
    }
    XEvent e;
    XNextEvent(d, &e);
    double at = now();
    if (getenv("XWATCH_DEBUG"))
      fprintf(stderr, "%.3f event %d window %lx\n", at - start, e.type, e.xany.window);
    if (e.type == CreateNotify && e.xcreatewindow.parent == root && !e.xcreatewindow.override_redirect) {
      XSelectInput(d, e.xcreatewindow.window, StructureNotifyMask);
      XDamageCreate(d, e.xcreatewindow.window, XDamageReportNonEmpty);
    } else if (e.type == MapNotify && !mapped && e.xmap.window == e.xmap.event) {
      XWindowAttributes a;
      if (XGetWindowAttributes(d, e.xmap.window, &a) && a.width >= 200 && a.height >= 200) {
        mapped = e.xmap.window;
        mapAt = at;
      }
    } else if (e.type == damageEvent + XDamageNotify) {
      XDamageNotifyEvent* de = (XDamageNotifyEvent*)&e;
      XDamageSubtract(d, de->damage, None, None);
      if (mapped && de->drawable == mapped) damageAt = at;
    }
  }
  printf("pid=%d start=%.6f map=%.6f damage=%.6f", (int)pid, start, mapAt, damageAt);
  if (keys) {
    usleep(keysAfterMs * 1000);
    // The keys go where the focus is: wait (a little) until the window has it.
    for (int tries = 0; tries < 100; ++tries) {
      Window focus = 0;
      int revert = 0;
      XGetInputFocus(d, &focus, &revert);
      if (focus == mapped) break;
      XSetInputFocus(d, mapped, RevertToParent, CurrentTime);
      XSync(d, False);
      usleep(20000);
    }
    typeKeys(d, keys);
    printf(" keys=%.6f", now());
  }
  printf("\n");
  XCloseDisplay(d);
  return 0;
}
