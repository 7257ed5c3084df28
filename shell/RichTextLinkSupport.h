#pragma once
// Makes the links of a rich-text label light up under the pointer and open when the label is
// tapped or clicked. Only http and https links open (see platform::ExternalLink). Runs after the
// other components' frame step, so it sees the label as the frame left it.
//
// Text from outside the game goes into a link only through MakeLink, which escapes it.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Color32.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/RichTextLabel.h"

class RichTextLinkSupport : public engine::Component {
public:
    bool doesColorChangeOnHover = true;
    // RGB 60, 120, 255.
    engine::Color hoverColor{0.23529412f, 0.47058824f, 1, 1};
    engine::Ref<engine::RichTextLabel> pRichText;
    engine::Ref<engine::Canvas> pCanvas;
    // The canvas's camera when it is not a screen overlay. UI rectangles are in screen units for
    // every kind of canvas, so hit tests do not need it.
    engine::Ref<engine::Camera> pCamera;
    int pCurrentLink = -1;
    // The vertex colours of the highlighted link's characters, as they were.
    std::vector<std::array<engine::Color32, 4>> pOriginalVertexColors;

    bool isLinkHighlighted() const { return pCurrentLink != -1; }

    // Markup for a link with an outside address and label, both escaped so they cannot open or
    // close markup.
    static std::string MakeLink(std::string_view url, std::string_view label);

    // Opens the link under the point, if any.
    void OnPointerClick(engine::Vec2 screenPoint);

    void Awake() override;
    void LateUpdate() override;

private:
    static engine::Vec2 PointerPosition();
    std::vector<std::array<engine::Color32, 4>> SetLinkToColor(int link, engine::Color32 colour);
    void RestoreLink();
};
