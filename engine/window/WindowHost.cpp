/*
 * Runs a scene in an SDL window: it opens the window, renderer, fonts and sound, turns SDL events
 * into input and scene notifications, and steps and draws frames. SdlHost owns the SDL objects and
 * the state the frames share; SdlWindowHost wraps it as the engine's WindowHost. A frame polls
 * events, steps the scene, draws, presents, queues sound and then waits out its time, and a close
 * seen while polling ends it before the step. The Send methods mostly queue SDL events, which
 * reach the game at the next poll like real ones.
 */
#include "engine/WindowHost.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "engine/Log.h"
#include "engine/Pointer.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/TextMeasure.h"
#include "engine/Time.h"
#include "engine/window/WindowAudio.h"
#include "engine/window/WindowDraw.h"

namespace engine {
namespace {

using SteadyClock = std::chrono::steady_clock;

// The keys the game reads, by their place on the keyboard (so they sit where the game expects
// them on any layout).
struct KeyBinding {
    SDL_Scancode scancode;
    // A key may stand in several bindings (RETURN has two), a scancode in one only.
    KeyCode key;
};

// Built once, at the first call. The order matters to ScancodeOf, which takes the first binding of
// a key.
const std::vector<KeyBinding>& KeyBindings() {
    static const std::vector<KeyBinding> bindings = [] {
        std::vector<KeyBinding> b;
        for (int i = 0; i < 26; ++i) {
            // Counts on the letters being consecutive in both enums: i = 2 pairs SDL_SCANCODE_C
            // with KeyCode::A + 2.
            b.push_back({static_cast<SDL_Scancode>(SDL_SCANCODE_A + i), static_cast<KeyCode>(static_cast<int>(KeyCode::A) + i)});
        }
        // SDL puts 0 after 9 on both the number row and the keypad.
        for (int i = 1; i <= 9; ++i) {
            // SDL counts from 1 and the game from 0, hence the - 1 on one side only: i = 9 gives
            // SDL_SCANCODE_9 and ALPHA_0 + 9. Zero is bound on its own after the loop.
            b.push_back({static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i - 1),
                         static_cast<KeyCode>(static_cast<int>(KeyCode::ALPHA_0) + i)});
            b.push_back({static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + i - 1),
                         static_cast<KeyCode>(static_cast<int>(KeyCode::KEYPAD_0) + i)});
        }
        b.push_back({SDL_SCANCODE_0, KeyCode::ALPHA_0});
        b.push_back({SDL_SCANCODE_KP_0, KeyCode::KEYPAD_0});
        b.push_back({SDL_SCANCODE_SPACE, KeyCode::SPACE});
        // Stands before the keypad's Enter, so a RETURN sent by SendKey goes out as the main key.
        b.push_back({SDL_SCANCODE_RETURN, KeyCode::RETURN});
        b.push_back({SDL_SCANCODE_KP_ENTER, KeyCode::RETURN});
        b.push_back({SDL_SCANCODE_ESCAPE, KeyCode::ESCAPE});
        b.push_back({SDL_SCANCODE_BACKSPACE, KeyCode::BACKSPACE});
        b.push_back({SDL_SCANCODE_TAB, KeyCode::TAB});
        b.push_back({SDL_SCANCODE_LSHIFT, KeyCode::LEFT_SHIFT});
        b.push_back({SDL_SCANCODE_RSHIFT, KeyCode::RIGHT_SHIFT});
        b.push_back({SDL_SCANCODE_LEFT, KeyCode::LEFT_ARROW});
        b.push_back({SDL_SCANCODE_RIGHT, KeyCode::RIGHT_ARROW});
        b.push_back({SDL_SCANCODE_UP, KeyCode::UP_ARROW});
        b.push_back({SDL_SCANCODE_DOWN, KeyCode::DOWN_ARROW});
        return b;
    }();
    return bindings;
}

// Leaves key unwritten when it returns false, so the result must be checked before key is read.
bool KeyOf(SDL_Scancode scancode, KeyCode& key) {
    for (const KeyBinding& b : KeyBindings()) {
        if (b.scancode == scancode) {
            key = b.key;
            return true;
        }
    }
    return false;
}

