// The window host on SDL's dummy drivers: what a screenshot shows, what input and window events
// reach the game, and that a run ended by closing the window saves and ends cleanly.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Run.h"
#include "engine/Assets.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/UIRect.h"
#include "engine/WindowHost.h"
#include "engine/window/WindowDraw.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsRecorder.h"
#include "platform/Quit.h"
#include "scene/SceneBuilder.h"
#include "server/CloudHelper.h"
#include "kit/SaveFile.h"
#include "shell/Game.h"
#include "kit/TapHandler.h"
#include "tests/support/TempFolder.h"

namespace {

using engine::Vec2;

struct Pixel {
    int r, g, b;
};

// A screenshot read back from its PNG file.
class Picture {
public:
    explicit Picture(const std::string& path) {
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (!loaded) {
            ADD_FAILURE() << "cannot read " << path << ": " << IMG_GetError();
            return;
        }
        surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
    }
    ~Picture() { SDL_FreeSurface(surface_); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    int width() const { return surface_ ? surface_->w : 0; }
    int height() const { return surface_ ? surface_->h : 0; }
    // x from the left, y from the top.
    Pixel At(int x, int y) const {
        if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {-1, -1, -1};
        const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
        const Uint32 v = reinterpret_cast<const Uint32*>(row)[x];
        return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
    }
    int Count(int x0, int y0, int x1, int y1, bool (*matches)(Pixel)) const {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) n += matches(At(x, y)) ? 1 : 0;
        }
        return n;
    }

private:
    SDL_Surface* surface_ = nullptr;
};

bool Near(Pixel p, Pixel q, int tolerance = 3) {
    return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance && std::abs(p.b - q.b) <= tolerance;
}

class WindowHostTest : public ::testing::Test {
protected:
    WindowHostTest() {
        engine::WindowHost::Options options;
        options.offscreen = true;
        options.fixedStep = 1.0 / 60;
        std::string error;
        host = engine::WindowHost::Open(scene, options, error);
        if (!host) ADD_FAILURE() << "the window host did not open: " << error;
    }
    ~WindowHostTest() override {
        host.reset();
        CloudHelper::backend.reset();
        platform::Analytics::SetDefault(nullptr);
        SaveFile::ClearSubscribers();
        platform::Quit::Reset();
    }

    void Frames(int n) { host->Run({}, n); }

    std::unique_ptr<Picture> Shot() {
        const std::string path = (folder / "shot.png").string();
        EXPECT_TRUE(host->SaveScreenshot(path));
        return std::make_unique<Picture>(path);
    }

    // A world camera at the origin, ortho size 5, on a grey background.
    engine::Camera* MakeCamera() {
        engine::Object* o = scene.CreateObject("Main Camera");
        o->SetTag(engine::Camera::MAIN_CAMERA_TAG);
        o->transform().SetPosition({0, 0, -10});
        auto* camera = o->AddComponent<engine::Camera>();
        camera->backgroundColor = engine::Color::FromBytes(40, 40, 40);
        return camera;
    }

    testsupport::TempFolder folder{true};
    engine::LogCapture log;
    engine::Scene scene;
    std::unique_ptr<engine::WindowHost> host;
};

const Pixel GREY{40, 40, 40};
const Pixel BLACK{0, 0, 0};

