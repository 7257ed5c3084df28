#pragma once
// The hall's magic trash can, into which secret collectibles materialise. Characters who chat with
// the player give, on a small chance, the next piece of their own set: the screen flashes, the can
// glows and the player wonders aloud; A at the glowing can registers the piece with the server.
// The can keeps glowing, and the piece is not counted, until the server has counted it; the
// waiting piece is kept on the device, so a restart does not lose it.
#include <optional>
#include <string>

#include "engine/Audio.h"
#include "engine/Color32.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Singleton.h"
#include "records/Collections.h"
#include "shell/Interactive.h"

class MagicTrashCan : public engine::Singleton<MagicTrashCan> {
public:
    static constexpr float WONDER_DELAY = 0.7f;
    static constexpr float FLASH_FADE_TIME = 0.05f;
    static constexpr int WONDER_SORTING_RAISE = 2;
    static inline const std::string WONDER_LINE = "What the heck was THAT?";
    // The device's note of the piece waiting in the can: "set:index".
    static inline const std::string WAITING_PREFERENCE_KEY = "MagicTrashCanPiece";

    // --- Scene-set: the plain and the glowing can (exactly one shows).
    engine::Ref<engine::Object> standardBin;
    engine::Ref<engine::Object> glowingBin;
    engine::Color32 flashColor{255, 255, 255, 255};
    engine::AudioClipPtr itemMaterialiseSound;

    engine::Ref<Interactive> interactive;
    // The piece waiting in the can, while it glows.
    CollectionType containedItemType = CollectionType::SENSEI;
    int containedItemIndex = 0;
    // The server is counting the piece; A waits for its answer.
    bool isRegistering = false;

    // The piece after the highest one owned of the set (0 to 4); none when all five are owned.
    static std::optional<int> NextPieceIndex(CollectionType setType);

    bool IsGlowing() const { return glowingBin && glowingBin->activeSelf(); }
    // The next piece of the set appears in the can, unless one waits already.
    void AddCollectible(CollectionType setType);
    // The materialising sound on the player and a short screen flash.
    void MagicFlash();
    // A: the waiting piece is registered, then counted and the can goes plain.
    void OnPressA();

    // The shopkeeper's new lines can make one appear.
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void ShowGlowing(bool glowing);
    void KeepOnDevice() const;
    void TakeFromDevice();

    engine::Event<CollectionType>::Id shopkeeperListener_ = 0;
};
