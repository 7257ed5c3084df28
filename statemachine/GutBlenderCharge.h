#pragma once
// The wind-up of the gut blender body blow: a charge pose with a growing ring at the fist that
// flashes the fighter when it is ready. The machines go on to the blow itself (or, released before
// the flash, to the sucker punch).
//
// Its name matters: an enemy reads a state whose name holds "ChargeGutBlender" as this wind-up.
#include <string>

#include "engine/Animator.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "fighters/Animation.h"
#include "shell/Prefabs.h"
#include "statemachine/SpecialMoves.h"
#include "statemachine/State.h"

template <typename T>
class ChargeGutBlender : public State<T> {
public:
    static inline const std::string& ANIM = Animation::ATK_GUTBLENDERCHARGE;
    // The ring appears this long after the start.
    static constexpr float RING_DELAY = 0.15f;
    static constexpr float RING_SPEED = 1.25f;
    static constexpr float FLASH_AT = 0.7f;
    static constexpr int RING_SORTING_ORDER = 25;

    ChargeGutBlender() = default;

    std::string ToString() const override { return "ChargeGutBlender"; }

    void Start(T& source) override {
        DestroyRing(source);
        isDone = false;
        startTime = SpecialMoves::Now();
        source.Play(ANIM);
        source.PlayVoiceSound(source.voice.chargeUpSmall);
        if (const Prefabs* prefabs = Prefabs::instance) source.PlaySound(prefabs->gutBlenderChargeSound, 0.3f, 1);
    }

    void CleanUp(T& source) override { DestroyRing(source); }

    bool IsDone(const T& /*source*/) const override { return isDone; }

    // The ring's animation has reached FLASH_AT of its normalised time.
    bool IsReadyToFlash() const {
        const engine::Animator* animator = ring.get();
        return animator && !animator->currentState().empty() && animator->normalizedTime() >= FLASH_AT;
    }

    float startTime = 0;
    // The ring's animator; none before it shows (or when its template has none).
    engine::Ref<engine::Animator> ring;
    bool isDone = false;

protected:
    void Perform(T& source) override {
        if (!ringObject_ && !isDone && SpecialMoves::Now() >= startTime + RING_DELAY) ShowRing(source);
        if (ring && !isDone && IsReadyToFlash()) {
            isDone = true;
            source.Flash(0.1f);
        }
    }

private:
    void ShowRing(T& source) {
        const Prefabs* prefabs = Prefabs::instance;
        if (!prefabs || !prefabs->gutBlenderRing || !source.Sprite) return;
        engine::SpriteRenderer* made = prefabs->gutBlenderRing.Instantiate(source.scene(), &source.Sprite->transform());
        if (!made) return;
        made->sortingOrder = RING_SORTING_ORDER;
        engine::Transform& t = made->transform();
        t.SetLocalPosition({-2.61f, -4.17f, 0});
        engine::Vec3 at = t.position();
        at.z = source.transform().position().z;
        t.SetPosition(at);
        ringObject_ = engine::Ref<engine::Object>(&made->object());
        if (auto* animator = made->template GetComponent<engine::Animator>()) {
            animator->speed = RING_SPEED;
            ring = engine::Ref<engine::Animator>(animator);
        }
    }

    void DestroyRing(T& source) {
        if (engine::Object* o = ringObject_.get()) source.scene().Destroy(o);
        ringObject_.Reset();
        ring.Reset();
    }

    // The ring's object, kept apart from its animator so a ring without one is still made once.
    engine::Ref<engine::Object> ringObject_;
};
