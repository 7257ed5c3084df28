#include "engine/window/WindowDraw.h"

#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <utility>

#include "engine/AmbientLight.h"
#include "engine/Assets.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Slider.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/UIRect.h"

namespace engine {
namespace {

constexpr int LABEL_FONT_SIZE = 11;
constexpr int MIN_FONT_SIZE = 4;
// Big enough for the largest text of the game on a large screen.
constexpr int MAX_FONT_SIZE = 640;
// Cached texts and layouts not drawn for this many frames are freed.
constexpr long long EVICT_AFTER_FRAMES = 120;
// A placeholder is kept as a texture of its own size up to this many pixels, and at most this many
// new ones are made a frame (a sprite whose size changes every frame is drawn piece by piece).
constexpr int MAX_PLACEHOLDER_PIXELS = 1024 * 1024;
constexpr int PLACEHOLDERS_MADE_PER_FRAME = 64;

std::uint8_t Channel(float value) { return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255)); }

// Alpha above 1 marks finished fades; it draws as opaque.
SDL_Color ToSdl(Color c) { return SDL_Color{Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

// A world sprite's colour under the scene's ambient light; sprites drawn with an unlit shader keep
// their own.
Color Lit(const SpriteRenderer& r) {
    if (r.sharedMaterial && r.sharedMaterial->shader().find("Unlit") != std::string::npos) return r.color;
    const Color ambient = AmbientLight::Get();
    return {r.color.r * ambient.r, r.color.g * ambient.g, r.color.b * ambient.b, r.color.a};
}

SDL_Color Multiply(SDL_Color a, SDL_Color b) {
    return SDL_Color{static_cast<std::uint8_t>(a.r * b.r / 255), static_cast<std::uint8_t>(a.g * b.g / 255),
                     static_cast<std::uint8_t>(a.b * b.b / 255), static_cast<std::uint8_t>(a.a * b.a / 255)};
}

// The whole pixels a rectangle covers, edges rounded: the same whichever way it is then drawn.
SDL_Rect WholePixels(const SDL_FRect& r) {
    const int left = static_cast<int>(std::lround(r.x)), top = static_cast<int>(std::lround(r.y));
    return SDL_Rect{left, top, static_cast<int>(std::lround(r.x + r.w)) - left, static_cast<int>(std::lround(r.y + r.h)) - top};
}

SDL_FRect Floats(const SDL_Rect& r) {
    return SDL_FRect{static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w), static_cast<float>(r.h)};
}

// Light names get dark ink.
bool DarkInkOn(SDL_Color c) { return c.r * 299 + c.g * 587 + c.b * 114 > 140000; }

SDL_Color WithAlpha(SDL_Color c, float alpha) {
    c.a = static_cast<std::uint8_t>(std::lround(static_cast<float>(c.a) * std::clamp(alpha, 0.0f, 1.0f)));
    return c;
}

// How far along the free space a text's lines (horizontal) and block (vertical) sit.
float HorizontalShare(TextAnchor a) {
    switch (a) {
        case TextAnchor::UPPER_LEFT:
        case TextAnchor::MIDDLE_LEFT:
        case TextAnchor::LOWER_LEFT: return 0;
        case TextAnchor::UPPER_RIGHT:
        case TextAnchor::MIDDLE_RIGHT:
        case TextAnchor::LOWER_RIGHT: return 1;
        default: return 0.5f;
    }
}

float VerticalShare(TextAnchor a) {
    switch (a) {
        case TextAnchor::UPPER_LEFT:
        case TextAnchor::UPPER_CENTER:
        case TextAnchor::UPPER_RIGHT: return 0;
        case TextAnchor::LOWER_LEFT:
        case TextAnchor::LOWER_CENTER:
        case TextAnchor::LOWER_RIGHT: return 1;
        default: return 0.5f;
    }
}

// Pixel art and text stay sharp: no texture is smoothed when it is stretched.
void Sharp(SDL_Texture* texture) {
    if (texture) SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
}

// Alpha below 255 of a run of text, put into the rendered glyphs' own alpha.
void MultiplyAlpha(SDL_Surface* surface, std::uint8_t alpha) {
    if (alpha == 255 || surface->format->format != SDL_PIXELFORMAT_ARGB8888) return;
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            const Uint32 a = (row[x] >> 24) * alpha / 255;
            row[x] = (row[x] & 0x00FFFFFFu) | (a << 24);
        }
    }
    SDL_UnlockSurface(surface);
}

// The short form of a sprite path a placeholder shows: its last part, with the folder above when
// the last part is a generic sheet name ("Pants_Long/_Spritesheet_0").
std::string LabelOf(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    if (slash == std::string_view::npos) return std::string(name);
    std::string_view last = name.substr(slash + 1);
    if (!last.empty() && last.front() != '_') return std::string(last);
    const std::size_t before = slash == 0 ? std::string_view::npos : name.rfind('/', slash - 1);
    return std::string(name.substr(before == std::string_view::npos ? 0 : before + 1));
}

// Only paths inside the asset folder are read.
bool SafeAssetName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    const std::filesystem::path path(name);
    for (const auto& part : path) {
        if (part == "..") return false;
    }
    return true;
}

}  // namespace

struct WindowDraw::TextLayout {
    // The lines, each placed by the alignment, in one texture; empty when nothing shows.
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    long long lastUsed = 0;
    ~TextLayout() {
        if (texture) SDL_DestroyTexture(texture);
    }
};

struct WindowDraw::UiItem {
    enum class Kind { IMAGE, TEXT, BUTTON, SPRITE, SLIDER };
    Kind kind;
    int canvas;
    int sequence;
    const Component* component;
    Rect rect;
    bool dimmed;
};

struct WindowDraw::PlacedItem {
    int order;
    UiItem item;
};

struct WindowDraw::ImageData {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    // Every pixel alike: drawn as a filled rectangle of that colour (the blocks of scenery).
    bool oneColour = false;
    SDL_Color colour{};
    // The pixels in the texture's own format, for an image of more than one colour.
    SDL_Surface* pixels = nullptr;
    ~ImageData() {
        if (texture) SDL_DestroyTexture(texture);
        SDL_FreeSurface(pixels);
    }
};

WindowDraw::WindowDraw(SDL_Renderer* renderer) : renderer_(renderer) {}

WindowDraw::~WindowDraw() {
    layouts_.clear();
    for (auto& [key, cached] : labels_) SDL_DestroyTexture(cached.texture);
    for (auto& [name, sizes] : placeholders_) {
        for (auto& sized : sizes) {
            if (sized.cached.texture) SDL_DestroyTexture(sized.cached.texture);
        }
    }
    images_.clear();
    if (part_) SDL_DestroyTexture(part_);
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
}

