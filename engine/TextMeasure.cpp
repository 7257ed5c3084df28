/*
 * Gives a text's height at a width, from the installed measure if one is set, else from an
 * estimate that flows the text's runs word by word and adds up line heights.
 */
#include "engine/TextMeasure.h"

#include <algorithm>
#include <string>
#include <utility>

namespace engine {
namespace {

constexpr float CHARACTER_WIDTH = 0.55f;
constexpr float LINE_HEIGHT = 1.2f;

TextMeasure::Measure& Installed() {
    static TextMeasure::Measure measure;
    return measure;
}

}  // namespace

float TextMeasure::Height(const Text& text, float width) {
    const Measure& measure = Installed();
    return measure ? measure(text, width) : Estimate(text, width);
}

float TextMeasure::Estimate(const Text& text, float width) {
    // Words with the blanks after them go on a line while they fit, as the window breaks them.
    float height = 0, lineWidth = 0, lineHeight = 0;
    // A line without words still takes up height, that of fontSize: at 14 it adds 16.8.
    const auto endLine = [&] {
        height += lineHeight > 0 ? lineHeight : static_cast<float>(text.fontSize) * LINE_HEIGHT;
        lineWidth = lineHeight = 0;
    };
    for (const RichText::Run& run : text.Runs()) {
        const float size = static_cast<float>(run.size);
        RichText::ForEachWord(
            run.text,
            [&](std::string_view word) {
                const float wordWidth = static_cast<float>(RichText::SplitCharacters(word).size()) * size * CHARACTER_WIDTH;
                // A word wider than the rectangle stays whole on its own line, as an empty line
                // never wraps. At size 20 a character is 11 wide, so in width 100 six characters
                // (66) and then five (55) take two lines.
                if (lineWidth > 0 && lineWidth + wordWidth > width) {
                    height += lineHeight;
                    lineWidth = lineHeight = 0;
                }
                lineWidth += wordWidth;
                // A line can span runs of several sizes; the largest sets its height.
                lineHeight = std::max(lineHeight, size * LINE_HEIGHT);
            },
            endLine);
    }
    endLine();
    return height;
}

void TextMeasure::Install(Measure measure) { Installed() = std::move(measure); }

}  // namespace engine