// The way back, for SendKey. A key without a binding gives SDL_SCANCODE_UNKNOWN, which KeyOf does
// not find either, so such an event is dropped when polled.
SDL_Scancode ScancodeOf(KeyCode key) {
    for (const KeyBinding& b : KeyBindings()) {
        if (b.key == key) return b.scancode;
    }
    return SDL_SCANCODE_UNKNOWN;
}

// SDL numbers the mouse's buttons 1 (left), 2 (middle), 3 (right); the game 0, 2, 1.
int GameMouseButton(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        // Other buttons, such as the side ones, have no number in the game; HandleMouseButton
        // drops them.
        default: return -1;
    }
}

// Some sound libraries write their own complaints to standard error while SDL looks for a device
// (ALSA prints a dozen lines on a machine without a sound card); the host says it in one line of
// its own instead. Only used while the window opens, before the game starts any thread.
class QuietStandardError {
public:
    // Works on the file descriptor, not the stream, so that output written past this program's
    // stdio is silenced too. The flush sends what was written before to its real place.
    QuietStandardError() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Redirected only when the old descriptor was saved; without it there would be no way
        // back.
        if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        // Standard error now holds its own reference to /dev/null, so this one can go.
        if (null >= 0) ::close(null);
    }
    ~QuietStandardError() {
        if (saved_ < 0) return;
        // Whatever is still buffered from the quiet time goes to /dev/null before the real
        // descriptor is put back.
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    // A copy would restore and close the same saved descriptor twice.
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = -1;
};

}  // namespace

// The SDL side of the host. Its members are filled step by step while the window opens, so the
// destructor must cope with any of them still being null. The scene is only referred to and must
// outlive it.
struct SdlHost {
    Scene& scene;
    // A copy, so the caller's options need not live on.
    WindowHost::Options options;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<WindowDraw> draw;
    std::unique_ptr<WindowAudio> audio;
    // Where the game's picture lies, in renderer pixels from the top-left. UpdateArea sets it
    // together with scale, and the two must stay in step: ToScreen and the drawing use both.
    SDL_Rect area{};
    // Window pixels per UI unit.
    float scale = 1;
    // Never goes back to false; RunFrame and Run stop on it.
    bool closed = false;
    bool minimised = false;
    // True from a left press to its release: while it is set, mouse motion is also touch motion.
    bool leftHeld = false;
    // The last value given to SDL, 0 or 1; -1 matches neither, so the first UpdateVSync always
    // sets it.
    int vSync = -1;
    bool hasLastFrame = false;
    SteadyClock::time_point lastFrame;

    SdlHost(Scene& s, const WindowHost::Options& o) : scene(s), options(o) {}
    // The order counts. The measuring callback holds bare pointers to draw and to this host, so it
    // goes first; draw holds the bare renderer pointer, so it goes before the renderer, and the
    // renderer before its window. The libraries are shut down last.
    ~SdlHost() {
        TextMeasure::Install({});
        audio.reset();
        draw.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        IMG_Quit();
        // The font library may not have started: a failed TTF_Init also ends up here.
        if (TTF_WasInit()) TTF_Quit();
        SDL_Quit();
        // Nothing stays held into whatever runs next.
        Input::Reset();
    }

    // Fits the game's screen into the renderer's output and centres it. A 1920x1080 screen in a
    // 1600x1200 output: fit is min(0.833, 1.111) = 0.833, the picture 1600x900, area {0, 150,
    // 1600, 900} and scale 0.833.
    void UpdateArea() {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        // An output of no size would make an empty area and a scale of 0, by which ToScreen
        // divides.
        w = std::max(w, 1);
        h = std::max(h, 1);
        // The picture keeps the screen's shape at the largest size that fits; the rest is bars.
        const int sw = std::max(options.width, 1), sh = std::max(options.height, 1);
        const double fit = std::min(static_cast<double>(w) / sw, static_cast<double>(h) / sh);
        // The clamp holds the rounded size between one pixel and the output, so the bars are never
        // negative.
        const int gw = std::clamp(static_cast<int>(std::lround(sw * fit)), 1, w);
        const int gh = std::clamp(static_cast<int>(std::lround(sh * fit)), 1, h);
        area = SDL_Rect{(w - gw) / 2, (h - gh) / 2, gw, gh};
        scale = static_cast<float>(gw) / static_cast<float>(sw);
        // The game sees the size from the options, not the window's: resizing changes the scale
        // and leaves the UI units alone.
        Screen::SetResolution(sw, sh);
    }

