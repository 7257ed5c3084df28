#pragma once
// The endless zone's rainbow boss turns into the dream spirit, in timed steps: it sinks to its
// knees, the screen shakes, it wonders aloud, rises, flashes under a tinted light, takes the
// spirit's look with its full power, health and real skills, slams down with a super aura,
// blows the player back while it kneels, and speaks its intro. The changes of the turn (look,
// shimmer, name, power, skills) stay for the rest of the fight.
//
// It reads and writes the enemy's own fields, so it is made for enemies only. Its name is
// behaviour: the machines know it as "RainbowBossTransformation".
#include <string>
#include <utility>
#include <vector>

#include "combat/CombatPrefabs.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "fighters/Animation.h"
#include "combat/DreamscapeSpirit.h"
#include "fighters/Paperdoll.h"
#include "fighters/Player.h"
#include "kit/Jukebox.h"
#include "kit/Lang.h"
#include "kit/VoiceManager.h"
#include "shell/Game.h"
#include "shell/LevelUpEffect.h"
#include "shell/Prefabs.h"
#include "shell/Speak.h"
#include "statemachine/PowerBlowBack.h"
#include "statemachine/State.h"

template <typename T>
class RainbowBossTransformation : public State<T> {
public:
    // The scene's steps. (Named Phase: inside this class State is the machine's state type.)
    enum class Phase {
        KNEES = 0,
        SHAKE = 1,
        WHATS_HAPPENING = 2,
        AIR = 3,
        AIR_FLASHING = 4,
        AIR_TRANSFORMED = 5,
        LANDING = 6,
        LANDED_HANDS_AND_KNEES = 7,
        SPEAKING = 8,
        DONE = 9,
    };

    static inline const std::string WONDERING = "Urgh... What's...?";
    static inline const std::string NO_INTRO = "...";
    static inline const std::string SPIRIT_NAME = "Dreamscape Spirit";
    static constexpr float RISE = 17;
    static constexpr float FALL_SPEED = 90;
    static constexpr engine::Color32 LIGHT_COLOR{170, 255, 210, 255};

    Phase state = Phase::KNEES;
    float stateChangeTime = 0;
    engine::Ref<Speak> speak;
    float startY = 0;

    std::string ToString() const override { return "RainbowBossTransformation"; }

    void UpdateState(Phase phase) {
        state = phase;
        stateChangeTime = Now();
    }
    // In that phase, and for strictly longer than time.
    bool InStateFor(Phase phase, float time) const { return state == phase && Now() > stateChangeTime + time; }

    void Start(T& source) override {
        if (Jukebox* jukebox = Jukebox::instance) jukebox->Stop();
        source.Play(Animation::DESTITUTE);
        UpdateState(Phase::KNEES);
    }

    void CleanUp(T& /*source*/) override { CloseBubble(); }

    bool IsDone(const T& /*source*/) const override { return state == Phase::DONE; }

    static void BlowBackEnemyBasedOnAbsoluteBreakpoints(T& source, Character& c) { PowerBlowBack::Push(source, c); }

protected:
    void Perform(T& source) override {
        const Prefabs* prefabs = Prefabs::instance;
        if (InStateFor(Phase::KNEES, 1.5f)) {
            if (Game* game = Game::instance) game->Screenshake(4.5f, 0.7f);
            UpdateState(Phase::SHAKE);
        } else if (InStateFor(Phase::SHAKE, 1.5f)) {
            source.SetHealthBarsActive(false);
            Say(source, {WONDERING}, source.voiceType);
            UpdateState(Phase::WHATS_HAPPENING);
        } else if (InStateFor(Phase::WHATS_HAPPENING, 1.5f) && BubbleDone()) {
            if (Jukebox* jukebox = Jukebox::instance) jukebox->Play(Jukebox::Song::TOUCH_ME_SWEETLY, false);
            CloseBubble();
            source.SetHealthBarsActive(true);
            source.Play(Animation::BACKARCH);
            startY = source.transform().position().y;
            MoveY(source, RISE);
            UpdateState(Phase::AIR);
        } else if (InStateFor(Phase::AIR, 2.4f)) {
            source.Flash(1.0f);
            // While another announcement shows there is no light: the scene goes on without it.
            if (LevelUpEffect* light = LevelUpEffect::Spawn("", &source)) {
                light->SetColor(LIGHT_COLOR);
                engine::Transform& placed = light->transform();
                const engine::Vec3 at = placed.position();
                placed.SetPosition({at.x, at.y - RISE, at.z});
                placed.SetParent(nullptr, true);
                if (auto* audio = light->object().template GetComponent<engine::AudioSource>()) audio->volume *= 0.6f;
            }
            UpdateState(Phase::AIR_FLASHING);
            if (prefabs) source.PlaySound(prefabs->scaryBassSound, 1, 1);
        } else if (InStateFor(Phase::AIR_FLASHING, 0.8f)) {
            TurnIntoSpirit(source);
            UpdateState(Phase::AIR_TRANSFORMED);
        } else if (InStateFor(Phase::AIR_TRANSFORMED, 2.0f)) {
            source.Play(Animation::POWER_LANDING);
            if (prefabs) source.PlaySound(prefabs->waveFistWooshSound, 0.45f, 1);
            UpdateState(Phase::LANDING);
        } else if (InStateFor(Phase::LANDED_HANDS_AND_KNEES, 3.0f)) {
            source.SetHealthBarsActive(false);
            source.Play(Animation::POINT);
            std::vector<std::string> lines =
                Lang::GetInstance().GetStrings(source.dialogueFile, source.messagePrefix + "INTRO");
            if (lines.empty()) lines = {NO_INTRO};
            Say(source, std::move(lines), VoiceManager::VoiceType::DREAMSCAPE_SPIRIT);
            UpdateState(Phase::SPEAKING);
        } else if (InStateFor(Phase::SPEAKING, 3.5f) && BubbleDone()) {
            CloseBubble();
            UpdateState(Phase::DONE);
            if (prefabs) source.PlaySound(prefabs->scaryBassSound, 1, 1);
        }
    }

