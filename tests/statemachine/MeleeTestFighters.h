#pragma once
// A small fighter family for the melee attack tests: one fighter type that attacks and is hit,
// with the fighter base's members under their names and signatures, writing down what the
// attack asks of it. One of them may be the scene's player. Its damage is plain: a block holds
// unless told to be ignored, otherwise the raw damage times damageFactor is taken off health.
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Audio.h"
#include "engine/Collider2D.h"
#include "engine/Component.h"
#include "engine/Decimal.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/SpriteRenderer.h"
#include "fighters/Player.h"
#include "kit/Voice.h"
#include "records/Enemies.h"
#include "shell/AchievementEvents.h"
#include "shell/ScrollingRichText.h"
#include "statemachine/GenericAttackBase.h"
#include "statemachine/MeleeFighters.h"
#include "statemachine/StruggleMeter.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TestFighterWorld.h"

namespace meleetest {

class Brawler : public engine::Component {
public:
    static constexpr float MAX_NO_STAMINA_REGEN_TIME = 8;
    // The scene's player, when one of the brawlers plays it.
    static inline Brawler* instance = nullptr;

    struct SoundPlayed {
        std::vector<engine::AudioClipPtr> choices;  // one clip for PlaySound
        float volume = 0;
        float pitch = 1;
    };
    struct HitTaken {
        Brawler* damageSource = nullptr;
        float rawDamage = 0;
        float staminaDamage = 0;
        bool ignoreBlock = false;
    };
    struct ClinchOpened {
        engine::Ref<Brawler> opponent;
        StruggleMeter::OnFinish onFinish;
        int maxSeconds = 0;
    };

    // --- The body.
    engine::Ref<engine::SpriteRenderer> Sprite;
    std::string intendedAnimation;
    int frameNumber = 0;
    float animTime = 0;
    bool mouthOpen = false;
    void Play(std::string_view anim) { intendedAnimation = anim; }
    int GetCurrentFrameNumber() const { return frameNumber; }
    float GetAnimTime() const { return animTime; }
    void OpenMouth() { mouthOpen = true; }

    // --- Vitals, power and the fight.
    float health = 100;
    float maxHealth = 100;
    float stamina = 100;
    engine::Decimal powerLevel = 100;
    bool isDead = false;
    bool gutBlended = false;
    float stopHurtinTime = 0;
    float gutBlenderCooldownEndTime = 0;
    float waveFistCooldownEndTime = 0;
    bool isStruggleReady = false;
    bool isCounterReady = false;
    bool blocking = false;
    bool inStruggleEnabledAttack = false;
    bool enemy = false;
    // Its Enemy::Type value, for an enemy.
    int enemyType = 0;
    // Share of the raw damage that gets through (when it is not blocked).
    float damageFactor = 1;
    Voice voice;
    engine::Ref<ScrollingRichText> haaaText;

    engine::Decimal GetEffectivePowerLevel() const { return powerLevel; }
    bool IsBlocking() const { return blocking; }
    bool IsUsingStruggleEnabledAttack() const { return inStruggleEnabledAttack; }
    bool IsEnemy() const { return enemy; }
    bool IsEnemyOfType(EnemyType type) const { return enemy && enemyType == static_cast<int>(type); }
    // Where a sucker punch on this fighter is written down (the test's list), if anywhere.
    std::vector<engine::Component*>* suckerPunchLog = nullptr;
    void DoSuckerPunched() {
        if (suckerPunchLog) suckerPunchLog->push_back(this);
    }
    float CalculateDamageToMe(Brawler* /*attacker*/, float damage) { return damage * damageFactor; }
    float TakeDamage(Brawler* damageSource, float rawDamage, float staminaDamage, bool ignoreBlock) {
        hitsTaken.push_back({damageSource, rawDamage, staminaDamage, ignoreBlock});
        if (blocking && !ignoreBlock) return 0;
        const float dealt = rawDamage * damageFactor;
        health -= dealt;
        if (health < 1) {
            health = 0;
            isDead = true;
        }
        return dealt;
    }
    void ReduceStamina(float amount, float noRegenTime) { staminaReductions.push_back({amount, noRegenTime}); }
    void AddNoStaminaRegenTime(float amount, float limit) { regenPauses.push_back({amount, limit}); }
    void Bleed(engine::Vec3 hitPosition) { bleeds.push_back(hitPosition); }
    void DoKnockback(engine::Vec3 attackSourcePosition, float time) { knockbacks.push_back({attackSourcePosition, time}); }
    // No obstacles: the whole step is taken.
    float MoveTransform(float xDelta) {
        moves.push_back(xDelta);
        transform().Translate({xDelta, 0, 0});
        return xDelta;
    }
    void Struggle() {
        isStruggleReady = true;
        isCounterReady = false;
    }
    void Counter() {
        isStruggleReady = false;
        isCounterReady = true;
        ++counters;
    }
    void EndCounter() {
        isCounterReady = false;
        ++endCounters;
    }
    void EndStruggle(bool isWinner) {
        isStruggleReady = false;
        isCounterReady = isWinner;
        struggleResults.push_back(isWinner);
    }