    // Window coordinates (from the top-left, in points) to the game's screen (UI units from the
    // bottom-left of the game's area).
    Vec2 ToScreen(int x, int y) const {
        // On a high-density display the window's size in points and the output's in pixels differ.
        // With an 800x600 window, a 1600x1200 output and area {0, 150, 1600, 900}, the point (400,
        // 300) is pixel (800, 600), which is (960, 540) in a 1920x1080 screen: its middle.
        int ww = 1, wh = 1, ow = 1, oh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        const float px = static_cast<float>(x) * static_cast<float>(ow) / static_cast<float>(std::max(ww, 1));
        const float py = static_cast<float>(y) * static_cast<float>(oh) / static_cast<float>(std::max(wh, 1));
        // y is flipped by measuring up from the area's lower edge. A point on the bars is not
        // clamped and comes out below 0 or beyond the screen's size.
        return Vec2{(px - static_cast<float>(area.x)) / scale, (static_cast<float>(area.y + area.h) - py) / scale};
    }

    void RequestClose() {
        // Several quit events give one log line and one callback. The flag is set before the
        // callback, so closeRequested() is already true inside it.
        if (closed) return;
        closed = true;
        Log::Info("WindowHost: the window was closed");
        if (onClose) onClose();
    }

    // Set by SdlWindowHost's constructor; called from inside Poll.
    std::function<void()> onClose;

    void HandleWindowEvent(const SDL_WindowEvent& e) {
        switch (e.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
                scene.SendApplicationFocus(false);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                scene.SendApplicationFocus(true);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                // Hiding and minimising can both be reported for one change; only the first pauses
                // the scene.
                if (!minimised) {
                    minimised = true;
                    scene.SendApplicationPause(true);
                }
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_MAXIMIZED:
                // A window can come back by any of these events. The scene is resumed only if it
                // was paused, so pauses and resumes come in pairs.
                if (minimised) {
                    minimised = false;
                    scene.SendApplicationPause(false);
                }
                break;
            default:
                break;
        }
    }

    void HandleMouseButton(const SDL_MouseButtonEvent& e, bool down) {
        const int button = GameMouseButton(e.button);
        if (button < 0) return;
        const Vec2 p = ToScreen(e.x, e.y);
        // Set before the press, so that the press has its own position even when no motion event
        // came first, as with SendMouseButton.
        Input::SetMousePosition(p);
        if (down) {
            Input::PressMouseButton(button);
        } else {
            Input::ReleaseMouseButton(button);
        }
        if (button != 0) return;
        // The first button is also a touch, so what reads touches works with the mouse.
        if (down) {
            leftHeld = true;
            Input::TouchDown(PointerDispatcher::MOUSE_POINTER, p);
        } else if (leftHeld) {
            leftHeld = false;
            // Brings the touch to the place of the release before it ends; the last motion event
            // may have been elsewhere.
            Input::TouchMove(PointerDispatcher::MOUSE_POINTER, p);
            Input::TouchUp(PointerDispatcher::MOUSE_POINTER);
        }
    }

