#pragma once
// One row of the game's list screens: three text columns, a highlight shown while the row is
// selected and a backdrop shown while it is disabled (greyed out). Main thread only.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Text.h"

class LeaderboardRow : public engine::Component {
public:
    // --- Scene-set.
    engine::Ref<engine::Object> selectedBackground;
    engine::Ref<engine::Object> disabledBackground;
    engine::Ref<engine::Text> pos;
    engine::Ref<engine::Text> name;
    engine::Ref<engine::Text> power;
    engine::Color disabledTextColor{0.5f, 0.5f, 0.5f, 1};

    // The colour the texts get back on enabling: name's colour when the row was disabled.
    engine::Color originalTextColor = engine::Color::White();
    bool isEnabled = true;

    // Highlight on, disabled backdrop off.
    void Select();
    void Unselect();
    // Greys the row out and hides its highlight; nothing when already disabled.
    void Disable();
    // Restores the colour name had when the row was disabled, on all three texts; nothing when
    // already enabled.
    void Enable();
    bool IsEnabled() const { return isEnabled; }

private:
    void SetTextColor(engine::Color color);
};
