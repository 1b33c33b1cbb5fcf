// Preloaded into surf by startup.py so that its window opens at the size of ours: surf asks GTK
// for an 800x600 default size, and has no option to change it. The size comes from
// KIVO_BENCH_WINDOW_SIZE ("1280x820"). The variables are dropped at load so that the engine's
// own processes start without the shim.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

typedef struct _GtkWindow GtkWindow;

static int wanted_width = -1;
static int wanted_height = -1;

__attribute__((constructor)) static void read_size(void) {
  const char* size = getenv("KIVO_BENCH_WINDOW_SIZE");
  if (size == NULL || sscanf(size, "%dx%d", &wanted_width, &wanted_height) != 2) {
    wanted_width = wanted_height = -1;
  }
  unsetenv("LD_PRELOAD");
  unsetenv("KIVO_BENCH_WINDOW_SIZE");
}

void gtk_window_set_default_size(GtkWindow* window, int width, int height) {
  void (*real)(GtkWindow*, int, int) =
      (void (*)(GtkWindow*, int, int))dlsym(RTLD_NEXT, "gtk_window_set_default_size");
  if (wanted_width > 0) {
    width = wanted_width;
    height = wanted_height;
  }
  real(window, width, height);
}
