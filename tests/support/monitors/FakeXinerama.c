/* A library of the build machine under Xinerama's name, for the displays of tools/monitors-run:
 * Wine's X11 driver takes its monitors from Xinerama when the X server has no RandR, and loads the
 * library by name, so this one, found first through LD_LIBRARY_PATH, tells it the monitors that
 * KIV_XINERAMA_SCREENS lists over one large Xvfb screen. Xvfb's own Xinerama lays its screens
 * only left to right; this way every layout, a monitor above or below the primary among them,
 * comes from one mechanism.
 *
 * KIV_XINERAMA_SCREENS: WIDTHxHEIGHT+X+Y for each monitor in the X screen's coordinates, separated
 * by commas, the primary first (Wine makes the first monitor the primary and puts its top-left
 * corner at 0,0). Without it, or with a list it cannot read, there is no Xinerama, and Wine sees
 * the X screen as one monitor. */
#include <stdio.h>
#include <stdlib.h>

/* The record Xinerama hands out, freed by its caller with XFree, which is free. */
typedef struct {
  int screen_number;
  short x_org;
  short y_org;
  short width;
  short height;
} ScreenRecord;

enum { kMostScreens = 8 };

/* The monitors the variable lists, up to kMostScreens; their count, 0 when it lists none. */
static int ReadScreens(ScreenRecord* screens) {
  const char* text = getenv("KIV_XINERAMA_SCREENS");
  int count = 0;
  while (text && *text && count < kMostScreens) {
    int width = 0, height = 0, x = 0, y = 0, used = 0;
    if (sscanf(text, "%dx%d%d%d%n", &width, &height, &x, &y, &used) != 4 || width <= 0 || height <= 0)
      return 0;
    screens[count].screen_number = count;
    screens[count].x_org = (short)x;
    screens[count].y_org = (short)y;
    screens[count].width = (short)width;
    screens[count].height = (short)height;
    ++count;
    text += used;
    if (*text == ',')
      ++text;
    else if (*text)
      return 0;
  }
  return count;
}

int XineramaQueryExtension(void* display, int* eventBase, int* errorBase) {
  ScreenRecord screens[kMostScreens];
  (void)display;
  *eventBase = 0;
  *errorBase = 0;
  return ReadScreens(screens) > 0;
}

int XineramaQueryVersion(void* display, int* major, int* minor) {
  (void)display;
  *major = 1;
  *minor = 1;
  return 1;
}

int XineramaIsActive(void* display) {
  ScreenRecord screens[kMostScreens];
  (void)display;
  return ReadScreens(screens) > 0;
}

ScreenRecord* XineramaQueryScreens(void* display, int* number) {
  ScreenRecord screens[kMostScreens];
  ScreenRecord* copy = NULL;
  const int count = ReadScreens(screens);
  int i;
  (void)display;
  *number = 0;
  if (count == 0 || !(copy = malloc(sizeof(ScreenRecord) * (size_t)count))) return NULL;
  for (i = 0; i < count; ++i) copy[i] = screens[i];
  *number = count;
  return copy;
}
