#pragma once
// Drawing of a scene with an SDL renderer (window host only; game code never includes this).
//
// World: every sprite renderer outside a canvas, through the main camera, sorted by sorting layer,
// then sorting order, then hierarchy order. UI on top, in screen space: canvases by sorting order,
// each one's images, texts, buttons and sprite renderers in hierarchy order. A sprite whose image
// file exists under the asset folder ("<sprite name>.png") is drawn with it; any other sprite is
// a placeholder: a rectangle in a colour made from its name, with the name in small text. A
// sprite with an empty name is a plain rectangle in its renderer's colour (the fade overlays).
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"

namespace engine {

class Camera;
class Object;
class Scene;
class SpriteRenderer;
class Text;

class WindowDraw {
public:
    explicit WindowDraw(SDL_Renderer* renderer);
    ~WindowDraw();
    WindowDraw(const WindowDraw&) = delete;
    WindowDraw& operator=(const WindowDraw&) = delete;

    // Opens the fonts; false with the reason when the regular face cannot be opened.
    bool OpenFonts(std::string& error);
    // Draws the scene into area (renderer pixels); what lies outside it is black bars.
    void DrawScene(const Scene& scene, SDL_Rect area);

    // Sorting layers in drawing order; an unknown name draws with "Default".
    static int SortingLayerIndex(std::string_view layer);
    // The placeholder colour of a sprite name: the same name always gives the same colour.
    static SDL_Color PlaceholderColor(std::string_view name);

private:
    struct TextLine;
    struct TextLayout;
    struct Cached {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        long long lastUsed = 0;
    };
    struct UiItem;

    void DrawWorld(const Scene& scene);
    void CollectUi(Object& object, int canvas, std::vector<UiItem>& items, std::vector<int>& canvasOrder);
    void DrawSpriteQuad(const SpriteRenderer& renderer, const SDL_FPoint corners[4], bool upright);
    // A rectangle of the UI, in screen units (origin bottom-left).
    void FillScreenRect(Rect rect, SDL_Color color);
    void DrawSpriteInScreenRect(const std::string* spriteName, Rect rect, Color tint, float fill);
    void DrawText(const Text& text, Rect rect);
    void DrawLabel(std::string_view name, SDL_FPoint centre, float maxWidth, float maxHeight, SDL_Color color);

    TTF_Font* Font(int size, bool bold, bool italic);
    // The cached texture of the sprite's image, or nothing when it has no image file.
    SDL_Texture* SpriteImage(const std::string& name);
    // White text as a texture (tinted when drawn), cached.
    const Cached* TextTexture(std::string_view text, int size, bool bold, bool italic);
    const TextLayout& Layout(const Text& text, Rect rect);
    void EvictUnused();

    SDL_FPoint ToPixels(Vec2 screenPoint) const;

    SDL_Renderer* renderer_;
    SDL_Rect area_{};
    long long frame_ = 0;
    std::map<std::tuple<int, bool, bool>, TTF_Font*> fonts_;
    std::string fontFiles_[4];
    std::unordered_map<std::string, SDL_Texture*> images_;
    std::unordered_map<std::string, Cached> texts_;
    std::unordered_map<std::string, std::unique_ptr<TextLayout>> layouts_;
    const Camera* camera_ = nullptr;
};

}  // namespace engine
