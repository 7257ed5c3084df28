#pragma once
// A sprite as the game sees it: a name and a size in world units. The game ships no art; the
// window host draws sprites as labelled shapes.
#include <memory>
#include <string>

#include "engine/Math.h"

namespace engine {

struct Sprite {
    std::string name;
    Vec2 size{1, 1};
};

using SpritePtr = std::shared_ptr<const Sprite>;

inline SpritePtr MakeSprite(std::string name, Vec2 size = {1, 1}) {
    return std::make_shared<const Sprite>(Sprite{std::move(name), size});
}

}  // namespace engine
