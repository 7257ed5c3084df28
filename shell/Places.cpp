/*
 * Keeps place builders in the asset catalog and makes the small pieces they are put together from.
 * Register stores a builder under a path and Build looks it up by the same path and runs it, so
 * registration has to come first. While a place is being built, its builder can fetch earlier
 * pieces with Built, which depends on the build order. The UI helpers all start from UiObject, and
 * the world blocks all go through Shape.
 */
#include "shell/Places.h"

#include "engine/Assert.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/UIRect.h"
#include "shell/Interactive.h"

namespace places {

namespace {
// Register and Build both take their key from here, so the two cannot drift apart: "hub" becomes
// "places/hub".
std::string PathOf(std::string_view name) { return "places/" + std::string(name); }
}  // namespace

void Register(std::string_view name, engine::Template builder) {
    engine::AssetCatalog::AddTemplate(PathOf(name), std::move(builder));
}

engine::Object* Build(engine::Scene& scene, std::string_view name, engine::Transform* parent) {
    const engine::Template builder = engine::AssetCatalog::LoadTemplate(PathOf(name));
    // Tested before the call, because an unregistered name leaves an empty builder.
    engine::Check(static_cast<bool>(builder),
                  "No place is registered as " + PathOf(name) + ": register it from its subsystem first");
    return builder(scene, parent);
}

engine::Object& Built(engine::Scene& scene, std::string_view name) {
    engine::Object* object = scene.FindObject(name);
    engine::Check(object != nullptr, "The place piece " + std::string(name) + " is not built yet: build its place first");
    return *object;
}

engine::Object* UiObject(engine::Scene& scene, engine::Object* parent, const std::string& name, engine::Vec2 position,
                         engine::Vec2 size) {
    engine::Object* o = scene.CreateObject(name, parent ? &parent->transform() : nullptr);
    auto* rect = o->AddComponent<engine::UIRect>();
    rect->anchoredPosition = position;
    rect->size = size;
    return o;
}

engine::Image* Fill(engine::Object* object, engine::Color colour) {
    auto* image = object->AddComponent<engine::Image>();
    image->color = colour;
    return image;
}

engine::Text* Label(engine::Scene& scene, engine::Object* parent, const std::string& name, const std::string& text,
                    engine::Vec2 position, engine::Vec2 size, int fontSize) {
    auto* label = UiObject(scene, parent, name, position, size)->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = fontSize;
    return label;
}

// Button and caption share one object and therefore one rectangle: moving or resizing it moves
// both.
engine::Button* LabelledButton(engine::Scene& scene, engine::Object* parent, const std::string& name,
                               const std::string& caption, engine::Vec2 position, engine::Vec2 size, int fontSize) {
    engine::Object* o = UiObject(scene, parent, name, position, size);
    auto* button = o->AddComponent<engine::Button>();
    auto* text = o->AddComponent<engine::Text>();
    text->text = caption;
    text->fontSize = fontSize;
    return button;
}

// The anchor is a child of the interactive object, so it moves along with it; the height is in the
// object's local space. A second call makes another anchor and points optionsAnchor at that one.
void OptionsAbove(Interactive& options, float height) {
    engine::Object* anchor = options.scene().CreateObject("Options anchor", &options.transform());
    anchor->transform().SetLocalPosition({0, height, 0});
    anchor->SetActive(false);
    options.optionsAnchor = anchor;
}

// The label is the object's name at the time of the call, so name the object first.
engine::SpriteRenderer* Block(engine::Object& object, engine::Vec2 size, engine::Color colour, int sortingOrder) {
    engine::SpriteRenderer* r = Shape(object, size, colour, sortingOrder);
    r->label = object.name();
    return r;
}

engine::SpriteRenderer* Shape(engine::Object& object, engine::Vec2 size, engine::Color colour, int sortingOrder) {
    auto* r = object.AddComponent<engine::SpriteRenderer>();
    r->sprite = engine::MakeSprite("art/Hud/Gauge", {1, 1});
    r->drawMode = engine::SpriteRenderer::DrawMode::SLICED;
    // The size goes on the renderer and not into the object's scale, so children of the object are
    // not stretched with it.
    r->size = size;
    r->color = colour;
    r->sortingOrder = sortingOrder;
    return r;
}

}  // namespace places
