// A pointer device for a compositor without input hardware (a headless sway): a virtual pointer
// on the default seat, so that the seat offers clients a pointer at all, that stays until its
// standard input closes. The compositor's own cursor commands place the cursor but make no
// motion event while a button is held, and a drag is motion with a button held: so the device
// takes commands on its standard input, one a line, and answers "ok" once the compositor has
// them:
//   move DX DY   relative motion in pixels
//   press        the left button goes down ("press right": the right one)
//   release      and up ("release right")
// Prints "ready" once the compositor has the device.

#include <linux/input-event-codes.h>
#include <stdio.h>
#include <string.h>
#include <wayland-client.h>

#include "virtual-pointer-unstable-v1-client-protocol.h"

struct Globals {
  struct zwlr_virtual_pointer_manager_v1* manager;
};

static void Global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
  (void)version;
  struct Globals* g = data;
  if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
    g->manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
}

static void GlobalRemove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

static const struct wl_registry_listener kRegistryListener = {Global, GlobalRemove};

int main(void) {
  struct wl_display* display = wl_display_connect(NULL);
  if (!display) {
    fprintf(stderr, "pointer_device: no Wayland display\n");
    return 1;
  }
  struct Globals g = {0};
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &g);
  wl_display_roundtrip(display);
  if (!g.manager) {
    fprintf(stderr, "pointer_device: the compositor has no virtual pointers\n");
    return 1;
  }
  struct zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g.manager, NULL);
  wl_display_roundtrip(display);
  puts("ready");
  fflush(stdout);
  char line[64];
  uint32_t time = 0;
  while (fgets(line, sizeof line, stdin)) {
    time += 10;  // the clock only orders the events
    double dx = 0, dy = 0;
    if (sscanf(line, "move %lf %lf", &dx, &dy) == 2)
      zwlr_virtual_pointer_v1_motion(pointer, time, wl_fixed_from_double(dx), wl_fixed_from_double(dy));
    else if (strncmp(line, "press", 5) == 0)
      zwlr_virtual_pointer_v1_button(pointer, time, strstr(line, "right") ? BTN_RIGHT : BTN_LEFT,
                                     WL_POINTER_BUTTON_STATE_PRESSED);
    else if (strncmp(line, "release", 7) == 0)
      zwlr_virtual_pointer_v1_button(pointer, time, strstr(line, "right") ? BTN_RIGHT : BTN_LEFT,
                                     WL_POINTER_BUTTON_STATE_RELEASED);
    else {
      puts("unknown");
      fflush(stdout);
      continue;
    }
    zwlr_virtual_pointer_v1_frame(pointer);
    if (wl_display_roundtrip(display) < 0) break;
    puts("ok");
    fflush(stdout);
  }
  zwlr_virtual_pointer_v1_destroy(pointer);
  zwlr_virtual_pointer_manager_v1_destroy(g.manager);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
