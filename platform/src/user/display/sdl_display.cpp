#include "user/display/sdl_display.h"

#include "gdi/icon.h"
#include "showing_start.h"
#include "text/cp1250.h"
#include "user/display/display_scale.h"
#include "user/display/message_box_window.h"
#include "user/display/sdl_library.h"
#include "user/display/x11_desktop.h"
#include "user/input.h"

#include "win32/paint.h"

#include <SDL_syswm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace plat::user {

namespace {

// The class window managers and taskbars know the program's windows by: the name of its
// command, which its desktop entries give as StartupWMClass.
constexpr const char* kWindowClass = "tovoliteguardupdater";

WPARAM virtual_key_of(const SDL_Keysym& key) {
    switch (key.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_END:
        return VK_END;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    default:
        if (key.sym >= SDLK_a && key.sym <= SDLK_z) return WPARAM('A' + (key.sym - SDLK_a));
        if (key.sym >= SDLK_0 && key.sym <= SDLK_9) return WPARAM('0' + (key.sym - SDLK_0));
        return 0;
    }
}

class Sdl final : public Display, public EventPump {
public:
    // Windows show at `scale` times their size (display_scale.h).
    Sdl(const sdl::Library& library, Uint32 wake_event, int scale)
        : sdl_(library), wake_event_(wake_event), scale_(scale) {}
    ~Sdl() override = default; // SDL stays up until the process ends

    const char* name() const override { return "sdl2"; }
    // A message box is a window too, shown by the windows' thread whoever asks.
    int message_box(HWND owner, const char* text, const char* caption, UINT type) override {
        return windowed_message_box(owner, text, caption, type);
    }
    EventPump* event_pump() override { return this; }

    std::string clipboard_text(bool primary) override {
        char* text = primary ? sdl_.SDL_GetPrimarySelectionText() : sdl_.SDL_GetClipboardText();
        if (!text) return {};
        std::string cp1250 = text::cp1250_from_utf8(text);
        sdl_.SDL_free(text);
        return cp1250;
    }

    gdi::Rect screen() const override {
        SDL_Rect bounds{0, 0, 1024, 768};
        sdl_.SDL_GetDisplayBounds(0, &bounds);
        return {bounds.x / scale_, bounds.y / scale_, (bounds.x + bounds.w) / scale_,
                (bounds.y + bounds.h) / scale_};
    }

    void window_created(Window& top) override {
        const std::string title = text::utf8_from_cp1250(top.text);
        // An owned window (a message box, a dialog of the main window) is the owner's dialog
        // for the window manager: kept above it, and no taskbar entry of its own.
        SDL_Window* const owner = top.owner ? find(top.owner) : nullptr;
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (owner) {
            flags |= SDL_WINDOW_SKIP_TASKBAR;
            sdl_.SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DIALOG");
        }
        SDL_Window* window = sdl_.SDL_CreateWindow(
            title.c_str(), top.rect.left * scale_, top.rect.top * scale_,
            std::max(1, top.width()) * scale_, std::max(1, top.height()) * scale_, flags);
        if (owner) sdl_.SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "");
        if (!window) return;
        if (owner) sdl_.SDL_SetWindowModalFor(window, owner); // WM_TRANSIENT_FOR on X11
        set_class(window);
        std::lock_guard lock(mutex_);
        windows_[top.handle] = window;
        by_id_[sdl_.SDL_GetWindowID(window)] = top.handle;
        if (!pump_installed_) {
            // The thread that makes the first window is the one that shows them all.
            ThreadQueue::current().set_event_pump(this);
            pump_installed_ = true;
            sdl_.SDL_StartTextInput();
        }
    }

    void window_destroyed(Window& top) override {
        // The entries go first, while the SDL window still exists, because take asks SDL for its
        // id.
        SDL_Window* window = take(top.handle);
        if (window) sdl_.SDL_DestroyWindow(window);
    }

