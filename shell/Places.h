#pragma once
// The places of the one scene (the start-up screens, the hub, the gym, a stage arena, the world
// map, the story levels, the menu) and the pieces every place stands on (the camera, the UI, the
// popups). Each subsystem registers the builders of its own places by name, the way templates
// are registered by path; the scene then builds them in its order. A builder makes its place
// under the parent it is given and finds the pieces built before it by their names.
#include <string>
#include <string_view>

#include "engine/AssetCatalog.h"
#include "engine/Math.h"

namespace engine {
struct Color;
class SpriteRenderer;
class Button;
class Image;
class Object;
class Scene;
class Text;
class Transform;
}  // namespace engine

class Interactive;

namespace places {

// Registers the builder of a place under "places/<name>"; registering again replaces it.
void Register(std::string_view name, engine::Template builder);
// Builds the place under the parent (the scene's root for none) and returns its object. A place
// no subsystem registered is a programmer error.
engine::Object* Build(engine::Scene& scene, std::string_view name, engine::Transform* parent = nullptr);
// The object of that name built so far; a missing one is a programmer error (a place built out of
// order).
engine::Object& Built(engine::Scene& scene, std::string_view name);

// --- UI pieces the builders share.
// A UI object with its rectangle.
engine::Object* UiObject(engine::Scene& scene, engine::Object* parent, const std::string& name, engine::Vec2 position,
                         engine::Vec2 size);
// A text of the given size on its own UI object.
engine::Text* Label(engine::Scene& scene, engine::Object* parent, const std::string& name, const std::string& text,
                    engine::Vec2 position, engine::Vec2 size, int fontSize = 24);
// An image of one colour on the object (a panel's backing, a bar).
engine::Image* Fill(engine::Object* object, engine::Color colour);
// A button with its caption on the same object.
engine::Button* LabelledButton(engine::Scene& scene, engine::Object* parent, const std::string& name,
                               const std::string& caption, engine::Vec2 position, engine::Vec2 size = {320, 64},
                               int fontSize = 26);

// --- World pieces the builders share.
// Where an interactive object's A, B and X options show: an anchor this high above the object,
// its rows going down from there (Interactive::Y_OFFSET_INCREMENT). Low enough that the first row
// stays under the HUD's top row (CHAT, the rank, MENU) in the hall's view.
constexpr float OPTIONS_HEIGHT = 41;
void OptionsAbove(Interactive& options, float height = OPTIONS_HEIGHT);
// A drawn stand-in figure: the HUD's plain square stretched to the size and tinted, on the object,
// with the object's name written on it (the window shows what the block stands for).
engine::SpriteRenderer* Block(engine::Object& object, engine::Vec2 size, engine::Color colour, int sortingOrder = -5);
// A drawn part of a figure, of the scenery or of the interface in the world (a mouth, a floor, a
// bar, a bubble, a screen with its own text): the same square, with nothing written on it.
engine::SpriteRenderer* Shape(engine::Object& object, engine::Vec2 size, engine::Color colour, int sortingOrder = -5);

}  // namespace places
