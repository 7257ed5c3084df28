#pragma once
// The ranged ki attacks: two charge poses and three firing states. A firing state pays the
// attack's ki and stamina, starts its cooldown and spawns the projectile; the machines around
// them check the skill, the means and the cooldown before entering.
//
// Their names matter: a fighter whose state name holds "Charge" or "Fire" is read as attacking
// with energy.
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "fighters/Animation.h"
#include "fighters/EnergyBeam.h"
#include "fighters/EnergyBlast.h"
#include "statemachine/State.h"

namespace energyattack {
inline float Now() { return static_cast<float>(engine::Time::time()); }
// Seconds stamina does not regenerate after a firing.
inline constexpr float STAMINA_NO_REGEN_TIME = 3;
}  // namespace energyattack

template <typename T>
class ChargeBlast : public State<T> {
public:
    static inline const std::string ANIM = Animation::CHARGE_BLAST;
    std::string ToString() const override { return "ChargeBlast"; }
    void Start(T& source) override { source.Play(ANIM); }

protected:
    void Perform(T& /*source*/) override {}
};

template <typename T>
class ChargeBeam : public State<T> {
public:
    static inline const std::string ANIM = Animation::CHARGE_BEAM;
    std::string ToString() const override { return "ChargeBeam"; }
    void Start(T& source) override { source.Play(ANIM); }

protected:
    void Perform(T& /*source*/) override {}
};

template <typename T>
class FireBlast : public State<T> {
public:
    static inline const std::string ANIM = Animation::FIRE_BLAST;
    static constexpr float COOLDOWN = 4;

    std::string ToString() const override { return "FireBlast"; }

    void Start(T& source) override {
        source.Play(ANIM);
        // One blast per fighter: the earlier one goes, also when a kiai has sent it back.
        const std::vector<engine::Ref<EnergyBlast>> live = EnergyBlast::CURRENT_BLASTS;
        for (const engine::Ref<EnergyBlast>& ref : live) {
            EnergyBlast* blast = ref.get();
            if (blast && blast->originalOwner.get() == &source) blast->scene().Destroy(&blast->object());
        }
        EnergyBlast::SpawnSmallBlast(source);
        source.ki -= EnergyBlast::SMALL_BLAST_KI_COST;
        source.ReduceStamina(EnergyBlast::SMALL_BLAST_STAMINA_COST, energyattack::STAMINA_NO_REGEN_TIME);
        source.blastCooldownEndTime = energyattack::Now() + COOLDOWN;
        source.PlayVoiceSound(source.voice.tinyHa);
    }

protected:
    void Perform(T& /*source*/) override {}
};

// A firing state whose projectile is a beam object that runs its own phases; the state lasts as
// long as the beam, and leaving it early ends the beam in its explosion.
template <typename T>
class AbstractFireBeamState : public State<T> {
public:
    void Start(T& source) override {
        const EnergyBeam::Stats& stats = GetStats();
        source.ReduceStamina(static_cast<float>(stats.staminaCost), energyattack::STAMINA_NO_REGEN_TIME);
        source.ki -= stats.kiCost;
        ApplyCooldown(source, stats.cooldown);
        beam = SpawnEnergyBeam(source);
    }

    void CleanUp(T& source) override {
        State<T>::CleanUp(source);
        if (EnergyBeam* live = beam.get(); live && !live->HasExploded()) live->Explode();
    }

    bool IsDone(const T& /*source*/) const override {
        const EnergyBeam* live = beam.get();
        return !live || live->HasExploded();
    }

    virtual const EnergyBeam::Stats& GetStats() const = 0;
    virtual void ApplyCooldown(T& source, float cooldown) = 0;
    virtual EnergyBeam* SpawnEnergyBeam(T& source) = 0;

    // The beam of the latest activation; empty before the first.
    engine::Ref<EnergyBeam> beam;

protected:
    void Perform(T& /*source*/) override {}
};

template <typename T>
class FireBeam : public AbstractFireBeamState<T> {
public:
    std::string ToString() const override { return "FireBeam"; }
    const EnergyBeam::Stats& GetStats() const override { return EnergyBeam::BEAM; }
    void ApplyCooldown(T& source, float cooldown) override {
        source.beamCooldownEndTime = energyattack::Now() + cooldown;
    }
    EnergyBeam* SpawnEnergyBeam(T& source) override { return EnergyBeam::SpawnBeam(source); }
};

template <typename T>
class FireWave : public AbstractFireBeamState<T> {
public:
    std::string ToString() const override { return "FireWave"; }
    const EnergyBeam::Stats& GetStats() const override { return EnergyBeam::WAVE; }
    void ApplyCooldown(T& source, float cooldown) override {
        source.waveCooldownEndTime = energyattack::Now() + cooldown;
    }
    EnergyBeam* SpawnEnergyBeam(T& source) override { return EnergyBeam::SpawnWave(source); }
};