    void Poll() {
        // Comes before the events because ToScreen converts mouse points with area and scale.
        UpdateArea();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    RequestClose();
                    break;
                case SDL_WINDOWEVENT:
                    HandleWindowEvent(e.window);
                    break;
                case SDL_KEYDOWN:
                case SDL_KEYUP: {
                    KeyCode key;
                    // Repeats of a held key are skipped, so one press counts once. The break
                    // leaves the switch, not the loop, and key is read below only when KeyOf has
                    // set it.
                    if (e.key.repeat || !KeyOf(e.key.keysym.scancode, key)) break;
                    if (e.type == SDL_KEYDOWN) {
                        Input::PressKey(key);
                    } else {
                        Input::ReleaseKey(key);
                    }
                    break;
                }
                case SDL_TEXTINPUT:
                    // Composed characters, for the focused input field.
                    Input::TypeText(e.text.text);
                    break;
                case SDL_MOUSEMOTION: {
                    const Vec2 p = ToScreen(e.motion.x, e.motion.y);
                    Input::SetMousePosition(p);
                    if (leftHeld) Input::TouchMove(PointerDispatcher::MOUSE_POINTER, p);
                    break;
                }
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                    HandleMouseButton(e.button, e.type == SDL_MOUSEBUTTONDOWN);
                    break;
                case SDL_MOUSEWHEEL:
                    // A flipped wheel reports the opposite sign, so it is turned back: a flipped y
                    // of -1 goes on as 1.
                    Input::ScrollMouseWheel(static_cast<float>(
                        e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y));
                    break;
                default:
                    break;
            }
        }
    }

    // Follows the game's setting but calls SDL only when it changes. Any count above 0 means on; 2
    // is treated as 1.
    void UpdateVSync() {
        const int wanted = Display::vSyncCount() > 0 ? 1 : 0;
        if (wanted == vSync) return;
        vSync = wanted;
        SDL_RenderSetVSync(renderer, wanted);
    }

    // The real time of this frame, clamped so one stall is no leap of game time.
    double FrameDelta(SteadyClock::time_point now) {
        // With a fixed step the clock is not read at all, so each frame advances the game by the
        // same time however long it really took; Pace does not wait then either.
        if (options.fixedStep > 0) return options.fixedStep;
        const int target = Display::targetFrameRate();
        // Used for the first frame only, which has no earlier one to measure from: one frame at
        // the target rate, or 1/60 s without a target.
        double delta = target > 0 ? 1.0 / target : 1.0 / 60;
        if (hasLastFrame) delta = std::chrono::duration<double>(now - lastFrame).count();
        hasLastFrame = true;
        lastFrame = now;
        // What the clamp cuts off is lost, not made up later, since lastFrame has already moved to
        // now.
        return std::clamp(delta, 0.0, Clock::MAX_FRAME_DELTA);
    }

    // With vertical sync the present waits; else the frame waits for the target frame rate.
    void Pace(SteadyClock::time_point frameStart) const {
        // Waiting here as well as in the present would slow the frame twice.
        if (options.fixedStep > 0 || vSync > 0) return;
        const int target = Display::targetFrameRate();
        if (target <= 0) return;
        // Waits until a moment counted from the frame's start, so the work done is part of the
        // time: at a target of 50, a frame that took 12 ms sleeps about 8. If the moment has
        // passed, it returns at once.
        std::this_thread::sleep_until(frameStart + std::chrono::duration_cast<SteadyClock::duration>(
                                                       std::chrono::duration<double>(1.0 / target)));
    }

    // Having no sound is not a failure: audio stays null, RunFrame skips it and the window opens
    // all the same.
    void OpenAudio() {
        std::string why;
        auto device = std::make_unique<WindowAudio>();
        bool opened = false;
        {
            // Lives for this block only, so standard error is back before the warnings below are
            // logged.
            const QuietStandardError quiet;
            opened = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && device->Open(why);
            // The device's own reason wins; SDL's is taken when there is none, as when the
            // subsystem itself does not start.
            if (!opened && why.empty()) why = SDL_GetError();
        }
        if (!opened) {
            Log::Warning("WindowHost: no sound device (" + why + "); the game is silent");
            return;
        }
        const char* driver = SDL_GetCurrentAudioDriver();
        // SDL's stand-ins take the sound and drop it: as good as no device, so say so too.
        if (driver && (std::string(driver) == "dummy" || std::string(driver) == "disk")) {
            Log::Warning(std::string("WindowHost: no sound device (SDL's ") + driver + " audio driver); the game is silent");
        }
        // Kept with the dummy and disk drivers too, so frames go on queueing sound as with a real
        // device.
        audio = std::move(device);
    }

    // Puts an event made by hand at the end of SDL's queue, which copies it. SDL returns 0 for an
    // event that a filter dropped, and that is not logged as an error.
    void Push(SDL_Event& e) {
        e.common.timestamp = SDL_GetTicks();
        if (SDL_PushEvent(&e) < 0) Log::Error(std::string("WindowHost: cannot queue an event: ") + SDL_GetError());
    }
};