TEST_F(WindowHostTest, TheBlackOverlayCoversTheViewUntilTheFadeInEnds) {
    ASSERT_TRUE(host);
    platform::Analytics::SetDefault(std::make_shared<platform::AnalyticsRecorder>());
    BuildScene(scene);
    // The view alone: the logo screen's backdrop would cover it.
    scene.FindObject("Logo screen")->SetActive(false);
    host->RunFrame();
    Game::instance->GetMainCamera()->backgroundColor = engine::Color::FromBytes(40, 40, 40);
    Game::instance->FadeCameraOutInstantly();
    host->RunFrame();
    {
        // Opacity 100 marks a finished fade to black; it draws as plain black.
        const auto shot = Shot();
        ASSERT_EQ(shot->width(), 1280);
        ASSERT_EQ(shot->height(), 720);
        for (auto [x, y] : {std::pair{1, 1}, {640, 360}, {1278, 718}}) EXPECT_TRUE(Near(shot->At(x, y), BLACK)) << x;
    }
    Game::instance->FadeCameraIn();
    Frames(12);
    {
        const Pixel mid = Shot()->At(640, 360);
        EXPECT_GT(mid.r, 2);
        EXPECT_LT(mid.r, 38) << "half way through the fade the view is darkened";
    }
    Frames(30);
    EXPECT_FALSE(Game::instance->IsFadingInOrOut());
    const auto shot = Shot();
    for (auto [x, y] : {std::pair{1, 1}, {640, 360}, {1278, 718}}) EXPECT_TRUE(Near(shot->At(x, y), GREY)) << x;
}

TEST_F(WindowHostTest, UiTextDrawsInItsRichTextColoursOverTheWorld) {
    ASSERT_TRUE(host);
    MakeCamera();
    engine::Object* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::Object* label = scene.CreateObject("Label", &canvas->transform());
    auto* rect = label->AddComponent<engine::UIRect>();
    rect->size = {600, 200};
    auto* text = label->AddComponent<engine::Text>();
    text->fontSize = 80;
    text->color = engine::Color::FromBytes(0, 255, 0);
    // Full blocks fill their glyph box, so the middle of each stretch is its colour.
    text->text = "<color=#FF0000>\u2588\u2588\u2588</color>\u2588\u2588\u2588";
    host->RunFrame();
    const auto shot = Shot();
    const auto red = [](Pixel p) { return p.r > 200 && p.g < 40 && p.b < 40; };
    const auto green = [](Pixel p) { return p.g > 200 && p.r < 40 && p.b < 40; };
    // The text is centred on the screen: red left of the middle, green right of it, nothing above.
    EXPECT_GT(shot->Count(340, 300, 640, 420, red), 3000);
    EXPECT_EQ(shot->Count(640, 300, 940, 420, red), 0);
    EXPECT_GT(shot->Count(640, 300, 940, 420, green), 3000);
    EXPECT_EQ(shot->Count(0, 0, 1280, 200, red) + shot->Count(0, 0, 1280, 200, green), 0);
    EXPECT_TRUE(Near(shot->At(100, 100), GREY));
}

TEST_F(WindowHostTest, PlaceholderSpritesAppearWhereTheCameraPutsThemInSortingOrder) {
    ASSERT_TRUE(host);
    MakeCamera();
    engine::Object* crate = scene.CreateObject("Crate");
    crate->transform().SetPosition({3, 2, 0});
    auto* crateSprite = crate->AddComponent<engine::SpriteRenderer>();
    crateSprite->sprite = engine::MakeSprite("props/crate", {2, 2});
    crateSprite->sortingOrder = 5;
    crateSprite->color.a = 5;  // past 1: drawn as opaque
    // Made later but sorted below the crate: it shows only where the crate is not.
    engine::Object* wall = scene.CreateObject("Wall");
    wall->transform().SetPosition({2, 2, 0});
    auto* wallSprite = wall->AddComponent<engine::SpriteRenderer>();
    wallSprite->sprite = engine::MakeSprite("props/wall", {2, 2});
    host->RunFrame();
    const auto shot = Shot();
    // View: 10 units high over 720 pixels, so 72 pixels a unit; (3, 2) lands at (856, 216).
    const SDL_Color crateColor = engine::WindowDraw::PlaceholderColor("props/crate");
    const SDL_Color wallColor = engine::WindowDraw::PlaceholderColor("props/wall");
    const Pixel crateAt{crateColor.r, crateColor.g, crateColor.b};
    const Pixel wallAt{wallColor.r, wallColor.g, wallColor.b};
    ASSERT_FALSE(Near(crateAt, wallAt, 10));
    EXPECT_TRUE(Near(shot->At(856 - 60, 216 - 60), crateAt));
    EXPECT_TRUE(Near(shot->At(856 + 60, 216 + 60), crateAt));
    EXPECT_TRUE(Near(shot->At(856 - 100, 216 - 60), wallAt));
    EXPECT_TRUE(Near(shot->At(856 + 80, 216), GREY));
    EXPECT_TRUE(Near(shot->At(856, 216 + 80), GREY));
    // The name is written on the placeholder.
    const auto notCrate = [](Pixel p) { return p.r + p.g + p.b < 100 || p.r + p.g + p.b > 650; };
    EXPECT_GT(shot->Count(856 - 40, 216 - 8, 856 + 40, 216 + 8, notCrate), 20);
}

