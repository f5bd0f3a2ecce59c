// Presses keys on a Wayland compositor's seat as a real keyboard would, for
// the tests: `wayland_keyboard KEY...` presses and releases each key, given
// by its keysym name (a, space, Return, Escape), a fifth of a second apart;
// `wayland_keyboard --hold` keeps a keyboard on the seat, pressing nothing,
// until it is killed, so that programs have one from their start.
//
// It is a virtual keyboard (zwp_virtual_keyboard_v1) with the keymap of a
// plain US keyboard and that keyboard's evdev key codes. Tools that build a
// keymap of their own for each run give the same key other codes from run
// to run; GTK 3 matches its key bindings (Return in an entry, Escape in a
// dialog) by the codes of the first keymap it saw, so those keys would do
// nothing in a program that outlives one run.
//
// Exit status: 0 when every key was sent, 1 when the compositor has no
// virtual keyboards or a key is not on the keymap, 2 on a usage error.

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

// The protocol's two interfaces, as its XML file describes them (no such
// file is installed, so they are written out here).
extern const wl_interface virtual_keyboard_interface;

const wl_interface* keymap_types[] = {nullptr, nullptr, nullptr, nullptr};
const wl_message keyboard_requests[] = {
    {"keymap", "uhu", keymap_types},
    {"key", "uuu", keymap_types},
    {"modifiers", "uuuu", keymap_types},
    {"destroy", "", keymap_types},
};
const wl_interface virtual_keyboard_interface = {"zwp_virtual_keyboard_v1", 1, 4, keyboard_requests, 0, nullptr};

const wl_interface* create_types[] = {&wl_seat_interface, &virtual_keyboard_interface};
const wl_message manager_requests[] = {{"create_virtual_keyboard", "on", create_types}};
const wl_interface manager_interface = {"zwp_virtual_keyboard_manager_v1", 1, 1, manager_requests, 0, nullptr};

enum KeyboardRequest { kKeymap = 0, kKey = 1, kDestroy = 3 };
constexpr std::chrono::milliseconds kPause{200};

struct Globals {
  wl_seat* seat = nullptr;
  wl_proxy* manager = nullptr;
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* globals = static_cast<Globals*>(data);
  if (!globals->seat && std::strcmp(interface, wl_seat_interface.name) == 0) {
    globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, manager_interface.name) == 0) {
    globals->manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &manager_interface, 1));
  }
}

void OnGlobalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registry_listener = {OnGlobal, OnGlobalRemoved};

// The evdev code of the key that gives `keysym` unshifted; 0 when none does.
uint32_t EvdevCode(xkb_keymap* keymap, xkb_keysym_t keysym) {
  for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= xkb_keymap_max_keycode(keymap); ++code) {
    const xkb_keysym_t* syms = nullptr;
    if (xkb_keymap_key_get_syms_by_level(keymap, code, 0, 0, &syms) > 0 && syms[0] == keysym) return code - 8;
  }
  return 0;
}

uint32_t Now() {
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s KEY... | --hold\n", argv[0]);
    return 2;
  }
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr, "wayland_keyboard: no Wayland display\n");
    return 1;
  }
  Globals globals;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, &globals);
  wl_display_roundtrip(display);
  if (!globals.seat || !globals.manager) {
    std::fprintf(stderr, "wayland_keyboard: the compositor offers no seat or no virtual keyboards\n");
    return 1;
  }

  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
  xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (!keymap) {
    std::fprintf(stderr, "wayland_keyboard: no US keymap (xkb-data)\n");
    return 1;
  }
  char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
  const std::size_t size = std::strlen(text) + 1;
  const int fd = memfd_create("keymap", MFD_CLOEXEC);
  if (fd < 0 || write(fd, text, size) != static_cast<ssize_t>(size)) {
    std::fprintf(stderr, "wayland_keyboard: cannot hand over the keymap\n");
    return 1;
  }

  auto* keyboard = wl_proxy_marshal_constructor(globals.manager, 0, &virtual_keyboard_interface, globals.seat, nullptr);
  wl_proxy_marshal(keyboard, kKeymap, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, static_cast<uint32_t>(size));
  wl_display_roundtrip(display);
  if (std::strcmp(argv[1], "--hold") == 0) {
    while (wl_display_dispatch(display) != -1) {
    }
    return 1;
  }
  // The seat has a keyboard now; its clients take a moment to bind it.
  std::this_thread::sleep_for(kPause);
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const uint32_t code = EvdevCode(keymap, xkb_keysym_from_name(argv[i], XKB_KEYSYM_NO_FLAGS));
    if (code == 0) {
      std::fprintf(stderr, "wayland_keyboard: no key gives \"%s\"\n", argv[i]);
      status = 1;
      break;
    }
    wl_proxy_marshal(keyboard, kKey, Now(), code, WL_KEYBOARD_KEY_STATE_PRESSED);
    wl_display_roundtrip(display);
    wl_proxy_marshal(keyboard, kKey, Now(), code, WL_KEYBOARD_KEY_STATE_RELEASED);
    wl_display_roundtrip(display);
    std::this_thread::sleep_for(kPause);
  }
  wl_proxy_marshal(keyboard, kDestroy);
  wl_proxy_destroy(keyboard);
  wl_display_roundtrip(display);
  free(text);
  close(fd);
  xkb_keymap_unref(keymap);
  xkb_context_unref(context);
  wl_display_disconnect(display);
  return status;
}