// The window host of SDL: the host the program's window runs on.
class SdlWindowHost final : public WindowHost {
public:
    explicit SdlWindowHost(std::unique_ptr<SdlHost> impl);
    ~SdlWindowHost() override;
    bool closeRequested() const override;
    void RunFrame() override;
    long long Run(const std::function<bool()>& stop, long long maxFrames) override;
    void PollEvents() override;
    void Draw() override;
    void Present() override;
    bool SaveScreenshot(const std::string& path) override;
    void SendKey(KeyCode key, bool down) override;
    void SendText(const std::string& text) override;
    void SendMouseMotion(Vec2 windowPoint) override;
    void SendMouseButton(Vec2 windowPoint, bool down) override;
    void SendFocus(bool gained) override;
    void SendMinimised(bool minimised) override;
    void SendQuit() override;
    void SendResize(int width, int height) override;
    Rect gameArea() const override;
    FrameStats lastFrameStats() const override;

private:
    // Held by pointer so that its address stays the same when ownership moves here; the measuring
    // callback has captured that address.
    std::unique_ptr<SdlHost> impl_;
};

// Returns a host the caller owns, or null with the reason in error. The steps depend on each
// other: hints before SDL_Init, the renderer before the drawing, the fonts before texts are
// measured.
static WindowHost* OpenWindowHost(Scene& scene, const WindowHost::Options& options, std::string& error) {
    using Impl = SdlHost;
    if (options.offscreen) {
        // SDL chooses its drivers while it starts, so the hints must be set before SDL_Init.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    }
    // SDL falls back to drawing offscreen when it finds no display; a player asked for a window.
    const bool driverChosen = options.offscreen || SDL_getenv("SDL_VIDEODRIVER");
    // A driver named in SDL_VIDEODRIVER is a choice of its own and passes both display checks.
    if (!driverChosen && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) {
        error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return nullptr;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        // There is no SdlHost yet to clean up, so the returns before it is made call SDL_Quit
        // themselves.
        SDL_Quit();
        return nullptr;
    }
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // Catches a display variable that is set but leads to no display: SDL then starts with a
    // driver that shows nothing.
    if (!driverChosen && (driver == "offscreen" || driver == "dummy")) {
        error = "no display found";
        SDL_Quit();
        return nullptr;
    }
    // From here on an early return cleans up through SdlHost's destructor.
    auto impl = std::make_unique<Impl>(scene, options);
    if (TTF_Init() != 0) {
        error = std::string("cannot start the font library: ") + TTF_GetError();
        return nullptr;
    }
    IMG_Init(IMG_INIT_PNG);
    // Without a window size of its own the window opens at the game's size, one window point to a
    // UI unit.
    const int windowWidth = options.windowWidth > 0 ? options.windowWidth : options.width;
    const int windowHeight = options.windowHeight > 0 ? options.windowHeight : options.height;
    impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    std::max(windowWidth, 1), std::max(windowHeight, 1),
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl->window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    if (!options.offscreen) impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_ACCELERATED);
    // Reached when offscreen, where no accelerated renderer is tried, and when the accelerated one
    // could not be made.
    if (!impl->renderer) impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
    if (!impl->renderer) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return nullptr;
    }
    impl->draw = std::make_unique<WindowDraw>(impl->renderer);
    if (!impl->draw->OpenFonts(error)) return nullptr;
    // Texts are measured with the font they are drawn with.
    TextMeasure::Install([draw = impl->draw.get(), window = impl.get()](const Text& text, float width) {
        // Reads the scale at each call, so measuring follows a resize. Both captured pointers hold
        // until SdlHost's destructor removes the callback.
        return draw->TextHeight(text, width, window->scale);
    });
    // Typed text arrives as composed characters (SDL_TEXTINPUT) for the focused input field.
    SDL_StartTextInput();
    if (options.audio) impl->OpenAudio();
    Input::Reset();
    // Done before the first frame, so gameArea() and text measuring have real values as soon as
    // the host is returned.
    impl->UpdateArea();
    impl->UpdateVSync();
    // Making the renderer can hide and show the window again (a window remade for OpenGL); those
    // are no pause of the game.
    SDL_PumpEvents();
    // The pump moves the system's waiting events into SDL's queue, so the flush catches them too.
    // Only window events are dropped.
    SDL_FlushEvent(SDL_WINDOWEVENT);
    return new SdlWindowHost(std::move(impl));
}

