#pragma once
// The fighter states treat the scene's player apart (its dash costs ki, its backward dodge stays
// within the enemy's reach, it turns around freely out of a fight) and ask other fighters'
// questions of the player (an enemy turns around once the player is dead). PlayerTypeOf names,
// for each fighter type, the type of the scene's player: Player for every fighter of the game.
#include <type_traits>

#include "fighters/Player.h"

template <typename T>
struct PlayerTypeOf {
    using Type = Player;
};

namespace playerof {

template <typename T>
using PlayerType = typename PlayerTypeOf<T>::Type;

// Fighters of type T can be the player (the player's own operations exist on them).
template <typename T>
inline constexpr bool CAN_BE_PLAYER = std::is_base_of_v<PlayerType<T>, T>;

// The fighter is the scene's player.
template <typename T>
bool IsPlayer(const T& source) {
    if constexpr (CAN_BE_PLAYER<T>) {
        return PlayerType<T>::instance == &source;
    } else {
        return false;
    }
}

// The scene's player; nullptr while there is none.
template <typename T>
PlayerType<T>* ThePlayer() {
    return PlayerType<T>::instance;
}

}  // namespace playerof
