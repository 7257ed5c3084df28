#pragma once
// A fighter of the opening cutscene: the hero, the street brawlers and the boss. Each is a whole
// enemy fighter (body, stats, blows that land as in a fight) with no will of its own: it stands
// idle until the cutscene gives it a move, and every move is a short chain of ordinary fighter
// states built for that one move.
#include <functional>
#include <memory>

#include "combat/Enemy.h"
#include "engine/Slots.h"

class IntroCutsceneEntity : public Enemy {
public:
    using OnDie = std::function<void()>;
    // Below this health the actor's aura goes.
    static constexpr float AURA_HEALTH = 80;
    // The gut punch's stance comes this long after the punch began; the beam charges this long.
    static constexpr float GUT_PUNCH_STANCE_TIME = 0.8f;
    static constexpr float BEAM_CHARGE_TIME = 0.5f;

    // Set: the actor turns like every enemy; cleared: like the player's body.
    bool invertLeftAndRight = true;
    // Run after the actor has died; may be empty.
    OnDie onDie;

    void Start() override;
    void FaceLeft() override;
    void FaceRight() override;
    void TakeAbsoluteDamage(Character* damageSource, float damage) override;
    void Die(Character* damageSource, float fatalDamage) override;
    // The street's fighters are no stage's: their deaths book no kill.
    bool CountsAsStageKill() const override { return false; }
    // An actor shows no health over his head (his bars are a fighting enemy's); he has a voice.
    void ListSlots(engine::SlotList& slots) const override {
        slots.Owner("IntroCutsceneEntity");
        slots.Add("voice", HasVoice());
    }

    // --- The moves. Each replaces the actor's machine at once with its own chain, cleaning up
    // the state that ran and counting the move as a state change (so a timed step measures from
    // the move). Stop leaves the actor idle without a machine.
    void Stop();
    void DoWalk(Move move, bool allowHurt = true);
    void DoBlock(bool allowHurt);
    void DoPunch();
    void DoKick();
    void DoPunchCombo();
    void DoWaveFistCombo();
    void DoShadowKick();
    void DoGutPunch();
    void DoPowerUp();
    void DoEnergyBeam();
    void DoEnergyWave();
    void DoKiai();
    // Keeps whatever the actor does.
    void DoThousandFang() {}

private:
    // Ends the state that ran and puts the chain starting at `first` in charge; with allowHurt a
    // hit in the first state leads to a hurt state with no way out.
    void Begin(const std::shared_ptr<States>& states, State<Enemy>& first, bool allowHurt);
    // A chain of states, each on to the next when its animation has played, ending in a stance.
    void Chain(std::vector<std::unique_ptr<State<Enemy>>> steps);
};
