#pragma once
// A character's hair. This is the least form the server client needs so far: the style and colour
// it was made with. The fighter model fills in its normal and powered-up renderers.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

class Hair : public engine::Component {
public:
    std::string style;
    engine::Color color;

    // Makes a new hair object of the style in the current scene.
    static Hair* Generate(const std::string& style);
    void SetColor(const engine::Color& c) { color = c; }
};