    void window_shown(Window& top, bool shown, bool activate) override {
        if (SDL_Window* window = find(top.handle)) {
            if (shown && activate) {
                sdl_.SDL_ShowWindow(window);
                sdl_.SDL_RaiseWindow(window);
            } else if (shown) {
                // Shown where the window manager puts it, the focus left where it is.
                sdl_.SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
                if (SDL_SysWMinfo info; x11_info(window, info))
                    set_x11_no_focus_on_map(info.info.x11.display, info.info.x11.window);
                sdl_.SDL_ShowWindow(window);
                sdl_.SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "0");
            } else {
                sdl_.SDL_HideWindow(window);
            }
        }
    }

    // The window shows the run; its record is in the log.
    void record_line(const std::string&) override {}

    void window_moved(Window& top) override {
        if (SDL_Window* window = find(top.handle)) {
            sdl_.SDL_SetWindowPosition(window, top.rect.left * scale_, top.rect.top * scale_);
            sdl_.SDL_SetWindowSize(window, std::max(1, top.width()) * scale_,
                                   std::max(1, top.height()) * scale_);
        }
    }

    void window_title_changed(Window& top) override {
        if (SDL_Window* window = find(top.handle))
            sdl_.SDL_SetWindowTitle(window, text::utf8_from_cp1250(top.text).c_str());
    }

    void window_icon_changed(Window& top) override {
        SDL_Window* window = find(top.handle);
        // The big icon is preferred, the small one is the fallback.
        const gdi::Icon* icon =
            gdi::find_icon(static_cast<HICON>(top.icon_big ? top.icon_big : top.icon_small));
        if (!window || !icon || icon->argb.empty()) return;
        // The surface borrows the icon's pixels without copying, hence the const_cast. The pitch
        // is in bytes: a 32-pixel row takes 128.
        SDL_Surface* surface = sdl_.SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint32_t*>(icon->argb.data()), icon->width, icon->height, 32,
            icon->width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!surface) return;
        sdl_.SDL_SetWindowIcon(window, surface);
        // SDL keeps its own copy of the icon. Freeing a surface made over borrowed pixels leaves
        // those pixels alone.
        sdl_.SDL_FreeSurface(surface);
    }

    void window_raised(Window& top) override {
        if (SDL_Window* window = find(top.handle)) {
            sdl_.SDL_SetWindowAlwaysOnTop(window, top.topmost ? SDL_TRUE : SDL_FALSE);
            sdl_.SDL_RaiseWindow(window);
        }
    }

    void present(Window& top) override {
        SDL_Window* window = find(top.handle);
        if (!window) return;
        SDL_Surface* surface = sdl_.SDL_GetWindowSurface(window);
        if (!surface) return;
        std::vector<std::uint32_t> scaled;
        if (scale_ > 1) scaled = scaled_picture(top.pixels, top.width(), top.height(), scale_);
        std::uint32_t* const pixels = scale_ > 1 ? scaled.data() : top.pixels.data();
        const int width = top.width() * scale_, height = top.height() * scale_;
        SDL_Surface* source = sdl_.SDL_CreateRGBSurfaceWithFormatFrom(
            pixels, width, height, 32, width * 4, SDL_PIXELFORMAT_RGB888);
        if (source) {
            sdl_.SDL_UpperBlit(source, nullptr, surface, nullptr);
            sdl_.SDL_FreeSurface(source);
        }
        sdl_.SDL_UpdateWindowSurface(window);
    }

    // EventPump
    void pump() override {
        SDL_Event event;
        // Empties SDL's queue before returning, so one call handles everything that has arrived.
        while (sdl_.SDL_PollEvent(&event))
            handle(event);
    }

    // Sleeps until an event arrives or the time is reached. The null event pointer leaves the
    // event in SDL's queue for pump to take.
    void wait(std::optional<Clock::time_point> until) override {
        int timeout = -1;
        if (until) {
            // Rounded up: with 0.3 ms left it waits 1 ms, where rounding down would give 0 and
            // return at once, again and again until the time came. A time already past gives 0.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now());
            timeout = static_cast<int>(std::max<long long>(0, left.count()));
        }
        if (timeout < 0)
            sdl_.SDL_WaitEvent(nullptr);
        else
            sdl_.SDL_WaitEventTimeout(nullptr, timeout);
    }

    // Ends a wait by queueing an event of the type registered in open. SDL allows the push from
    // any thread, and handle ignores the event.
    void wake() override {
        SDL_Event event{};
        event.type = wake_event_;
        sdl_.SDL_PushEvent(&event);
    }

