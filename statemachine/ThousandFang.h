#pragma once
// The thousand fang stance: a flurry of punches. The fighter cycles through six punch frames at
// animation speed, stepping forward a little with every punch; each punch deals a small blow to an
// opponent in reach, every fourth a critical one with a short freeze, a stun and a camera shake.
// A dark translucent second arm over the body and short fading swooshes behind the fists show the
// speed. One activation throws at most twelve punches; each costs stamina, more the more punches
// the fighter has thrown since its machine last reset its strike counter.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Color32.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "fighters/Animation.h"
#include "fighters/Character.h"
#include "fighters/FighterWorld.h"
#include "records/Equipment.h"
#include "fighters/Player.h"
#include "fighters/WornPiece.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"
#include "statemachine/SpecialMoves.h"
#include "statemachine/State.h"

template <typename T>
class ThousandFangStance : public State<T> {
public:
    // One swoosh sprite: three frames from its first, then gone.
    struct SwooshEffect {
        // Index of its first frame in the registry's swoosh frames.
        int initialSpriteIndex = 0;
        // 0 to 2.
        int timesUpdated = 0;
        engine::Ref<engine::SpriteRenderer> spriteRenderer;
    };

    static constexpr float INITIAL_STAMINA_COST = 3;
    static constexpr float SWOOSH_START_ALPHA = 0.2f;
    static constexpr float SWOOSH_ALPHA_REDUCTION = 0.06f;
    static constexpr int MAX_PUNCHES = 12;
    static constexpr int PUNCH_FRAMES = 6;
    static constexpr float NORMAL_DAMAGE = 2.4f;
    static constexpr float CRITICAL_DAMAGE = 16;
    static constexpr float PUNCH_REACH = 4;
    // A critical blow holds the flurry this long, and stuns its target a little longer.
    static constexpr float CRITICAL_FREEZE = 0.18f;
    static constexpr float CRITICAL_STUN = 0.19f;

    ThousandFangStance() = default;

    std::string ToString() const override { return "ThousandFangStance"; }

    // The stamina the next punch costs at the fighter's strike counter n: 3 x 1.0442^(n - 1)
    // + 0.338 x min(n - 1, 4), half of it for an enemy with the unlimited form.
    static float GetNextStaminaCost(const T& source) {
        const int n = source.thousandFangStrikeCounter;
        float cost = INITIAL_STAMINA_COST * std::pow(1.0442f, static_cast<float>(n - 1)) +
                     0.338f * static_cast<float>(std::min(n - 1, 4));
        if (SpecialMoves::HasUnlimitedThousandFang(source)) cost /= 2;
        return cost;
    }

    void Start(T& source) override {
        DestroyEffects(source);
        hitsThisRound = 0;
        critEndTime = 0;
        lastFrameChange = 0;
        lastSwooshFrameChange = 0;
        currentPunch = 1;
        swooshEffects.clear();
        MakeSleeve(source);
        ShowPunchFrame(source);
    }

    void CleanUp(T& source) override { DestroyEffects(source); }

    // Twelve punches thrown and the last freeze over, or no stamina for the next punch.
    bool IsDone(const T& source) const override {
        if (hitsThisRound >= MAX_PUNCHES && SpecialMoves::Now() >= critEndTime) return true;
        // The fighter's stamina query is not const, though it changes nothing.
        return !const_cast<T&>(source).HasSufficientStamina(GetNextStaminaCost(source));
    }

    // Game time of the last punch frame (pushed into the future by a critical blow).
    float lastFrameChange = 0;
    float lastSwooshFrameChange = 0;
    // The punch frame shown, 1 to 6.
    int currentPunch = 1;
    // The translucent second arm; none without the item code's layers.
    engine::Ref<WornPiece> sleeve;
    int hitsThisRound = 0;
    // Until then the last critical blow freezes the flurry.
    float critEndTime = 0;
    std::vector<SwooshEffect> swooshEffects;

protected:
    void Perform(T& /*source*/) override {}