bool WindowDraw::OpenFonts(std::string& error) {
    const std::string dir = DOJO_FONT_DIR;
    const char* files[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                            "DejaVuSans-BoldOblique.ttf"};
    for (int i = 0; i < 4; ++i) {
        std::error_code ec;
        const std::string path = dir + "/" + files[i];
        // A missing bold or italic face is made from the regular one.
        fontFiles_[i] = std::filesystem::exists(path, ec) ? path : std::string();
    }
    if (fontFiles_[0].empty() || !Font(14, false, false)) {
        error = "cannot open the font " + dir + "/DejaVuSans.ttf (install fonts-dejavu-core)";
        return false;
    }
    return true;
}

TTF_Font* WindowDraw::Font(int size, bool bold, bool italic) {
    size = std::clamp(size, MIN_FONT_SIZE, MAX_FONT_SIZE);
    const auto key = std::make_tuple(size, bold, italic);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    const int face = (bold ? 1 : 0) + (italic ? 2 : 0);
    const bool own = !fontFiles_[face].empty();
    TTF_Font* font = TTF_OpenFont((own ? fontFiles_[face] : fontFiles_[0]).c_str(), size);
    if (font && !own) TTF_SetFontStyle(font, (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0));
    if (!font) Log::Error(std::string("WindowHost: cannot open a font: ") + TTF_GetError());
    fonts_[key] = font;
    return font;
}

int WindowDraw::SortingLayerIndex(std::string_view layer) {
    static constexpr std::array<std::string_view, 4> LAYERS = {"Background", "Default", "Foreground", "UI"};
    for (std::size_t i = 0; i < LAYERS.size(); ++i) {
        if (LAYERS[i] == layer) return static_cast<int>(i);
    }
    return 1;
}

SDL_Color WindowDraw::PlaceholderColor(std::string_view name) {
    // FNV-1a of the name picks a hue; saturation and value stay in a range that reads on black.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    const float hue = static_cast<float>(hash % 360) / 60.0f;
    const float s = 0.45f + static_cast<float>((hash >> 12) % 30) / 100.0f;
    const float v = 0.7f + static_cast<float>((hash >> 20) % 25) / 100.0f;
    const float c = v * s;
    const float x = c * (1 - std::fabs(std::fmod(hue, 2.0f) - 1));
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue)) {
        case 0: r = c; g = x; break;
        case 1: r = x; g = c; break;
        case 2: g = c; b = x; break;
        case 3: g = x; b = c; break;
        case 4: r = x; b = c; break;
        default: r = c; b = x; break;
    }
    const float m = v - c;
    return SDL_Color{Channel(r + m), Channel(g + m), Channel(b + m), 255};
}

SDL_FPoint WindowDraw::ToPixels(Vec2 p) const {
    return SDL_FPoint{static_cast<float>(area_.x) + p.x * scale_, static_cast<float>(area_.y + area_.h) - p.y * scale_};
}

SDL_FRect WindowDraw::PixelRect(Rect r) const {
    const SDL_FPoint topLeft = ToPixels({r.x, r.y + r.height});
    return SDL_FRect{topLeft.x, topLeft.y, r.width * scale_, r.height * scale_};
}

void WindowDraw::DrawScene(const Scene& scene, SDL_Rect area, float scale) {
    ++frame_;
    area_ = area;
    scale_ = scale > 0 ? scale : 1;
    stats_ = {};
    placeholdersMade_ = 0;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    output_ = SDL_Rect{0, 0, 0, 0};
    SDL_GetRendererOutputSize(renderer_, &output_.w, &output_.h);

    SetClip(area_);
    DrawWorld(scene);

    SetClip(area_);
    std::vector<UiItem> items;
    std::vector<int> canvasOrder;
    canvasPixelsPerUnit_.clear();
    canvasObjects_.clear();
    canvasInWorld_.clear();
    for (Object* root : scene.RootObjects()) CollectUi(*root, -1, false, items, canvasOrder, nullptr, nullptr);
    const auto orderOf = [&](int canvas) { return canvas < 0 ? 0 : canvasOrder[static_cast<std::size_t>(canvas)]; };
    // The canvases that stand in the world (a speech bubble, the options over an object) go with the
    // world, under every screen overlay (the HUD, the menu) whatever their sorting orders.
    const auto overlay = [&](int canvas) { return canvas < 0 || !canvasInWorld_[static_cast<std::size_t>(canvas)]; };
    std::stable_sort(items.begin(), items.end(), [&](const UiItem& a, const UiItem& b) {
        return std::make_tuple(overlay(a.canvas), orderOf(a.canvas), a.canvas, a.sequence) <
               std::make_tuple(overlay(b.canvas), orderOf(b.canvas), b.canvas, b.sequence);
    });
    for (const UiItem& item : items) {
        drawingInWorld_ = !overlay(item.canvas);
        const float alpha = item.dimmed ? DIMMED_ALPHA : 1;
        switch (item.kind) {
            case UiItem::Kind::IMAGE: {
                const auto& image = static_cast<const Image&>(*item.component);
                DrawSpriteInScreenRect(image.sprite ? &image.sprite->name : nullptr, item.rect, image.color,
                                       image.fillAmount, alpha);
                break;
            }
            case UiItem::Kind::SPRITE: {
                const auto& sprite = static_cast<const SpriteRenderer&>(*item.component);
                DrawSpriteInScreenRect(&sprite.sprite->name, item.rect, sprite.color, 1, alpha);
                break;
            }
            case UiItem::Kind::BUTTON: {
                // A button without an image still shows where it can be pressed.
                const SDL_FRect box = PixelRect(item.rect);
                FillPixels(box, WithAlpha(SDL_Color{60, 64, 76, 230}, alpha));
                const SDL_Color edge = WithAlpha(SDL_Color{170, 176, 190, 255}, alpha);
                SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(renderer_, edge.r, edge.g, edge.b, edge.a);
                SDL_RenderDrawRectF(renderer_, &box);
                break;
            }
            case UiItem::Kind::SLIDER: {
                // The part of the track up to the value, and a handle at the value.
                const auto& slider = static_cast<const Slider&>(*item.component);
                const float range = slider.maxValue - slider.minValue;
                const float share = range > 0 ? std::clamp((slider.value() - slider.minValue) / range, 0.0f, 1.0f) : 0;
                const SDL_FRect track = PixelRect(item.rect);
                const float alphaNow = slider.interactable ? alpha : alpha * DIMMED_ALPHA;
                FillPixels({track.x, track.y, track.w * share, track.h}, WithAlpha(SDL_Color{96, 132, 196, 255}, alphaNow));
                const float handle = std::max(4.0f, track.h * 0.5f);
                FillPixels({track.x + track.w * share - handle / 2, track.y - 2, handle, track.h + 4},
                           WithAlpha(SDL_Color{230, 232, 240, 255}, alphaNow));
                break;
            }
            case UiItem::Kind::TEXT:
                DrawText(static_cast<const Text&>(*item.component), item.rect, alpha);
                break;
        }
    }
    drawingInWorld_ = false;
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (frame_ % EVICT_AFTER_FRAMES == 0) EvictUnused();
}