    // --- Sounds.
    engine::AudioSource* PlaySound(const engine::AudioClipPtr& clip, float volume, float pitch) {
        sounds.push_back({{clip}, volume, pitch});
        return nullptr;
    }
    void PlayRandomSound(float volume, std::span<const engine::AudioClipPtr> clips) { PlayRandomSound(volume, 1, clips); }
    void PlayRandomSound(float volume, float pitch, std::span<const engine::AudioClipPtr> clips) {
        sounds.push_back({{clips.begin(), clips.end()}, volume, pitch});
    }
    void PlayVoiceSound(const Voice::Sound& sound) { voiceSounds.push_back(&sound); }

    // --- What the player has.
    int prestiges = 0;
    engine::Decimal basePowerLevel = 100;
    Player::Achievements achievements;
    int shadowboxes = 0;
    void OnShadowbox() { ++shadowboxes; }

    // --- What the attack did to this fighter.
    std::vector<HitTaken> hitsTaken;
    std::vector<std::pair<float, float>> staminaReductions;
    std::vector<std::pair<float, float>> regenPauses;
    std::vector<engine::Vec3> bleeds;
    std::vector<std::pair<engine::Vec3, float>> knockbacks;
    std::vector<float> moves;
    std::vector<SoundPlayed> sounds;
    std::vector<const Voice::Sound*> voiceSounds;
    std::vector<bool> struggleResults;
    std::vector<ClinchOpened> clinches;  // opened with this fighter first
    int counters = 0;
    int endCounters = 0;

    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
};

}  // namespace meleetest

template <>
struct MeleeFighters<meleetest::Brawler> {
    using Fighter = meleetest::Brawler;
    using ThePlayer = meleetest::Brawler;
    static void OpenStruggle(Fighter& first, Fighter& second, StruggleMeter::OnFinish onFinish, int maxSeconds) {
        first.clinches.push_back({engine::Ref<Fighter>(&second), std::move(onFinish), maxSeconds});
    }
};

namespace meleetest {

// A scene with brawlers 10 units wide, the game above the fighters as the test sets it, and the
// feats and move uses the attacks announce written down.
class MeleeTest : public testsupport::SceneTest {
protected:
    static constexpr float BRAWLER_WIDTH = 10;

    MeleeTest() {
        AchievementEvents::onEarned.Add([this](Player::Achievement a) { achievementsAdded.push_back(a); });
        GenericAttackBase::onGutBlenderUsed.Add([this] { ++gutBlenderUses; });
        GenericAttackBase::onWaveFistUsed.Add([this] { ++waveFistUses; });
    }
    ~MeleeTest() override { Brawler::instance = nullptr; }

    // A brawler standing at x (its body sprite's x scale is its facing).
    Brawler* MakeBrawler(const std::string& name, float x, bool facingRight = true) {
        engine::Object* o = Make(name);
        o->transform().SetPosition({x, 0, 0});
        auto* box = o->AddComponent<engine::BoxCollider2D>();
        box->size = {BRAWLER_WIDTH, 20};
        Brawler* brawler = o->AddComponent<Brawler>();
        brawler->suckerPunchLog = &suckerPunched;
        engine::Object* sprite = Make(name + " sprite", &o->transform());
        sprite->transform().SetLocalScale({facingRight ? 1.0f : -1.0f, 1, 1});
        brawler->Sprite = sprite->AddComponent<engine::SpriteRenderer>();
        return brawler;
    }
    Brawler* MakePlayer(const std::string& name, float x, bool facingRight = true) {
        Brawler* player = MakeBrawler(name, x, facingRight);
        Brawler::instance = player;
        return player;
    }

    // Whether a combat stage is built, and the trailer helper's shout switch.
    testsupport::TestFighterWorld world;
    bool& inCombat = world.combatStageLoaded;
    bool& haSounds = world.switches.enableAttackHaSounds;
    std::vector<Player::Achievement> achievementsAdded;
    int gutBlenderUses = 0;
    int waveFistUses = 0;
    std::vector<engine::Component*> suckerPunched;
};

}  // namespace meleetest
