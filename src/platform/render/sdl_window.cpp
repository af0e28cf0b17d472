#include "platform/render/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <optional>

namespace pb {

namespace {
struct SdlDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
}  // namespace

struct SdlWindow::Impl {
  ~Impl() {
    // The renderer's textures go before the SDL renderer, which goes before the window.
    drawer.reset();
    sdl_renderer.reset();
    window.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Window coordinates -> canvas coordinates. The output may have more pixels than the window has
  // screen coordinates (high-DPI), and the canvas sits in it as the last frame's viewport says.
  Vec2 ToCanvas(float window_x, float window_y) const {
    int window_w = 1;
    int window_h = 1;
    int output_w = 1;
    int output_h = 1;
    SDL_GetWindowSize(window.get(), &window_w, &window_h);
    SDL_GetRendererOutputSize(sdl_renderer.get(), &output_w, &output_h);
    Vec2 output{window_x * output_w / std::max(window_w, 1), window_y * output_h / std::max(window_h, 1)};
    return CanvasViewport::Fit(output_w, output_h).ToCanvas(output);
  }

  std::unique_ptr<SDL_Window, SdlDeleter> window;
  std::unique_ptr<SDL_Renderer, SdlDeleter> sdl_renderer;
  std::unique_ptr<SdlRenderer> drawer;
  bool has_vsync = false;
  // The press being held: by the mouse, or by one finger.
  bool is_pressed = false;
  std::optional<SDL_FingerID> pressing_finger;
};

SdlWindow::SdlWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlWindow::~SdlWindow() = default;

std::unique_ptr<SdlWindow> SdlWindow::Open(const std::string& title, int width, int height, const Resources& resources,
                                           std::string& error, std::shared_ptr<PicturePreloader> preloader) {
  // Touch and mouse are told apart by the window itself; SDL's mirroring would double every tap.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->window.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!impl->window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;  // ~Impl quits the video subsystem
  }
#ifndef __EMSCRIPTEN__
  // On the desktop the game draws in software unless SDL_RENDER_DRIVER names another way: a frame
  // keeps its pixels there, so a still screen redraws nothing, where a GL renderer (llvmpipe, on a
  // machine without a GPU) redraws the whole screen in every frame, on several cores. The window's
  // pixels go to the display as they are (SDL_FRAMEBUFFER_ACCELERATION overrides), not through GL.
  if (!SDL_GetHint(SDL_HINT_RENDER_DRIVER)) {
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    impl->sdl_renderer.reset(SDL_CreateRenderer(impl->window.get(), -1, SDL_RENDERER_SOFTWARE));
  }
#endif
  if (!impl->sdl_renderer)
    impl->sdl_renderer.reset(SDL_CreateRenderer(impl->window.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
  if (!impl->sdl_renderer) impl->sdl_renderer.reset(SDL_CreateRenderer(impl->window.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!impl->sdl_renderer) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(impl->sdl_renderer.get(), &info) == 0)
    impl->has_vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  // The window's first present costs the display server most (mapping it, setting up the shared
  // image): taken here, in the bars' colour, it is not part of the first frame's.
  SDL_SetRenderDrawColor(impl->sdl_renderer.get(), 16, 14, 12, 255);
  SDL_RenderClear(impl->sdl_renderer.get());
  SDL_RenderPresent(impl->sdl_renderer.get());
  impl->drawer = std::make_unique<SdlRenderer>(impl->sdl_renderer.get(), resources, std::move(preloader));
  return std::unique_ptr<SdlWindow>(new SdlWindow(std::move(impl)));
}

SdlRenderer& SdlWindow::renderer() { return *impl_->drawer; }

bool SdlWindow::has_vsync() const { return impl_->has_vsync; }

int SdlWindow::refresh_hz() const {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(impl_->window.get());
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

std::vector<WindowEvent> SdlWindow::PollEvents() {
  Impl& m = *impl_;
  std::vector<WindowEvent> events;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        events.push_back({WindowEvent::Kind::kQuit, {}});
        break;
      case SDL_KEYDOWN:
        if (e.key.repeat) break;
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
          events.push_back({WindowEvent::Kind::kBack, {}});
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED)
          events.push_back({WindowEvent::Kind::kRedraw, {}});
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || m.is_pressed) break;
        m.is_pressed = true;
        events.push_back({WindowEvent::Kind::kPointerDown, m.ToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !m.is_pressed ||
            m.pressing_finger)
          break;
        m.is_pressed = false;
        events.push_back({WindowEvent::Kind::kPointerUp, m.ToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
        break;
      case SDL_FINGERDOWN: {
        if (m.is_pressed) break;
        m.is_pressed = true;
        m.pressing_finger = e.tfinger.fingerId;
        int w = 1;
        int h = 1;
        SDL_GetWindowSize(m.window.get(), &w, &h);  // finger positions are 0..1 across the window
        events.push_back({WindowEvent::Kind::kPointerDown, m.ToCanvas(e.tfinger.x * w, e.tfinger.y * h)});
        break;
      }
      case SDL_FINGERUP: {
        if (!m.pressing_finger || *m.pressing_finger != e.tfinger.fingerId) break;
        m.is_pressed = false;
        m.pressing_finger.reset();
        int w = 1;
        int h = 1;
        SDL_GetWindowSize(m.window.get(), &w, &h);
        events.push_back({WindowEvent::Kind::kPointerUp, m.ToCanvas(e.tfinger.x * w, e.tfinger.y * h)});
        break;
      }
      default:
        break;
    }
  }
  return events;
}

}  // namespace pb
