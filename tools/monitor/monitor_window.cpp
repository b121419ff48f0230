// The window's loop: look at the machine every poll, draw what changed,
// blink the cursor, pass keys on.
#include "tools/monitor/monitor_window.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include <SDL.h>

#include "platform/host/machine/machine.h"
#include "platform/host/run/machine_peek.h"
#include "platform/host/video/screen_image.h"
#include "platform/host/video/text_cursor.h"
#include "tools/monitor/key_typist.h"
#include "tools/monitor/key_words.h"
#include "tools/monitor/notice_picture.h"
#include "tools/monitor/window_picture.h"

namespace {

// A look at the machine this often keeps a change within a poll and a
// frame of the window.
constexpr Uint32 kPollMilliseconds = 25;
// The cursor is shown and hidden for 16 frames of a 60 Hz monitor each.
constexpr Uint32 kBlinkMilliseconds = 267;

// What the window shows: the screen as last looked at, or a notice of why
// the machine cannot be shown.
struct Screen {
  bool notice = false;
  int mode = -1;
  PictureSize size = {0, 0};
  std::vector<uint8_t> rgb;
  bool has_cursor = false;
  TextCursor cursor = {};
};

struct Window {
  std::string directory;
  MonitorOptions options;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  PictureSize texture_size = {0, 0};
  Screen screen;
  bool cursor_on = true;
  std::string last_error;
};

Window w;

void report(const std::string& message) {
  fprintf(stderr, "pcsim monitor: %s\n", message.c_str());
}

// What the screen is made of, as last drawn: a look that finds the same
// draws nothing, without the cost of making the picture again.
struct ScreenSource {
  AdapterState adapter;
  BiosVideoState video;
  PaletteState palette;
};

bool same_source(const ScreenSource& a, const Machine& m) {
  return memcmp(&a.adapter, &m.adapter, sizeof a.adapter) == 0 &&
         memcmp(&a.video, &m.video, sizeof a.video) == 0 &&
         memcmp(&a.palette, &m.palette, sizeof a.palette) == 0;
}

// Looks at the machine into `screen`; `*changed` tells whether anything it
// is made of changed since the last look. False with `error` when it
// cannot be read.
bool look(Screen* screen, bool* changed, std::string* error) {
  // Large: kept, not on the stack.
  static Machine m;
  static MachineFiles files;
  static ScreenSource last;
  static bool looked = false;
  if (!machine_peek(w.directory, &m, &files, error)) return false;
  *changed = !looked || !same_source(last, m) || w.screen.notice;
  if (!*changed) return true;
  int width = 0, height = 0;
  if (!render_screen_rgb(m, &screen->rgb, &width, &height)) {
    *error = "the machine is in mode " + std::to_string(m.video.mode) +
             ", which it does not have";
    return false;
  }
  screen->mode = m.video.mode;
  screen->size = {width, height};
  screen->has_cursor = text_cursor(m, &screen->cursor);
  last.adapter = m.adapter;
  last.video = m.video;
  last.palette = m.palette;
  looked = true;
  return true;
}

std::string title() {
  if (w.screen.notice) return "pcsim monitor \u2014 " + w.last_error;
  return "pcsim monitor \u2014 " + w.directory + " (mode " +
         std::to_string(w.screen.mode) + ")";
}

PictureSize frame() { return frame_size(w.screen.size, w.options.square); }

PictureSize output_size() {
  PictureSize size;
  SDL_GetRendererOutputSize(w.renderer, &size.width, &size.height);
  return size;
}

// The texture the window is drawn through: the window's size for the
// nearest pixels, which are placed here; the screen's for a smooth
// picture, which the renderer scales.
bool fit_texture(PictureSize size) {
  if (w.texture && w.texture_size == size) return true;
  if (w.texture) SDL_DestroyTexture(w.texture);
  w.texture = SDL_CreateTexture(
      w.renderer,
      w.options.smooth ? SDL_PIXELFORMAT_RGB24 : SDL_PIXELFORMAT_RGB888,
      SDL_TEXTUREACCESS_STREAMING, size.width, size.height);
  w.texture_size = size;
  return w.texture != nullptr;
}

void draw() {
  std::vector<uint8_t> rgb = w.screen.rgb;
  if (w.screen.has_cursor && w.cursor_on) {
    const TextCursor& c = w.screen.cursor;
    for (int y = c.y; y < c.y + c.height; ++y)
      for (int x = c.x; x < c.x + c.width; ++x) {
        uint8_t* p = &rgb[(size_t(y) * w.screen.size.width + x) * 3];
        p[0] = c.colour.r, p[1] = c.colour.g, p[2] = c.colour.b;
      }
  }
  PictureSize out = output_size();
  if (out.width <= 0 || out.height <= 0) return;
  PicturePlace place = place_picture(frame(), out, w.options.scale);
  SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
  SDL_RenderClear(w.renderer);
  if (w.options.smooth) {
    if (!fit_texture(w.screen.size)) return;
    SDL_UpdateTexture(w.texture, nullptr, rgb.data(), w.screen.size.width * 3);
    SDL_Rect to = {place.x, place.y, place.width, place.height};
    SDL_RenderCopy(w.renderer, w.texture, nullptr, &to);
  } else {
    if (!fit_texture(out)) return;
    std::vector<uint32_t> pixels;
    draw_window_nearest(rgb, w.screen.size, place, out, &pixels);
    SDL_UpdateTexture(w.texture, nullptr, pixels.data(), out.width * 4);
    SDL_RenderCopy(w.renderer, w.texture, nullptr, nullptr);
  }
  SDL_RenderPresent(w.renderer);
}

// Looks at the machine; true when the window must be drawn again. A
// machine that cannot be read is not shown: the window and its title say
// why instead, at the last screen's size, and so does one line on stderr.
bool poll_machine() {
  Screen next;
  std::string error;
  bool changed = false;
  if (!look(&next, &changed, &error)) {
    if (error == w.last_error) return false;
    report(error);
    w.last_error = error;
    w.screen.notice = true;
    w.screen.mode = -1;
    w.screen.has_cursor = false;
    w.screen.rgb = notice_picture(error, w.screen.size);
    SDL_SetWindowTitle(w.window, title().c_str());
    return true;
  }
  w.last_error.clear();
  if (!changed) return false;
  bool new_frame = !(frame_size(next.size, w.options.square) == frame());
  bool new_mode = next.mode != w.screen.mode;
  w.screen = std::move(next);
  if (new_mode) SDL_SetWindowTitle(w.window, title().c_str());
  if (new_frame && w.options.scale > 0)
    SDL_SetWindowSize(w.window, w.options.scale * frame().width,
                      w.options.scale * frame().height);
  return true;
}

// Handles one event; false when the monitor is to end.
bool handle(const SDL_Event& event, bool* dirty) {
  switch (event.type) {
    case SDL_QUIT: return false;
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      if (key.sym == SDLK_q && (key.mod & KMOD_CTRL)) return false;
      // Keys for a machine that is not shown go nowhere: a delivery would
      // make a removed machine anew.
      uint16_t word = key_word_for_sdl_key(key.sym, key.mod);
      if (word && !w.screen.notice) type_key(word);
      return true;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_EXPOSED)
        *dirty = true;
      return true;
    default: return true;
  }
}

