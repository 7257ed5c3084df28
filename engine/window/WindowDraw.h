#pragma once
// Drawing of a scene with an SDL renderer (window host only; game code never includes this).
//
// The scene is laid out in UI units (the game's screen) and drawn scaled into an area of the
// window: sprite images stretch with the nearest pixel, so pixel art stays sharp, and text is
// rendered at the scaled size, so it stays crisp. A text sits in its rectangle as its alignment
// says. Everything under a button that cannot be pressed is drawn dimmed.
//
// World: every sprite renderer outside a canvas, through the main camera, sorted by sorting layer,
// then sorting order, then hierarchy order. UI on top, in screen space: canvases by sorting order,
// each one's images, texts, buttons and sprite renderers in hierarchy order; the sprites (and
// images with a sprite) on objects without a rectangle inside a rectangle stand where their
// transform puts them (UIRect::PlaceByTransform) and draw over the rest of that rectangle's
// contents, in sorting order. A sprite whose image
// file exists under the asset folder ("<sprite name>.png") is drawn with it; any other sprite is
// a placeholder: a rectangle in a colour made from its name, with the name in small text. A
// sprite with an empty name is a plain rectangle in its renderer's colour (the fade overlays).
//
// Only what shows is drawn: every sprite is cut to the visible area before SDL sees it. SDL's
// software renderer would otherwise stretch an image into a surface as large as its whole target
// (a stage's sky, 4,000 units wide, is tens of thousands of pixels at a close zoom) and then copy
// the part that shows. An image of one colour is drawn as a filled rectangle; any other one that
// reaches past the renderer's output has the part that shows picked pixel by pixel, as SDL's own
// stretch picks them, and copied one to one; the pixels are the same either way.
//
// A world sprite's label is written over the world's sprites in small text along the top of its
// sprite, or just below the sprite when it does not fit in it.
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
class UIRect;

class WindowDraw {
public:
    explicit WindowDraw(SDL_Renderer* renderer);
    ~WindowDraw();
    WindowDraw(const WindowDraw&) = delete;
    WindowDraw& operator=(const WindowDraw&) = delete;

    // What the last DrawScene drew. Rectangles are renderer pixels from the top-left corner.
    struct DrawnText {
        const Text* text;
        SDL_Rect box;
        SDL_Rect drawn;
    };
    struct DrawnLabel {
        std::string label;
        SDL_Rect sprite;
        SDL_Rect drawn;
        bool inWorld = false;  // drawn with the world, under every screen overlay
    };
    struct Stats {
        int sprites = 0;
        int texts = 0;
        // Each text drawn: its rectangle and where its letters went.
        std::vector<DrawnText> textsDrawn;
        // Each sprite label drawn: the sprite's rectangle and where the label went.
        std::vector<DrawnLabel> labelsDrawn;
        // Each sprite drawn as a placeholder (no image of its own): its name and rectangle.
        std::vector<DrawnLabel> placeholdersDrawn;
    };

    // Opens the fonts; false with the reason when the regular face cannot be opened.
    bool OpenFonts(std::string& error);
    // Draws the scene into area (renderer pixels), scale renderer pixels to a UI unit; what lies
    // outside the area is black bars.
    void DrawScene(const Scene& scene, SDL_Rect area, float scale);
    const Stats& stats() const { return stats_; }
    // How tall the text is drawn in a rectangle of the width (UI units), at the scale, in UI
    // units: the layout the next DrawScene draws it with.
    float TextHeight(const Text& text, float width, float scale);

    // Sorting layers in drawing order; an unknown name draws with "Default".
    static int SortingLayerIndex(std::string_view layer);
    // The placeholder colour of a sprite name: the same name always gives the same colour.
    static SDL_Color PlaceholderColor(std::string_view name);

    // How much of a dimmed thing's colour shows.
    static constexpr float DIMMED_ALPHA = 0.35f;

private:
    struct TextLayout;
    struct Cached {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        long long lastUsed = 0;
    };
    struct UiItem;
    struct PlacedItem;
    struct ImageData;

