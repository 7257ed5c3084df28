#pragma once
// Runs the scene in a desktop window (SDL2) and draws what it holds: sprite renderers through the
// main camera, then the UI in screen space. The game sees a screen of a fixed size (Options'
// width and height); the picture is scaled to the largest size that fits the window, the rest
// are black bars, and the mouse is mapped back through the same scale. Keys, the mouse (as mouse button 0 and as a touch),
// focus, minimising and closing reach the game; audio clips that have a WAV file under the asset
// folder play through the sound device. Nothing of SDL shows here, so game code never sees it.
//
// A frame: events are read into engine::Input -> input latched and pointer events sent -> the
// scene's step -> the scene drawn and presented -> the audio of the frame queued -> wait for the
// target frame rate. Game time follows real time, each frame at most Clock::MAX_FRAME_DELTA.
//
// The program loads the host from a module of its own the first time a window is asked for, so a
// headless run never maps SDL and the libraries it brings: this is what it sees of the host, an
// interface whose operations run in the module. Tests and benchmarks link the host in.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Math.h"

namespace engine {

class Scene;
class Text;

class WindowHost {
public:
    struct Options {
        // The game's screen, in UI units.
        int width = 1280;
        int height = 720;
        // The window's size at the start; 0 for the screen's.
        int windowWidth = 0;
        int windowHeight = 0;
        std::string title = "Dojo";
        // Draw without a display (SDL's dummy video driver and software drawing), for tests,
        // screenshots and benchmarks.
        bool offscreen = false;
        // Positive: every frame is this many seconds of real time and frames are not paced (tests).
        double fixedStep = 0;
        bool audio = true;
    };

    // Opens the window and sets the screen's size. Without a display (or when SDL fails) returns
    // nothing and sets error to one line saying why.
    static std::unique_ptr<WindowHost> Open(Scene& scene, const Options& options, std::string& error);
    // A message box with the text and an OK button, for a program that cannot start (no window
    // of the game's own is open); returns once it is closed. False, with error set, when there is
    // no display to show it on.
    static bool ShowMessageBox(const std::string& title, const std::string& text, std::string& error);
    virtual ~WindowHost() = default;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Called before every frame with the number the frame will have.
    std::function<void(long long frame)> beforeFrame;
    // Called once when the window is closed or the system asks the program to end.
    std::function<void()> onCloseRequested;
    virtual bool closeRequested() const = 0;

    virtual void RunFrame() = 0;
    // Runs frames until the window is closed, stop holds (checked after each frame) or maxFrames
    // ran (negative: no limit). Returns the frames run.
    virtual long long Run(const std::function<bool()>& stop, long long maxFrames) = 0;

    // The steps of a frame, for benchmarks: read the window's events into Input; draw the scene
    // as it is now; show what was drawn.
    virtual void PollEvents() = 0;
    virtual void Draw() = 0;
    virtual void Present() = 0;

    // Draws the scene as it is now (the last frame, when called between frames) and writes it as a
    // PNG file. Returns false (and logs why) when it cannot.
    virtual bool SaveScreenshot(const std::string& path) = 0;

    // Events as the system would send them, queued for the next PollEvents. Points are window
    // pixels from the top-left corner.
    virtual void SendKey(KeyCode key, bool down) = 0;
    // Typed text (UTF-8), as the system's text input sends it.
    virtual void SendText(const std::string& text) = 0;
    virtual void SendMouseMotion(Vec2 windowPoint) = 0;
    virtual void SendMouseButton(Vec2 windowPoint, bool down) = 0;
    virtual void SendFocus(bool gained) = 0;
    virtual void SendMinimised(bool minimised) = 0;
    virtual void SendQuit() = 0;
    // The player resizes the window to this many window pixels.
    virtual void SendResize(int width, int height) = 0;

    // The part of the window the game is drawn in (the rest are bars), in window pixels from the
    // top-left corner.
    virtual Rect gameArea() const = 0;

    // What the last Draw drew. Rectangles are in the same pixels as gameArea.
    struct DrawnText {
        const Text* text = nullptr;
        Rect box;    // the text's rectangle
        Rect drawn;  // where its letters went
    };
    struct DrawnLabel {
        std::string label;
        Rect sprite;  // the labelled sprite
        Rect drawn;   // where its label went
        // Drawn with the world (a world sprite, a canvas standing in the world), under every screen
        // overlay such as the HUD and the menu.
        bool inWorld = false;
    };
    struct FrameStats {
        int sprites = 0;  // world sprites inside the view, and sprites and images of the UI
        int texts = 0;    // UI texts with something to show
        std::vector<DrawnText> textsDrawn;
        std::vector<DrawnLabel> labelsDrawn;
        // Sprites drawn as placeholders (no image file): label is the sprite's name, sprite and
        // drawn are where it went.
        std::vector<DrawnLabel> placeholdersDrawn;
    };
    virtual FrameStats lastFrameStats() const = 0;

protected:
    WindowHost() = default;
};

}  // namespace engine
