// The enemy's making and start-up: the copy of its template, the shown power against the player's,
// bosses and masters, the decision loops and the machine.
#include "combat/Enemy.h"

#include <algorithm>
#include <cctype>

#include "combat/CombatPrefabs.h"
#include "combat/CombatScreen.h"
#include "combat/TrailerEnemies.h"
#include "engine/Animator.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/Slots.h"
#include "fighters/FighterWorld.h"
#include "fighters/Hair.h"
#include "fighters/Player.h"
#include "kit/Lang.h"
#include "statemachine/PoseStates.h"
#include "statemachine/TimingConditions.h"

namespace {

// Hidden power: an enemy this much stronger than the player shows a share of the player's power.
const engine::Decimal HIDE_POWER_THRESHOLD = engine::Decimal(117) / engine::Decimal(100);
// Shares of the player's power, not of the enemy's own: against a player of 1000, an enemy of 1170
// or more shows 950, or 800 on the first stage.
const engine::Decimal HIDE_POWER_SHOWN = engine::Decimal(95) / engine::Decimal(100);
const engine::Decimal HIDE_POWER_SHOWN_ON_FIRST_STAGE = engine::Decimal(8) / engine::Decimal(10);
// This share is of the boss's own base power, while the cap below is a share of the player's.
const engine::Decimal RAINBOW_BOSS_SHOWN = engine::Decimal(4) / engine::Decimal(10);
const engine::Decimal RAINBOW_BOSS_CAP = engine::Decimal(8) / engine::Decimal(10);
// The endless patrol's stage number.
constexpr int PATROL_STAGE_NUMBER = 99;
// A player this many times the boss's shown power meets it already powered up.
constexpr int POWERED_UP_START_FACTOR = 3;
constexpr float MASTER_VITALS = 150;

constexpr engine::Color32 ENEMY_AURA_OUTER{231, 138, 255, 255};
constexpr engine::Color32 ENEMY_AURA_INNER{252, 239, 255, 255};

}  // namespace

// Tells the kinds apart by the member's name alone: one ending in a digit is a common enemy, any
// other a boss. Renaming a member can therefore change its kind.
bool Enemy::IsBossKind(Type type) {
    const std::string name = TypeName(type);
    return !name.empty() && !std::isdigit(static_cast<unsigned char>(name.back()));
}

// Bosses take their name from the codex text, keyed by the member. For the others the name is made
// from the member itself: the last two characters go, underscores become spaces and each word is
// capitalised, so a member such as IRON_FIST_2 would read "Iron Fist".
std::string Enemy::DisplayName(Type type) {
    const std::string member = TypeName(type);
    if (IsBossKind(type)) return Lang::GetInstance().GetString(Lang::File::CODEX, member);
    std::string name = member.size() >= 2 ? member.substr(0, member.size() - 2) : member;
    bool wordStart = true;
    for (char& c : name) {
        if (c == '_') c = ' ';
        const auto u = static_cast<unsigned char>(c);
        c = static_cast<char>(wordStart ? std::toupper(u) : std::tolower(u));
        wordStart = c == ' ';
    }
    return name;
}

// Makes a new enemy of the type at the root of the cached instance's scene and returns it active.
// The cached instance only proves that the type exists and supplies the scene; it is not changed.
// The result is null when there is no cached instance or the template gives none, so callers must
// check it.
Enemy* Enemy::GetEnemy(Type type) {
    Enemy* cached = CombatPrefabs::instance ? CombatPrefabs::instance->GetEnemyPrefab(type, false) : nullptr;
    if (!cached) {
        engine::Log::Error("Enemy prefab doesn't exist: " + TypeName(type));
        return nullptr;
    }
    // The engine's copy of a live object keeps only the components that copy themselves, and a
    // fighter's body does not; so the copy is made afresh from the template the cached instance
    // was loaded from, inactive until its kind is set.
    const auto from = engine::TemplateOf<Enemy>::Load(std::string(CombatPrefabs::ENEMY_FOLDER) + TypeName(type));
    engine::Scene& scene = cached->scene();
    Enemy* enemy = from.Instantiate(scene);
    if (!enemy) {
        engine::Log::Error("Enemy prefab doesn't exist: " + TypeName(type));
        return nullptr;
    }
    engine::Object& object = enemy->object();
    object.SetActive(false);
    object.transform().SetParent(nullptr, true);
    enemy->enemyType = type;
    if (const TrailerEnemies* tools = TrailerEnemies::current; tools && tools->UsePlayerControlledEnemies()) {
        // Only the Enemy component is replaced here; the object with its body stays and receives
        // the trailer's enemy. That is a new component, so the type has to be set on it again.
        scene.Destroy(enemy);
        enemy = tools->AddTrailerEnemy(object);
        if (enemy) enemy->enemyType = type;
    }
    object.SetActive(true);
    return enemy;
}

void Enemy::SetHealthBarsActive(bool active) {
    for (const auto& each : turnTheseOffDuringDeathAnimation) {
        if (each) each->SetActive(active);
    }
}