    void DrawWorld(const Scene& scene);
    // Collects the object's UI and its children's; owner is the nearest rectangle above the object
    // and placed collects the transform-placed sprites inside it (both none above every rectangle).
    void CollectUi(Object& object, int canvas, bool dimmed, std::vector<UiItem>& items, std::vector<int>& canvasOrder,
                   const UIRect* owner, std::vector<PlacedItem>* placed);
    // Where a piece of a world-space canvas with no rectangle of its own is drawn: centred on its
    // object as the main camera sees it, worldSize world units large (nothing without a camera).
    Rect WorldCanvasRect(const Object& object, Vec2 worldSize) const;
    void DrawSpriteQuad(const SpriteRenderer& renderer, const SDL_FPoint corners[4], bool upright);
    // Fills a rectangle of renderer pixels; an opaque fill is copied, not blended (much cheaper
    // when drawing in software).
    void FillPixels(const SDL_FRect& rect, SDL_Color color);
    // Sets the renderer's clip rectangle, which the cuts below follow.
    void SetClip(const SDL_Rect& rect);
    // Copies the source part of the image stretched over target (renderer pixels, placed as SDL
    // places them), mirrored by flip and tinted, cut to the clip rectangle first.
    void CopyImage(const ImageData& image, const SDL_Rect& source, const SDL_FRect& target, int flip, SDL_Color tint);
    // The part of whole (the image's whole target) inside visible, picked as SDL's nearest stretch
    // picks it, into a texture of its own that is copied one to one.
    void CopyVisiblePart(const ImageData& image, const SDL_Rect& source, const SDL_Rect& whole, const SDL_Rect& visible,
                         int flip, SDL_Color tint);
    void DrawSpriteInScreenRect(const std::string* spriteName, Rect rect, Color tint, float fill, float alpha);
    void DrawText(const Text& text, Rect rect, float alpha);
    void DrawLabel(std::string_view name, SDL_FPoint centre, float maxWidth, float maxHeight, bool darkInk, SDL_Color tint);
    // A sprite's own label over the pixels it covers, in ink that reads on its colour; below it on
    // a dark strip when it does not fit inside.
    void DrawSpriteLabel(const std::string& label, SDL_FRect sprite, SDL_Color colour);
    // A placeholder with its label, as one cached texture over the pixels; false when it is not
    // kept (then it is drawn as a rectangle and a label).
    bool DrawPlaceholder(const std::string& name, const SDL_Rect& target, SDL_Color tint);
    // The part of a sprite's name its label shows in this width.
    static std::string LabelFor(std::string_view name, TTF_Font* font, float maxWidth);

    TTF_Font* Font(int size, bool bold, bool italic);
    // The sprite's image, read once, or nothing when it has no image file.
    const ImageData* SpriteImage(const std::string& name);
    // A placeholder's label in dark or light ink, cached by its text and size.
    const Cached* LabelTexture(std::string_view text, int size, bool darkInk);
    // A placeholder of this many pixels in its colour with its label, cached; nothing when it is
    // too large to keep or enough were made this frame.
    const Cached* PlaceholderTexture(const std::string& name, int width, int height);
    // The text laid out in the rectangle's width as one texture, cached.
    const TextLayout& Layout(const Text& text, Rect rect, int fontSize);
    void EvictUnused();

    // A point or a rectangle of the UI (UI units, origin bottom-left) in renderer pixels.
    SDL_FPoint ToPixels(Vec2 screenPoint) const;
    SDL_FRect PixelRect(Rect rect) const;

    SDL_Renderer* renderer_;
    SDL_Rect area_{};
    float scale_ = 1;
    long long frame_ = 0;
    Stats stats_;
    std::map<std::tuple<int, bool, bool>, TTF_Font*> fonts_;
    std::string fontFiles_[4];
    std::unordered_map<std::string, std::unique_ptr<ImageData>> images_;
    // The clip rectangle now, cut to the renderer's output.
    SDL_Rect clip_{};
    SDL_Rect output_{};
    // The texture CopyVisiblePart picks into, kept from frame to frame.
    SDL_Texture* part_ = nullptr;
    int partWidth_ = 0;
    int partHeight_ = 0;
    Uint32 partFormat_ = 0;
    std::unordered_map<std::string, Cached> labels_;
    struct SizedPlaceholder {
        int width, height, labelSize;
        Cached cached;
    };
    std::unordered_map<std::string, std::vector<SizedPlaceholder>> placeholders_;
    int placeholdersMade_ = 0;
    std::unordered_map<std::string, std::unique_ptr<TextLayout>> layouts_;
    const Camera* camera_ = nullptr;
    // Each collected canvas's spritePixelsPerUnit, index for index with the drawing order's canvases.
    std::vector<float> canvasPixelsPerUnit_;
    // Each collected canvas's object, and whether the canvas stands in the world.
    std::vector<const Object*> canvasObjects_;
    std::vector<bool> canvasInWorld_;
    // While the overlay items are drawn: whether the one being drawn is on a canvas in the world.
    bool drawingInWorld_ = false;
};

}  // namespace engine
