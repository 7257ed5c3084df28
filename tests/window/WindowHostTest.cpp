// The window host on SDL's dummy drivers: what a screenshot shows, how the picture scales to the
// window and the mouse back, what input and window events reach the game, and that a run ended by
// closing the window saves and ends cleanly.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Run.h"
#include "app/Script.h"
#include "engine/Assets.h"
#include "engine/Button.h"
#include "engine/Slider.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/RichText.h"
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
#include "social/SocialButton.h"
#include "social/WorldChatScreen.h"
#include "tests/support/TempFolder.h"
#include "tests/window/Picture.h"
#include "tests/window/WindowRun.h"

namespace {

using engine::Vec2;
using testwindow::Near;
using testwindow::Picture;
using testwindow::Pixel;

// The window point (pixels from the top-left) where a point of the game's screen is shown.
Vec2 WindowPoint(const engine::WindowHost& host, Vec2 screen) {
    const engine::Rect area = host.gameArea();
    const float scale = area.width / 1280;
    return {area.x + screen.x * scale, area.y + area.height - screen.y * scale};
}

// The middle of an object's rectangle in window pixels.
Vec2 WindowMiddle(const engine::WindowHost& host, const engine::Object& object) {
    const engine::Rect r = object.GetComponent<engine::UIRect>()->ScreenRect();
    return WindowPoint(host, {r.x + r.width / 2, r.y + r.height / 2});
}

std::unique_ptr<engine::WindowHost> OpenWindow(engine::Scene& scene, int windowWidth = 0, int windowHeight = 0) {
    engine::WindowHost::Options options;
    options.offscreen = true;
    options.fixedStep = 1.0 / 60;
    options.windowWidth = windowWidth;
    options.windowHeight = windowHeight;
    std::string error;
    auto host = engine::WindowHost::Open(scene, options, error);
    if (!host) ADD_FAILURE() << "the window host did not open: " << error;
    return host;
}

class WindowHostTest : public ::testing::Test {
protected:
    WindowHostTest() { host = OpenWindow(scene); }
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

// A body or an item shown in a screen has no rectangle of its own: it stands where its transform
// puts it inside the nearest rectangle, at the canvas's UI units a world unit, over that
// rectangle's other contents and in its own sorting order; a flat copy of a sprite (an image on the
// renderer's object) stands the same way.
// A speech bubble in the world: its line is typed on a world-space canvas over the bubble's box,
// and stands where the bubble does, not in the middle of the screen; a bubble out of view shows
// nothing. The camera shows 72 pixels a unit around (640, 360).
TEST_F(WindowHostTest, AWorldSpaceCanvasTextStandsOnItsBubbleInTheWorld) {
    ASSERT_TRUE(host);
    MakeCamera();
    const auto bubble = [&](const char* name, engine::Vec3 at) {
        engine::Object* box = scene.CreateObject(name);
        box->transform().SetPosition(at);
        auto* renderer = box->AddComponent<engine::SpriteRenderer>();
        renderer->sprite = engine::MakeSprite(std::string("bubble/") + name, {4, 2});
        renderer->color = engine::Color::FromBytes(0, 0, 0);
        engine::Object* canvas = scene.CreateObject("Canvas", &box->transform());
        canvas->AddComponent<engine::Canvas>()->renderMode = engine::Canvas::RenderMode::WORLD_SPACE;
        auto* text = scene.CreateObject("Text", &canvas->transform())->AddComponent<engine::Text>();
        text->fontSize = 40;
        text->color = engine::Color::FromBytes(0, 255, 0);
        text->text = "\u2588\u2588";
    };
    bubble("near", {3, 2, 0});
    bubble("far", {40, 0, 0});
    host->RunFrame();
    const auto shot = Shot();
    const auto green = [](Pixel p) { return p.g > 200 && p.r < 40 && p.b < 40; };
    // The near bubble's box spans (712..1000, 144..288) on the screen.
    EXPECT_GT(shot->Count(712, 144, 1000, 288, green), 500);
    EXPECT_EQ(shot->Count(0, 0, 1280, 720, green), shot->Count(712, 144, 1000, 288, green));
    EXPECT_EQ(host->lastFrameStats().texts, 1) << "the far bubble's line is out of view";
}

// A screen overlay (the HUD, the menu) covers what stands in the world, a canvas in the world
// among it, whatever the two canvases' sorting orders say.
TEST_F(WindowHostTest, AScreenOverlayCoversAWorldSpaceCanvasWhateverTheirSortingOrders) {
    ASSERT_TRUE(host);
    MakeCamera();
    engine::Object* box = scene.CreateObject("Bubble");
    box->transform().SetPosition({3, 2, 0});
    auto* renderer = box->AddComponent<engine::SpriteRenderer>();
    renderer->sprite = engine::MakeSprite("bubble/near", {4, 2});
    renderer->color = engine::Color::FromBytes(0, 0, 0);
    engine::Object* inWorld = scene.CreateObject("World canvas", &box->transform());
    auto* worldCanvas = inWorld->AddComponent<engine::Canvas>();
    worldCanvas->renderMode = engine::Canvas::RenderMode::WORLD_SPACE;
    worldCanvas->sortingOrder = 50;
    auto* text = scene.CreateObject("Text", &inWorld->transform())->AddComponent<engine::Text>();
    text->fontSize = 40;
    text->color = engine::Color::FromBytes(0, 255, 0);
    text->text = "\u2588\u2588";

    engine::Object* screen = scene.CreateObject("Screen canvas");
    screen->AddComponent<engine::Canvas>()->sortingOrder = 1;
    engine::Object* panel = scene.CreateObject("Panel", &screen->transform());
    auto* rect = panel->AddComponent<engine::UIRect>();
    rect->anchor = {0, 0};
    rect->pivot = {0, 0};
    rect->size = {1280, 720};
    panel->AddComponent<engine::Image>()->color = engine::Color::FromBytes(0, 0, 255);
    host->RunFrame();
    const auto shot = Shot();
    const auto green = [](Pixel p) { return p.g > 200 && p.r < 40 && p.b < 40; };
    const auto blue = [](Pixel p) { return p.b > 200 && p.r < 40 && p.g < 40; };
    EXPECT_EQ(shot->Count(0, 0, 1280, 720, green), 0) << "the bubble's line shows through the screen";
    EXPECT_GT(shot->Count(712, 144, 1000, 288, blue), 1000);
    // Without the screen the line shows where it stands.
    screen->SetActive(false);
    host->RunFrame();
    EXPECT_GT(Shot()->Count(712, 144, 1000, 288, green), 500);
}

TEST_F(WindowHostTest, SpritesWithoutRectanglesStandByTheirTransformsInTheirRectangle) {
    ASSERT_TRUE(host);
    engine::Object* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::Object* panel = scene.CreateObject("Panel", &canvas->transform());
    panel->AddComponent<engine::UIRect>()->size = {400, 400};
    panel->AddComponent<engine::Image>()->color = engine::Color::FromBytes(0, 0, 90);
    const auto sprite = [&](const char* name, engine::Vec3 at, float scale, int order) {
        engine::Object* o = scene.CreateObject(name, &panel->transform());
        o->transform().SetLocalPosition(at);
        o->transform().SetLocalScale({scale, scale, 1});
        auto* renderer = o->AddComponent<engine::SpriteRenderer>();
        renderer->sprite = engine::MakeSprite(std::string("ui/") + name, {1, 1});
        renderer->sortingOrder = order;
        return o;
    };
    // Drawn above the body by order although made first.
    sprite("piece", {50, 0, 0}, 2, 6);
    sprite("body", {50, 0, 0}, 4, 5);
    // Made after them, with a rectangle: drawn before them all the same.
    engine::Object* cover = scene.CreateObject("Cover", &panel->transform());
    auto* coverRect = cover->AddComponent<engine::UIRect>();
    coverRect->size = {200, 200};
    coverRect->anchoredPosition = {50, 0};
    cover->AddComponent<engine::Image>()->color = engine::Color::FromBytes(0, 90, 0);
    // A flat copy: the renderer off, an image with its sprite on the same object.
    engine::Object* flat = sprite("flat", {-80, 0, 0}, 2, 1);
    flat->GetComponent<engine::SpriteRenderer>()->SetEnabled(false);
    auto* image = flat->AddComponent<engine::Image>();
    image->sprite = flat->GetComponent<engine::SpriteRenderer>()->sprite;
    host->RunFrame();
    const auto shot = Shot();
    const auto colour = [](const char* name) {
        const SDL_Color c = engine::WindowDraw::PlaceholderColor(std::string("ui/") + name);
        return Pixel{c.r, c.g, c.b};
    };
    // The body: 4 units of 12 UI units, centred 50 right of the panel's centre (690, 360).
    EXPECT_TRUE(Near(shot->At(690 - 20, 360 - 20), colour("body")));
    EXPECT_TRUE(Near(shot->At(690 + 20, 360 + 20), colour("body")));
    EXPECT_TRUE(Near(shot->At(690 - 30, 360), (Pixel{0, 90, 0}))) << "the cover, outside the body";
    // The piece, 24 across, over the body.
    EXPECT_TRUE(Near(shot->At(690 - 10, 360 - 10), colour("piece")));
    // The flat copy, 24 across, at (560, 360).
    EXPECT_TRUE(Near(shot->At(560 - 10, 360 - 10), colour("flat")));
    EXPECT_TRUE(Near(shot->At(560 - 16, 360), (Pixel{0, 0, 90})));
}

// A frame makes only so many placeholder textures; the others are drawn piece by piece until a
// later frame has made theirs. Both ways look the same.
TEST_F(WindowHostTest, APlaceholderLooksTheSameDrawnPieceByPieceOrFromItsTexture) {
    ASSERT_TRUE(host);
    MakeCamera();
    // 200 sprites of their own names on a grid of 36-pixel cells: more than two draws make (a
    // screenshot draws once more).
    for (int i = 0; i < 200; ++i) {
        engine::Object* o = scene.CreateObject("Thing");
        o->transform().SetPosition({(static_cast<float>(i % 20) - 9.5f) / 2, (static_cast<float>(i / 20) - 4.5f) / 2, 0});
        auto* sprite = o->AddComponent<engine::SpriteRenderer>();
        sprite->sprite = engine::MakeSprite("props/thing_" + std::to_string(i), {0.45f, 0.45f});
    }
    // Off the view: not drawn.
    engine::Object* far = scene.CreateObject("Far");
    far->transform().SetPosition({100, 0, 0});
    far->AddComponent<engine::SpriteRenderer>()->sprite = engine::MakeSprite("props/far", {1, 1});
    host->RunFrame();
    EXPECT_EQ(host->lastFrameStats().sprites, 200);
    EXPECT_EQ(host->lastFrameStats().texts, 0);
    const auto first = Shot();
    host->RunFrame();
    const auto second = Shot();
    int differing = 0;
    for (int y = 0; y < 720; ++y) {
        for (int x = 0; x < 1280; ++x) differing += Near(first->At(x, y), second->At(x, y), 8) ? 0 : 1;
    }
    EXPECT_EQ(differing, 0);
    // And the grid is drawn: the last sprite's colour inside its corner, its name on it.
    const SDL_Color last = engine::WindowDraw::PlaceholderColor("props/thing_199");
    EXPECT_TRUE(Near(second->At(982 - 13, 198 - 13), (Pixel{last.r, last.g, last.b})));
    const auto notLast = [](Pixel p) { return p.r + p.g + p.b < 100 || p.r + p.g + p.b > 650; };
    EXPECT_GT(second->Count(982 - 12, 198 - 5, 982 + 12, 198 + 5, notLast), 10);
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

// What SDL draws for a whole image stretched over target (renderer pixels), on a grey screen:
// the picture the window host draws of a sprite that far overflows the screen, without its cut.
std::vector<Uint32> WholeImageDrawnBySdl(const std::string& path, SDL_FRect target, int flip, SDL_Color tint) {
    SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(screen);
    SDL_SetRenderDrawColor(renderer, 40, 40, 40, 255);
    SDL_RenderClear(renderer);
    SDL_Texture* image = IMG_LoadTexture(renderer, path.c_str());
    SDL_SetTextureBlendMode(image, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(image, SDL_ScaleModeNearest);
    SDL_SetTextureColorMod(image, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(image, tint.a);
    SDL_RenderCopyExF(renderer, image, nullptr, &target, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    std::vector<Uint32> pixels(1280 * 720);
    SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), 1280 * 4);
    SDL_DestroyTexture(image);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(screen);
    return pixels;
}

// A sprite many times the screen's size is cut to the view before it is drawn (SDL would stretch
// all of it first); what shows is pixel for pixel what the whole sprite draws: an image of many
// colours, as it is and turned over both ways, and an image of one colour, opaque and see-through.
TEST_F(WindowHostTest, ASpriteLargerThanTheScreenDrawsTheSamePixelsCutToTheViewAsWhole) {
    ASSERT_TRUE(host);
    // A 5x3 image of fifteen colours (odd sizes, so the stretch rounds), and a white 4x4 block.
    std::filesystem::create_directories(folder / "assets" / "art");
    SDL_Surface* tiles = SDL_CreateRGBSurfaceWithFormat(0, 5, 3, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int i = 0; i < 15; ++i) {
        const SDL_Rect pixel{i % 5, i / 5, 1, 1};
        SDL_FillRect(tiles, &pixel, SDL_MapRGB(tiles->format, 17 * i, 255 - 13 * i, (i * 97) % 256));
    }
    ASSERT_EQ(IMG_SavePNG(tiles, (folder / "assets" / "art" / "tiles.png").c_str()), 0);
    SDL_FreeSurface(tiles);
    SDL_Surface* white = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(white, nullptr, SDL_MapRGB(white->format, 255, 255, 255));
    ASSERT_EQ(IMG_SavePNG(white, (folder / "assets" / "art" / "white.png").c_str()), 0);
    SDL_FreeSurface(white);
    engine::Assets::SetRoot((folder / "assets").string());

    engine::Camera* camera = MakeCamera();
    struct Case {
        const char* image;
        Vec2 size;  // world units; the view is 17.8 by 10
        Vec2 at;
        bool flipX, flipY;
        engine::Color tint;
        int tolerance;  // a see-through fill and a blended copy may round a channel apart
    };
    const Case cases[] = {
        {"art/tiles", {25.3f, 14.9f}, {1.37f, -0.83f}, false, false, {1, 0.5f, 1, 1}, 0},
        {"art/tiles", {26.1f, 15.7f}, {-2.11f, 1.29f}, true, true, {1, 1, 1, 1}, 0},
        {"art/tiles", {20.7f, 13.3f}, {0.53f, 0.71f}, true, false, {0.8f, 1, 0.6f, 0.5f}, 0},
        {"art/white", {400, 40}, {0.31f, -17.2f}, false, false, {0.35f, 0.6f, 0.3f, 1}, 0},
        {"art/white", {400, 3.3f}, {0.31f, 0.47f}, false, false, {0.9f, 0.2f, 0.3f, 0.6f}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.image) + (c.flipX ? " flipped" : ""));
        engine::Object* o = scene.CreateObject("Backdrop");
        o->transform().SetPosition({c.at.x, c.at.y, 0});
        auto* sprite = o->AddComponent<engine::SpriteRenderer>();
        sprite->sprite = engine::MakeSprite(c.image, c.size);
        sprite->color = c.tint;
        sprite->flipX = c.flipX;
        sprite->flipY = c.flipY;
        host->RunFrame();
        const auto shot = Shot();
        // Where the host puts the sprite: its corners through the camera, top-left first.
        const engine::Vec3 low = camera->WorldToScreenPoint({c.at.x - c.size.x / 2, c.at.y - c.size.y / 2, 0});
        const engine::Vec3 high = camera->WorldToScreenPoint({c.at.x + c.size.x / 2, c.at.y + c.size.y / 2, 0});
        const SDL_FRect target{low.x, 720 - high.y, high.x - low.x, (720 - low.y) - (720 - high.y)};
        ASSERT_LT(target.x, -1) << "the sprite overflows the screen";
        const SDL_Color tint = {static_cast<Uint8>(std::lround(c.tint.r * 255)), static_cast<Uint8>(std::lround(c.tint.g * 255)),
                                static_cast<Uint8>(std::lround(c.tint.b * 255)), static_cast<Uint8>(std::lround(c.tint.a * 255))};
        const int flip = (c.flipX ? SDL_FLIP_HORIZONTAL : 0) | (c.flipY ? SDL_FLIP_VERTICAL : 0);
        const std::vector<Uint32> whole =
            WholeImageDrawnBySdl((folder / "assets" / (std::string(c.image) + ".png")).string(), target, flip, tint);
        int differing = 0;
        std::vector<Uint32> colours;
        for (int y = 0; y < 720; ++y) {
            for (int x = 0; x < 1280; ++x) {
                const Uint32 v = whole[static_cast<std::size_t>(y) * 1280 + static_cast<std::size_t>(x)];
                const Pixel expected{static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                                     static_cast<int>(v & 0xFF)};
                differing += Near(shot->At(x, y), expected, c.tolerance) ? 0 : 1;
                if (std::find(colours.begin(), colours.end(), v) == colours.end()) colours.push_back(v);
            }
        }
        EXPECT_EQ(differing, 0);
        // And the whole draw shows the image: several of its colours on the tiles, and its own
        // colour over the grey, left and right, for the block.
        EXPECT_GE(colours.size(), std::string(c.image) == "art/tiles" ? 6u : 2u);
        scene.Destroy(o);
        host->RunFrame();
    }
    engine::Assets::SetRoot(DOJO_ASSET_DIR);
}

// A stand-in figure drawn as a plain tinted block says what it is: its label is written on it,
// in dark ink on a light block and light ink on a dark one; a block too small for its name has it
// just below. The names go over the world's sprites. Without a label a block shows nothing but its
// colour.
TEST_F(WindowHostTest, ABlocksLabelIsWrittenOnItOrUnderItWhenItDoesNotFit) {
    ASSERT_TRUE(host);
    MakeCamera();
    const auto block = [&](const char* name, engine::Vec3 at, Vec2 size, engine::Color colour, const char* label) {
        engine::Object* o = scene.CreateObject(name);
        o->transform().SetPosition(at);
        auto* sprite = o->AddComponent<engine::SpriteRenderer>();
        sprite->sprite = engine::MakeSprite("art/Hud/Gauge", {1, 1});
        sprite->drawMode = engine::SpriteRenderer::DrawMode::SLICED;
        sprite->size = size;
        sprite->color = colour;
        sprite->label = label;
        return sprite;
    };
    // 72 pixels a unit around (640, 360).
    block("Tank", {-3, 0, 0}, {3, 2}, {0.9f, 0.9f, 0.95f, 1}, "Healing tank");
    block("Sensei", {3, 0, 0}, {3, 2}, {0.2f, 0.1f, 0.3f, 1}, "Hall sensei");
    block("Coin", {0, 3, 0}, {0.3f, 0.3f}, {1, 0.8f, 0.1f, 1}, "Coin");
    block("Floor", {0, -3, 0}, {3, 1}, {0.9f, 0.9f, 0.95f, 1}, "");
    // A pale but see-through block shows dark over the grey: its name is written in light ink.
    block("Glass", {3, -3, 0}, {3, 1}, {0.8f, 0.9f, 1, 0.3f}, "Glass tank");
    // A figure in front of the tank's middle hides the tank but not its name.
    block("Fighter", {-3, 0, 0}, {1, 2}, {1, 1, 1, 1}, "")->sortingOrder = 5;
    host->RunFrame();
    const engine::WindowHost::FrameStats stats = host->lastFrameStats();
    ASSERT_EQ(stats.labelsDrawn.size(), 4u);
    const auto inside = [](const engine::Rect& inner, const engine::Rect& outer) {
        return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
               inner.y + inner.height <= outer.y + outer.height;
    };
    for (const auto& drawn : stats.labelsDrawn) {
        SCOPED_TRACE(drawn.label);
        EXPECT_GT(drawn.drawn.width, 10);
        if (drawn.label == "Coin") {
            EXPECT_FALSE(inside(drawn.drawn, drawn.sprite));
            EXPECT_GE(drawn.drawn.y, drawn.sprite.y + drawn.sprite.height) << "under the coin";
            EXPECT_NEAR(drawn.drawn.x + drawn.drawn.width / 2, drawn.sprite.x + drawn.sprite.width / 2, 1);
        } else {
            EXPECT_TRUE(inside(drawn.drawn, drawn.sprite));
        }
    }
    const auto shot = Shot();
    const auto dark = [](Pixel p) { return p.r + p.g + p.b < 200; };
    const auto light = [](Pixel p) { return p.r + p.g + p.b > 600; };
    // The tank's top (from y 288) holds dark letters, the sensei's light ones, the floor (around
    // (640, 576)) none.
    EXPECT_GT(shot->Count(424 - 30, 290, 424 + 30, 304, dark), 20) << "over the fighter in front";
    EXPECT_GT(shot->Count(856 - 50, 290, 856 + 50, 304, light), 20);
    EXPECT_EQ(shot->Count(640 - 100, 576 - 30, 640 + 100, 576 + 30, dark), 0);
    // Along the glass's top (from y 540), light letters.
    EXPECT_GT(shot->Count(856 - 50, 541, 856 + 50, 556, light), 20);
    EXPECT_EQ(shot->Count(856 - 50, 541, 856 + 50, 556, dark), 0);
    // Under the coin at (640, 144), light letters on a dark strip.
    EXPECT_GT(shot->Count(640 - 20, 156, 640 + 20, 172, light), 10);
}

// A canvas with a button of the game's screen: 200x100 with its bottom-left corner at (100, 100).
engine::Button* MakeButton(engine::Scene& scene, const char* caption = "") {
    engine::Object* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::Object* o = scene.CreateObject("Button", &canvas->transform());
    auto* rect = o->AddComponent<engine::UIRect>();
    rect->anchor = {0, 0};
    rect->pivot = {0, 0};
    rect->anchoredPosition = {100, 100};
    rect->size = {200, 100};
    if (*caption) {
        auto* text = o->AddComponent<engine::Text>();
        text->text = caption;
        text->fontSize = 40;
    }
    return o->AddComponent<engine::Button>();
}

TEST_F(WindowHostTest, KeysAndClicksReachTheInputHandlerAndButtonsOnce) {
    ASSERT_TRUE(host);
    scene.CreateObject("Input")->AddComponent<TapHandler>();
    auto* button = MakeButton(scene);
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

// A scene and a window of its own size, one at a time.
class ScaledWindowTest : public ::testing::Test {
protected:
    void Open(int width, int height) {
        host.reset();
        scene = std::make_unique<engine::Scene>();
        host = OpenWindow(*scene, width, height);
    }
    ~ScaledWindowTest() override {
        host.reset();
        scene.reset();
    }
    std::unique_ptr<Picture> Shot() {
        const std::string path = (folder / "shot.png").string();
        EXPECT_TRUE(host->SaveScreenshot(path));
        return std::make_unique<Picture>(path);
    }

    testsupport::TempFolder folder;
    engine::LogCapture log;
    std::unique_ptr<engine::Scene> scene;
    std::unique_ptr<engine::WindowHost> host;
};

TEST_F(ScaledWindowTest, ThePictureFillsTheLargestAreaThatFitsAndTheMouseMapsBackThroughIt) {
    struct Case {
        int width, height;
        engine::Rect area;  // where the 1280x720 picture is drawn
    };
    const Case cases[] = {
        {1920, 1080, {0, 0, 1920, 1080}},
        {900, 700, {0, 97, 900, 506}},
        {1000, 1000, {0, 218, 1000, 563}},
        {2000, 720, {360, 0, 1280, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Open(c.width, c.height);
        ASSERT_TRUE(host);
        EXPECT_EQ(host->gameArea(), c.area);
        EXPECT_EQ(engine::Screen::width(), 1280) << "the game's screen stays the same";
        EXPECT_EQ(engine::Screen::height(), 720);
        int clicks = 0;
        engine::Button* button = MakeButton(*scene);
        button->onClick.Add([&] { ++clicks; });
        host->RunFrame();
        // Just inside the button's corners, as the window shows it: each click lands.
        const Vec2 inside[] = {{104, 104}, {296, 196}};
        for (const Vec2 p : inside) {
            host->SendMouseButton(WindowPoint(*host, p), true);
            host->RunFrame();
            host->SendMouseButton(WindowPoint(*host, p), false);
            host->RunFrame();
        }
        EXPECT_EQ(clicks, 2);
        // Just outside it: none does.
        host->SendMouseButton(WindowPoint(*host, {96, 150}), true);
        host->RunFrame();
        host->SendMouseButton(WindowPoint(*host, {96, 150}), false);
        host->RunFrame();
        EXPECT_EQ(clicks, 2);
        const Vec2 middle = WindowPoint(*host, {200, 150});
        host->SendMouseMotion(middle);
        host->RunFrame();
        EXPECT_NEAR(engine::Input::mousePosition().x, 200, 1);
        EXPECT_NEAR(engine::Input::mousePosition().y, 150, 1);

        const auto shot = Shot();
        EXPECT_EQ(shot->width(), c.width);
        EXPECT_EQ(shot->height(), c.height);
        // The button where the mouse found it; the bars black.
        EXPECT_FALSE(Near(shot->At(static_cast<int>(middle.x), static_cast<int>(middle.y)), BLACK));
        if (c.area.y > 0) {
            EXPECT_TRUE(Near(shot->At(c.width / 2, static_cast<int>(c.area.y) - 2), BLACK));
        }
        if (c.area.x > 0) {
            EXPECT_TRUE(Near(shot->At(static_cast<int>(c.area.x) - 2, c.height / 2), BLACK));
        }
    }
}

TEST_F(WindowHostTest, AResizedWindowRescalesThePicture) {
    ASSERT_TRUE(host);
    host->RunFrame();
    EXPECT_EQ(host->gameArea(), (engine::Rect{0, 0, 1280, 720}));
    host->SendResize(900, 700);
    host->RunFrame();
    EXPECT_EQ(host->gameArea(), (engine::Rect{0, 97, 900, 506}));
    const auto shot = Shot();
    EXPECT_EQ(shot->width(), 900);
    EXPECT_EQ(shot->height(), 700);
}

// The rows of the shot with a pixel brighter than the threshold between x0 and x1, and the
// columns likewise: the box around what is drawn there.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};
Box BrightBox(const Picture& shot, int x0, int y0, int x1, int y1, int threshold = 128) {
    Box b;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Pixel p = shot.At(x, y);
            if (p.r + p.g + p.b < threshold * 3) continue;
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
        }
    }
    return b;
}

TEST_F(ScaledWindowTest, TextIsRenderedAtTheScaledSize) {
    // A block of full blocks, 40 units high, at 1280x720 and at 1920x1080.
    int heights[2] = {0, 0};
    int index = 0;
    for (const int width : {1280, 1920}) {
        Open(width, width * 9 / 16);
        ASSERT_TRUE(host);
        engine::Object* o = scene->CreateObject("Label");
        auto* rect = o->AddComponent<engine::UIRect>();
        rect->size = {600, 200};
        auto* text = o->AddComponent<engine::Text>();
        text->fontSize = 40;
        text->text = "\u2588\u2588";
        host->RunFrame();
        const auto shot = Shot();
        const Box box = BrightBox(*shot, 0, 0, shot->width(), shot->height());
        heights[index++] = box.height();
    }
    ASSERT_GT(heights[0], 30);
    // A text drawn small and stretched would be as high in glyph pixels; rendered at the
    // scaled size it is half as high again, to the pixel or so.
    EXPECT_NEAR(heights[1], heights[0] * 1.5, 2) << heights[0] << " and " << heights[1];
}

TEST_F(WindowHostTest, TextSitsInItsRectangleAsItsAlignmentSays) {
    ASSERT_TRUE(host);
    // A 600x300 rectangle in the middle of the screen: from x 340 to 940, y 210 to 510 (from the top).
    engine::Object* o = scene.CreateObject("Label");
    auto* rect = o->AddComponent<engine::UIRect>();
    rect->size = {600, 300};
    auto* text = o->AddComponent<engine::Text>();
    text->fontSize = 30;
    text->text = "\u2588\u2588\u2588\n\u2588";
    using A = engine::TextAnchor;
    struct Case {
        A alignment;
        // Where the block's box lies: -1 at the rectangle's left (top) edge, 0 in its middle,
        // 1 at its right (bottom) edge.
        int horizontal, vertical;
    };
    const Case cases[] = {
        {A::UPPER_LEFT, -1, -1}, {A::UPPER_CENTER, 0, -1}, {A::UPPER_RIGHT, 1, -1},
        {A::MIDDLE_LEFT, -1, 0}, {A::MIDDLE_CENTER, 0, 0}, {A::MIDDLE_RIGHT, 1, 0},
        {A::LOWER_LEFT, -1, 1},  {A::LOWER_CENTER, 0, 1},  {A::LOWER_RIGHT, 1, 1},
    };
    for (const Case& c : cases) {
        text->alignment = c.alignment;
        host->RunFrame();
        const auto shot = Shot();
        const Box box = BrightBox(*shot, 0, 0, 1280, 720);
        const Box wide = BrightBox(*shot, 0, 0, 1280, box.top + 10);  // the first line alone
        const Box narrow = BrightBox(*shot, 0, box.bottom - 10, 1280, 720);  // the last
        SCOPED_TRACE(static_cast<int>(c.alignment));
        ASSERT_GT(box.width(), 60);
        const int slack = 6;  // glyph bearings and line gaps
        switch (c.horizontal) {
            case -1: EXPECT_NEAR(box.left, 340, slack); EXPECT_NEAR(narrow.left, 340, slack); break;
            case 0: EXPECT_NEAR((box.left + box.right) / 2, 640, slack); EXPECT_NEAR((narrow.left + narrow.right) / 2, 640, slack); break;
            case 1: EXPECT_NEAR(box.right, 940, slack); EXPECT_NEAR(narrow.right, 940, slack); break;
        }
        EXPECT_GT(wide.width(), narrow.width() * 2) << "each line placed on its own";
        switch (c.vertical) {
            case -1: EXPECT_NEAR(box.top, 210, slack * 2); break;
            case 0: EXPECT_NEAR((box.top + box.bottom) / 2, 360, slack * 2); break;
            case 1: EXPECT_NEAR(box.bottom, 510, slack * 2); break;
        }
    }
}

// The frame's record of each text says where its rectangle is and where its letters went, so a
// screen can be checked for texts that stick out of their boxes: a word wider than its box has
// nowhere to break and sticks out; a short one stays inside.
TEST_F(WindowHostTest, TheFramesTextRecordSaysWhereEachTextWent) {
    ASSERT_TRUE(host);
    const auto label = [&](const char* words, Vec2 at) {
        engine::Object* o = scene.CreateObject(words);
        auto* rect = o->AddComponent<engine::UIRect>();
        rect->anchoredPosition = at;
        rect->size = {100, 40};
        auto* text = o->AddComponent<engine::Text>();
        text->fontSize = 24;
        text->text = words;
        return text;
    };
    const engine::Text* fits = label("OK", {0, 100});
    const engine::Text* wide = label("UNDERCLOTHES_SHORTS", {0, -100});
    host->RunFrame();
    const auto texts = host->lastFrameStats().textsDrawn;
    ASSERT_EQ(texts.size(), 2u);
    for (const auto& t : texts) {
        // The rectangles: 100x40 around (640, 260) and (640, 460) from the top.
        EXPECT_EQ(t.box.width, 100);
        EXPECT_EQ(t.box.height, 40);
        EXPECT_EQ(t.box.y, t.text == fits ? 240 : 440);
        if (t.text == fits) {
            EXPECT_GE(t.drawn.x, t.box.x);
            EXPECT_LE(t.drawn.x + t.drawn.width, t.box.x + t.box.width);
        } else {
            EXPECT_EQ(t.text, wide);
            EXPECT_GT(t.drawn.width, t.box.width);
        }
    }
}

TEST_F(WindowHostTest, ACarriageReturnBeforeALineFeedDrawsNothingOfItsOwn) {
    ASSERT_TRUE(host);
    engine::Object* o = scene.CreateObject("Label");
    o->AddComponent<engine::UIRect>()->size = {600, 300};
    auto* text = o->AddComponent<engine::Text>();
    text->fontSize = 30;
    text->text = "\u2588\u2588\r\n\u2588\r";
    host->RunFrame();
    const Box withReturns = BrightBox(*Shot(), 0, 0, 1280, 720);
    text->text = "\u2588\u2588\n\u2588";
    host->RunFrame();
    const Box plain = BrightBox(*Shot(), 0, 0, 1280, 720);
    EXPECT_EQ(withReturns.left, plain.left);
    EXPECT_EQ(withReturns.right, plain.right);
    EXPECT_EQ(withReturns.top, plain.top);
    EXPECT_EQ(withReturns.bottom, plain.bottom);
}

TEST_F(WindowHostTest, ABestFitTextTakesTheLargestSizeThatFitsItsRectangle) {
    ASSERT_TRUE(host);
    // A 600x60 rectangle in the middle of the screen: x 340 to 940, y 330 to 390 from the top.
    engine::Object* o = scene.CreateObject("Label");
    auto* rect = o->AddComponent<engine::UIRect>();
    rect->size = {600, 60};
    auto* text = o->AddComponent<engine::Text>();
    text->fontSize = 14;
    text->resizeTextForBestFit = true;
    text->resizeTextMinSize = 8;
    text->resizeTextMaxSize = 200;
    struct Case {
        const char* text;
        int minHeight;  // of the drawn block, in pixels
    };
    // One short word grows to fill the height; a long line shrinks until it fits one line.
    for (const Case& c : {Case{"\u2588\u2588", 40}, Case{"\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588"
                                                         "\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588",
                                                         20}}) {
        text->text = c.text;
        host->RunFrame();
        const auto shot = Shot();
        const Box box = BrightBox(*shot, 0, 0, 1280, 720);
        SCOPED_TRACE(c.text);
        EXPECT_GE(box.height(), c.minHeight) << "drawn larger than its font size of 14";
        EXPECT_LE(box.height(), 62);
        EXPECT_GE(box.left, 338);
        EXPECT_LE(box.right, 942);
    }
    // Without best fit the same line keeps its font size.
    text->resizeTextForBestFit = false;
    host->RunFrame();
    const auto shot = Shot();
    EXPECT_LT(BrightBox(*shot, 0, 0, 1280, 720).height(), 30);
}

TEST_F(WindowHostTest, AButtonThatCannotBePressedIsDrawnDimmedWithItsCaption) {
    ASSERT_TRUE(host);
    engine::Button* button = MakeButton(scene, "\u2588\u2588\u2588");
    host->RunFrame();
    // Window pixels of the button's middle (its caption) and of its empty edge.
    const auto look = [&] {
        const auto shot = Shot();
        return std::pair{shot->At(200, 570), shot->At(110, 615)};
    };
    const auto [caption, fill] = look();
    button->interactable = false;
    host->RunFrame();
    const auto [dimCaption, dimFill] = look();
    EXPECT_GT(caption.r, 230);
    EXPECT_LT(dimCaption.r, caption.r / 2) << "the caption is dimmed";
    EXPECT_GT(fill.r, dimFill.r + 20) << "the button's own fill is dimmed";
    button->interactable = true;
    host->RunFrame();
    EXPECT_TRUE(Near(look().first, caption)) << "and comes back when it can be pressed again";
}

TEST_F(WindowHostTest, ASliderShowsItsValueAsAFilledTrackAndAHandle) {
    ASSERT_TRUE(host);
    engine::Object* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::Object* o = scene.CreateObject("Slider", &canvas->transform());
    auto* rect = o->AddComponent<engine::UIRect>();
    rect->anchor = {0, 0};
    rect->pivot = {0, 0};
    rect->anchoredPosition = {100, 100};
    rect->size = {400, 40};
    auto* slider = o->AddComponent<engine::Slider>();
    slider->SetValueWithoutNotify(0.25f);
    host->RunFrame();
    // The track runs over window pixels x 100 to 500, y 580 to 620.
    const auto filled = [](Pixel p) { return p.b > 150 && p.b > p.r + 50; };
    const auto handle = [](Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    auto shot = Shot();
    EXPECT_TRUE(filled(shot->At(150, 600)));
    EXPECT_TRUE(handle(shot->At(200, 600))) << "the handle at a quarter";
    EXPECT_FALSE(filled(shot->At(400, 600)));
    slider->SetValueWithoutNotify(0.75f);
    host->RunFrame();
    shot = Shot();
    EXPECT_TRUE(filled(shot->At(350, 600)));
    EXPECT_TRUE(handle(shot->At(400, 600))) << "the handle follows the value";
    EXPECT_FALSE(filled(shot->At(480, 600)));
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
using testwindow::WindowRunTest;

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

// A data folder the game cannot use stops it, in a window as well as on the console: a player who
// started it from his desktop sees no console. The headless host has none to show.
TEST_F(WindowRunTest, AnUnusableDataFolderIsSaidInAWindowToo) {
    const std::filesystem::path notAFolder = folder / "a-file";
    std::ofstream(notAFolder) << "x";
    CommandLine line;
    line.dataDir = notAFolder.string();
    RunHooks hooks;
    hooks.offscreenWindow = true;
    std::vector<std::string> shown;
    hooks.showStartError = [&](const std::string& text, std::string&) {
        shown.push_back(text);
        return true;
    };
    EXPECT_EQ(RunGame(line, hooks), 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("The game cannot start: cannot make the data folder", 0), 0u) << shown[0];
    line.headless = true;
    EXPECT_EQ(RunGame(line, hooks), 1);
    EXPECT_EQ(shown.size(), 1u);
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

// The consent screen in a window smaller and in one larger than the game's screen: the player
// ticks the boxes and presses CONTINUE, found by its caption, with the mouse where the scaled
// picture shows them.
TEST_F(WindowRunTest, TheConsentCanBeGivenWithTheMouseInASmallerAndALargerWindow) {
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{900, 700}, Case{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        testsupport::TempFolder data(true);
        platform::Analytics::SetDefault(std::make_shared<platform::AnalyticsRecorder>());
        log.Clear();
        CommandLine line;
        line.dataDir = data.path().string();
        line.frames = 3000;
        line.screenshotPath = (data / "consent.png").string();
        RunHooks hooks;
        hooks.offscreenWindow = true;
        hooks.windowFixedStep = 1.0 / 60;
        hooks.windowWidth = c.width;
        hooks.windowHeight = c.height;
        // What to press, in order: each target is clicked (down, then up a frame later) once it shows.
        const std::vector<std::pair<std::string, bool>> presses = {
            {"Agree box", false}, {"Age box", false}, {"CONTINUE", true}};
        std::size_t next = 0;
        bool released = true;
        bool continueOnScreen = false;
        Vec2 at;
        hooks.beforeWindowFrame = [&](engine::WindowHost& host, long long) {
            const engine::Scene& scene = *engine::Scene::Current();
            if (!released) {
                host.SendMouseButton(at, false);
                released = true;
                ++next;
                return;
            }
            if (next == presses.size()) {
                // Pressed: the gate goes on to the server's terms.
                if (log.Contains(engine::LogLevel::INFO, "PolicyScreen: Loading state TERMS")) host.SendQuit();
                return;
            }
            engine::Object* target = Script::FindTarget(scene, presses[next].first, presses[next].second);
            if (!target) return;
            at = WindowMiddle(host, *target);
            if (presses[next].first == "CONTINUE") {
                const engine::Rect r = target->GetComponent<engine::UIRect>()->ScreenRect();
                const Vec2 low = WindowPoint(host, {r.x, r.y}), high = WindowPoint(host, {r.x + r.width, r.y + r.height});
                continueOnScreen = low.x >= 0 && high.x <= static_cast<float>(c.width) && high.y >= 0 &&
                                   low.y <= static_cast<float>(c.height);
            }
            host.SendMouseButton(at, true);
            released = false;
        };
        EXPECT_EQ(RunGame(line, hooks), 0);
        EXPECT_EQ(next, presses.size());
        EXPECT_TRUE(continueOnScreen);
        EXPECT_TRUE(log.Contains(engine::LogLevel::INFO, "PolicyScreen: Loading state TERMS"));
        const Picture picture(line.screenshotPath);
        EXPECT_EQ(picture.width(), c.width);
        EXPECT_EQ(picture.height(), c.height);
        SaveFile::ClearSubscribers();
        platform::Quit::Reset();
        CloudHelper::backend.reset();
    }
}

// The markup escape's look-alikes of "<" and ">" are characters the font draws: not the box it
// draws for a character it lacks (as the full-width forms were).
TEST_F(WindowHostTest, EscapedAngleBracketsDrawAsTheFontsOwnCharacters) {
    ASSERT_TRUE(host);
    engine::Object* o = scene.CreateObject("Label");
    o->AddComponent<engine::UIRect>()->size = {400, 200};
    auto* text = o->AddComponent<engine::Text>();
    text->fontSize = 80;
    const auto drawn = [&](const std::string& shown) {
        text->text = shown;
        host->RunFrame();
        const auto shot = Shot();
        std::vector<bool> bright;
        for (int y = 260; y < 460; ++y) {
            for (int x = 440; x < 840; ++x) {
                const Pixel p = shot->At(x, y);
                bright.push_back(p.r + p.g + p.b > 384);
            }
        }
        return bright;
    };
    const std::vector<bool> missing = drawn("\xEF\xBC\x9C");  // a character the font lacks
    for (const char* bracket : {"<", ">"}) {
        SCOPED_TRACE(bracket);
        const std::vector<bool> escaped = drawn(engine::RichText::Escape(bracket));
        int shown = 0, differing = 0;
        for (std::size_t i = 0; i < escaped.size(); ++i) {
            shown += escaped[i] ? 1 : 0;
            differing += escaped[i] != missing[i] ? 1 : 0;
        }
        EXPECT_GT(shown, 50) << "something is drawn";
        EXPECT_GT(differing, shown / 2) << "and it is not the box for a missing character";
    }
}

// The world chat in the window: a line longer than the list is wide wraps onto the rows it
// needs, all of it drawn inside its own line's rectangle, and the next line starts below it.
TEST_F(WindowHostTest, ALongChatLineStaysInItsRow) {
    ASSERT_TRUE(host);
    BuildScene(scene);
    host->RunFrame();
    ASSERT_NE(SocialButton::instance, nullptr);
    SocialButton::instance->OpenSocialScreen();
    auto* chat = SocialButton::instance->socialScreen->GetComponent<WorldChatScreen>();
    ASSERT_NE(chat, nullptr);
    std::string announcement;
    for (int i = 0; i < 60; ++i) announcement += "word" + std::to_string(i) + " ";
    // The game's own announcement, all of it in the admin colour; then a line of a player's.
    chat->ReceiveMessage('E', "m1", false, Game::SYSTEM_PLAYER_ID, "", announcement);
    chat->ReceiveMessage('C', "m2", false, "P0000003", "Rin", "short");
    Frames(2);
    ASSERT_EQ(chat->LineObjects().size(), 2u);
    const engine::Rect first = chat->LineObjects()[0]->GetComponent<engine::UIRect>()->ScreenRect();
    const engine::Rect second = chat->LineObjects()[1]->GetComponent<engine::UIRect>()->ScreenRect();
    // Window pixels from the top: the first line's rectangle and where the second begins.
    const int firstTop = 720 - static_cast<int>(first.y + first.height), firstBottom = 720 - static_cast<int>(first.y);
    const int secondTop = 720 - static_cast<int>(second.y + second.height);
    EXPECT_GE(secondTop, firstBottom - 1) << "the second line starts below the first";
    const auto shot = Shot();
    Box orange;
    for (int y = 0; y < 720; ++y) {
        for (int x = 0; x < 1280; ++x) {
            const Pixel p = shot->At(x, y);
            if (p.r < 120 || p.g * 10 > p.r * 6 || p.b > 40) continue;
            orange.left = std::min(orange.left, x);
            orange.right = std::max(orange.right, x);
            orange.top = std::min(orange.top, y);
            orange.bottom = std::max(orange.bottom, y);
        }
    }
    ASSERT_GT(orange.height(), 60) << "the announcement takes several rows";
    EXPECT_GE(orange.top, firstTop - 1);
    EXPECT_LE(orange.bottom, firstBottom + 1);
    EXPECT_LE(orange.right, static_cast<int>(first.x + first.width) + 1) << "nothing runs past the list";
}

}  // namespace
