#pragma once
// The tomato field, seen through the player's eyes. It holds the field's tomatoes, shows the
// player's arm reaching for each tapped one (left and right in turn), fills the basket with the
// popped ones (a full basket is tapped for a bonus), slowly fills a glass of wine that is drunk
// for stamina, and, for a player who owns the auto-tapper, keeps picking the weakest tomato while
// he holds a finger down. Each popped tomato pays ticks and is a success for the gym master.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"

class Tomato;

class TomatoPickingManager : public engine::Component {
public:
    static constexpr int TOMATOES_TO_FILL_BASKET = 25;
    // The basket's looks step on this many tomatoes early, so the first look change comes soon.
    static constexpr int BASKET_HEAD_START = 7;
    static constexpr double TICKS_PER_TOMATO_TICK = 0.128;
    static constexpr float ARM_SHOW_TIME = 0.2f;
    static constexpr float PUFF_SOUND_INTERVAL = 0.8f;
    static constexpr float AUTO_TAP_INTERVAL = 0.17f;
    static constexpr float WINE_FILL_SECONDS = 35;
    static constexpr float WINE_STAMINA = 70;
    static constexpr float SWALLOW_VOLUME = 0.5f;
    // The player stands this far right of what his arm reaches for.
    static constexpr float ARM_OFFSET_X = 0.5f;
    // Leaving, he steps this far right before the master takes him out.
    static constexpr float LEAVE_STEP_X = 250;

    // Scene values: the basket's looks from empty to full and the glass's from least to most full,
    // each with its renderer.
    std::vector<engine::SpritePtr> allBasketSprites;
    engine::Ref<engine::SpriteRenderer> basketSprite;
    std::vector<engine::SpritePtr> allWineSprites;
    engine::Ref<engine::SpriteRenderer> wineSprite;
    // What a tap on the basket shows the arm reaching for (the basket itself unless set).
    engine::Ref<engine::Transform> basketTransform;
    // The field's leave control, shown while the field is.
    engine::Ref<engine::Object> leaveControl;

    bool showLeftArm = true;
    double lastArmShowTime = 0;
    double nextPuffSoundTime = 0;
    double nextAutoTapTime = 0;
    engine::Ref<Tomato> mostDamagedTomato;
    bool isLeaving = false;
    std::vector<engine::Ref<Tomato>> tomatoes;
    int tomatoesInBasket = 0;
    float wineFullness = 0;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void OnTomatoDied();
    static void AddTomatoTicks(double ticks);
    void ShowPlayerArmAt(const engine::Transform& at);
    void HealOtherTomatoes(const Tomato* source);
    void UpdateMostDamagedTomato();
    void HandleAutoTapping();
    void UpdateBasketSprite();
    void UpdateWineSprite();
    // The look the basket shows with that many tomatoes in it, out of that many looks (0 with
    // none); the full look from TOMATOES_TO_FILL_BASKET on.
    static int BasketSpriteIndex(int inBasket, int looks);
    // The glass's look at that fullness, out of that many looks; -1: the glass shows nothing.
    static int WineSpriteIndex(float fullness, int looks);

    // Bound to the field's controls.
    void OnBasketTapped();
    void OnWineTapped();
    void LeaveTomatoPicking();

private:
    bool IsBasketFull() const;
};
