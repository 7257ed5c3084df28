#pragma once
// The kiai: a shout that bursts ki out of the fighter's body. At one frame of its animation it
// costs a little ki, throws a shock wave ahead, shouts and sends the opponent's nearby blasts
// back; from then on every physics step pushes the opponent away, harder the closer he stands,
// with a reach, a stun and a block break that grow with the fighter's power advantage.
//
// Its name matters: machines and fighters know the state as "Kiai".
#include <cmath>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "fighters/Animation.h"
#include "fighters/Character.h"
#include "fighters/EnergyBlast.h"
#include "fighters/FighterWorld.h"
#include "fighters/Player.h"
#include "shell/Prefabs.h"
#include "shell/ScrollingRichText.h"
#include "statemachine/GenericAttackBase.h"
#include "statemachine/KiaiBase.h"
#include "statemachine/PlayerOf.h"
#include "statemachine/PoweringUpBase.h"
#include "statemachine/State.h"

template <typename T>
class Kiai : public State<T>, public KiaiBase {
public:
    Kiai() = default;


    std::string ToString() const override { return "Kiai"; }

    // The fighter the kiai acts on: for the player the combat stage's current enemy (none out of
    // a fight), for anyone else the player.
    static Character* GetOtherParty(const T& source) {
        if (playerof::IsPlayer(source)) {
            return FighterWorld::current ? FighterWorld::current->CurrentEnemy() : nullptr;
        }
        return playerof::ThePlayer<T>();
    }

    void Start(T& source) override {
        source.Play(Animation::KIAI);
        isReadyToFire = false;
        blockBroken = false;
        if (const Prefabs* prefabs = Prefabs::instance) {
            source.PlaySound(prefabs->kiaiSound, 0.28f, engine::Random::Range(0.9f, 1.3f));
        }
    }

    void CleanUp(T& source) override {
        if (source.haaaText) {
            source.haaaText->ScrollTextAway(SHOUT_SCROLL_AWAY_LETTER_TIME);
            source.haaaText->StopShaking();
        }
    }

    // The burst has happened in this activation.
    bool isReadyToFire = false;
    // This activation has broken the opponent's block.
    bool blockBroken = false;

    // One physics step of the push on the target.
    void BlowBack(T& source, Character& target) {
        const float mine = source.GetEffectivePowerLevel().ToSingle();
        const float theirs = target.GetEffectivePowerLevel().ToSingle();
        const Breakpoint at = BreakpointFor(mine / theirs);
        const float d = std::abs(source.transform().position().x + source.FacingSign() * PUSH_ORIGIN_AHEAD -
                                 target.transform().position().x);
        if (d >= at.range) return;
        const float now = static_cast<float>(engine::Time::time());
        if (d < SHADOW_KICK_STOP_DISTANCE && target.IsShadowKicking()) target.stopHurtinTime = now + 0.05f;
        float push = (1 - d / at.range) * MAX_SPEED;
        if (!blockBroken && target.IsBlocking()) {
            const bool breaks = at.behaviour == SpecialBehaviour::BREAK_BLOCK_FAST ||
                                (at.behaviour == SpecialBehaviour::BREAK_BLOCK_SLOW &&
                                 source.IsAnimTime(SLOW_BREAK_ANIM_TIME));
            if (breaks) {
                blockBroken = true;
                target.Flash(0.1f);
                if (const Prefabs* prefabs = Prefabs::instance) {
                    target.PlaySound(prefabs->blockBreakSound, 0.3f, engine::Random::Range(0.9f, 1.1f));
                }
                if (playerof::IsPlayer(source)) onBlockBroken();
            } else {
                push *= BLOCKED_PUSH_SHARE;
            }
        }
        if (blockBroken) target.stopHurtinTime = now + at.hurtTime;
        target.MoveTransform(-push * target.FacingSign() * engine::Time::fixedDeltaTime());
    }

protected:
    void Perform(T& source) override {
        // A frame may be skipped at a low frame rate: the burst comes at the first frame at or
        // past its own, so a kiai never runs without it.
        if (isReadyToFire || source.GetCurrentFrameNumber() < BURST_FRAME) return;
        isReadyToFire = true;
        source.ki -= KI_COST;
        source.PlayVoiceSound(source.voice.mediumHa);
        ThrowShockWave(source);
        Shout(source);
        ReflectBlasts(source);
    }

    void FixedPerform(T& source) override {
        if (!isReadyToFire) return;
        if (Character* target = GetOtherParty(source)) BlowBack(source, *target);
    }

private:
    static void ThrowShockWave(T& source) {
        const Prefabs* prefabs = Prefabs::instance;
        if (!prefabs || !source.Sprite) return;
        engine::Transform& body = source.Sprite->transform();
        engine::SpriteRenderer* air = prefabs->airForce.Instantiate(source.scene(), &body);
        if (!air) return;
        air->sortingOrder = 25;
        engine::Transform& placed = air->transform();
        placed.SetLocalPosition({35.9f, -10.4f, 0});
        placed.SetParent(nullptr, true);
        const engine::Vec3 at = placed.position();
        placed.SetPosition({at.x, at.y, source.transform().position().z});
        placed.SetLocalScale(body.localScale());
    }

    static void Shout(T& source) {
        if (!source.haaaText) return;
        source.haaaText->ClearText();
        for (const char* letter : {"H", "A", "A", "!", "!"}) {
            source.haaaText->AddCharacter(letter, PoweringUpBase::HaColorText(), SHOUT_SIZE);
        }
        source.haaaText->Shake(SHOUT_SHAKE);
    }

    static void ReflectBlasts(T& source) {
        const engine::Vec3 here = source.transform().position();
        // A copy: turning a blast may touch the live set.
        const std::vector<engine::Ref<EnergyBlast>> live = EnergyBlast::CURRENT_BLASTS;
        for (const engine::Ref<EnergyBlast>& ref : live) {
            EnergyBlast* blast = ref.get();
            if (!blast || blast->owner.get() == &source || blast->ridingBlast) continue;
            if ((blast->transform().position() - here).Magnitude() >= BLAST_REFLECT_RANGE) continue;
            blast->owner = &source;
            blast->UpdateDirectionBasedOnOwner();
            if (playerof::IsPlayer(source)) {
                Player::AwardAchievement(Player::Achievement::REFLECT_BLAST);
            }
        }
    }
};
