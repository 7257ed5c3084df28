// The three ways above the base power (a power-up's aura, the soul fist, transformations), the
// operations that undo each, the soul fist's stamina drain, and pausing.
#include <array>

#include "engine/Animator.h"
#include "engine/Canvas.h"
#include "engine/Light2D.h"
#include "engine/Scene.h"
#include "engine/TemplateOf.h"
#include "engine/Time.h"
#include "fighters/Aura.h"
#include "fighters/Character.h"
#include "fighters/FighterWorld.h"
#include "fighters/Hair.h"
#include "shell/Prefabs.h"

namespace {

constexpr int MAX_SOUL_FIST_LEVEL = 4;
constexpr float DRAIN_TICK = 0.25f;
constexpr float SOUL_FIST_LIGHT_INTENSITY = 2;
// Each of these base powers reached takes one level's drain off the soul fist.
constexpr std::array<int, 4> DRAIN_RELIEF_POWERS{20000, 30000, 50000, 80000};

// The soul fist multiplies the power held before its first level.
const engine::Decimal& SoulFistMultiplier(int level) {
    static const std::array<engine::Decimal, 5> multipliers{
        engine::Decimal(1), engine::Decimal::Parse("1.5"), engine::Decimal(2), engine::Decimal::Parse("2.5"),
        engine::Decimal(3)};
    // Level 0 gives 1, level 3 gives 2.5; the clamp keeps a level outside 0 to 4 from reading past
    // the array.
    return multipliers[static_cast<std::size_t>(std::clamp(level, 0, MAX_SOUL_FIST_LEVEL))];
}

}  // namespace

// Replaces the current aura, since the fighter keeps a reference to just one. The old one goes
// before the prefabs are checked, so a null result leaves the fighter without an aura.
Aura* Character::ActivateAura(AuraType auraType) {
    DisableAura();
    if (!Prefabs::instance) return nullptr;
    const Prefabs& prefabs = *Prefabs::instance;
    const engine::Template* from = &prefabs.aura;
    if (auraType == AuraType::SOUL_FIST) from = &prefabs.auraSoulFist;
    if (auraType == AuraType::SUPER) from = &prefabs.auraSuper;
    if (!*from) return nullptr;
    Aura* made = engine::TemplateOf<Aura>(*from, "aura").Instantiate(scene());
    if (!made) return nullptr;
    made->transform().SetPosition(transform().position());
    made->transform().SetRotation(0);
    made->source = engine::Ref<Character>(this);
    aura = engine::Ref<Aura>(made);
    return made;
}

void Character::DisableAura() {
    if (Aura* current = aura.get()) {
        if (!current->object().IsBeingDestroyed()) current->scene().Destroy(&current->object());
    }
    // Dropped at once, so the fighter does not hold on to an aura that is on its way out.
    aura.Reset();
}

// Changes the look and not the power. When switching on, the soul fist's aura wins over the
// transformation's, and that over the regular one.
void Character::ToggleAura() {
    if (!HasSkill(Skill::TOGGLE_AURA)) return;
    if (IsAuraActive()) {
        DisableAura();
        return;
    }
    if (activeSoulFistLevel > 0) {
        ActivateAura(AuraType::SOUL_FIST);
    } else if (activeTransformationLevel > 0) {
        ActivateAura(AuraType::SUPER);
    } else if (powerUpLimit > 3 || (FighterWorld::current && FighterWorld::current->ShouldPlayerHaveAura())) {
        ActivateAura(AuraType::REGULAR);
    }
}

void Character::RevertPowerUp() {
    DisableAura();
    // Goes straight to the base power, where the soul fist and transformations go back to a power
    // they remembered.
    powerLevel = basePowerLevel;
}

