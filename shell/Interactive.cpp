/*
 * Ties a trigger zone to an overlay of buttons and to the player's active interactives. Enabling
 * subscribes to the zone and builds the overlay; after that a zone change only shows or hides what
 * was built, and changed options appear on screen once Reset rebuilds it. One test, component
 * enabled and zone active, decides both the overlay's visibility and the registration with the
 * player. Update polls the controls while the zone is active and reads the current actions and
 * flags, not the built buttons.
 */
#include "shell/Interactive.h"

#include <cctype>

#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Slots.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"
#include "shell/ShellPlayer.h"
#include "kit/TapHandler.h"

namespace {

std::string UpperCase(std::string text) {
    // toupper is undefined for negative values other than EOF, so each byte is made unsigned
    // first.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

void Interactive::OnEnable() {
    if (!triggerZone) triggerZone = GetComponent<TriggerZone>();
    if (TriggerZone* zone = triggerZone.get()) {
        const engine::Ref<Interactive> self(this);
        // The callback holds a Ref instead of the bare this, so a call after this component is
        // gone does nothing.
        subscription_ = zone->Subscribe([self](bool active) {
            if (Interactive* me = self.get()) me->OnZoneChanged(active);
        });
        subscribedZone_ = zone;
        // The player may already stand in the zone at this moment, so its present state is read
        // here and later changes come through the callback.
        isZoneActive = zone->isZoneActive;
    } else {
        engine::Log::Error("Interactive on " + object().name() + " has no trigger zone");
    }
    Reset();
}

void Interactive::OnDisable() {
    if (engine::Object* anchor = optionsAnchor.get()) anchor->SetActive(false);
    if (ShellPlayer* player = ShellPlayer::current) player->RemoveActiveInteractive(*this);
    // Unsubscribes from the zone remembered at enabling, because triggerZone is public and may
    // have been pointed elsewhere since.
    if (TriggerZone* zone = subscribedZone_.get()) zone->Unsubscribe(subscription_);
    subscribedZone_.Reset();
    subscription_ = 0;
}

void Interactive::OnZoneChanged(bool active) {
    isZoneActive = active;
    RefreshVisibility();
}

void Interactive::RefreshVisibility() {
    const bool shown = isActiveAndEnabled() && isZoneActive;
    if (engine::Object* anchor = optionsAnchor.get()) anchor->SetActive(shown);
    if (ShellPlayer* player = ShellPlayer::current) {
        if (shown) player->AddActiveInteractive(*this);
        else player->RemoveActiveInteractive(*this);
    }
}

void Interactive::Reset() {
    engine::Object* anchor = optionsAnchor.get();
    if (anchor) Game::DestroyChildren(anchor->transform());
    canvas.Reset();
    options.Reset();
    yOffset = 0;
    // Runs before the early returns below, so the registration with the player is brought up to
    // date even when no overlay can be built.
    RefreshVisibility();
    if (!anchor) return;
    Prefabs* prefabs = Prefabs::instance;
    if (!prefabs || !prefabs->interactiveOptionsCanvas) {
        engine::Log::Error("Interactive: the asset registry has no interactive options canvas");
        return;
    }
    engine::Object* overlay = prefabs->interactiveOptionsCanvas(scene(), &anchor->transform());
    if (!overlay) return;
    canvas = overlay->GetComponentInChildren<engine::Canvas>(true);
    engine::Transform* optionsTransform = overlay->transform().Find("Options");
    if (!optionsTransform) {
        engine::Log::Error("Interactive: the interactive options canvas has no \"Options\"");
        return;
    }
    options = &optionsTransform->object();
    // The order of these calls sets the heights: with only A and X present, A stands at 0 and X at
    // -125, leaving no gap for B. Each option's own offset is added to that.
    if (HasOption(ALabel, OnAPress)) AddButton(prefabs->buttonA, ALabel, AEnabled, AOffset);
    if (HasOption(BLabel, OnBPress)) AddButton(prefabs->buttonB, BLabel, BEnabled, BOffset);
    if (HasOption(XLabel, OnXPress)) AddButton(prefabs->buttonX, XLabel, XEnabled, XOffset);
}

void Interactive::AddButton(const engine::SpritePtr& sprite, const std::string& label, bool enabled,
                            engine::Vec2 offset) {
    Prefabs* prefabs = Prefabs::instance;
    engine::Object* holder = options.get();
    if (!prefabs || !prefabs->interactiveOptionsButton || !holder) return;
    engine::Object* button = prefabs->interactiveOptionsButton(scene(), &holder->transform());
    if (!button) return;
    button->transform().SetLocalPosition({offset.x, yOffset + offset.y, 0});
    yOffset += Y_OFFSET_INCREMENT;
    engine::Transform* buttonPart = button->transform().Find("Button");
    engine::Transform* labelPart = button->transform().Find("Label");
    auto* image = buttonPart ? buttonPart->object().GetComponent<engine::Image>() : nullptr;
    auto* text = labelPart ? labelPart->object().GetComponent<engine::Text>() : nullptr;
    if (image) image->sprite = sprite;
    if (text) text->text = UpperCase(label);
    if (enabled) {
        if (text && isOverrideTextColor) text->color = textColor.ToColor();
    } else {
        if (image) image->color = DISABLED_BUTTON_COLOR.ToColor();
        if (text) text->color = DISABLED_LABEL_COLOR.ToColor();
    }
}

void Interactive::Update() {
    if (!isZoneActive) return;
    const struct {
        bool pressed;
        std::optional<engine::Event<>>& action;
        bool enabled;
    } choices[] = {
        {TapHandler::IsAPressed(), OnAPress, AEnabled},
        {TapHandler::IsBPressed(), OnBPress, BEnabled},
        {TapHandler::IsXPressed(), OnXPress, XEnabled},
    };
    // A greyed option or one without an action does not end the search: with A disabled and both A
    // and B pressed, B's action runs.
    for (const auto& choice : choices) {
        if (choice.pressed && choice.action && choice.enabled) {
            // A copy: the action may change this interactive's options.
            const engine::Event<> action = *choice.action;
            action.Invoke();
            // Leaves at once, since the action may have replaced the options that the remaining
            // entries refer to.
            return;
        }
    }
}

void Interactive::ListSlots(engine::SlotList& slots) const {
    slots.Owner("Interactive");
    slots.Add("optionsAnchor", optionsAnchor);
}