SdlWindowHost::SdlWindowHost(std::unique_ptr<SdlHost> impl) : impl_(std::move(impl)) {
    impl_->onClose = [this] {
        // Looks at onCloseRequested when the close happens, so it may be set or changed after the
        // window has opened.
        if (onCloseRequested) onCloseRequested();
    };
}

SdlWindowHost::~SdlWindowHost() = default;

bool SdlWindowHost::closeRequested() const { return impl_->closed; }

// In renderer pixels from the top-left, as of the last poll or draw.
Rect SdlWindowHost::gameArea() const {
    const SDL_Rect& a = impl_->area;
    return Rect{static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.w), static_cast<float>(a.h)};
}

void SdlWindowHost::PollEvents() { impl_->Poll(); }

void SdlWindowHost::Draw() {
    // Worked out again because a draw need not follow a poll: SaveScreenshot draws on its own.
    impl_->UpdateArea();
    impl_->draw->DrawScene(impl_->scene, impl_->area, impl_->scale);
}

// Converts the last draw's record into the engine's own types, so callers need none of SDL's. Each
// call builds new lists.
WindowHost::FrameStats SdlWindowHost::lastFrameStats() const {
    const WindowDraw::Stats& s = impl_->draw->stats();
    const auto rect = [](const SDL_Rect& r) {
        return Rect{static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w), static_cast<float>(r.h)};
    };
    FrameStats stats{s.sprites, s.texts, {}, {}, {}};
    for (const WindowDraw::DrawnText& t : s.textsDrawn) {
        stats.textsDrawn.push_back({t.text, rect(t.box), rect(t.drawn)});
    }
    for (const WindowDraw::DrawnLabel& l : s.labelsDrawn) {
        stats.labelsDrawn.push_back({l.label, rect(l.sprite), rect(l.drawn)});
    }
    for (const WindowDraw::DrawnLabel& p : s.placeholdersDrawn) {
        stats.placeholdersDrawn.push_back({p.label, rect(p.sprite), rect(p.drawn), p.inWorld});
    }
    return stats;
}

// SDL does not promise that the drawn picture survives a present, so each present needs a new Draw
// before it.
void SdlWindowHost::Present() { SDL_RenderPresent(impl_->renderer); }

void SdlWindowHost::RunFrame() {
    const SteadyClock::time_point start = SteadyClock::now();
    // The scene has not stepped yet, so the frame about to run is one past its count. Events sent
    // from this callback are still polled in this frame.
    if (beforeFrame) beforeFrame(impl_->scene.clock().frameCount + 1);
    PollEvents();
    // A closing frame neither steps nor draws.
    if (impl_->closed) return;
    const double delta = impl_->FrameDelta(start);
    // Stands between the poll and the step, so the events just polled belong to the frame about to
    // be stepped.
    Input::BeginFrame();
    impl_->scene.Step(delta);
    // After the step, so a setting the game has just changed already holds for this frame's
    // present.
    impl_->UpdateVSync();
    Draw();
    Present();
    // Given the same delta as the step, so sound and game advance by the same time.
    if (impl_->audio) impl_->audio->QueueFrame(impl_->scene, delta);
    impl_->Pace(start);
}

// Returns how many frames were finished. A negative maxFrames sets no limit; 0 runs none.
long long SdlWindowHost::Run(const std::function<bool()>& stop, long long maxFrames) {
    long long frames = 0;
    while (!impl_->closed && (maxFrames < 0 || frames < maxFrames)) {
        RunFrame();
        // The frame in which the window closed was cut short and is not counted: a close polled in
        // the fourth frame returns 3.
        if (impl_->closed) break;
        ++frames;
        // Asked only after a finished frame, so a stop that is true from the start still lets one
        // frame run.
        if (stop && stop()) break;
    }
    return frames;
}

