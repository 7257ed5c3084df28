/*
 * Switches a row's look by toggling its two background objects and recolouring its three texts;
 * references that are not set are skipped.
 */
#include "kit/LeaderboardRow.h"

namespace {
void SetActive(const engine::Ref<engine::Object>& o, bool active) {
    if (o) o->SetActive(active);
}
}  // namespace

void LeaderboardRow::Select() {
    SetActive(selectedBackground, true);
    SetActive(disabledBackground, false);
}

void LeaderboardRow::Unselect() { SetActive(selectedBackground, false); }

void LeaderboardRow::Disable() {
    if (!isEnabled) return;
    isEnabled = false;
    SetActive(selectedBackground, false);
    SetActive(disabledBackground, true);
    // Must be read before the grey overwrites it. The isEnabled check above keeps a second Disable
    // from saving the grey as the original.
    if (name) originalTextColor = name->color;
    SetTextColor(disabledTextColor);
}

void LeaderboardRow::Enable() {
    if (isEnabled) return;
    isEnabled = true;
    SetActive(disabledBackground, false);
    SetTextColor(originalTextColor);
}

void LeaderboardRow::SetTextColor(engine::Color color) {
    for (const auto* text : {&pos, &name, &power}) {
        if (*text) (*text)->color = color;
    }
}
