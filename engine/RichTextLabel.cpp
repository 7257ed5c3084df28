/*
 * Lays a marked-up text out in character cells and answers questions about them. ForceMeshUpdate
 * builds the characters, link ranges and drawn colours together, and the accessors go through
 * EnsureLayout so that they never answer for an older text. Callers edit colours in characterInfo,
 * which stay apart from drawn_ until UpdateVertexData copies them over.
 */
#include "engine/RichTextLabel.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "engine/RichText.h"
#include "engine/UIRect.h"

namespace engine {
namespace {

std::uint8_t ToByte(float channel) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

Color32 ToColor32(Color c) { return Color32{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

}  // namespace

void RichTextLabel::EnsureLayout() {
    // Only the text is compared. After a change of colour, font size or rectangle alone,
    // ForceMeshUpdate has to be called. The flag covers a first use with empty text, which would
    // otherwise match the empty laidOutText_.
    if (!laidOut_ || laidOutText_ != text) ForceMeshUpdate();
}

void RichTextLabel::ForceMeshUpdate() {
    laidOut_ = true;
    laidOutText_ = text;
    characters_.clear();
    links_.clear();
    const RichText::Glyphs glyphs = RichText::SplitGlyphs(text, color, fontSize);
    for (const std::string& id : glyphs.linkIds) links_.push_back(LinkInfo{id, 0, 0});

    Rect area{0, 0, 0, 0};
    if (const auto* rect = GetComponent<UIRect>()) area = rect->ScreenRect();
    const float lineHeight = static_cast<float>(fontSize) * LINE_HEIGHT;
    float x = area.x;
    // Heights grow upwards: the first line hangs from the rectangle's upper edge and each break
    // lowers top.
    float top = area.y + area.height;
    for (const RichText::Glyph& g : glyphs.glyphs) {
        // A line feed gets no CharacterInfo, so indices and link counts skip it.
        if (g.character == "\n") {
            x = area.x;
            top -= lineHeight;
            continue;
        }
        const float width = static_cast<float>(g.size > 0 ? g.size : fontSize) * CHARACTER_WIDTH;
        // The first test keeps a character wider than the rectangle on its line instead of leaving
        // an empty line above it. At size 14 a cell is 8.4 wide, so in a width of 100 the twelfth
        // character would end at 100.8 and wraps.
        if (x > area.x && x + width > area.x + area.width) {
            x = area.x;
            top -= lineHeight;
        }
        CharacterInfo info;
        info.character = g.character;
        info.isVisible = !(g.character == " " || g.character == "\t" || g.character == "\r");
        info.rect = Rect{x, top - lineHeight, width, lineHeight};
        info.vertexColors.fill(ToColor32(g.color));
        info.link = g.link;
        x += width;
        if (g.link >= 0 && static_cast<std::size_t>(g.link) < links_.size()) {
            LinkInfo& link = links_[static_cast<std::size_t>(g.link)];
            // The size before the push is this character's own index. A link with no characters
            // keeps 0 for both values.
            if (link.characterCount == 0) link.firstCharacterIndex = static_cast<int>(characters_.size());
            ++link.characterCount;
        }
        characters_.push_back(std::move(info));
    }
    drawn_.clear();
    for (const CharacterInfo& c : characters_) drawn_.push_back(c.vertexColors);
}

std::vector<RichTextLabel::CharacterInfo>& RichTextLabel::characterInfo() {
    EnsureLayout();
    return characters_;
}

const std::vector<RichTextLabel::LinkInfo>& RichTextLabel::linkInfo() {
    EnsureLayout();
    return links_;
}

int RichTextLabel::FindIntersectingLink(Vec2 screenPoint) {
    EnsureLayout();
    for (const CharacterInfo& c : characters_) {
        if (c.link >= 0 && c.rect.Contains(screenPoint)) return c.link;
    }
    return -1;
}

void RichTextLabel::UpdateVertexData() {
    // If the text has changed, this makes a new layout first, and colour edits made on the old one
    // are lost.
    EnsureLayout();
    drawn_.clear();
    for (const CharacterInfo& c : characters_) drawn_.push_back(c.vertexColors);
    ++vertexDataVersion_;
}

const std::vector<std::array<Color32, 4>>& RichTextLabel::drawnVertexColors() {
    EnsureLayout();
    return drawn_;
}

}  // namespace engine