private:
    // SDL names the class after the program's file (or a variable of its environment, which
    // cannot change while other threads may read the environment): set on X11 before the
    // window is first shown.
    void set_class(SDL_Window* window) {
        if (SDL_SysWMinfo info; x11_info(window, info))
            set_x11_class(info.info.x11.display, info.info.x11.window, kWindowClass);
    }

    // The window's X display and id; false where the window is not an X one.
    bool x11_info(SDL_Window* window, SDL_SysWMinfo& info) {
        SDL_VERSION(&info.version);
        return sdl_.SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
    }

    SDL_Window* find(HWND hwnd) {
        std::lock_guard lock(mutex_);
        auto it = windows_.find(hwnd);
        return it == windows_.end() ? nullptr : it->second;
    }

    SDL_Window* take(HWND hwnd) {
        std::lock_guard lock(mutex_);
        auto it = windows_.find(hwnd);
        if (it == windows_.end()) return nullptr;
        SDL_Window* window = it->second;
        // The id must be read before the caller destroys the window.
        by_id_.erase(sdl_.SDL_GetWindowID(window));
        windows_.erase(it);
        return window;
    }

    // Null for an id no longer known, so events still queued for a destroyed window are dropped.
    HWND window_of(Uint32 id) {
        std::lock_guard lock(mutex_);
        auto it = by_id_.find(id);
        return it == by_id_.end() ? nullptr : it->second;
    }

    void handle(const SDL_Event& event) {
        switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (HWND top = window_of(event.key.windowID))
                if (WPARAM vk = virtual_key_of(event.key.keysym))
                    input::key(top, vk, event.type == SDL_KEYDOWN);
            break;
        case SDL_TEXTINPUT:
            if (HWND top = window_of(event.text.windowID)) {
                const std::string typed = text::cp1250_from_utf8(event.text.text);
                input::text(top, typed);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT)
                if (HWND top = window_of(event.button.windowID))
                    input::mouse_button(top, event.button.x / scale_, event.button.y / scale_,
                                        event.type == SDL_MOUSEBUTTONDOWN);
            if (event.button.button == SDL_BUTTON_MIDDLE && event.type == SDL_MOUSEBUTTONUP)
                if (HWND top = window_of(event.button.windowID))
                    input::middle_click(top, event.button.x / scale_, event.button.y / scale_);
            break;
        case SDL_MOUSEMOTION:
            if (HWND top = window_of(event.motion.windowID))
                input::mouse_move(top, event.motion.x / scale_, event.motion.y / scale_);
            break;
        case SDL_WINDOWEVENT:
            if (HWND top = window_of(event.window.windowID)) {
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) input::close(top);
                // The window manager minimised or restored the window: IsIconic follows.
                if (event.window.event == SDL_WINDOWEVENT_MINIMIZED)
                    if (Window* w = find_window(top)) w->style |= WS_MINIMIZE;
                if (event.window.event == SDL_WINDOWEVENT_RESTORED)
                    if (Window* w = find_window(top)) {
                        w->style &= ~WS_MINIMIZE;
                        InvalidateRect(top, nullptr, TRUE);
                    }
                // The window manager placed or moved the window: its rectangle follows, so
                // screen coordinates and boxes centred on it agree with the screen.
                if (event.window.event == SDL_WINDOWEVENT_MOVED)
                    if (Window* w = find_window(top))
                        w->rect = w->rect.moved(event.window.data1 / scale_ - w->rect.left,
                                                event.window.data2 / scale_ - w->rect.top);
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
                    if (Window* w = find_window(top)) present(*w);
            }
            break;
        default:
            break;
        }
    }

    const sdl::Library& sdl_;
    const Uint32 wake_event_;
    const int scale_;
    // Guards the two maps and pump_installed_.
    std::mutex mutex_;
    std::map<HWND, SDL_Window*> windows_;
    // The reverse way, from the id in an SDL event to the handle. It must gain and lose entries
    // together with windows_.
    std::map<Uint32, HWND> by_id_;
    bool pump_installed_ = false;
};

} // namespace

std::unique_ptr<Display> SdlDisplay::open() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool on_x11 = x11 && *x11, on_wayland = wayland && *wayland;
    if (!on_x11 && !on_wayland) return nullptr;
    // A display was asked for and the run goes on without windows: say why, once.
    const sdl::Library* sdl = sdl::library();
    if (!sdl) {
        std::fprintf(stderr, "No window: %s\n", sdl::load_failure().c_str());
        return nullptr;
    }
    // SDL's fifty libraries are in. Work for the opening display starts only now: while the
    // loader maps and protects them, every other running thread of the process is interrupted
    // at each change, which slows both, so the font configuration is read while SDL starts and
    // the first window is made instead.
    ShowingStart::process().announce(ShowingMoment::opening_display);
    // Only the display named: left to itself, SDL falls back to drawing off-screen when the
    // display does not answer, and the run would show nothing anywhere.
    sdl->SDL_SetHint(SDL_HINT_VIDEODRIVER, on_x11 && on_wayland ? "x11,wayland"
                                           : on_x11             ? "x11"
                                                                : "wayland");
    sdl->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl->SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Windows get the display's own framebuffer: a framebuffer through a renderer would make
    // SDL recreate each window at its first frame, and what was set on the window at its
    // creation (its owner, its kind) would be gone.
    sdl->SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (sdl->SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "No window: SDL cannot open the display: %s\n", sdl->SDL_GetError());
        return nullptr;
    }
    const Uint32 wake_event = sdl->SDL_RegisterEvents(1);
    if (wake_event == static_cast<Uint32>(-1)) return nullptr;
    float dpi = 0;
    // SDL knows the dpi only where the screen tells its physical size through RandR.
    if (sdl->SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) != 0 && on_x11) dpi = x11_dpi();
    return std::make_unique<Sdl>(
        *sdl, wake_event,
        display_scale(std::getenv("GDK_SCALE"), std::getenv("QT_SCALE_FACTOR"), dpi));
}

} // namespace plat::user
