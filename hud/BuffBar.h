#pragma once
// The HUD's row of small timers: one per running timed bonus or move cooldown of the player. A
// timer appears at the screen's right edge when its bonus starts, slides left into its slot (its
// place in the order of appearance) and goes when its time is up; later timers close the gap.
// Bonus timers count on the real-time clock (they run while the game clock stands still),
// cooldowns on game time; the slide uses real time. Reached through BuffBar::instance.
// Main thread only.
#include <array>
#include <string>
#include <vector>

#include "engine/AssetCatalog.h"
#include "engine/Component.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Text.h"

class Player;

class BuffBar : public engine::Component {
public:
    // Distance between two slots, in the bar's local units.
    static constexpr float SPACING = 112;
    // How fast a timer slides to its slot, in local units a second of real time.
    static constexpr float SPEED = 1200;

    enum class Clock { REAL_TIME, GAME_TIME };

    static inline BuffBar* instance = nullptr;

    // --- Scene-set: each kind's template (an object with a UI text and its icon).
    engine::Template staminaPillBuffPrefab, xpUpBuffPrefab, autoTapperBuffPrefab, neuroPillsBuffPrefab,
        soulOrbBuffPrefab, overchargeBuffPrefab, collectionBoostPrefab, invigoratedPrefab, blastCooldownPrefab,
        beamCooldownPrefab, waveCooldownPrefab, waveFistCooldownPrefab, gutBlenderCooldownPrefab,
        thousandFangCooldownPrefab, shadowKickCooldownPrefab;
    // The invigoration icon for levels 1-3, 4-6 and 7 and above.
    engine::SpritePtr invigorated1, invigorated2, invigorated3;

    // --- The timer shown for each kind, or empty.
    engine::Ref<engine::Text> pills, xpUp, autoTapper, neuroPills, soulOrb, overcharge, collectionBoost, invigorated,
        blastCooldown, beamCooldown, waveCooldown, waveFistCooldown, gutBlenderCooldown, thousandFangCooldown,
        shadowKickCooldown;
    // The icon inside the invigoration timer.
    engine::Ref<engine::Image> invigoratedImage;
    // The shown timers in order of appearance; a timer's index is its slot.
    std::vector<engine::Ref<engine::Text>> buffs;

    // One timed check: a timer shows the time left while endTime is ahead on the clock, made from
    // the template when there is none, and goes once it is not.
    void UpdateBuff(const engine::Template& prefab, engine::Ref<engine::Text>& current, double endTime, Clock clock);
    // The timer text for r seconds left: the number, a small space and a large unit letter.
    static std::string GetTimeRemainingAsString(double r);
    engine::Text* InstantiateBuff(const engine::Template& prefab);
    void DestroyBuff(engine::Ref<engine::Text>& buff);

    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
    void Update() override;

private:
    void UpdateInvigoration(const Player& player);
    void Slide();
};