// Swaps a plain sprite child named "Hair" for a full Hair that keeps its sprite, colour, animator
// controller and sorting order. Returns true only when the swap was made; each false return leaves
// the child as it was.
bool Enemy::FixHair() {
    engine::Transform* child = transform().Find("Hair");
    if (!child) return false;
    auto* plain = child->object().GetComponent<engine::SpriteRenderer>();
    // A child that is already a hair of its own needs nothing.
    if (!plain || child->object().GetComponent<Hair>()) return false;
    Hair* made = Hair::LongFull();
    if (!made || !made->mainHair) return false;
    engine::SpriteRenderer& main = *made->mainHair;
    main.sprite = plain->sprite;
    main.color = plain->color;
    if (const auto* animator = child->object().GetComponent<engine::Animator>()) {
        auto* target = main.object().GetComponent<engine::Animator>();
        if (!target) target = main.object().AddComponent<engine::Animator>();
        target->controller = animator->controller;
    }
    // Read before the child is destroyed, because the plain renderer goes with it.
    const int order = plain->sortingOrder;
    child->SetParent(nullptr, true);
    scene().Destroy(&child->object());
    SetHair(made);
    // Set after the hair is attached, so the old child's order is the one that stands. The scale
    // of -1 below mirrors the hair left to right.
    main.sortingOrder = order;
    main.transform().SetLocalScale({-1, 1, 1});
    return true;
}

// The order matters: each power step may overwrite the shown power left by the one before, and the
// power-up test compares the player with the result. basePowerLevel is only read here, so the real
// strength stays available.
void Enemy::Start() {
    if (!FixHair()) RecreateOutlines();
    Character::Start();
    auraColourOuter = ENEMY_AURA_OUTER;
    auraColourInner = ENEMY_AURA_INNER;

    const Player* player = Player::instance;
    const engine::Decimal playerPower = player ? player->powerLevel : engine::Decimal();
    const CombatScreen* screen = CombatScreen::instance;
    if (HasSkill(Skill::HIDE_POWER) && player && basePowerLevel >= HIDE_POWER_THRESHOLD * playerPower) {
        const bool firstStage = screen && screen->IsStage(CombatScreen::Zone::MASH_CITY, 0, 0);
        powerLevel = (firstStage ? HIDE_POWER_SHOWN_ON_FIRST_STAGE : HIDE_POWER_SHOWN) * playerPower;
    }
    // With a base of 1000 the boss shows 400, replacing any hidden-power value set above. On the
    // patrol stage, a player of 400 lowers that further to 320.
    if (isRainbowBoss) {
        powerLevel = RAINBOW_BOSS_SHOWN * basePowerLevel;
        // The real skills must be saved before the next line replaces them with the reduced set.
        rainbowBossRealSkills = skills;
        skills = {Skill::BLOCK, Skill::STANDARD_COMBO, Skill::BLAST, Skill::KIAI, Skill::DODGE};
        if (screen && screen->stageNumber == PATROL_STAGE_NUMBER && player &&
            powerLevel > RAINBOW_BOSS_CAP * playerPower) {
            powerLevel = RAINBOW_BOSS_CAP * playerPower;
        }
    }
    if (HasSkill(Skill::POWER_UP)) {
        // Guarantees at least one power-up and keeps a higher limit if one is set.
        powerUpLimit = std::max(powerUpLimit, 1);
        const int known = FighterWorld::current ? FighterWorld::current->BestiaryStage(enemyType) : 0;
        // The player must exceed three times the shown power: against 100 shown, 300 is not enough
        // but 301 is. The raised value is worked out from the base power, not the shown one.
        // Without a FighterWorld the stage counts as 0 and this is skipped.
        if (known >= 1 && player && playerPower > engine::Decimal(POWERED_UP_START_FACTOR) * powerLevel) {
            powerLevel = basePowerLevel * (engine::Decimal(1) + BOSS_POWER_UP_GAIN);
        }
    }
    // Assumes a master until the default case says otherwise, so a new master type needs its own
    // case here to get both its unlimited move and the raised vitals.
    bool master = true;
    switch (enemyType) {
        case Type::MASTER_WAVE: unlimitedWaveFist = true; break;
        case Type::MASTER_GUT: unlimitedGutBlender = true; break;
        case Type::MASTER_FANG: unlimitedThousandFang = true; break;
        case Type::MASTER_SHADOW: unlimitedShadowKick = true; break;
        default: master = false; break;
    }
    if (master) {
        maxHealth = health = MASTER_VITALS;
        maxStamina = stamina = MASTER_VITALS;
        maxKi = ki = MASTER_VITALS;
    }
    // Started last, so that the loops and the machine find power, skills and vitals already
    // settled.
    StartRoutine(DoReaction());
    StartRoutine(DoRandomisation());
    CreateStateMachine();
}

// A voice counts only if it has both talk and hurt variants; one without the other is treated as
// none.
bool Enemy::HasVoice() const {
    const Voice* own = VoiceManager::GetVoice(voiceType);
    return own && !own->talk.variants.empty() && !own->hurt.variants.empty();
}

void Enemy::ListSlots(engine::SlotList& slots) const {
    slots.Owner("Enemy");
    slots.Add("healthBarAndName", turnTheseOffDuringDeathAnimation);
    slots.Add("voice", HasVoice());
}