// Raises the soul fist by one level, up to 4. Without an aura prefab the light is skipped but the
// power still rises.
void Character::IncreaseSoulFist() {
    if (activeSoulFistLevel >= MAX_SOUL_FIST_LEVEL) return;
    Aura* lit = ActivateAura(AuraType::SOUL_FIST);
    // The power is remembered on the first level alone, so the multipliers do not compound: 1000
    // becomes 1500, 2000, 2500 and then 3000. The flag notes which boost came last, for
    // EndPowerBoosts.
    if (activeSoulFistLevel == 0) {
        powerBeforeSoulFistEnabled = powerLevel;
        soulFistAboveTransformation_ = activeTransformationLevel > 0;
    }
    ++activeSoulFistLevel;
    powerLevel = powerBeforeSoulFistEnabled * SoulFistMultiplier(activeSoulFistLevel);
    if (lit) {
        if (auto* light = lit->object().GetComponentInChildren<engine::Light2D>(true)) {
            light->intensity = SOUL_FIST_LIGHT_INTENSITY;
        }
    }
    if (Prefabs::instance && canvas) {
        const Prefabs& p = *Prefabs::instance;
        const std::array<const engine::Template*, 4> texts{&p.soulFistText1, &p.soulFistText2, &p.soulFistText3,
                                                           &p.soulFistText4};
        // Levels 1 to 4 map to places 0 to 3; the check at the top keeps the level in that range.
        const engine::Template& text = *texts[static_cast<std::size_t>(activeSoulFistLevel - 1)];
        if (text) text(scene(), &canvas->transform());
    }
}

void Character::DisableSoulFist() {
    if (activeSoulFistLevel == 0) return;
    DisableAura();
    // The base may have grown while the soul fist was on, so the higher of the two is taken: 1000
    // remembered and a base of 1200 give 1200.
    powerLevel = powerBeforeSoulFistEnabled < basePowerLevel ? basePowerLevel : powerBeforeSoulFistEnabled;
    activeSoulFistLevel = 0;
}

// Drain counts the active levels minus the relief powers reached. Level 3 with a base power of
// 30000 reaches two of them and pays for one level; the floor of 0 keeps the drain from turning
// into a gain.
float Character::SoulFistDrainPerSecond() const {
    if (activeSoulFistLevel <= 0) return 0;
    int levels = activeSoulFistLevel;
    for (int threshold : DRAIN_RELIEF_POWERS) {
        if (basePowerLevel >= engine::Decimal(threshold)) --levels;
    }
    return SOUL_FIST_STAMINA_DRAIN * static_cast<float>(std::max(levels, 0));
}

engine::Routine Character::SoulFistDrain() {
    float countdown = DRAIN_TICK;
    while (isActiveAndEnabled()) {
        co_await engine::NextFrame();
        // Checked again because the fighter may have been switched off during the wait.
        if (!isActiveAndEnabled()) break;
        if (!AllowRegeneration()) continue;
        // Unscaled time keeps the drain at the same pace when the game's time is slowed. While
        // regeneration is not allowed the countdown stands still.
        countdown -= engine::Time::unscaledDeltaTime();
        if (countdown > 0) continue;
        const float drain = SoulFistDrainPerSecond();
        if (drain > 0) ReduceStamina(drain * DRAIN_TICK, 0);
        // Tested on each tick, even with no drain, so stamina emptied by other means ends the
        // boosts too.
        if (stamina <= 0) EndPowerBoosts();
        countdown = DRAIN_TICK;
    }
}

void Character::EndPowerBoosts() {
    // Each boost remembers the power from before it, so the one entered last is undone first: then
    // the other finds the power it remembered.
    if (soulFistAboveTransformation_) {
        // Say a transformation took 100 to 500 and the soul fist then made it 750. Undone in this
        // order the power goes to 500 and then 100; the other way round it would end at 500.
        DisableSoulFist();
        RevertTransformations();
    } else {
        RevertTransformations();
        DisableSoulFist();
    }
}

// Level 1 remembers the power and changes the look; higher levels set just the level and power, so
// reverting from any of them leads back to before level 1. Level 1 must therefore be entered
// first.
void Character::SetTransformation(int transformation, const engine::Decimal& newPower) {
    if (transformation == 1) {
        powerBeforeTransformation = powerLevel;
        soulFistAboveTransformation_ = false;
        if (hair) hair->ShowSuper();
        RecreateOutlines();
        ActivateAura(AuraType::SUPER);
        auraColourOuter = SUPER_AURA_OUTER;
        auraColourInner = SUPER_AURA_INNER;
    }
    activeTransformationLevel = transformation;
    powerLevel = newPower;
}

void Character::RevertTransformations() {
    // Without a transformation the remembered power is out of date and must not be applied.
    if (activeTransformationLevel == 0) return;
    powerLevel = powerBeforeTransformation;
    activeTransformationLevel = 0;
    if (hair) hair->ShowNormal();
    DisableAura();
    auraColourOuter = baseAuraColourOuter;
    auraColourInner = baseAuraColourInner;
}

void Character::Unpause() {
    isPaused = false;
    DoForAllAnimators([](engine::Animator& animator) { animator.speed = 1; });
}
