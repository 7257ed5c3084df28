/*
 * Makes the links in a rich text label clickable and recolours the one under the pointer. Awake
 * finds the label and hooks the pointer release, which leads to OnPointerClick and opens the
 * link's id as an address. LateUpdate follows the pointer separately: SetLinkToColor paints a link
 * and returns its old colours, and RestoreLink puts them back. Both share pCurrentLink, where -1
 * means no link, and pOriginalVertexColors, which belongs to that link.
 */
#include "shell/RichTextLinkSupport.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Pointer.h"
#include "engine/RichText.h"
#include "engine/UIRect.h"
#include "platform/ExternalLink.h"

namespace {

std::uint8_t ToByte(float channel) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

std::string RichTextLinkSupport::MakeLink(std::string_view url, std::string_view label) {
    std::string id = engine::RichText::Escape(url);
    // A quote would end the id early; the link then opens nothing.
    std::erase(id, '"');
    return "<link=\"" + id + "\">" + engine::RichText::Escape(label) + "</link>";
}

void RichTextLinkSupport::Awake() {
    pRichText = GetComponent<engine::RichTextLabel>();
    pCanvas = object().GetComponentInParent<engine::Canvas>();
    if (engine::Canvas* canvas = pCanvas.get(); canvas && canvas->renderMode != engine::Canvas::RenderMode::SCREEN_SPACE_OVERLAY) {
        pCamera = canvas->worldCamera;
    }
    auto* pointer = GetComponent<engine::PointerEvents>();
    if (!pointer) pointer = object().AddComponent<engine::PointerEvents>();
    // The callback holds a Ref and not this, so a release that arrives after the component is gone
    // does nothing.
    const engine::Ref<RichTextLinkSupport> self(this);
    pointer->onPointerUp.Add([self](engine::Vec2 position) {
        if (RichTextLinkSupport* me = self.get(); me && me->isActiveAndEnabled()) me->OnPointerClick(position);
    });
}

// A touch goes before the mouse; with several fingers down the first one in the list counts.
engine::Vec2 RichTextLinkSupport::PointerPosition() {
    const auto& touches = engine::Input::touches();
    if (!touches.empty()) return touches.front().position;
    return engine::Input::mousePosition();
}

void RichTextLinkSupport::OnPointerClick(engine::Vec2 screenPoint) {
    engine::RichTextLabel* label = pRichText.get();
    const auto* rect = GetComponent<engine::UIRect>();
    // A click is a press and release on the label.
    if (!label || (rect && !rect->ContainsScreenPoint(screenPoint))) return;
    const int link = label->FindIntersectingLink(screenPoint);
    if (link < 0) return;
    platform::ExternalLink::Open(label->linkInfo()[static_cast<std::size_t>(link)].id);
}

// Acts only when the link under the pointer changes, so resting on a link does not repaint it.
// Unlike a click, hovering needs a UIRect on the object.
void RichTextLinkSupport::LateUpdate() {
    engine::RichTextLabel* label = pRichText.get();
    if (!label) return;
    const engine::Vec2 pointer = PointerPosition();
    const auto* rect = GetComponent<engine::UIRect>();
    const int under = rect && rect->ContainsScreenPoint(pointer) ? label->FindIntersectingLink(pointer) : -1;

    if (pCurrentLink != -1 && under != pCurrentLink) {
        // The old link is restored while pCurrentLink still names it and before the new link's
        // colours overwrite the saved ones.
        RestoreLink();
        pCurrentLink = -1;
    }
    if (under != -1 && under != pCurrentLink) {
        pCurrentLink = under;
        if (doesColorChangeOnHover) {
            const engine::Color32 colour{ToByte(hoverColor.r), ToByte(hoverColor.g), ToByte(hoverColor.b),
                                         ToByte(hoverColor.a)};
            pOriginalVertexColors = SetLinkToColor(under, colour);
        }
    }
}

// Returns the colours of the link's characters from before the change, four corners each. An index
// out of range changes nothing and returns an empty list.
std::vector<std::array<engine::Color32, 4>> RichTextLinkSupport::SetLinkToColor(int link, engine::Color32 colour) {
    std::vector<std::array<engine::Color32, 4>> saved;
    engine::RichTextLabel* label = pRichText.get();
    if (!label || link < 0 || link >= static_cast<int>(label->linkInfo().size())) return saved;
    const engine::RichTextLabel::LinkInfo info = label->linkInfo()[static_cast<std::size_t>(link)];
    auto& characters = label->characterInfo();
    for (int i = 0; i < info.characterCount; ++i) {
        const std::size_t at = static_cast<std::size_t>(info.firstCharacterIndex + i);
        if (at >= characters.size()) break;
        // Invisible characters are saved too, though not painted, so entry i stays the link's
        // character i for RestoreLink.
        saved.push_back(characters[at].vertexColors);
        if (characters[at].isVisible) characters[at].vertexColors.fill(colour);
    }
    label->UpdateVertexData();
    return saved;
}

void RichTextLinkSupport::RestoreLink() {
    engine::RichTextLabel* label = pRichText.get();
    if (label && pCurrentLink >= 0 && pCurrentLink < static_cast<int>(label->linkInfo().size())) {
        const engine::RichTextLabel::LinkInfo info = label->linkInfo()[static_cast<std::size_t>(pCurrentLink)];
        auto& characters = label->characterInfo();
        // Goes by the number of saved entries: with hover colouring off there are none and no
        // character is touched. The bounds are tested again because the text may have become
        // shorter since the colours were saved.
        for (std::size_t i = 0; i < pOriginalVertexColors.size(); ++i) {
            const std::size_t at = static_cast<std::size_t>(info.firstCharacterIndex) + i;
            if (at >= characters.size()) break;
            characters[at].vertexColors = pOriginalVertexColors[i];
        }
        label->UpdateVertexData();
    }
    pOriginalVertexColors.clear();
}
