/*
 * Copies the name and look of a Player into a CharacterLook and hands it to CloudHelper, which
 * builds the parameters or sends the request. CharacterParameters and CreateCharacter both go
 * through LookOf, so they describe the character by the same fields. The calls that work on
 * Player::instance check it first and send nothing without a player.
 */
#include "fighters/ProfileCalls.h"

#include <utility>

#include "engine/Log.h"
#include "engine/SpriteRenderer.h"
#include "fighters/Hair.h"
#include "fighters/Player.h"
#include "server/CloudHelper.h"
#include "server/ProfileRecords.h"

namespace {

server::CharacterLook LookOf(const Player& player) {
    server::CharacterLook look;
    look.name = player.name;
    // A player without hair leaves the hair fields as CharacterLook starts them; skinColour does
    // likewise without a body sprite.
    if (const Hair* hair = player.hair.get()) {
        look.hairName = hair->hairName;
        look.hairColour = hair->GetColor().ToColor();
    }
    if (const engine::SpriteRenderer* body = player.Sprite.get()) look.skinColour = body->color;
    look.underwearType = player.underwearType;
    return look;
}

}  // namespace

platform::Json ProfileCalls::CharacterParameters(const Player& player) {
    return CloudHelper::CharacterParameters(LookOf(player));
}

void ProfileCalls::CreateCharacter(std::function<void()> then, std::function<void()> onError,
                                   std::function<void(const std::string&)> onRefused) {
    if (!Player::instance) {
        engine::Log::Error("ProfileCalls: No player to create the character of");
        if (onError) onError();
        return;
    }
    CloudHelper::CreateCharacter(LookOf(*Player::instance), std::move(then), std::move(onError), std::move(onRefused));
}

void ProfileCalls::UpdateDisplayName() {
    if (!Player::instance) {
        engine::Log::Error("Error updating display name: there is no player");
        return;
    }
    CloudHelper::UpdateDisplayName(Player::instance->name);
}
