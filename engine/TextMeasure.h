#pragma once
// How tall a UI text is drawn in a rectangle of a given width, its lines broken between words as
// the host breaks them, in UI units. The window host installs the measure of its font while it is
// open; without one (the headless host, tests) a fixed estimate stands in: every character 0.55
// of its size wide, every line 1.2 of its size tall. So a layout that follows the measure is the
// same, run after run, on each host.
#include <functional>

#include "engine/Text.h"

namespace engine {

class TextMeasure {
public:
    using Measure = std::function<float(const Text& text, float width)>;

    static float Height(const Text& text, float width);
    // The estimate, whatever is installed.
    static float Estimate(const Text& text, float width);
    // Main thread; an empty measure puts the estimate back.
    static void Install(Measure measure);
};

}  // namespace engine
