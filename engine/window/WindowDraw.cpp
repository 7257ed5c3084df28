#include "engine/window/WindowDraw.h"

#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

#include "engine/Assets.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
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
constexpr int MAX_FONT_SIZE = 160;
// Cached texts and layouts not drawn for this many frames are freed.
constexpr long long EVICT_AFTER_FRAMES = 120;

std::uint8_t Channel(float value) { return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255)); }

// Alpha above 1 marks finished fades; it draws as opaque.
SDL_Color ToSdl(Color c) { return SDL_Color{Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

SDL_Color Multiply(SDL_Color a, SDL_Color b) {
    return SDL_Color{static_cast<std::uint8_t>(a.r * b.r / 255), static_cast<std::uint8_t>(a.g * b.g / 255),
                     static_cast<std::uint8_t>(a.b * b.b / 255), static_cast<std::uint8_t>(a.a * b.a / 255)};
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

struct WindowDraw::TextLine {
    struct Piece {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        SDL_Color color{};
    };
    std::vector<Piece> pieces;
    int width = 0;
    int height = 0;
};

struct WindowDraw::TextLayout {
    std::vector<TextLine> lines;
    int height = 0;
    long long lastUsed = 0;
    ~TextLayout() {
        for (auto& line : lines) {
            for (auto& piece : line.pieces) SDL_DestroyTexture(piece.texture);
        }
    }
};

struct WindowDraw::UiItem {
    enum class Kind { IMAGE, TEXT, BUTTON, SPRITE };
    Kind kind;
    int canvas;
    int sequence;
    const Component* component;
    Rect rect;
};

WindowDraw::WindowDraw(SDL_Renderer* renderer) : renderer_(renderer) {}

WindowDraw::~WindowDraw() {
    layouts_.clear();
    for (auto& [key, cached] : texts_) SDL_DestroyTexture(cached.texture);
    for (auto& [name, texture] : images_) {
        if (texture) SDL_DestroyTexture(texture);
    }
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
    return SDL_FPoint{static_cast<float>(area_.x) + p.x, static_cast<float>(area_.y + area_.h) - p.y};
}

void WindowDraw::DrawScene(const Scene& scene, SDL_Rect area) {
    ++frame_;
    area_ = area;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);

    SDL_RenderSetClipRect(renderer_, &area_);
    DrawWorld(scene);

    SDL_RenderSetClipRect(renderer_, &area_);
    std::vector<UiItem> items;
    std::vector<int> canvasOrder;
    for (Object* root : scene.RootObjects()) CollectUi(*root, -1, items, canvasOrder);
    const auto orderOf = [&](int canvas) { return canvas < 0 ? 0 : canvasOrder[static_cast<std::size_t>(canvas)]; };
    std::stable_sort(items.begin(), items.end(), [&](const UiItem& a, const UiItem& b) {
        return std::make_tuple(orderOf(a.canvas), a.canvas, a.sequence) <
               std::make_tuple(orderOf(b.canvas), b.canvas, b.sequence);
    });
    for (const UiItem& item : items) {
        switch (item.kind) {
            case UiItem::Kind::IMAGE: {
                const auto& image = static_cast<const Image&>(*item.component);
                DrawSpriteInScreenRect(image.sprite ? &image.sprite->name : nullptr, item.rect, image.color,
                                       image.fillAmount);
                break;
            }
            case UiItem::Kind::SPRITE: {
                const auto& sprite = static_cast<const SpriteRenderer&>(*item.component);
                DrawSpriteInScreenRect(&sprite.sprite->name, item.rect, sprite.color, 1);
                break;
            }
            case UiItem::Kind::BUTTON: {
                // A button without an image still shows where it can be pressed.
                const auto& button = static_cast<const Button&>(*item.component);
                const std::uint8_t alpha = button.interactable ? 220 : 110;
                FillScreenRect(item.rect, SDL_Color{60, 64, 76, alpha});
                const SDL_FPoint topLeft = ToPixels({item.rect.x, item.rect.y + item.rect.height});
                const SDL_FRect outline{topLeft.x, topLeft.y, item.rect.width, item.rect.height};
                SDL_SetRenderDrawColor(renderer_, 170, 176, 190, alpha);
                SDL_RenderDrawRectF(renderer_, &outline);
                break;
            }
            case UiItem::Kind::TEXT:
                DrawText(static_cast<const Text&>(*item.component), item.rect);
                break;
        }
    }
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
    const Rect viewport = camera_->pixelRect();
    SDL_Rect clip{area_.x + static_cast<int>(std::lround(viewport.x)),
                  area_.y + area_.h - static_cast<int>(std::lround(viewport.y + viewport.height)),
                  static_cast<int>(std::lround(viewport.width)), static_cast<int>(std::lround(viewport.height))};
    SDL_Rect visible;
    if (!SDL_IntersectRect(&clip, &area_, &visible)) return;
    SDL_RenderSetClipRect(renderer_, &visible);
    const SDL_Color background = ToSdl(camera_->backgroundColor.WithAlpha(1));
    SDL_SetRenderDrawColor(renderer_, background.r, background.g, background.b, 255);
    SDL_RenderFillRect(renderer_, &visible);

    std::vector<WorldSprite> sprites;
    for (const Object* root : scene.RootObjects()) CollectWorld(*root, sprites);
    std::stable_sort(sprites.begin(), sprites.end(), [](const WorldSprite& a, const WorldSprite& b) {
        return std::tie(a.layer, a.order) < std::tie(b.layer, b.order);
    });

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
        DrawSpriteQuad(r, corners, radians == 0);
    }
}

void WindowDraw::DrawSpriteQuad(const SpriteRenderer& r, const SDL_FPoint corners[4], bool upright) {
    const SDL_Color tint = ToSdl(r.color);
    const std::string& name = r.sprite->name;
    SDL_Texture* image = SpriteImage(name);
    const SDL_Color fill = image || name.empty() ? tint : Multiply(PlaceholderColor(name), tint);
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, corners[i].x);
        maxX = std::max(maxX, corners[i].x);
        minY = std::min(minY, corners[i].y);
        maxY = std::max(maxY, corners[i].y);
    }
    if (upright) {
        // Most sprites are not turned: rectangles are cheaper than triangles, and the renderer
        // clips them (a full-view overlay reaches far past the screen).
        SDL_Rect clip;
        SDL_RenderGetClipRect(renderer_, &clip);
        const SDL_FRect whole{minX, minY, maxX - minX, maxY - minY};
        if (image) {
            // A negative scale mirrors the sprite as its flip does.
            const bool mirrorX = r.flipX != (corners[0].x > corners[1].x);
            const bool mirrorY = r.flipY != (corners[0].y < corners[3].y);
            const int flip = (mirrorX ? SDL_FLIP_HORIZONTAL : 0) | (mirrorY ? SDL_FLIP_VERTICAL : 0);
            SDL_SetTextureColorMod(image, tint.r, tint.g, tint.b);
            SDL_SetTextureAlphaMod(image, tint.a);
            SDL_RenderCopyExF(renderer_, image, nullptr, &whole, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        } else {
            const float left = std::max(whole.x, static_cast<float>(clip.x));
            const float top = std::max(whole.y, static_cast<float>(clip.y));
            const SDL_FRect cut{left, top, std::min(whole.x + whole.w, static_cast<float>(clip.x + clip.w)) - left,
                                std::min(whole.y + whole.h, static_cast<float>(clip.y + clip.h)) - top};
            if (cut.w <= 0 || cut.h <= 0) return;
            SDL_SetRenderDrawColor(renderer_, fill.r, fill.g, fill.b, fill.a);
            SDL_RenderFillRectF(renderer_, &cut);
        }
    } else {
        // Corners go bottom-left, bottom-right, top-right, top-left in the world; texture rows run down.
        float u0 = 0, u1 = 1, v0 = 1, v1 = 0;
        if (r.flipX) std::swap(u0, u1);
        if (r.flipY) std::swap(v0, v1);
        const SDL_Vertex vertices[4] = {{corners[0], fill, {u0, v0}},
                                        {corners[1], fill, {u1, v0}},
                                        {corners[2], fill, {u1, v1}},
                                        {corners[3], fill, {u0, v1}}};
        static constexpr int INDICES[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(renderer_, image, vertices, 4, INDICES, 6);
    }
    if (image || name.empty()) return;
    const SDL_Color base = PlaceholderColor(name);
    const bool light = base.r * 299 + base.g * 587 + base.b * 114 > 140000;
    const SDL_Color ink = light ? SDL_Color{20, 20, 20, 255} : SDL_Color{245, 245, 245, 255};
    DrawLabel(name, {(minX + maxX) / 2, (minY + maxY) / 2}, maxX - minX - 4, maxY - minY - 2, Multiply(ink, tint));
}

void WindowDraw::DrawLabel(std::string_view name, SDL_FPoint centre, float maxWidth, float maxHeight, SDL_Color color) {
    if (maxWidth < 16 || maxHeight < 9 || color.a == 0) return;
    std::string shown = LabelOf(name);
    const Cached* label = TextTexture(shown, LABEL_FONT_SIZE, false, false);
    // Too long for the sprite: its folder alone ("Pants_Long") tells more than a cut-off path.
    if (label && static_cast<float>(label->width) > maxWidth && shown.find('/') != std::string::npos) {
        label = TextTexture(shown.substr(0, shown.find('/')), LABEL_FONT_SIZE, false, false);
    }
    if (!label) return;
    const int w = std::min(label->width, static_cast<int>(maxWidth));
    const int h = std::min(label->height, static_cast<int>(maxHeight));
    const SDL_Rect source{0, 0, w, h};
    const SDL_FRect target{centre.x - static_cast<float>(w) / 2, centre.y - static_cast<float>(h) / 2,
                           static_cast<float>(w), static_cast<float>(h)};
    SDL_SetTextureColorMod(label->texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(label->texture, color.a);
    SDL_RenderCopyF(renderer_, label->texture, &source, &target);
}

// ----- UI ---------------------------------------------------------------------------------------

void WindowDraw::CollectUi(Object& object, int canvas, std::vector<UiItem>& items, std::vector<int>& canvasOrder) {
    if (!object.activeInHierarchy()) return;
    if (const auto* c = object.GetComponent<Canvas>(); c && c->enabled()) {
        canvasOrder.push_back(c->sortingOrder);
        canvas = static_cast<int>(canvasOrder.size()) - 1;
    }
    const auto* uiRect = object.GetComponent<UIRect>();
    const Rect rect = uiRect ? uiRect->ScreenRect()
                             : Rect{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    const auto add = [&](UiItem::Kind kind, const Component* c) {
        items.push_back({kind, canvas, static_cast<int>(items.size()), c, rect});
    };
    const auto* image = object.GetComponent<Image>();
    if (image && image->enabled()) add(UiItem::Kind::IMAGE, image);
    if (canvas >= 0) {
        for (const SpriteRenderer* r : object.GetComponents<SpriteRenderer>()) {
            if (r->enabled() && r->sprite && r->color.a > 0) add(UiItem::Kind::SPRITE, r);
        }
    }
    if (const auto* button = object.GetComponent<Button>(); button && button->enabled() && !image && uiRect) {
        add(UiItem::Kind::BUTTON, button);
    }
    for (const Text* text : object.GetComponents<Text>()) {
        if (text->enabled()) add(UiItem::Kind::TEXT, text);
    }
    for (Transform* child : object.transform().children()) CollectUi(child->object(), canvas, items, canvasOrder);
}

void WindowDraw::FillScreenRect(Rect rect, SDL_Color color) {
    if (color.a == 0) return;
    const SDL_FPoint topLeft = ToPixels({rect.x, rect.y + rect.height});
    const SDL_FRect target{topLeft.x, topLeft.y, rect.width, rect.height};
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderFillRectF(renderer_, &target);
}

void WindowDraw::DrawSpriteInScreenRect(const std::string* spriteName, Rect rect, Color tintColor, float fill) {
    const SDL_Color tint = ToSdl(tintColor);
    if (tint.a == 0 || rect.width <= 0 || rect.height <= 0) return;
    fill = std::clamp(std::isnan(fill) ? 0.0f : fill, 0.0f, 1.0f);
    if (fill <= 0) return;
    Rect drawn = rect;
    drawn.width *= fill;
    SDL_Texture* image = spriteName ? SpriteImage(*spriteName) : nullptr;
    if (image) {
        int w = 0, h = 0;
        SDL_QueryTexture(image, nullptr, nullptr, &w, &h);
        const SDL_Rect source{0, 0, std::max(1, static_cast<int>(static_cast<float>(w) * fill)), h};
        const SDL_FPoint topLeft = ToPixels({drawn.x, drawn.y + drawn.height});
        const SDL_FRect target{topLeft.x, topLeft.y, drawn.width, drawn.height};
        SDL_SetTextureColorMod(image, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(image, tint.a);
        SDL_RenderCopyF(renderer_, image, &source, &target);
        return;
    }
    const bool placeholder = spriteName && !spriteName->empty();
    FillScreenRect(drawn, placeholder ? Multiply(PlaceholderColor(*spriteName), tint) : tint);
    if (placeholder) {
        const SDL_FPoint centre = ToPixels({rect.x + rect.width / 2, rect.y + rect.height / 2});
        DrawLabel(*spriteName, centre, rect.width - 4, rect.height - 2, Multiply(SDL_Color{245, 245, 245, 255}, tint));
    }
}

const WindowDraw::TextLayout& WindowDraw::Layout(const Text& text, Rect rect) {
    const SDL_Color base = ToSdl(text.color);
    std::string key = text.text;
    key += '\x1f';
    key += std::to_string(text.fontSize) + (text.richText ? "r" : "p") + std::to_string(base.r) + "," +
           std::to_string(base.g) + "," + std::to_string(base.b) + "," + std::to_string(base.a) + "/" +
           std::to_string(static_cast<int>(rect.width));
    auto& slot = layouts_[key];
    if (slot) {
        slot->lastUsed = frame_;
        return *slot;
    }
    slot = std::make_unique<TextLayout>();
    TextLayout& layout = *slot;
    layout.lastUsed = frame_;
    layout.lines.emplace_back();
    const float maxWidth = std::max(rect.width, 1.0f);
    for (const RichText::Run& run : text.Runs()) {
        TTF_Font* font = Font(run.size, run.bold, run.italic);
        if (!font) continue;
        const SDL_Color color = ToSdl(run.color);
        std::size_t at = 0;
        while (at < run.text.size()) {
            if (run.text[at] == '\n') {
                layout.lines.emplace_back();
                ++at;
                continue;
            }
            // A word with the blanks after it, so lines break between words.
            std::size_t end = run.text.find_first_of(" \n", at);
            if (end == std::string::npos) end = run.text.size();
            while (end < run.text.size() && run.text[end] == ' ') ++end;
            const std::string piece = run.text.substr(at, end - at);
            at = end;
            SDL_Surface* surface = TTF_RenderUTF8_Blended(font, piece.c_str(), SDL_Color{255, 255, 255, 255});
            if (!surface) continue;
            TextLine::Piece p;
            p.texture = SDL_CreateTextureFromSurface(renderer_, surface);
            p.width = surface->w;
            p.height = std::max(surface->h, TTF_FontLineSkip(font));
            p.color = color;
            SDL_FreeSurface(surface);
            if (!p.texture) continue;
            TextLine* line = &layout.lines.back();
            if (!line->pieces.empty() && static_cast<float>(line->width + p.width) > maxWidth) {
                layout.lines.emplace_back();
                line = &layout.lines.back();
            }
            line->width += p.width;
            line->height = std::max(line->height, p.height);
            line->pieces.push_back(p);
        }
    }
    for (TextLine& line : layout.lines) {
        if (line.height == 0) {
            if (TTF_Font* font = Font(text.fontSize, false, false)) line.height = TTF_FontLineSkip(font);
        }
        layout.height += line.height;
    }
    return layout;
}

void WindowDraw::DrawText(const Text& text, Rect rect) {
    if (text.text.empty() || text.color.a <= 0) return;
    const TextLayout& layout = Layout(text, rect);
    // Centred in the rectangle, each line on its own.
    const SDL_FPoint topLeft = ToPixels({rect.x, rect.y + rect.height});
    float y = topLeft.y + (rect.height - static_cast<float>(layout.height)) / 2;
    for (const TextLine& line : layout.lines) {
        float x = topLeft.x + (rect.width - static_cast<float>(line.width)) / 2;
        for (const TextLine::Piece& piece : line.pieces) {
            const SDL_FRect target{x, y + static_cast<float>(line.height - piece.height),
                                   static_cast<float>(piece.width), static_cast<float>(piece.height)};
            SDL_SetTextureColorMod(piece.texture, piece.color.r, piece.color.g, piece.color.b);
            SDL_SetTextureAlphaMod(piece.texture, piece.color.a);
            SDL_RenderCopyF(renderer_, piece.texture, nullptr, &target);
            x += static_cast<float>(piece.width);
        }
        y += static_cast<float>(line.height);
    }
}

// ----- Caches -----------------------------------------------------------------------------------

SDL_Texture* WindowDraw::SpriteImage(const std::string& name) {
    if (auto it = images_.find(name); it != images_.end()) return it->second;
    SDL_Texture* texture = nullptr;
    if (SafeAssetName(name)) {
        const std::string path = Assets::Root() + "/" + name + ".png";
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) {
            texture = IMG_LoadTexture(renderer_, path.c_str());
            if (!texture) Log::Error("WindowHost: cannot read the image " + path + ": " + IMG_GetError());
        }
    }
    if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    images_[name] = texture;
    return texture;
}

const WindowDraw::Cached* WindowDraw::TextTexture(std::string_view text, int size, bool bold, bool italic) {
    std::string key(text);
    key += '\x1f';
    key += std::to_string(size) + (bold ? "b" : "") + (italic ? "i" : "");
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        Cached cached;
        if (TTF_Font* font = Font(size, bold, italic)) {
            if (SDL_Surface* surface = TTF_RenderUTF8_Blended(font, std::string(text).c_str(), {255, 255, 255, 255})) {
                cached.texture = SDL_CreateTextureFromSurface(renderer_, surface);
                cached.width = surface->w;
                cached.height = surface->h;
                SDL_FreeSurface(surface);
            }
        }
        it = texts_.emplace(std::move(key), cached).first;
    }
    it->second.lastUsed = frame_;
    return it->second.texture ? &it->second : nullptr;
}

void WindowDraw::EvictUnused() {
    const long long before = frame_ - EVICT_AFTER_FRAMES;
    std::erase_if(layouts_, [&](const auto& entry) { return entry.second->lastUsed < before; });
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (it->second.lastUsed < before) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