// Has no parent window, so it also works when no host could be opened. It returns after the box is
// dismissed.
static bool ShowSdlMessageBox(const std::string& title, const std::string& text, std::string& error) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0) return true;
    error = SDL_GetError();
    return false;
}

bool SdlWindowHost::SaveScreenshot(const std::string& path) {
    // Draws afresh, because the picture may be gone after a present. This one is read back and not
    // presented.
    Draw();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
    // The whole output, bars included. The format is the one asked of SDL_RenderReadPixels below,
    // so the pixels land in the surface as they are.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        Log::Error(std::string("WindowHost: screenshot: ") + SDL_GetError());
        return false;
    }
    bool ok = SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels, surface->pitch) == 0;
    // Skipped when reading failed, so the error logged is that of the step that went wrong.
    if (ok) ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) Log::Error("WindowHost: cannot write the screenshot " + path + ": " + SDL_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

// Goes through the same key table as a real key press; a key that is not in it has no effect.
void SdlWindowHost::SendKey(KeyCode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(impl_->window);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = ScancodeOf(key);
    e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
    impl_->Push(e);
}

void SdlWindowHost::SendText(const std::string& text) {
    // An event holds a short piece; longer text goes in pieces cut between characters.
    constexpr std::size_t PIECE = sizeof(SDL_TextInputEvent::text) - 1;
    std::size_t start = 0;
    while (start < text.size()) {
        // Moves back while the byte at the cut continues a UTF-8 character. SDL's field holds 32
        // bytes, so a piece is at most 31: with a two-byte character at bytes 30 and 31 the first
        // piece ends at 30, and the character opens the next.
        std::size_t end = std::min(text.size(), start + PIECE);
        while (end < text.size() && end > start && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        // Bytes that are no proper UTF-8 can move the cut all the way back to start; a full piece
        // is taken then, or the loop would never end.
        if (end == start) end = std::min(text.size(), start + PIECE);
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = SDL_GetWindowID(impl_->window);
        text.copy(e.text.text, end - start, start);
        impl_->Push(e);
        start = end;
    }
}

// Takes window coordinates, not UI units; Poll converts them with ToScreen as it does for a real
// mouse.
void SdlWindowHost::SendMouseMotion(Vec2 windowPoint) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(impl_->window);
    e.motion.x = static_cast<Sint32>(std::lround(windowPoint.x));
    e.motion.y = static_cast<Sint32>(std::lround(windowPoint.y));
    impl_->Push(e);
}

// The left button only, so it is also a touch. No motion event is needed first: the press carries
// its position.
void SdlWindowHost::SendMouseButton(Vec2 windowPoint, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(impl_->window);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(std::lround(windowPoint.x));
    e.button.y = static_cast<Sint32>(std::lround(windowPoint.y));
    impl_->Push(e);
}

// Only tells the scene; the window's real focus does not change.
void SdlWindowHost::SendFocus(bool gained) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(impl_->window);
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    impl_->Push(e);
}

// The window itself stays as it is. Sending the same state twice has no second effect, since
// HandleWindowEvent acts on changes only.
void SdlWindowHost::SendMinimised(bool minimised) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(impl_->window);
    e.window.event = minimised ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED;
    impl_->Push(e);
}

// Unlike the other Send methods it changes the real window; area and scale follow at the next poll
// or draw.
void SdlWindowHost::SendResize(int width, int height) {
    // The system's own resize: SDL tells the renderer and queues the window's size events.
    SDL_SetWindowSize(impl_->window, std::max(width, 1), std::max(height, 1));
}

// Takes the same way as a user's close: closeRequested() turns true at the next poll, not here.
void SdlWindowHost::SendQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    impl_->Push(e);
}

}  // namespace engine

// What the program looks up in the window module (app/WindowModule.cpp).
extern "C" engine::WindowHost* DojoOpenWindowHost(engine::Scene& scene, const engine::WindowHost::Options& options,
                                                  std::string& error) {
    // The C linkage keeps the name plain for the lookup, but the arguments are C++ types, so both
    // sides must be built with matching definitions of them.
    return engine::OpenWindowHost(scene, options, error);
}

extern "C" bool DojoShowMessageBox(const std::string& title, const std::string& text, std::string& error) {
    return engine::ShowSdlMessageBox(title, text, error);
}
