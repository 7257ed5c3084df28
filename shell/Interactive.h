#pragma once
// An overlay of up to three labelled buttons (A, B, X) over a trigger zone, shown while the
// player stands in the zone; pressing a button's control runs its action. At most one action
// runs a frame, A first, and a greyed (disabled) option does nothing. While the overlay shows,
// the interactive is in the player's set of active interactives, so A, B and X do not attack.
//
// Callers change the labels, actions, enabled flags or offsets and then call Reset.
#include <optional>
#include <string>

#include "engine/Canvas.h"
#include "engine/Color32.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "shell/TriggerZone.h"

class Interactive : public engine::Component {
public:
    // Vertical step between two buttons, in UI units.
    static constexpr float Y_OFFSET_INCREMENT = -125;
    static constexpr engine::Color32 DISABLED_BUTTON_COLOR{36, 36, 36, 205};
    static constexpr engine::Color32 DISABLED_LABEL_COLOR{123, 123, 123, 255};

    // Colour enabled labels with textColor.
    bool isOverrideTextColor = false;
    engine::Color32 textColor;
    // Where the overlay is built; shown and hidden with it.
    engine::Ref<engine::Object> optionsAnchor;
    // An option exists when it has an action and a label that is not empty.
    std::string ALabel;
    std::optional<engine::Event<>> OnAPress;
    bool AEnabled = true;
    engine::Vec2 AOffset;
    std::string BLabel;
    std::optional<engine::Event<>> OnBPress;
    bool BEnabled = true;
    engine::Vec2 BOffset;
    std::string XLabel;
    std::optional<engine::Event<>> OnXPress;
    bool XEnabled = true;
    engine::Vec2 XOffset;
    // The overlay built last and its child "Options" that holds the buttons.
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::Object> options;
    // The player stands in the zone.
    bool isZoneActive = false;
    // Vertical position of the next button.
    float yOffset = 0;
    // The zone on the same object unless set.
    engine::Ref<TriggerZone> triggerZone;

    // Builds the overlay afresh from the labels, actions, enabled flags and offsets.
    void Reset();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void ListSlots(engine::SlotList& slots) const override;

private:
    void OnZoneChanged(bool active);
    void RefreshVisibility();
    void AddButton(const engine::SpritePtr& sprite, const std::string& label, bool enabled, engine::Vec2 offset);
    static bool HasOption(const std::string& label, const std::optional<engine::Event<>>& action) {
        return action.has_value() && !label.empty();
    }

    engine::Ref<TriggerZone> subscribedZone_;
    TriggerZone::SubscriberId subscription_ = 0;
};
