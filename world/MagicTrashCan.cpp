/*
 * Holds one waiting piece at a time and carries it from a chat to the player's collection. A piece
 * enters through AddCollectible, or through TakeFromDevice when the can starts, and leaves when
 * the server answers the request made in OnPressA. The glowing object's active state is the record
 * of whether a piece waits, so ShowGlowing has to run before KeepOnDevice, which writes or deletes
 * the device's note by that state.
 */
#include "world/MagicTrashCan.h"

#include <string>

#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "fighters/Player.h"
#include "items/CollectionHelper.h"
#include "items/Shopkeeper.h"
#include "platform/Preferences.h"
#include "server/CloudHelper.h"
#include "shell/Game.h"
#include "shell/Speak.h"

namespace {

// A range test on the enum's values: it relies on the can's sets lying between VUROZOD and SENSEI
// in the enum's order.
bool IsTrashCanSet(int type) {
    return type >= static_cast<int>(CollectionType::VUROZOD) && type <= static_cast<int>(CollectionType::SENSEI);
}

}  // namespace

// Gaps are not filled: counts of 1, 0, 1, 0, 0 give piece 3, and owning piece 4 gives none even if
// lower ones are missing. Without a player or an entry for the set the counts stay zero and the
// answer is 0.
std::optional<int> MagicTrashCan::NextPieceIndex(CollectionType setType) {
    std::array<int, 5> counts{};
    if (Player* player = Player::instance; player && player->collections) {
        const auto found = player->collections->collectibles.find(setType);
        if (found != player->collections->collectibles.end()) counts = found->second;
    }
    if (counts[4] > 0) return std::nullopt;
    for (int piece = 3; piece >= 0; --piece) {
        if (counts[static_cast<std::size_t>(piece)] > 0) return piece + 1;
    }
    return 0;
}

void MagicTrashCan::AddCollectible(CollectionType setType) {
    if (IsGlowing()) return;
    const std::optional<int> index = NextPieceIndex(setType);
    if (!index) return;
    containedItemType = setType;
    containedItemIndex = *index;
    MagicFlash();
    ShowGlowing(true);
    KeepOnDevice();
    // The player is looked up again after the delay, since he may have gone in the meantime.
    Game::WaitAnd(WONDER_DELAY, [] {
        Player* player = Player::instance;
        if (!player) return;
        Speak* bubble = Speak::Instantiate(*player);
        if (!bubble) return;
        // Over the hub's overlays.
        if (engine::SpriteRenderer* sprite = bubble->bubbleSpriteRenderer.get()) sprite->sortingOrder += WONDER_SORTING_RAISE;
        for (engine::Canvas* canvas : bubble->object().GetComponentsInChildren<engine::Canvas>()) {
            canvas->sortingOrder += WONDER_SORTING_RAISE;
        }
        bubble->InstantSpeak(WONDER_LINE, true, player->voiceType);
    });
}

void MagicTrashCan::MagicFlash() {
    if (Player* player = Player::instance; player && itemMaterialiseSound) {
        player->PlaySound(itemMaterialiseSound, 1, 1);
    }
    if (Game* game = Game::instance) game->FlashScreen(flashColor, FLASH_FADE_TIME, FLASH_FADE_TIME);
}

void MagicTrashCan::OnPressA() {
    if (!IsGlowing() || isRegistering) return;
    if (Player* player = Player::instance; player && itemMaterialiseSound) {
        player->PlaySound(itemMaterialiseSound, 1, 1);
    }
    // Set before the request goes out, so a second press cannot register the same piece twice
    // while the answer is pending.
    isRegistering = true;
    // Copied because the answer may come after the can is gone; the callbacks must not depend on
    // its fields.
    const CollectionType type = containedItemType;
    const int index = containedItemIndex;
    const engine::Ref<MagicTrashCan> self(this);
    // Counted once the server has it: a piece the server never got is not shown as found.
    auto registered = [self, type, index] {
        CollectionHelper::GetInstance().AddCollectible(type, index);
        // With the can gone the piece still counts; its note is deleted here so that a later can
        // does not offer it again.
        if (!self) {
            platform::Preferences::Shared().DeleteKey(WAITING_PREFERENCE_KEY);
            return;
        }
        self->isRegistering = false;
        self->ShowGlowing(false);
        self->KeepOnDevice();
    };
    // A refusal empties the can as well, but counts nothing. If the can is already gone, the note
    // stays and the next can to start takes the piece up again.
    auto refused = [self, type, index] {
        engine::Log::Error("MagicTrashCan: The server turned down piece " + std::to_string(index) + " of set " +
                           CollectionTypeName(type));
        if (!self) return;
        self->isRegistering = false;
        self->ShowGlowing(false);
        self->KeepOnDevice();
    };
    CloudHelper::AddSecretCollectible(type, index, CloudHelper::SECRET_COLLECTIBLE_RETRIES, registered, refused);
}

void MagicTrashCan::ShowGlowing(bool glowing) {
    if (engine::Object* plain = standardBin.get()) plain->SetActive(!glowing);
    if (engine::Object* glow = glowingBin.get()) glow->SetActive(glowing);
}

void MagicTrashCan::KeepOnDevice() const {
    platform::Preferences& preferences = platform::Preferences::Shared();
    if (IsGlowing()) {
        preferences.SetString(WAITING_PREFERENCE_KEY, std::to_string(static_cast<int>(containedItemType)) + ":" +
                                                          std::to_string(containedItemIndex));
    } else {
        preferences.DeleteKey(WAITING_PREFERENCE_KEY);
    }
    std::string error;
    if (!preferences.Save(&error)) engine::Log::Error("MagicTrashCan: could not keep the waiting piece: " + error);
}

// The note "3:2" gives type 3 and index 2. Without a colon the index stays -1, and text that is no
// number, or one too large for an int, throws and sets it to -1; the range check then drops the
// note.
void MagicTrashCan::TakeFromDevice() {
    const std::optional<std::string> kept = platform::Preferences::Shared().GetString(WAITING_PREFERENCE_KEY);
    if (!kept) return;
    const std::size_t colon = kept->find(':');
    int type = 0;
    int index = -1;
    try {
        if (colon != std::string::npos) {
            type = std::stoi(kept->substr(0, colon));
            index = std::stoi(kept->substr(colon + 1));
        }
    } catch (const std::exception&) {
        index = -1;
    }
    if (!IsTrashCanSet(type) || index < 0 || index >= CollectionHelper::PIECES_PER_SET) {
        engine::Log::Error("MagicTrashCan: Dropping an unreadable waiting piece \"" + *kept + "\"");
        platform::Preferences::Shared().DeleteKey(WAITING_PREFERENCE_KEY);
        return;
    }
    containedItemType = static_cast<CollectionType>(type);
    containedItemIndex = index;
    ShowGlowing(true);
}

void MagicTrashCan::Awake() {
    interactive = GetComponent<Interactive>();
    const engine::Ref<MagicTrashCan> self(this);
    shopkeeperListener_ = Shopkeeper::onSecretCollectible.Add([self](CollectionType type) {
        if (self) self->AddCollectible(type);
    });
}

void MagicTrashCan::Start() {
    // The plain can comes first, as TakeFromDevice lights the glowing one only for a readable
    // note. A restored piece brings no flash and no spoken line.
    ShowGlowing(false);
    TakeFromDevice();
}

void MagicTrashCan::OnDestroy() { Shopkeeper::onSecretCollectible.Remove(shopkeeperListener_); }