// ----- World ------------------------------------------------------------------------------------

namespace {

const Camera* MainCameraOf(const Scene& scene) {
    const Camera* any = nullptr;
    for (const Camera* camera : scene.FindComponents<Camera>()) {
        if (!camera->enabled()) continue;
        if (camera->object().tag() == Camera::MAIN_CAMERA_TAG) return camera;
        if (!any) any = camera;
    }
    return any;
}

bool HasVisibleCanvas(const Object& object) {
    const auto* canvas = object.GetComponent<Canvas>();
    return canvas && canvas->enabled();
}

struct WorldSprite {
    int layer;
    int order;
    int sequence;
    const SpriteRenderer* renderer;
};

void CollectWorld(const Object& object, std::vector<WorldSprite>& out) {
    if (!object.activeInHierarchy() || HasVisibleCanvas(object)) return;
    for (const SpriteRenderer* r : object.GetComponents<SpriteRenderer>()) {
        if (!r->enabled() || !r->sprite || r->color.a <= 0) continue;
        out.push_back({WindowDraw::SortingLayerIndex(r->sortingLayer), r->sortingOrder, static_cast<int>(out.size()), r});
    }
    for (const Transform* child : object.transform().children()) CollectWorld(child->object(), out);
}

}  // namespace

void WindowDraw::DrawWorld(const Scene& scene) {
    camera_ = MainCameraOf(scene);
    if (!camera_) return;
    const SDL_FRect viewport = PixelRect(camera_->pixelRect());
    SDL_Rect clip{static_cast<int>(std::lround(viewport.x)), static_cast<int>(std::lround(viewport.y)),
                  static_cast<int>(std::lround(viewport.w)), static_cast<int>(std::lround(viewport.h))};
    SDL_Rect visible;
    if (!SDL_IntersectRect(&clip, &area_, &visible)) return;
    SetClip(visible);
    FillPixels(SDL_FRect{static_cast<float>(visible.x), static_cast<float>(visible.y), static_cast<float>(visible.w),
                         static_cast<float>(visible.h)},
               ToSdl(camera_->backgroundColor.WithAlpha(1)));

    std::vector<WorldSprite> sprites;
    for (const Object* root : scene.RootObjects()) CollectWorld(*root, sprites);
    std::stable_sort(sprites.begin(), sprites.end(), [](const WorldSprite& a, const WorldSprite& b) {
        return std::tie(a.layer, a.order) < std::tie(b.layer, b.order);
    });

    std::vector<std::pair<const SpriteRenderer*, SDL_FRect>> labels;
    for (const WorldSprite& s : sprites) {
        const SpriteRenderer& r = *s.renderer;
        const Transform& t = r.transform();
        const Vec2 size = r.DrawnSize();
        const Vec3 scale = t.lossyScale();
        const float hx = size.x * scale.x / 2;
        const float hy = size.y * scale.y / 2;
        if (hx == 0 || hy == 0) continue;
        const float radians = t.rotation() * static_cast<float>(M_PI) / 180.0f;
        const float cs = std::cos(radians);
        const float sn = std::sin(radians);
        const Vec3 centre = t.position();
        const Vec2 offsets[4] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
        SDL_FPoint corners[4];
        float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
        for (int i = 0; i < 4; ++i) {
            const Vec3 world{centre.x + offsets[i].x * cs - offsets[i].y * sn,
                             centre.y + offsets[i].x * sn + offsets[i].y * cs, centre.z};
            const Vec3 screen = camera_->WorldToScreenPoint(world);
            corners[i] = ToPixels({screen.x, screen.y});
            minX = std::min(minX, corners[i].x);
            maxX = std::max(maxX, corners[i].x);
            minY = std::min(minY, corners[i].y);
            maxY = std::max(maxY, corners[i].y);
        }
        if (maxX < static_cast<float>(visible.x) || minX > static_cast<float>(visible.x + visible.w) ||
            maxY < static_cast<float>(visible.y) || minY > static_cast<float>(visible.y + visible.h)) {
            continue;
        }
        ++stats_.sprites;
        DrawSpriteQuad(r, corners, radians == 0);
        if (!r.label.empty()) labels.push_back({&r, {minX, minY, maxX - minX, maxY - minY}});
    }
    // The labels go over every sprite, so a figure in front of a labelled one (a fighter in the
    // healing tank) hides none of its name.
    for (const auto& [r, box] : labels) {
        const SDL_Color tint = ToSdl(Lit(*r));
        const bool plain = r->sprite->name.empty() || SpriteImage(r->sprite->name);
        DrawSpriteLabel(r->label, box, plain ? tint : Multiply(PlaceholderColor(r->sprite->name), tint));
    }
}

