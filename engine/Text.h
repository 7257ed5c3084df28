#pragma once
// A UI text. With richText on, the text's markup (see RichText) styles it; text from outside the
// game must be escaped with RichText::Escape before it is put into it.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/RichText.h"

namespace engine {

// Where a text's lines sit in its rectangle: each line to the left, centre or right, and the
// block of lines at the top, middle or bottom.
enum class TextAnchor {
    UPPER_LEFT = 0,
    UPPER_CENTER = 1,
    UPPER_RIGHT = 2,
    MIDDLE_LEFT = 3,
    MIDDLE_CENTER = 4,
    MIDDLE_RIGHT = 5,
    LOWER_LEFT = 6,
    LOWER_CENTER = 7,
    LOWER_RIGHT = 8,
};

class Text : public Component {
public:
    static constexpr ComponentKind KIND = ComponentKind::TEXT;
    std::string text;
    // Alpha is not clamped, as for sprites.
    Color color = Color::White();
    int fontSize = 14;
    bool richText = true;
    TextAnchor alignment = TextAnchor::MIDDLE_CENTER;
    // Best fit: the text is drawn at the largest size from resizeTextMaxSize down to
    // resizeTextMinSize at which it fits its rectangle (at the smallest when none fits), in place of
    // fontSize; stretches that set a size of their own keep it.
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;

    // What the player reads: the markup removed when richText is on, else the text as written.
    std::string VisibleText() const { return richText ? RichText::Strip(text) : text; }
    // The styled stretches as drawn.
    std::vector<RichText::Run> Runs() const { return RunsAt(fontSize); }
    // The same with another size for the stretches without one of their own.
    std::vector<RichText::Run> RunsAt(int size) const {
        if (!richText) return {RichText::Run{text, color, size, false, false}};
        return RichText::Parse(text, color, size);
    }
};

}  // namespace engine