TEST_F(WindowHostTest, ASpriteWithAnImageFileIsDrawnWithItTintedByItsColour) {
    ASSERT_TRUE(host);
    // A 4x4 image, left half blue and right half white, as assets/art/tile.png.
    std::filesystem::create_directories(folder / "assets" / "art");
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    const SDL_Rect left{0, 0, 2, 4}, right{2, 0, 2, 4};
    SDL_FillRect(image, &left, SDL_MapRGB(image->format, 0, 0, 255));
    SDL_FillRect(image, &right, SDL_MapRGB(image->format, 255, 255, 255));
    ASSERT_EQ(IMG_SavePNG(image, (folder / "assets" / "art" / "tile.png").c_str()), 0);
    SDL_FreeSurface(image);
    engine::Assets::SetRoot((folder / "assets").string());

    MakeCamera();
    engine::Object* tile = scene.CreateObject("Tile");
    auto* sprite = tile->AddComponent<engine::SpriteRenderer>();
    sprite->sprite = engine::MakeSprite("art/tile", {4, 4});
    sprite->color = engine::Color{1, 0.5f, 1, 1};
    sprite->flipX = true;
    host->RunFrame();
    const auto shot = Shot();
    engine::Assets::SetRoot(DOJO_ASSET_DIR);
    // 4 units are 288 pixels around the centre; flipped, the blue half is on the right.
    EXPECT_TRUE(Near(shot->At(640 - 72, 360), (Pixel{255, 128, 255}), 4));
    EXPECT_TRUE(Near(shot->At(640 + 72, 360), (Pixel{0, 0, 255}), 4));
    EXPECT_TRUE(Near(shot->At(640 + 160, 360), GREY));
}

TEST_F(WindowHostTest, KeysAndClicksReachTheInputHandlerAndButtonsOnce) {
    ASSERT_TRUE(host);
    scene.CreateObject("Input")->AddComponent<TapHandler>();
    engine::Object* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::Object* buttonObject = scene.CreateObject("Button", &canvas->transform());
    auto* rect = buttonObject->AddComponent<engine::UIRect>();
    rect->anchor = {0, 0};
    rect->pivot = {0, 0};
    rect->anchoredPosition = {100, 100};
    rect->size = {200, 100};
    auto* button = buttonObject->AddComponent<engine::Button>();
    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });
    int downs = 0;
    button->onPointerDown.Add([&](Vec2) { ++downs; });
    host->RunFrame();

    host->SendKey(engine::KeyCode::J, true);
    host->RunFrame();
    EXPECT_TRUE(TapHandler::IsAPressed());
    host->SendKey(engine::KeyCode::J, false);
    host->RunFrame();
    EXPECT_FALSE(TapHandler::IsAPressed());

    // Window (150, 570) from the top-left is (150, 150) on the game's screen: inside the button.
    host->SendMouseButton({150, 570}, true);
    host->RunFrame();
    EXPECT_TRUE(TapHandler::DidTap());
    EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
    EXPECT_EQ(engine::Input::mousePosition(), (Vec2{150, 150}));
    host->RunFrame();
    EXPECT_TRUE(TapHandler::IsHoldingFingerDown());
    host->SendMouseButton({160, 560}, false);
    host->RunFrame();
    // The mouse is a touch as well, but one press: one pointer down, one click.
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(engine::Input::touchCount(), 1);
    EXPECT_EQ(engine::Input::touches()[0].phase, engine::TouchPhase::ENDED);
}