void WindowDraw::DrawSpriteQuad(const SpriteRenderer& r, const SDL_FPoint corners[4], bool upright) {
    const SDL_Color tint = ToSdl(Lit(r));
    const std::string& name = r.sprite->name;
    const ImageData* imageData = SpriteImage(name);
    SDL_Texture* image = imageData ? imageData->texture : nullptr;
    const auto fill = [&] { return image || name.empty() ? tint : Multiply(PlaceholderColor(name), tint); };
    if (!image && !name.empty()) {
        float left = corners[0].x, top = corners[0].y, right = left, bottom = top;
        for (int i = 1; i < 4; ++i) {
            left = std::min(left, corners[i].x);
            right = std::max(right, corners[i].x);
            top = std::min(top, corners[i].y);
            bottom = std::max(bottom, corners[i].y);
        }
        const SDL_Rect covered = WholePixels({left, top, right - left, bottom - top});
        stats_.placeholdersDrawn.push_back({name, covered, covered, true});
    }
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, corners[i].x);
        maxX = std::max(maxX, corners[i].x);
        minY = std::min(minY, corners[i].y);
        maxY = std::max(maxY, corners[i].y);
    }
    if (upright) {
        // Most sprites are not turned: rectangles are cheaper than triangles, and they are cut to
        // the view (a full-view overlay reaches far past the screen).
        const SDL_Rect& clip = clip_;
        const SDL_FRect whole{minX, minY, maxX - minX, maxY - minY};
        if (image) {
            // A negative scale mirrors the sprite as its flip does.
            const bool mirrorX = r.flipX != (corners[0].x > corners[1].x);
            const bool mirrorY = r.flipY != (corners[0].y < corners[3].y);
            const int flip = (mirrorX ? SDL_FLIP_HORIZONTAL : 0) | (mirrorY ? SDL_FLIP_VERTICAL : 0);
            CopyImage(*imageData, SDL_Rect{0, 0, imageData->width, imageData->height}, whole, flip, tint);
        } else {
            // A placeholder covers whole pixels, so it looks the same drawn from its texture or not.
            const SDL_FRect area = name.empty() ? whole : Floats(WholePixels(whole));
            if (!name.empty() && DrawPlaceholder(name, WholePixels(whole), tint)) return;
            const float left = std::max(area.x, static_cast<float>(clip.x));
            const float top = std::max(area.y, static_cast<float>(clip.y));
            const SDL_FRect cut{left, top, std::min(area.x + area.w, static_cast<float>(clip.x + clip.w)) - left,
                                std::min(area.y + area.h, static_cast<float>(clip.y + clip.h)) - top};
            if (cut.w <= 0 || cut.h <= 0) return;
            FillPixels(cut, fill());
            if (name.empty()) return;
            DrawLabel(name, {area.x + area.w / 2, area.y + area.h / 2}, area.w - 4, area.h - 2,
                      DarkInkOn(PlaceholderColor(name)), tint);
            return;
        }
    } else {
        // Corners go bottom-left, bottom-right, top-right, top-left in the world; texture rows run down.
        float u0 = 0, u1 = 1, v0 = 1, v1 = 0;
        if (r.flipX) std::swap(u0, u1);
        if (r.flipY) std::swap(v0, v1);
        const SDL_Color colour = fill();
        const SDL_Vertex vertices[4] = {{corners[0], colour, {u0, v0}},
                                        {corners[1], colour, {u1, v0}},
                                        {corners[2], colour, {u1, v1}},
                                        {corners[3], colour, {u0, v1}}};
        static constexpr int INDICES[6] = {0, 1, 2, 0, 2, 3};
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer_, image, vertices, 4, INDICES, 6);
    }
    if (image || name.empty()) return;
    DrawLabel(name, {(minX + maxX) / 2, (minY + maxY) / 2}, maxX - minX - 4, maxY - minY - 2,
              DarkInkOn(PlaceholderColor(name)), tint);
}

