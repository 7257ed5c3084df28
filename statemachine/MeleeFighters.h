#pragma once
// The fighters a melee attack of fighter type T deals with: the base every fighter it can hit
// shares (the component the blow looks for on each collider it touches), the player's type with
// its scene-wide instance, and how a clinch between two of them opens. The game's fighters all
// derive from Character, the one player is Player::instance, and clinches go to the struggle
// meter. Another family of fighters (a test's) gives its own specialisation.
#include <utility>

#include "fighters/Character.h"
#include "fighters/Player.h"
#include "statemachine/StruggleMeter.h"

template <typename T>
struct MeleeFighters {
    using Fighter = Character;
    using ThePlayer = Player;

    // Opens the clinch with the player's side first; onFinish hears whether that side won.
    static void OpenStruggle(Fighter& first, Fighter& second, StruggleMeter::OnFinish onFinish, int maxSeconds) {
        StruggleMeter::Struggle(&first, &second, std::move(onFinish), maxSeconds, false);
    }
};
