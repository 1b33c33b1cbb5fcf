// Run by startup.py beside the programs: prints one line "MS WINDOW" (wall clock in ms, like the
// script's own clock) for every top-level window mapped on the display, from the moment it says
// "ready". The display has no window manager, so a program's windows are the root's children and
// their MapNotify reaches us at once; override-redirect windows (menus, tooltips) are left out.
#include <X11/Xlib.h>
#include <stdio.h>
#include <time.h>

int main(void) {
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fputs("no display\n", stderr);
    return 1;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  puts("ready");
  fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != MapNotify || event.xmap.override_redirect) continue;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    printf("%.1f %lu\n", now.tv_sec * 1e3 + now.tv_nsec / 1e6, event.xmap.window);
    fflush(stdout);
  }
}
