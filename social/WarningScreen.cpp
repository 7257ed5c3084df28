#include "social/WarningScreen.h"

#include <algorithm>

#include "engine/Time.h"
#include "fighters/Player.h"

bool WarningScreen::ShouldShow() {
    if (!Player::instance) return false;
    const auto& warnings = Player::instance->warnings;
    return std::any_of(warnings.begin(), warnings.end(), [](const Player::Warning& w) { return !w.isRead; });
}

void WarningScreen::Show() {
    if (!instance || instance->isOpen) return;
    instance->rememberedTimeScale = engine::Time::requestedTimeScale();
    engine::Time::SetTimeScale(0);
    instance->isOpen = true;
}

void WarningScreen::Acknowledge() {
    if (Player::instance) {
        for (Player::Warning& w : Player::instance->warnings) w.isRead = true;
    }
    if (!isOpen) return;
    isOpen = false;
    engine::Time::SetTimeScale(rememberedTimeScale);
}