void WindowDraw::DrawSpriteLabel(const std::string& label, SDL_FRect sprite, SDL_Color colour) {
    if (colour.a == 0) return;
    const int size = static_cast<int>(std::lround(LABEL_FONT_SIZE * scale_));
    // A see-through figure (glass, a ghost) shows the dark scene through it: its ink is chosen for
    // the colour it shows, and its name stays readable (it fades only as the figure fades out).
    const auto share = [&](std::uint8_t channel) { return static_cast<std::uint8_t>(channel * colour.a / 255); };
    const SDL_Color seen{share(colour.r), share(colour.g), share(colour.b), 255};
    const auto alpha = static_cast<std::uint8_t>(std::min(255, 4 * colour.a));
    const Cached* shown = LabelTexture(label, size, DarkInkOn(seen));
    if (!shown) return;
    const float w = static_cast<float>(shown->width), h = static_cast<float>(shown->height);
    const bool inside = w <= sprite.w - 4 && h <= sprite.h - 2;
    SDL_Rect target;
    if (inside) {
        // Along its top, clear of a figure standing in front of its middle; centred on a block
        // about as high as its name.
        const float top = sprite.h >= 3 * h ? 2 : (sprite.h - h) / 2;
        target = {static_cast<int>(std::lround(sprite.x + (sprite.w - w) / 2)),
                  static_cast<int>(std::lround(sprite.y + top)), shown->width, shown->height};
    } else {
        // Too small to hold its name (a coin, a sphere): the name stands under it, light on dark.
        shown = LabelTexture(label, size, false);
        if (!shown) return;
        target = {static_cast<int>(std::lround(sprite.x + (sprite.w - static_cast<float>(shown->width)) / 2)),
                  static_cast<int>(std::lround(sprite.y + sprite.h + 1)), shown->width, shown->height};
    }
    // A sprite at the edge of the view keeps its whole name in view.
    SDL_Rect view;
    SDL_RenderGetClipRect(renderer_, &view);
    if (view.w >= target.w && view.h >= target.h) {
        target.x = std::clamp(target.x, view.x, view.x + view.w - target.w);
        target.y = std::clamp(target.y, view.y, view.y + view.h - target.h);
    }
    if (!inside) FillPixels(Floats(SDL_Rect{target.x - 2, target.y, target.w + 4, target.h}), SDL_Color{0, 0, 0, 150});
    SDL_SetTextureColorMod(shown->texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(shown->texture, alpha);
    SDL_RenderCopy(renderer_, shown->texture, nullptr, &target);
    stats_.labelsDrawn.push_back({label, WholePixels(sprite), target});
}

bool WindowDraw::DrawPlaceholder(const std::string& name, const SDL_Rect& target, SDL_Color tint) {
    // One reaching out of the view is drawn as its rectangle and its label, cut to the view: no
    // texture larger than what shows is made.
    SDL_Rect inside;
    if (!SDL_IntersectRect(&target, &clip_, &inside) || !SDL_RectEquals(&inside, &target)) return false;
    const Cached* placeholder = PlaceholderTexture(name, target.w, target.h);
    if (!placeholder) return false;
    // An opaque one is copied, not blended: in software that is several times cheaper.
    SDL_SetTextureBlendMode(placeholder->texture, tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(placeholder->texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(placeholder->texture, tint.a);
    SDL_RenderCopy(renderer_, placeholder->texture, nullptr, &target);
    return true;
}

std::string WindowDraw::LabelFor(std::string_view name, TTF_Font* font, float maxWidth) {
    std::string shown = LabelOf(name);
    int width = 0;
    // Too long for the sprite: its folder alone ("Pants_Long") tells more than a cut-off path.
    if (shown.find('/') != std::string::npos && TTF_SizeUTF8(font, shown.c_str(), &width, nullptr) == 0 &&
        static_cast<float>(width) > maxWidth) {
        shown.resize(shown.find('/'));
    }
    return shown;
}

void WindowDraw::DrawLabel(std::string_view name, SDL_FPoint centre, float maxWidth, float maxHeight, bool darkInk,
                           SDL_Color tint) {
    if (maxWidth < 16 * scale_ || maxHeight < 9 * scale_ || tint.a == 0) return;
    const int size = static_cast<int>(std::lround(LABEL_FONT_SIZE * scale_));
    // The cached texture's width says whether the label fits, with no text to measure each frame.
    std::string shown = LabelOf(name);
    const Cached* label = LabelTexture(shown, size, darkInk);
    if (label && static_cast<float>(label->width) > maxWidth && shown.find('/') != std::string::npos) {
        label = LabelTexture(shown.substr(0, shown.find('/')), size, darkInk);
    }
    if (!label) return;
    const int w = std::min(label->width, static_cast<int>(maxWidth));
    const int h = std::min(label->height, static_cast<int>(maxHeight));
    const SDL_Rect source{0, 0, w, h};
    // Whole pixels: the label is copied one to one, never resampled.
    const SDL_Rect target{static_cast<int>(std::lround(centre.x - static_cast<float>(w) / 2)),
                          static_cast<int>(std::lround(centre.y - static_cast<float>(h) / 2)), w, h};
    SDL_SetTextureColorMod(label->texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(label->texture, tint.a);
    SDL_RenderCopy(renderer_, label->texture, &source, &target);
}

// ----- UI ---------------------------------------------------------------------------------------

void WindowDraw::CollectUi(Object& object, int canvas, bool dimmed, std::vector<UiItem>& items,
                           std::vector<int>& canvasOrder, const UIRect* owner, std::vector<PlacedItem>* placed) {
    if (!object.activeInHierarchy()) return;
    if (const auto* c = object.GetComponent<Canvas>(); c && c->enabled()) {
        canvasOrder.push_back(c->sortingOrder);
        canvas = static_cast<int>(canvasOrder.size()) - 1;
        canvasPixelsPerUnit_.resize(canvasOrder.size());
        canvasPixelsPerUnit_.back() = c->spritePixelsPerUnit;
        canvasObjects_.push_back(&object);
        canvasInWorld_.push_back(c->renderMode == Canvas::RenderMode::WORLD_SPACE);
    }
    const auto* button = object.GetComponent<Button>();
    // A button that cannot be pressed looks it, with everything on it.
    if (button && button->enabled() && !button->interactable) dimmed = true;
    const auto* uiRect = object.GetComponent<UIRect>();
    // A world-space canvas's pieces with no rectangle above them stand where their objects are in
    // the world (a speech bubble's line, a gain text rising from a fighter); those in rectangles
    // are laid out on the screen as any canvas's.
    const bool inWorld = canvas >= 0 && canvasInWorld_[static_cast<std::size_t>(canvas)] && !uiRect && !owner;
    Rect rect = uiRect ? uiRect->ScreenRect()
                       : Rect{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    if (inWorld) {
        // As large as the drawn box the canvas hangs on (a bubble), else a third of the view.
        Vec2 size{camera_ ? camera_->orthographicSize * 2 * camera_->aspect() / 3 : 0,
                  camera_ ? camera_->orthographicSize / 2 : 0};
        const Transform* holder = canvasObjects_[static_cast<std::size_t>(canvas)]->transform().parent();
        if (const auto* box = holder ? holder->object().GetComponent<SpriteRenderer>() : nullptr; box && box->sprite) {
            const Vec3 scale = holder->lossyScale();
            size = {std::fabs(box->DrawnSize().x * scale.x), std::fabs(box->DrawnSize().y * scale.y)};
        }
        rect = WorldCanvasRect(object, size);
    }
    const auto add = [&](UiItem::Kind kind, const Component* c) {
        items.push_back({kind, canvas, static_cast<int>(items.size()), c, rect, dimmed});
    };
    // Inside a rectangle, a sprite on an object without one stands where its transform puts it.
    const bool byTransform = !uiRect && owner && canvas >= 0;
    const auto place = [&](UiItem::Kind kind, const Component* c, const SpritePtr& sprite, int order) {
        const float perUnit = canvasPixelsPerUnit_[static_cast<std::size_t>(canvas)];
        const Rect where = UIRect::PlaceByTransform(object.transform(), *owner, sprite->size, perUnit);
        placed->push_back({order, {kind, canvas, 0, c, where, dimmed}});
    };
    const auto* image = object.GetComponent<Image>();
    if (image && image->enabled()) {
        if (byTransform && image->sprite) {
            // A flat copy of a sprite keeps the renderer's place in the order.
            const auto* renderer = object.GetComponent<SpriteRenderer>();
            place(UiItem::Kind::IMAGE, image, image->sprite, renderer ? renderer->sortingOrder : 0);
        } else if (inWorld && image->sprite) {
            // In the world an image without a rectangle is as large as its sprite, as a sprite is.
            const Vec3 scale = object.transform().lossyScale();
            items.push_back({UiItem::Kind::IMAGE, canvas, static_cast<int>(items.size()), image,
                             WorldCanvasRect(object, {std::fabs(image->sprite->size.x * scale.x),
                                                      std::fabs(image->sprite->size.y * scale.y)}),
                             dimmed});
        } else {
            add(UiItem::Kind::IMAGE, image);
        }
    }
    if (canvas >= 0) {
        for (const SpriteRenderer* r : object.GetComponents<SpriteRenderer>()) {
            if (!r->enabled() || !r->sprite || r->color.a <= 0) continue;
            if (byTransform) {
                place(UiItem::Kind::SPRITE, r, r->sprite, r->sortingOrder);
            } else if (inWorld) {
                const Vec3 scale = object.transform().lossyScale();
                items.push_back({UiItem::Kind::SPRITE, canvas, static_cast<int>(items.size()), r,
                                 WorldCanvasRect(object, {std::fabs(r->DrawnSize().x * scale.x),
                                                          std::fabs(r->DrawnSize().y * scale.y)}),
                                 dimmed});
            } else {
                add(UiItem::Kind::SPRITE, r);
            }
        }
    }
    if (button && button->enabled() && !image && uiRect) add(UiItem::Kind::BUTTON, button);
    if (const auto* slider = object.GetComponent<Slider>(); slider && slider->enabled() && uiRect) {
        add(UiItem::Kind::SLIDER, slider);
    }
    for (const Text* text : object.GetComponents<Text>()) {
        if (text->enabled()) add(UiItem::Kind::TEXT, text);
    }
    if (!uiRect) {
        for (Transform* child : object.transform().children()) {
            CollectUi(child->object(), canvas, dimmed, items, canvasOrder, owner, placed);
        }
        return;
    }
    // What this rectangle's transform-placed sprites are drawn over its other contents, by their
    // sorting order (hierarchy order among equals), as a body's layers are.
    std::vector<PlacedItem> mine;
    for (Transform* child : object.transform().children()) {
        CollectUi(child->object(), canvas, dimmed, items, canvasOrder, uiRect, &mine);
    }
    std::stable_sort(mine.begin(), mine.end(), [](const PlacedItem& a, const PlacedItem& b) { return a.order < b.order; });
    for (PlacedItem& item : mine) {
        item.item.sequence = static_cast<int>(items.size());
        items.push_back(item.item);
    }
}

Rect WindowDraw::WorldCanvasRect(const Object& object, Vec2 worldSize) const {
    if (!camera_ || camera_->orthographicSize <= 0) return Rect{};
    const float perUnit = camera_->pixelRect().height / (2 * camera_->orthographicSize);
    const Vec3 centre = camera_->WorldToScreenPoint(object.transform().position());
    const float width = worldSize.x * perUnit;
    const float height = worldSize.y * perUnit;
    return Rect{centre.x - width / 2, centre.y - height / 2, width, height};
}

void WindowDraw::FillPixels(const SDL_FRect& rect, SDL_Color color) {
    if (color.a == 0 || rect.w <= 0 || rect.h <= 0) return;
    SDL_SetRenderDrawBlendMode(renderer_, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderFillRectF(renderer_, &rect);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void WindowDraw::SetClip(const SDL_Rect& rect) {
    SDL_RenderSetClipRect(renderer_, &rect);
    if (!SDL_IntersectRect(&rect, &output_, &clip_)) clip_ = SDL_Rect{0, 0, 0, 0};
}

namespace {

// A float as SDL's software renderer turns it into whole pixels (cut toward zero), kept in range.
int SdlPixels(float value) { return static_cast<int>(std::clamp(value, -1.0e9f, 1.0e9f)); }

}  // namespace

void WindowDraw::CopyImage(const ImageData& image, const SDL_Rect& source, const SDL_FRect& target, int flip,
                           SDL_Color tint) {
    const SDL_Rect whole{SdlPixels(target.x), SdlPixels(target.y), SdlPixels(target.w), SdlPixels(target.h)};
    SDL_Rect visible;
    if (tint.a == 0 || source.w <= 0 || source.h <= 0 || !SDL_IntersectRect(&whole, &clip_, &visible)) return;
    if (image.oneColour) {
        // What the copy would give each pixel: the colour modulated by the tint, then blended.
        const SDL_Color colour = Multiply(image.colour, tint);
        if (colour.a == 0) return;
        SDL_SetRenderDrawBlendMode(renderer_, colour.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, colour.a);
        SDL_RenderFillRect(renderer_, &visible);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        return;
    }
    SDL_Rect inOutput;
    if ((SDL_IntersectRect(&whole, &output_, &inOutput) && SDL_RectEquals(&inOutput, &whole)) ||
        image.pixels->format->BytesPerPixel != 4) {
        // Inside the output SDL stretches straight into it, cut to the clip rectangle.
        SDL_SetTextureColorMod(image.texture, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(image.texture, tint.a);
        SDL_RenderCopyExF(renderer_, image.texture, &source, &target, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        return;
    }
    CopyVisiblePart(image, source, whole, visible, flip, tint);
}

void WindowDraw::CopyVisiblePart(const ImageData& image, const SDL_Rect& source, const SDL_Rect& whole,
                                 const SDL_Rect& visible, int flip, SDL_Color tint) {
    const Uint32 format = image.pixels->format->format;
    if (!part_ || partFormat_ != format || partWidth_ < visible.w || partHeight_ < visible.h) {
        if (part_) SDL_DestroyTexture(part_);
        partWidth_ = std::max(visible.w, partFormat_ == format ? partWidth_ : 0);
        partHeight_ = std::max(visible.h, partFormat_ == format ? partHeight_ : 0);
        partFormat_ = format;
        part_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, partWidth_, partHeight_);
        if (!part_) {
            Log::Error(std::string("WindowHost: cannot make a texture to draw into: ") + SDL_GetError());
            partWidth_ = partHeight_ = 0;
            return;
        }
    }
    const SDL_Rect part{0, 0, visible.w, visible.h};
    void* out = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(part_, &part, &out, &pitch) != 0) return;
    // SDL's nearest stretch of n source pixels over m: target pixel i shows source pixel
    // (step / 2 + i * step) >> 16, step = (n << 16) / m; a mirrored copy reads the stretch backwards.
    const auto picked = [](int first, int count, int length, int at) {
        const std::uint64_t step = (static_cast<std::uint64_t>(count) << 16) / static_cast<std::uint64_t>(length);
        return first + static_cast<int>((step / 2 + static_cast<std::uint64_t>(at) * step) >> 16);
    };
    std::vector<int> columns(static_cast<std::size_t>(visible.w));
    for (int i = 0; i < visible.w; ++i) {
        int at = visible.x - whole.x + i;
        if (flip & SDL_FLIP_HORIZONTAL) at = whole.w - 1 - at;
        columns[static_cast<std::size_t>(i)] = picked(source.x, source.w, whole.w, at);
    }
    const SDL_Surface* pixels = image.pixels;
    for (int j = 0; j < visible.h; ++j) {
        int at = visible.y - whole.y + j;
        if (flip & SDL_FLIP_VERTICAL) at = whole.h - 1 - at;
        const int row = picked(source.y, source.h, whole.h, at);
        const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels->pixels) + row * pixels->pitch);
        auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out) + j * pitch);
        for (int i = 0; i < visible.w; ++i) to[i] = from[columns[static_cast<std::size_t>(i)]];
    }
    SDL_UnlockTexture(part_);
    SDL_SetTextureBlendMode(part_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(part_, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(part_, tint.a);
    SDL_RenderCopy(renderer_, part_, &part, &visible);
}

void WindowDraw::DrawSpriteInScreenRect(const std::string* spriteName, Rect rect, Color tintColor, float fill,
                                        float alpha) {
    const SDL_Color tint = WithAlpha(ToSdl(tintColor), alpha);
    if (tint.a == 0 || rect.width <= 0 || rect.height <= 0) return;
    fill = std::clamp(std::isnan(fill) ? 0.0f : fill, 0.0f, 1.0f);
    if (fill <= 0) return;
    ++stats_.sprites;
    Rect drawn = rect;
    drawn.width *= fill;
    if (const ImageData* image = spriteName ? SpriteImage(*spriteName) : nullptr) {
        const SDL_Rect source{0, 0, std::max(1, static_cast<int>(static_cast<float>(image->width) * fill)), image->height};
        CopyImage(*image, source, PixelRect(drawn), SDL_FLIP_NONE, tint);
        return;
    }
    const bool placeholder = spriteName && !spriteName->empty();
    if (!placeholder) {
        FillPixels(PixelRect(drawn), tint);
        return;
    }
    const SDL_Rect pixels = WholePixels(PixelRect(drawn));
    stats_.placeholdersDrawn.push_back({*spriteName, pixels, pixels, drawingInWorld_});
    if (fill == 1 && DrawPlaceholder(*spriteName, pixels, tint)) return;
    FillPixels(Floats(pixels), Multiply(PlaceholderColor(*spriteName), tint));
    const SDL_FRect whole = Floats(WholePixels(PixelRect(rect)));
    DrawLabel(*spriteName, {whole.x + whole.w / 2, whole.y + whole.h / 2}, whole.w - 4, whole.h - 2,
              DarkInkOn(PlaceholderColor(*spriteName)), tint);
}

const WindowDraw::TextLayout& WindowDraw::Layout(const Text& text, Rect rect, int fontSize) {
    const SDL_Color base = ToSdl(text.color);
    const int wrapWidth = std::max(1, static_cast<int>(rect.width * scale_));
    const int alignment = static_cast<int>(text.alignment);
    std::string key = text.text;
    key += '\x1f';
    key += std::to_string(fontSize) + (text.richText ? "r" : "p") + std::to_string(base.r) + "," +
           std::to_string(base.g) + "," + std::to_string(base.b) + "," + std::to_string(base.a) + "/" +
           std::to_string(wrapWidth) + "/" + std::to_string(std::lround(scale_ * 1000)) + "/" + std::to_string(alignment);
    auto& slot = layouts_[key];
    if (slot) {
        slot->lastUsed = frame_;
        return *slot;
    }
    slot = std::make_unique<TextLayout>();
    TextLayout& layout = *slot;
    layout.lastUsed = frame_;

    // Words rendered in their run's style and colour, then put into lines that fit the width.
    struct Piece {
        SDL_Surface* surface;
        int height;
    };
    struct Line {
        std::vector<Piece> pieces;
        int width = 0;
        int height = 0;
    };
    std::vector<Line> lines(1);
    const auto pixelSize = [&](int size) { return static_cast<int>(std::lround(static_cast<float>(size) * scale_)); };
    for (const RichText::Run& run : text.RunsAt(fontSize)) {
        TTF_Font* font = Font(pixelSize(run.size), run.bold, run.italic);
        if (!font) continue;
        const SDL_Color color = ToSdl(run.color);
        RichText::ForEachWord(
            run.text,
            [&](std::string_view word) {
                const std::string piece(word);
                SDL_Surface* rendered =
                    TTF_RenderUTF8_Blended(font, piece.c_str(), SDL_Color{color.r, color.g, color.b, 255});
                SDL_Surface* surface = rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
                SDL_FreeSurface(rendered);
                if (!surface) return;
                MultiplyAlpha(surface, color.a);
                const Piece drawn{surface, std::max(surface->h, TTF_FontLineSkip(font))};
                Line* line = &lines.back();
                if (!line->pieces.empty() && line->width + surface->w > wrapWidth) {
                    lines.emplace_back();
                    line = &lines.back();
                }
                line->width += surface->w;
                line->height = std::max(line->height, drawn.height);
                line->pieces.push_back(drawn);
            },
            [&] { lines.emplace_back(); });
    }
    for (Line& line : lines) {
        if (line.height == 0) {
            if (TTF_Font* font = Font(pixelSize(fontSize), false, false)) line.height = TTF_FontLineSkip(font);
        }
        layout.width = std::max(layout.width, line.width);
        layout.height += line.height;
    }
    // One texture for the whole text: one copy a frame however many words and colours it has.
    SDL_Surface* canvas = layout.width > 0 && layout.height > 0
                              ? SDL_CreateRGBSurfaceWithFormat(0, layout.width, layout.height, 32, SDL_PIXELFORMAT_ARGB8888)
                              : nullptr;
    const float share = HorizontalShare(text.alignment);
    int y = 0;
    for (Line& line : lines) {
        int x = static_cast<int>(std::lround(static_cast<float>(layout.width - line.width) * share));
        for (Piece& piece : line.pieces) {
            if (canvas) {
                // Words never overlap: each is copied as it is, its own alpha kept.
                SDL_SetSurfaceBlendMode(piece.surface, SDL_BLENDMODE_NONE);
                SDL_Rect target{x, y + line.height - piece.height, piece.surface->w, piece.surface->h};
                SDL_BlitSurface(piece.surface, nullptr, canvas, &target);
            }
            x += piece.surface->w;
            SDL_FreeSurface(piece.surface);
        }
        y += line.height;
    }
    if (canvas) {
        layout.texture = SDL_CreateTextureFromSurface(renderer_, canvas);
        SDL_FreeSurface(canvas);
        if (layout.texture) {
            SDL_SetTextureBlendMode(layout.texture, SDL_BLENDMODE_BLEND);
            Sharp(layout.texture);
        } else {
            Log::Error(std::string("WindowHost: cannot make a text's texture: ") + SDL_GetError());
        }
    }
    return layout;
}

float WindowDraw::TextHeight(const Text& text, float width, float scale) {
    if (text.text.empty() || width <= 0 || scale <= 0) return 0;
    scale_ = scale;
    return static_cast<float>(Layout(text, Rect{0, 0, width, 1}, text.fontSize).height) / scale;
}

void WindowDraw::DrawText(const Text& text, Rect rect, float alpha) {
    if (text.text.empty() || text.color.a <= 0 || rect.width <= 0 || rect.height <= 0) return;
    const TextLayout* fitted = nullptr;
    if (!text.resizeTextForBestFit) {
        fitted = &Layout(text, rect, text.fontSize);
    } else {
        // The largest size whose lines fit the rectangle both ways, else the smallest. A larger
        // size never takes less room, so the sizes are halved rather than all tried.
        const float width = rect.width * scale_, height = rect.height * scale_;
        const auto fits = [&](const TextLayout& l) {
            return static_cast<float>(l.width) <= width && static_cast<float>(l.height) <= height;
        };
        int low = std::max(1, std::min(text.resizeTextMinSize, text.resizeTextMaxSize));
        int high = std::max(low, text.resizeTextMaxSize);
        fitted = &Layout(text, rect, low);
        while (low < high && fits(*fitted)) {
            const int middle = (low + high + 1) / 2;
            const TextLayout& tried = Layout(text, rect, middle);
            if (fits(tried)) {
                low = middle;
                fitted = &tried;
            } else {
                high = middle - 1;
            }
        }
    }
    const TextLayout& layout = *fitted;
    if (!layout.texture) return;
    // The block sits in the rectangle as the alignment says (it may stick out of a rectangle too
    // small for it), on whole pixels so the glyphs are copied one to one.
    const SDL_FRect box = PixelRect(rect);
    const SDL_Rect target{
        static_cast<int>(std::lround(box.x + (box.w - static_cast<float>(layout.width)) * HorizontalShare(text.alignment))),
        static_cast<int>(std::lround(box.y + (box.h - static_cast<float>(layout.height)) * VerticalShare(text.alignment))),
        layout.width, layout.height};
    if (!SDL_HasIntersection(&target, &area_)) return;
    ++stats_.texts;
    stats_.textsDrawn.push_back({&text, WholePixels(box), target});
    SDL_SetTextureAlphaMod(layout.texture, static_cast<std::uint8_t>(std::lround(255 * std::clamp(alpha, 0.0f, 1.0f))));
    SDL_RenderCopy(renderer_, layout.texture, nullptr, &target);
}

// ----- Caches -----------------------------------------------------------------------------------

const WindowDraw::ImageData* WindowDraw::SpriteImage(const std::string& name) {
    if (auto it = images_.find(name); it != images_.end()) return it->second.get();
    std::unique_ptr<ImageData> image;
    if (SafeAssetName(name)) {
        const std::string path = Assets::Root() + "/" + name + ".png";
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) {
            // As IMG_LoadTexture makes it, with the pixels kept beside it in the texture's format.
            SDL_Surface* loaded = IMG_Load(path.c_str());
            SDL_Texture* texture = loaded ? SDL_CreateTextureFromSurface(renderer_, loaded) : nullptr;
            Uint32 format = 0;
            if (texture) {
                image = std::make_unique<ImageData>();
                image->texture = texture;
                SDL_QueryTexture(texture, &format, nullptr, &image->width, &image->height);
                image->pixels = SDL_ConvertSurfaceFormat(loaded, format, 0);
            }
            SDL_FreeSurface(loaded);
            if (!image || !image->pixels) {
                Log::Error("WindowHost: cannot read the image " + path + ": " + (loaded ? SDL_GetError() : IMG_GetError()));
                image.reset();
            }
        }
    }
    if (image) {
        SDL_SetTextureBlendMode(image->texture, SDL_BLENDMODE_BLEND);
        Sharp(image->texture);
        SDL_Surface* pixels = image->pixels;
        const auto at = [pixels](int x, int y) {
            return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels->pixels) + y * pixels->pitch)[x];
        };
        bool same = pixels->format->BytesPerPixel == 4 && pixels->w > 0 && pixels->h > 0;
        for (int y = 0; same && y < pixels->h; ++y) {
            for (int x = 0; same && x < pixels->w; ++x) same = at(x, y) == at(0, 0);
        }
        if (same) {
            image->oneColour = true;
            SDL_GetRGBA(at(0, 0), pixels->format, &image->colour.r, &image->colour.g, &image->colour.b, &image->colour.a);
            SDL_FreeSurface(pixels);
            image->pixels = nullptr;
        }
    }
    return (images_[name] = std::move(image)).get();
}

const WindowDraw::Cached* WindowDraw::LabelTexture(std::string_view text, int size, bool darkInk) {
    std::string key(text);
    key += '\x1f';
    key += std::to_string(size) + (darkInk ? "d" : "l");
    auto it = labels_.find(key);
    if (it == labels_.end()) {
        Cached cached;
        // The ink is in the texture, so a sprite in its own colours copies it without tinting.
        const SDL_Color ink = darkInk ? SDL_Color{20, 20, 20, 255} : SDL_Color{245, 245, 245, 255};
        if (TTF_Font* font = Font(size, false, false)) {
            if (SDL_Surface* surface = TTF_RenderUTF8_Blended(font, std::string(text).c_str(), ink)) {
                cached.texture = SDL_CreateTextureFromSurface(renderer_, surface);
                cached.width = surface->w;
                cached.height = surface->h;
                SDL_FreeSurface(surface);
                if (cached.texture) SDL_SetTextureBlendMode(cached.texture, SDL_BLENDMODE_BLEND);
            }
        }
        it = labels_.emplace(std::move(key), cached).first;
    }
    it->second.lastUsed = frame_;
    return it->second.texture ? &it->second : nullptr;
}

const WindowDraw::Cached* WindowDraw::PlaceholderTexture(const std::string& name, int width, int height) {
    const int size = static_cast<int>(std::lround(LABEL_FONT_SIZE * scale_));
    // Looked up by the name as it is (no key to build), then by size: this runs for every sprite.
    std::vector<SizedPlaceholder>& sizes = placeholders_[name];
    for (SizedPlaceholder& sized : sizes) {
        if (sized.width == width && sized.height == height && sized.labelSize == size) {
            sized.cached.lastUsed = frame_;
            return sized.cached.texture ? &sized.cached : nullptr;
        }
    }
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > MAX_PLACEHOLDER_PIXELS ||
        placeholdersMade_ >= PLACEHOLDERS_MADE_PER_FRAME) {
        return nullptr;
    }
    ++placeholdersMade_;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    const SDL_Color colour = PlaceholderColor(name);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, colour.r, colour.g, colour.b, 255));
    // The label as DrawLabel writes it: centred, cut to the sprite, left out on a sprite too small.
    const float maxWidth = static_cast<float>(width - 4), maxHeight = static_cast<float>(height - 2);
    TTF_Font* font = Font(size, false, false);
    if (font && maxWidth >= 16 * scale_ && maxHeight >= 9 * scale_) {
        const SDL_Color ink = DarkInkOn(colour) ? SDL_Color{20, 20, 20, 255} : SDL_Color{245, 245, 245, 255};
        if (SDL_Surface* label = TTF_RenderUTF8_Blended(font, LabelFor(name, font, maxWidth).c_str(), ink)) {
            const int w = std::min(label->w, static_cast<int>(maxWidth));
            const int h = std::min(label->h, static_cast<int>(maxHeight));
            SDL_Rect source{0, 0, w, h};
            SDL_Rect target{static_cast<int>(std::lround((static_cast<float>(width) - static_cast<float>(w)) / 2)),
                            static_cast<int>(std::lround((static_cast<float>(height) - static_cast<float>(h)) / 2)), w, h};
            SDL_BlitSurface(label, &source, surface, &target);
            SDL_FreeSurface(label);
        }
    }
    SizedPlaceholder made{width, height, size, {}};
    made.cached.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    made.cached.width = width;
    made.cached.height = height;
    made.cached.lastUsed = frame_;
    SDL_FreeSurface(surface);
    sizes.push_back(made);
    return sizes.back().cached.texture ? &sizes.back().cached : nullptr;
}

void WindowDraw::EvictUnused() {
    const long long before = frame_ - EVICT_AFTER_FRAMES;
    std::erase_if(layouts_, [&](const auto& entry) { return entry.second->lastUsed < before; });
    const auto unused = [&](const Cached& cached) {
        if (cached.lastUsed >= before) return false;
        if (cached.texture) SDL_DestroyTexture(cached.texture);
        return true;
    };
    std::erase_if(labels_, [&](const auto& entry) { return unused(entry.second); });
    for (auto it = placeholders_.begin(); it != placeholders_.end();) {
        std::erase_if(it->second, [&](const SizedPlaceholder& sized) { return unused(sized.cached); });
        it = it->second.empty() ? placeholders_.erase(it) : std::next(it);
    }
}

}  // namespace engine