bool open_window() {
  SDL_Rect bounds;
  PictureSize room = {1024, 768};
  if (SDL_GetDisplayUsableBounds(0, &bounds) == 0)
    room = {bounds.w * 3 / 4, bounds.h * 3 / 4};
  int scale =
      w.options.scale > 0 ? w.options.scale : fitting_scale(frame(), room);
  w.window = SDL_CreateWindow(title().c_str(), SDL_WINDOWPOS_UNDEFINED,
                              SDL_WINDOWPOS_UNDEFINED, scale * frame().width,
                              scale * frame().height,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (!w.window) return false;
  // Shown once the renderer is made, which may make the window again.
  w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
  if (!w.renderer) return false;
  SDL_ShowWindow(w.window);
  return true;
}

}  // namespace

int run_monitor_window(const std::string& directory,
                       const MonitorOptions& options) {
  w.directory = directory;
  w.options = options;
  std::string error;
  bool changed;
  if (!look(&w.screen, &changed, &error)) {
    report(error);
    return 1;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, options.smooth ? "1" : "0");
  // The software renderer's picture goes to the window as it is (shared
  // memory on X11), not through a GL texture: no GL driver is loaded.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Only a display shows a window: without one SDL would fall back to a
  // driver that draws nowhere, and the monitor would watch unseen.
  if (!getenv("SDL_VIDEODRIVER"))
    SDL_SetHint(SDL_HINT_VIDEODRIVER,
                getenv("WAYLAND_DISPLAY") ? "wayland,x11" : "x11");
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || !open_window()) {
    report(std::string("cannot open a window: ") + SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_StopTextInput();
  bool running = true, dirty = true;
  Uint32 next_poll = SDL_GetTicks() + kPollMilliseconds;
  Uint32 next_blink = SDL_GetTicks() + kBlinkMilliseconds;
  while (running) {
    if (dirty) draw();
    dirty = false;
    Uint32 now = SDL_GetTicks();
    Uint32 next =
        SDL_TICKS_PASSED(next_blink, next_poll) ? next_poll : next_blink;
    SDL_Event event;
    int timeout = SDL_TICKS_PASSED(now, next) ? 0 : int(next - now);
    if (SDL_WaitEventTimeout(&event, timeout)) {
      running = handle(event, &dirty);
      while (running && SDL_PollEvent(&event)) running = handle(event, &dirty);
    }
    now = SDL_GetTicks();
    if (SDL_TICKS_PASSED(now, next_poll)) {
      if (poll_machine()) dirty = true;
      next_poll = now + kPollMilliseconds;
    }
    if (SDL_TICKS_PASSED(now, next_blink)) {
      w.cursor_on = !w.cursor_on;
      if (w.screen.has_cursor) dirty = true;
      next_blink = now + kBlinkMilliseconds;
    }
  }
  // The window goes with the connection to the X server when the process
  // ends. Tearing SDL down here could still meet an error for a request
  // made as the window went (SDL's wake-up event sent to it), and Xlib's
  // default handler would end the monitor with status 1.
  return 0;
}