    void FixedPerform(T& source) override {
        const float fps = static_cast<float>(Animation::ANIMATION_FPS);
        const float now = SpecialMoves::Now();
        if (now >= lastSwooshFrameChange + 1 / (fps * 0.5f)) AdvanceSwooshes(source);
        if (now < lastFrameChange + 1 / fps || hitsThisRound >= MAX_PUNCHES) return;
        Punch(source, now);
    }

private:
    static const std::string& PunchAnimation(int punch) {
        static const std::array<const std::string*, PUNCH_FRAMES> names{
            &Animation::ATK_THOUSANDFANGPUNCH1, &Animation::ATK_THOUSANDFANGPUNCH2, &Animation::ATK_THOUSANDFANGPUNCH3,
            &Animation::ATK_THOUSANDFANGPUNCH4, &Animation::ATK_THOUSANDFANGPUNCH5, &Animation::ATK_THOUSANDFANGPUNCH6};
        return *names[static_cast<std::size_t>(punch - 1)];
    }

    void Punch(T& source, float now) {
        currentPunch = currentPunch % PUNCH_FRAMES + 1;
        ++source.thousandFangStrikeCounter;
        ++hitsThisRound;
        ShowPunchFrame(source);

        source.ReduceStamina(GetNextStaminaCost(source), 0);
        source.AddNoStaminaRegenTime(0.5f, Character::MAX_NO_STAMINA_REGEN_TIME);

        const float step = source.FacingSign() * (hitsThisRound == 1 ? 2.0f : 1.0f);
        source.MoveTransform(step);

        const Prefabs* prefabs = Prefabs::instance;
        if (prefabs) {
            const std::array<engine::AudioClipPtr, 2> wooshes{prefabs->wooshSound1, prefabs->wooshSound2};
            source.PlayRandomSound(0.5f, wooshes);
        }

        const bool critical = hitsThisRound % 4 == 0;
        engine::AudioClipPtr hitSound;
        if (prefabs) {
            const bool first = Game::Chance(50);
            if (critical) hitSound = first ? prefabs->hitHardSound1 : prefabs->hitHardSound2;
            else hitSound = first ? prefabs->hitSound1 : prefabs->hitSound2;
        }
        auto [target, hitPosition] =
            source.DoHitDamage(critical ? CRITICAL_DAMAGE : NORMAL_DAMAGE, PUNCH_REACH, 0, hitSound, 0.2f, false);
        if (target) OnHit(source, *target, hitPosition, step, critical, now);
        AddSwoosh(source);
    }

    template <typename F>
    void OnHit(T& source, F& target, engine::Vec3 hitPosition, float step, bool critical, float now) {
        if (playerof::IsPlayer(source)) {
            if (source.thousandFangStrikeCounter == 1) SpecialMoves::onThousandFangUsed();
            if (target.IsEnemyOfType(EnemyType::MASTER_FANG)) {
                SpecialMoves::AddAchievement(Player::Achievement::FANG_VS_FANG);
            }
        }
        if (!target.isDead && !target.IsBlocking()) {
            if (target.AllowKnockback()) target.MoveTransform(0.2f * step);
            static constexpr std::array<float, PUNCH_FRAMES> BLEED_Y{5, -5, 0, 5, -5, 0};
            const engine::Vec3 bleedAt =
                hitPosition + engine::Vec3{4, BLEED_Y[static_cast<std::size_t>(currentPunch - 1)], 0};
            target.Bleed(bleedAt);
            if (critical) {
                ShowHitLine(source, bleedAt + engine::Vec3{3.8f, 0, 0});
                lastFrameChange = now + CRITICAL_FREEZE;
                target.stopHurtinTime += CRITICAL_STUN;
                if (Game::instance) Game::instance->Screenshake(0.2f, 0.45f);
                if (const Prefabs* prefabs = Prefabs::instance) target.PlaySound(prefabs->shinyAnimeSchwingSound, 0.3f, 1);
                critEndTime = now + CRITICAL_FREEZE;
            }
        }
        // Set by the first punch that lands, not extended while it runs.
        if (source.thousandFangCooldownEndTime <= now) {
            source.thousandFangCooldownEndTime = now + (SpecialMoves::HasUnlimitedThousandFang(source) ? 3.0f : 30.0f);
        }
    }

    static void ShowHitLine(T& source, engine::Vec3 at) {
        const Prefabs* prefabs = Prefabs::instance;
        if (!prefabs || !prefabs->hitLineEffect) return;
        engine::Animator* effect = prefabs->hitLineEffect.Instantiate(source.scene());
        if (!effect) return;
        effect->transform().SetPosition(at);
        if (auto* renderer = effect->template GetComponent<engine::SpriteRenderer>()) {
            renderer->color = engine::Color32{255, 255, 255, 220}.ToColor();
            renderer->sortingOrder = 100;
        }
    }

