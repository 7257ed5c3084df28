#pragma once
// The scene-wide ambient light: one colour every lit sprite is multiplied by. Channels may go
// above 1 (an overbright flash). The level lighting, the auras and lightning set it; every new
// scene starts white.
#include "engine/Math.h"
#include "engine/SceneLocal.h"

namespace engine {

class AmbientLight {
public:
    static Color Get() { return Value().Get().colour; }
    static void Set(Color colour) { Value().Get().colour = colour; }

private:
    struct State {
        Color colour = Color::White();
    };
    static SceneLocal<State>& Value() {
        static SceneLocal<State> value;
        return value;
    }
};

}  // namespace engine
