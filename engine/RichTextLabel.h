#pragma once
// A UI text laid out character by character, for labels whose parts the game needs to find on
// screen: each visible character's rectangle and vertex colours, and the link regions of its
// markup (see RichText). Needs a UIRect on its object: the text starts at the rectangle's top
// left and runs in cells of CHARACTER_WIDTH x its size wide, LINE_HEIGHT x the font size high,
// breaking at "\n" and where a character would leave the rectangle.
//
// The layout (and with it every vertex colour) is made afresh when the text changes. Edited
// vertex colours are shown once UpdateVertexData pushes them.
#include <array>
#include <string>
#include <vector>

#include "engine/Color32.h"
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class RichTextLabel : public Component {
public:
    static constexpr float CHARACTER_WIDTH = 0.6f;
    static constexpr float LINE_HEIGHT = 1.2f;

    struct CharacterInfo {
        std::string character;
        // Blanks are laid out but not drawn.
        bool isVisible = true;
        // In screen units.
        Rect rect;
        // Bottom left, top left, top right, bottom right.
        std::array<Color32, 4> vertexColors;
        int link = -1;
    };
    struct LinkInfo {
        std::string id;
        int firstCharacterIndex = 0;
        int characterCount = 0;
    };

    // Markup; text from outside the game must go through RichText::Escape first.
    std::string text;
    Color color = Color::White();
    int fontSize = 14;

    // Lays the text out again now (it is also done on first use after the text changed).
    void ForceMeshUpdate();
    std::vector<CharacterInfo>& characterInfo();
    const std::vector<LinkInfo>& linkInfo();
    // The index of the link whose characters hold the screen point, or -1.
    int FindIntersectingLink(Vec2 screenPoint);
    // Makes the edited vertex colours the drawn ones.
    void UpdateVertexData();
    // The vertex colours as last pushed (or as laid out), one array per character.
    const std::vector<std::array<Color32, 4>>& drawnVertexColors();
    // Counts the pushes, for whoever draws the label.
    int vertexDataVersion() const { return vertexDataVersion_; }

private:
    void EnsureLayout();

    std::string laidOutText_;
    bool laidOut_ = false;
    std::vector<CharacterInfo> characters_;
    std::vector<LinkInfo> links_;
    std::vector<std::array<Color32, 4>> drawn_;
    int vertexDataVersion_ = 0;
};

}  // namespace engine