    void ShowPunchFrame(T& source) {
        const std::string& anim = PunchAnimation(currentPunch);
        source.Play(anim);
        if (WornPiece* arm = sleeve.get()) {
            if (auto* animator = arm->template GetComponent<engine::Animator>()) animator->Play(anim);
        }
        lastFrameChange = SpecialMoves::Now();
    }

    void MakeSleeve(T& source) {
        // A bare body layer the item code makes; no sleeve in a scene without one.
        if (!FighterWorld::current) return;
        WornPiece* arm = FighterWorld::current->CreateBodyLayer(EquipmentType::BACK_ARM);
        if (!arm) return;
        engine::Transform& t = arm->transform();
        t.SetParent(&source.transform(), false);
        t.SetLocalPosition({0, 0, 0});
        if (source.Sprite) t.SetLocalScale(source.Sprite->transform().localScale());
        if (auto* renderer = arm->template GetComponent<engine::SpriteRenderer>()) {
            renderer->sortingOrder = BodySortingOrder(source) + 12;
            renderer->color = engine::Color32{0, 0, 0, 32}.ToColor();
        }
        sleeve = engine::Ref<WornPiece>(arm);
    }

    static int BodySortingOrder(const T& source) { return source.Sprite ? source.Sprite->sortingOrder : 0; }

    void AddSwoosh(T& source) {
        SwooshEffect swoosh;
        swoosh.initialSpriteIndex = 3 * (currentPunch - 1);
        engine::Object* o = source.scene().CreateObject("Thousand fang swoosh");
        o->transform().SetPosition(source.transform().position());
        if (source.Sprite) o->transform().SetLocalScale(source.Sprite->transform().localScale());
        auto* renderer = o->template AddComponent<engine::SpriteRenderer>();
        renderer->sortingOrder = BodySortingOrder(source) - 1;
        swoosh.spriteRenderer = engine::Ref<engine::SpriteRenderer>(renderer);
        ShowSwooshFrame(source, swoosh);
        swooshEffects.push_back(std::move(swoosh));
    }

    void AdvanceSwooshes(T& source) {
        std::vector<SwooshEffect> kept;
        for (SwooshEffect& swoosh : swooshEffects) {
            if (swoosh.timesUpdated >= 2) {
                if (engine::SpriteRenderer* r = swoosh.spriteRenderer.get()) {
                    r->SetEnabled(false);
                    source.scene().Destroy(&r->object());
                }
                continue;
            }
            ++swoosh.timesUpdated;
            ShowSwooshFrame(source, swoosh);
            kept.push_back(std::move(swoosh));
        }
        swooshEffects = std::move(kept);
        lastSwooshFrameChange = SpecialMoves::Now();
    }

    // The frame for its age, in the body's colour brightened, fading with every step.
    static void ShowSwooshFrame(const T& source, SwooshEffect& swoosh) {
        engine::SpriteRenderer* r = swoosh.spriteRenderer.get();
        if (!r) return;
        const Prefabs* prefabs = Prefabs::instance;
        const int index = swoosh.initialSpriteIndex + swoosh.timesUpdated;
        if (prefabs && index >= 0 && index < static_cast<int>(prefabs->thousandFangEffects.size())) {
            r->sprite = prefabs->thousandFangEffects[static_cast<std::size_t>(index)];
        }
        const engine::Color body = source.Sprite ? source.Sprite->color : engine::Color::White();
        r->color = {body.r * 1.2f, body.g * 1.2f, body.b * 1.2f,
                    SWOOSH_START_ALPHA - SWOOSH_ALPHA_REDUCTION * static_cast<float>(swoosh.timesUpdated)};
    }

    void DestroyEffects(T& source) {
        for (SwooshEffect& swoosh : swooshEffects) {
            if (engine::SpriteRenderer* r = swoosh.spriteRenderer.get()) source.scene().Destroy(&r->object());
        }
        swooshEffects.clear();
        if (WornPiece* arm = sleeve.get()) source.scene().Destroy(&arm->object());
        sleeve.Reset();
    }
};