    void FixedPerform(T& source) override {
        if (state == Phase::LANDING) {
            MoveY(source, -FALL_SPEED * engine::Time::fixedDeltaTime());
            if (source.transform().position().y > startY) return;
            const engine::Vec3 at = source.transform().position();
            source.transform().SetPosition({at.x, startY, at.z});
            source.ActivateAura(Character::AuraType::SUPER);
            source.SpawnDustBlowRing();
            if (Game* game = Game::instance) game->Screenshake(0.4f, 1.3f);
            UpdateState(Phase::LANDED_HANDS_AND_KNEES);
        } else if (state == Phase::LANDED_HANDS_AND_KNEES) {
            if (Player* player = Player::instance) BlowBackEnemyBasedOnAbsoluteBreakpoints(source, *player);
        }
    }

private:
    static float Now() { return static_cast<float>(engine::Time::time()); }

    static void MoveY(T& source, float dy) {
        const engine::Vec3 at = source.transform().position();
        source.transform().SetPosition({at.x, at.y + dy, at.z});
    }

    void Say(T& source, std::vector<std::string> lines, VoiceManager::VoiceType voice) {
        speak = Speak::Instantiate(source, false);
        speaking = true;
        if (speak) speak->InstantSpeak(std::move(lines), false, voice);
    }
    // The bubble has said everything; one that could not be made or went with its speaker too.
    bool BubbleDone() const { return speaking && (!speak || speak->IsDone()); }
    void CloseBubble() {
        if (Speak* open = speak.get()) open->scene().Destroy(&open->object());
        speak = nullptr;
        speaking = false;
    }

    // The turn into the spirit.
    static void TurnIntoSpirit(T& source) {
        engine::Object* body = source.Sprite ? &source.Sprite->object() : nullptr;
        source.DoForAllAnimators([body](engine::Animator& animator) {
            if (&animator.object() != body) animator.object().SetActive(false);
        });
        if (CombatPrefabs* registry = CombatPrefabs::instance) {
            if (const Enemy* spirit = registry->GetEnemyPrefab(Enemy::Type::DREAMSCAPE_SPIRIT, false)) {
                CopyLook(*spirit, source);
            }
        }
        if (!source.object().template GetComponent<DreamscapeSpirit>()) {
            source.object().template AddComponent<DreamscapeSpirit>();
        }
        source.Play(Animation::FLY);
        source.health = source.maxHealth;
        source.SetStamina(source.maxStamina);
        source.ki = source.maxKi;
        source.UpdateBloodiness();
        source.powerLevel = source.basePowerLevel;
        source.skills = source.rainbowBossRealSkills;
        if (const Prefabs* prefabs = Prefabs::instance) source.PlaySound(prefabs->gutBlenderChargeSound, 0.2f, 1);
        source.object().SetName(SPIRIT_NAME);
    }

    // The template's body sprite, its animations and its colour onto the boss's body. The cached
    // template never started, so its body is found as a fighter's body is found at start.
    static void CopyLook(const Enemy& spirit, T& source) {
        if (!source.Sprite) return;
        const engine::SpriteRenderer* from = spirit.Sprite.get();
        if (!from) {
            if (engine::Transform* child = spirit.transform().Find("Sprite")) {
                from = child->object().template GetComponent<engine::SpriteRenderer>();
            }
        }
        if (!from) return;
        engine::SpriteRenderer& to = *source.Sprite;
        to.sprite = from->sprite;
        to.color = from->color;
        const auto* fromAnimator = from->object().template GetComponent<engine::Animator>();
        auto* toAnimator = to.object().template GetComponent<engine::Animator>();
        if (fromAnimator && toAnimator) toAnimator->controller = fromAnimator->controller;
    }

    bool speaking = false;
};