class LifecycleRecorder : public engine::Component {
public:
    std::vector<std::string> calls;
    void OnApplicationFocus(bool focused) override { calls.push_back(focused ? "focus" : "blur"); }
    void OnApplicationPause(bool paused) override { calls.push_back(paused ? "pause" : "resume"); }
};

TEST_F(WindowHostTest, FocusAndMinimisingReachTheGameAndLosingFocusSaves) {
    ASSERT_TRUE(host);
    platform::Analytics::SetDefault(std::make_shared<platform::AnalyticsRecorder>());
    BuildScene(scene);
    auto* recorder = scene.CreateObject("Recorder")->AddComponent<LifecycleRecorder>();
    // Past the two seconds after start in which an unforced save is refused.
    Frames(150);
    ASSERT_FALSE(std::filesystem::exists(folder / SaveFile::SAVE_FILE_NAME));
    host->SendFocus(false);
    host->SendMinimised(true);
    host->SendMinimised(false);
    host->SendFocus(true);
    host->RunFrame();
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
    SaveFile::instance->FinishWriting();  // the save is written off the main thread
    EXPECT_TRUE(std::filesystem::exists(folder / SaveFile::SAVE_FILE_NAME));
}

// The whole program's run, on the window host.
class WindowRunTest : public ::testing::Test {
protected:
    ~WindowRunTest() override {
        CloudHelper::backend.reset();
        platform::Analytics::SetDefault(nullptr);
        SaveFile::ClearSubscribers();
        platform::Quit::Reset();
    }
    testsupport::TempFolder folder{true};
    engine::LogCapture log;
};

TEST_F(WindowRunTest, ClosingTheWindowSavesAndEndsTheRunCleanly) {
    platform::Analytics::SetDefault(std::make_shared<platform::AnalyticsRecorder>());
    CommandLine line;
    line.dataDir = folder.path().string();
    line.frames = 600;
    RunHooks hooks;
    hooks.offscreenWindow = true;
    hooks.windowFixedStep = 1.0 / 60;
    long long lastFrame = 0;
    hooks.beforeWindowFrame = [&](engine::WindowHost& host, long long frame) {
        lastFrame = frame;
        if (frame == 20) host.SendQuit();
    };
    EXPECT_EQ(RunGame(line, hooks), 0);
    EXPECT_EQ(lastFrame, 20) << "the run ends with the frame that saw the window close";
    EXPECT_TRUE(platform::Quit::WasRequested());
    EXPECT_TRUE(std::filesystem::exists(folder / SaveFile::SAVE_FILE_NAME));
}

TEST_F(WindowRunTest, ARunOfSomeFramesWritesItsLastFrameAsPng) {
    platform::Analytics::SetDefault(std::make_shared<platform::AnalyticsRecorder>());
    CommandLine line;
    line.dataDir = folder.path().string();
    line.frames = 10;
    line.screenshotPath = (folder / "last.png").string();
    RunHooks hooks;
    hooks.offscreenWindow = true;
    hooks.windowFixedStep = 1.0 / 60;
    EXPECT_EQ(RunGame(line, hooks), 0);
    const Picture picture(line.screenshotPath);
    EXPECT_EQ(picture.width(), 1280);
    EXPECT_EQ(picture.height(), 720);
    EXPECT_TRUE(std::filesystem::exists(folder / SaveFile::SAVE_FILE_NAME));

    SaveFile::ClearSubscribers();
    line.screenshotPath = (folder / "no-such-folder" / "last.png").string();
    EXPECT_EQ(RunGame(line, hooks), 1);
}

}  // namespace
