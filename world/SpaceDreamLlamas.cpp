// The dream's llama fights and the dash: each takes the llama or the player out of his normal
// behaviour with a small machine of move states (an override machine), waits for the move being
// taught while its tip shows, and hands both back. The lessons read the override machine's own
// state: the player's state name always answers for his normal machine.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "combat/CombatPrefabs.h"
#include "combat/CombatScreen.h"
#include "combat/Enemy.h"
#include "engine/Animator.h"
#include "engine/Collider2D.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "fighters/Animation.h"
#include "fighters/Aura.h"
#include "fighters/EnergyBeam.h"
#include "fighters/EnergyBlast.h"
#include "fighters/Player.h"
#include "kit/Jukebox.h"
#include "kit/Lang.h"
#include "kit/TapHandler.h"
#include "kit/VoiceManager.h"
#include "shell/CameraBoundaryPoint.h"
#include "shell/CutsceneBars.h"
#include "shell/FadeOut.h"
#include "shell/Game.h"
#include "shell/Parallax.h"
#include "shell/Prefabs.h"
#include "shell/Speak.h"
#include "shell/TipCanvas.h"
#include "statemachine/AnimationConditions.h"
#include "statemachine/ControlledPlayer.h"
#include "statemachine/Dodge.h"
#include "statemachine/EnemyConditions.h"
#include "statemachine/EnergyAttackStates.h"
#include "statemachine/FightConditions.h"
#include "statemachine/GenericAttackState.h"
#include "statemachine/GutBlenderCharge.h"
#include "statemachine/HurtState.h"
#include "statemachine/InputConditions.h"
#include "statemachine/LogicConditions.h"
#include "statemachine/ManagePowerUp.h"
#include "statemachine/MovingState.h"
#include "statemachine/PlayAndSay.h"
#include "statemachine/PoseStates.h"
#include "statemachine/PowerUpControllers.h"
#include "statemachine/TimingConditions.h"
#include "training/Sensei.h"
#include "world/DreamLines.h"
#include "world/DreamSphere.h"
#include "world/SpaceDreamBag.h"
#include "world/SpaceDreamController.h"

namespace {

using E = Enemy;
using P = Player;
using PlayerStates = StateGraph<Player>;
using EnemyStates = StateGraph<Enemy>;

// The llama's eyes and vomit sit a little higher on its body.
constexpr float VOMIT_RAISE = 4;
// Passed to the intro's range check: the llama keeps crying until the player comes this near, and
// only then starts to speak.
constexpr float INTRO_RANGE = 70;
// How far to the player's right the blast is frozen: with the player at x 100, it stops once its x
// is 132 or less.
constexpr float BLAST_PAUSE_AHEAD = 32;
// The dodge ends this far to the left of the llama: for a llama at x 200 the player lands at 186.
constexpr float DODGE_SHORT_OF_LLAMA = 14;
// The training llama's health is lifted back to this value whenever the fight's loop finds it
// lower.
constexpr float TRAINING_LLAMA_FLOOR = 50;
// Used in two ways: how close to the bag the player must walk before the sensei talks, and how far
// ahead of the player the bag or the next llama stands when there is nothing else to take a place
// from.
constexpr float SENSEI_TALKS_BEFORE_BAG = 40;
// The power-up scene splits this wait 0.4 to 0.6, so the bass sound falls 0.44 seconds in and the
// remaining 0.66 seconds follow it.
constexpr float KNOCKBACK_TIME = 1.1f;
constexpr float HEAD_RIGHT_OF_PLAYER = 18;
constexpr float BUBBLE_RIGHT_OF_HEAD = 44;
constexpr float DASH_PRESS_WINDOW = 0.35f;
// A double, because it is added to and compared with the engine's real-time clock.
constexpr double DASH_FALLBACK_SECONDS = 30;
constexpr float DASH_WALK = 145;
constexpr float STAMINA_BONUS_AFTER_TRAINING = 67;

using dreamlines::Intro;
using dreamlines::PlayerSound;
using dreamlines::PlayerX;

// The player as the type that carries the override machine. It can be null, so callers check it,
// and their waits treat a missing player as an end.
ControlledPlayer* ThePlayer() { return ControlledPlayer::instance; }

// Builds a condition of type C and returns it as the base pointer that MovesTo takes. T can't be
// deduced from the arguments, so both types are named at each call.
template <typename T, typename C, typename... Args>
ConditionPtr<T> Make(Args&&... args) {
    return std::make_shared<C>(std::forward<Args>(args)...);
}

ConditionPtr<P> Button(const TapHandler::KeyGetter& key, KeyState state) { return Make<P, IsButton<P>>(key, state); }

// A button pressed, or already held down: a press in the frame a lesson's tip opens can be
// taken by the tip's release of the on-screen buttons, and a held button must not be ignored.
ConditionPtr<P> PressedOrHeld(const TapHandler::KeyGetter& key) {
    return Make<P, Any<P>>(std::vector<ConditionPtr<P>>{Button(key, KeyState::PRESS), Button(key, KeyState::DOWN)});
}

// The override machine now in charge of the player is in that state.
bool PlayerIn(const State<Player>& state) {
    // States are compared by address, so the state must belong to the very graph the player was
    // given. With no player or no override the answer is false, which means that a wait for "not
    // in this state" also ends when the machine is gone.
    const ControlledPlayer* p = ThePlayer();
    const std::shared_ptr<ControlledPlayer::Machine> machine = p ? p->overrideMachine : nullptr;
    return machine && &machine->GetState() == &state;
}

// The same test by address for an enemy: a destroyed enemy, or one back in its normal behaviour,
// counts as being in no state.
bool EnemyIn(const engine::Ref<Enemy>& enemy, const State<Enemy>& state) {
    const std::shared_ptr<Enemy::Machine> machine = enemy ? enemy->controlOverrideMachine : nullptr;
    return machine && &machine->GetState() == &state;
}

// The first state must come from the same graph, since the machine takes over ownership of that
// graph. The change time is reset before the machine exists, so timed conditions don't count from
// an older state. No clean-up is called here on a machine being replaced; TakeFromPlayer does
// that.
void GivePlayer(std::shared_ptr<PlayerStates> states, State<Player>& first) {
    ControlledPlayer* p = ThePlayer();
    if (!p) return;
    p->lastStateChangeTime = static_cast<float>(engine::Time::time());
    p->overrideMachine = std::make_shared<ControlledPlayer::Machine>(*p, first, std::move(states));
}

// Gives the player back to his normal machine. The current state cleans up first, while the
// machine still exists, and the local pointer keeps the machine alive through that call. Without
// an override this does nothing.
void TakeFromPlayer() {
    if (ControlledPlayer* p = ThePlayer()) {
        if (const std::shared_ptr<ControlledPlayer::Machine> machine = p->overrideMachine) machine->GetState().CleanUp(*p);
        p->overrideMachine.reset();
    }
}

// The enemy's counterpart of GivePlayer, with the same rule that the first state belongs to the
// graph handed over.
void GiveEnemy(Enemy& enemy, std::shared_ptr<EnemyStates> states, State<Enemy>& first) {
    enemy.lastStateChangeTime = static_cast<float>(engine::Time::time());
    enemy.controlOverrideMachine = std::make_shared<Enemy::Machine>(enemy, first, std::move(states));
}

// The enemy's counterpart of TakeFromPlayer: the current state cleans up, then the override goes
// and the enemy's own behaviour takes over.
void TakeFromEnemy(Enemy& enemy) {
    if (const std::shared_ptr<Enemy::Machine> machine = enemy.controlOverrideMachine) machine->GetState().CleanUp(enemy);
    enemy.controlOverrideMachine.reset();
}

// A machine of one standing state: the fighter stands still.
void StandStill(Enemy& enemy) {
    auto states = std::make_shared<EnemyStates>();
    // The graph is passed as a copy and not moved, because the other argument still calls Add on
    // it and the order in which arguments are evaluated is not fixed.
    GiveEnemy(enemy, states, states->Add<Stance<E>>());
}

void SetColliderEnabled(Enemy& enemy, bool enabled) {
    if (auto* box = enemy.GetComponent<engine::BoxCollider2D>()) box->SetEnabled(enabled);
}

void CloseTip() {
    if (TipCanvas* tips = TipCanvas::instance) tips->CloseTip();
}

// Takes a pointer to a member so that a caller can name a tip without first checking for the
// canvas. Without a canvas the result is null.
engine::Object* Tip(engine::Ref<engine::Object> TipCanvas::*which) {
    return TipCanvas::instance ? (TipCanvas::instance->*which).get() : nullptr;
}

void ReleaseButtons() {
    if (TapHandler* taps = TapHandler::instance) taps->ReleaseAllButtons();
}

// The blast the llama fired, if one is still flying.
EnergyBlast* FlyingBlast() {
    // Takes the first entry that still exists, without asking who fired it. The gut blender lesson
    // can rely on that because the llama's intro destroys the blasts in the scene beforehand and
    // the player is paused while the llama fires.
    for (const engine::Ref<EnergyBlast>& blast : EnergyBlast::CURRENT_BLASTS) {
        if (blast) return blast.get();
    }
    return nullptr;
}

}  // namespace

// ===== The common parts ===========================================================================

Enemy* SpaceDreamController::SpawnLlama(const engine::Decimal& power) {
    // The dream's llamas come whatever enemies its stage record lists.
    if (CombatPrefabs* prefabs = CombatPrefabs::instance) prefabs->EnsureEnemyPrefabLoaded(Enemy::Type::LLAMA_1);
    Enemy* llama = SpawnEnemyOffScreen(Enemy::Type::LLAMA_1, power);
    if (!llama) return nullptr;
    if (engine::Object* vomit = llama->vomitAnchor.get()) {
        // The raise is added to the anchor's present height, so it must happen once per spawned
        // llama: a local y of 10 becomes 14, and a second pass would make it 18.
        const engine::Vec3 at = vomit->transform().localPosition();
        vomit->transform().SetLocalPosition({at.x, at.y + VOMIT_RAISE, at.z});
    }
    return llama;
}

// Runs the llama through cry, speech, cry and idle on an override machine, and watches that
// machine to time the tears, the bars and the player's pause. When it runs to its end the llama is
// back in its own behaviour with its collider on, and the player is unpaused. The reference and
// the key are taken by value because the routine outlives the caller's expression.
engine::Routine SpaceDreamController::WaitForLlamaIntro(engine::Ref<Enemy> llama, std::string introKey) {
    if (!llama) co_return;
    // The collider stays off through the intro and is switched on again as the last step.
    SetColliderEnabled(*llama, false);
    auto states = std::make_shared<EnemyStates>();
    auto& waiting = states->Add<AnimationState<E>>(Animation::CRY);
    auto& dialogue = states->Add<PlayAndSay<E>>(Animation::CRY, Animation::CRY, Animation::CRY, 1.2f, 0.0f,
                                                std::vector<std::string>{Intro(introKey)});
    auto& cry = states->Add<AnimationState<E>>(Animation::CRY);
    auto& after = states->Add<IdleState<E>>();
    // The first move waits for the player to come near, the second for the line to end, and the
    // third gives half a second of crying after it.
    waiting.MovesTo(dialogue, Make<E, PlayerInRange<E>>(INTRO_RANGE, false));
    dialogue.MovesTo(cry, Make<E, IsStateFinished<E>>());
    cry.MovesTo(after, Make<E, InStateFor<E>>(0.5f));
    // The local pointer also keeps the graph alive, so the state references used in the waits
    // below stay valid for as long as this routine runs.
    GiveEnemy(*llama, states, waiting);
    // Its machine never turns it: it faces the way the player comes from (an enemy's forward).
    llama->FaceRight();

    const engine::Ref<engine::Object> tears = lessons_.pieces().tearsEffect;
    if (tears) {
        tears->transform().SetPosition(llama->transform().position());
        tears->SetActive(true);
    }
    co_await engine::NextFrame();
    if (!llama) co_return;
    llama->Play(Animation::CRY);

    // The lambda points at locals of this routine, which live in its frame while it is suspended.
    // The llama may be destroyed during a wait, so each wait accepts that as an end and the code
    // checks it again afterwards.
    co_await engine::Until([l = &llama, d = &dialogue] { return !*l || EnemyIn(*l, *d); });
    if (!llama) co_return;
    // Shots already in the air are removed before the bars come up, so none lands during the
    // speech.
    for (EnergyBlast* blast : scene().FindComponents<EnergyBlast>()) scene().Destroy(&blast->object());
    if (CutsceneBars* bars = CutsceneBars::instance) bars->Show();
    // From the speech onwards the stats panel replaces the dream's interface; WaitForLlamaDeath
    // swaps the two back.
    shared.enableDreamUi = false;
    shared.enableStatsPanel = true;
    if (Player* p = Player::instance) p->Pause();

    co_await engine::Until([l = &llama, c = &cry] { return !*l || EnemyIn(*l, *c); });
    if (!llama) co_return;
    if (tears) tears->SetActive(false);

    co_await engine::Until([l = &llama, a = &after] { return !*l || EnemyIn(*l, *a); });
    // The bars and the pause are undone before the llama is checked, so they don't stay on if it
    // vanished during this last wait.
    if (CutsceneBars* bars = CutsceneBars::instance) bars->Hide();
    if (Player* p = Player::instance) p->Unpause();
    if (!llama) co_return;
    TakeFromEnemy(*llama);
    SetColliderEnabled(*llama, true);
}

// Holds back the dying llama's fade until its last words are spoken, then lets the fade finish and
// destroy the body. The player's condition is restored at the end, and also at once if the llama
// has already gone.
engine::Routine SpaceDreamController::WaitForLlamaDeath(engine::Ref<Enemy> llama, std::string deathKey) {
    // Being dead is not enough: the code below uses the fade component directly, so the wait lasts
    // until that has been added too.
    co_await engine::Until([l = &llama] { return !*l || ((*l)->isDead && (*l)->GetComponent<FadeOut>()); });
    if (!llama) {
        RestorePlayerCondition();
        co_return;
    }
    FadeOut* fade = llama->GetComponent<FadeOut>();
    // Stopping the fade keeps the body visible while the bubble speaks.
    fade->SetEnabled(false);
    llama->StopAllRoutines();
    shared.enableDreamUi = true;
    shared.enableStatsPanel = false;

    engine::Ref<Speak> bubble(Speak::Instantiate(*llama));
    if (bubble) {
        // The bubble outlives the body it speaks for.
        bubble->SetSource(nullptr);
        bubble->InstantSpeak(Intro(deathKey), true, VoiceManager::VoiceType::LLAMA);
    }
    // Without a bubble this wait ends immediately, and only the two-second pause remains.
    co_await engine::Until([b = &bubble] { return !*b || (*b)->IsDone(); });
    co_await engine::Seconds(2);
    if (llama) {
        // The component is looked up again because the llama may have gone during the waits. The
        // destroy flag is set before the fade resumes, so it is in place whenever the fade ends.
        if (FadeOut* last = llama->GetComponent<FadeOut>()) {
            last->DestroyOnFinish = true;
            last->SetEnabled(true);
        }
    }
    RestorePlayerCondition();
}

// Between the intro's end and the llama's death the fight runs on the llama's own behaviour; this
// routine only waits. If no llama could be spawned it returns without a fight.
engine::Routine SpaceDreamController::FightStandardLlama(engine::Decimal power, std::string introKey,
                                                         std::string deathKey) {
    const engine::Ref<Enemy> llama(SpawnLlama(power));
    if (!llama) co_return;
    co_await WaitForLlamaIntro(llama, introKey);
    co_await WaitForLlamaDeath(llama, deathKey);
}

// Lets a caller start the walk as a separate routine and still learn when it is done. The callback
// runs once, after the distance is covered, and may be empty.
engine::Routine SpaceDreamController::WaitForPlayerToMoveRightWithCallback(float distance,
                                                                           engine::Callback<void()> callback) {
    co_await WaitForPlayerToMoveRight(distance);
    if (callback) callback();
}

void SpaceDreamController::ArmTrigger(Speak& bubble, std::string word, std::function<void()> action) {
    // The action runs once: at the word, or, for a translated line that lacks it, when the line
    // ends, so no lesson waits on a word that never comes.
    auto fired = std::make_shared<bool>(false);
    auto once = [fired, action] {
        // The bubble and the watching routine share this flag. It is set before the action runs,
        // so the action can't be entered a second time, even from within itself.
        if (*fired) return;
        *fired = true;
        if (action) action();
    };
    bubble.triggerWord = std::move(word);
    bubble.triggerAction = once;
    StartRoutine(FireTriggerWhenDone(engine::Ref<Speak>(&bubble), fired, once));
}

engine::Routine SpaceDreamController::FireTriggerWhenDone(engine::Ref<Speak> bubble, std::shared_ptr<bool> fired,
                                                         engine::Callback<void()> action) {
    // Ends when the word has fired, the line is over or the bubble is gone. The action is then
    // called in each case; its own flag turns the call into nothing if the word came first.
    co_await engine::Until([b = &bubble, f = fired.get()] { return *f || !*b || (*b)->IsDone(); });
    action();
}

// ===== The gut blender ============================================================================

engine::Routine SpaceDreamController::DoGutBlenderLlama() {
    // The lesson is a chain of machines: the llama fires a single blast, the player gets one
    // machine for the dodge and another for the gut blender, and then both fighters return to
    // normal for the rest of the fight. The llama matches the player's power, or the dream's
    // default when there is no player.
    const engine::Ref<Enemy> llama(SpawnLlama(Player::instance ? Player::instance->powerLevel : DREAM_POWER));
    if (!llama) co_return;
    auto blastStates = std::make_shared<EnemyStates>();
    auto& charge = blastStates->Add<ChargeBlast<E>>();
    auto& fire = blastStates->Add<FireBlast<E>>();
    auto& idle = blastStates->Add<IdleState<E>>();
    auto& hurt = blastStates->Add<HurtState<E>>();
    auto& stance = blastStates->Add<Stance<E>>();
    // The llama charges for 0.09 seconds, fires, and rests when the animation ends. No move leads
    // back to the charge, so after this one blast it can only idle, be hurt and stand.
    charge.MovesTo(fire, Make<E, TimePassed<E>>(0.09f));
    fire.MovesTo(idle, Make<E, AnimFinito<E>>());
    idle.MovesTo(hurt, Make<E, IsHurt<E>>());
    hurt.MovesTo(stance, Make<E, IsStateFinished<E>>());

    co_await WaitForLlamaIntro(llama, "03_LLAMA1");
    if (!llama) co_return;
    // The intro has just unpaused the player, so he is paused again until the dodge is ready for
    // him.
    if (Player* p = Player::instance) p->Pause();
    GiveEnemy(*llama, blastStates, charge);
    // Reaching the idle state means that the firing animation is over, which is the moment to look
    // for the blast.
    co_await engine::Until([l = &llama, i = &idle] { return !*l || EnemyIn(*l, *i); });
    if (!llama) co_return;

    engine::Ref<EnergyBlast> blast(FlyingBlast());
    if (blast) {
        // The test is on the signed distance, so a blast that has already passed the player ends
        // the wait as well, as does one that no longer exists.
        co_await engine::Until(
            [b = &blast] { return !*b || (*b)->transform().position().x - PlayerX() <= BLAST_PAUSE_AHEAD; });
        if (!llama) co_return;
    }
    if (blast) {
        // With the blast frozen, the player can take as long as he needs for the double tap.
        blast->paused = true;
        auto dodgeStates = std::make_shared<PlayerStates>();
        auto& waitForDodge = dodgeStates->Add<Stance<P>>();
        const engine::Vec3 at = llama->transform().position();
        auto& dodge = dodgeStates->Add<Dodge<P>>(engine::Vec3{at.x - DODGE_SHORT_OF_LLAMA, at.y, at.z});
        auto& after = dodgeStates->Add<Stance<P>>();
        waitForDodge.MovesTo(
            dodge, Make<P, DidCombo<P>>(std::vector<TapHandler::KeyGetter>{TapHandler::GET_RIGHT_STATE,
                                                                             TapHandler::GET_RIGHT_STATE}));
        dodge.MovesTo(after, Make<P, IsStateFinished<P>>());
        GivePlayer(dodgeStates, waitForDodge);
        if (Player* p = Player::instance) p->Unpause();
        ShowTip(Tip(&TipCanvas::dodgeTip));
        // Leaving the waiting state means the double tap was made. The blast moves again only now,
        // when the dodge is under way.
        co_await engine::Until([w = &waitForDodge] { return !PlayerIn(*w); });
        if (!llama) co_return;
        CloseTip();
        if (blast) blast->paused = false;
        // Leaves time for the dodge before the gut blender's machine replaces this one.
        co_await engine::Seconds(1);
        if (!llama) co_return;
    } else {
        // Nothing to dodge: the lesson goes straight on to the gut blender.
        engine::Log::Warning("SpaceDreamController: no blast in flight; the dodge is skipped");
        if (Player* p = Player::instance) p->Unpause();
    }

    auto gutStates = std::make_shared<PlayerStates>();
    auto& waitForGutBlender = gutStates->Add<Stance<P>>();
    auto& chargeGutBlender = gutStates->Add<ChargeGutBlender<P>>();
    auto& gutBlender = gutStates->Adopt(GenericAttackState<P>::GutBlender(false));
    auto& gutBlenderFinished = gutStates->Add<Stance<P>>();
    waitForGutBlender.MovesTo(chargeGutBlender, PressedOrHeld(TapHandler::GET_A_STATE));
    // Letting go of the button before the charge is complete returns to the waiting state, so the
    // player can try again as often as he likes.
    chargeGutBlender.MovesTo(waitForGutBlender, Button(TapHandler::GET_A_STATE, KeyState::RELEASE));
    chargeGutBlender.MovesTo(gutBlender, Make<P, IsStateFinished<P>>());
    // The attack counts as finished 0.8 seconds after it starts.
    gutBlender.MovesTo(gutBlenderFinished, Make<P, TimePassed<P>>(0.8f));
    GivePlayer(gutStates, waitForGutBlender);
    ShowTip(Tip(&TipCanvas::gutBlenderTip));
    // If the blast is still flying it is frozen a second time while this tip is open.
    if (blast) blast->paused = true;
    // Both states have to be left, because an abandoned charge moves between them; testing only
    // the first would close the tip as soon as the button went down.
    co_await engine::Until(
        [w = &waitForGutBlender, c = &chargeGutBlender] { return !PlayerIn(*w) && !PlayerIn(*c); });
    if (!llama) co_return;
    CloseTip();
    if (blast) blast->paused = false;
    co_await engine::Until([f = &gutBlenderFinished] { return PlayerIn(*f) || !ThePlayer(); });
    if (!llama) co_return;
    TakeFromPlayer();
    // The llama stays on its blast machine until the hold on it is over. Only then is the override
    // taken away and its hurt time cleared, so it starts its normal fight afresh.
    co_await engine::Until([l = &llama] { return !*l || !(*l)->gutBlended; });
    if (!llama) co_return;
    TakeFromEnemy(*llama);
    llama->stopHurtinTime = 0;
    co_await WaitForLlamaDeath(llama, "04_LLAMA1_DEATH");
}

// ===== The burning llama ==========================================================================

engine::Routine SpaceDreamController::DoItBurnsLlamaFight() {
    // The trigger's closure can run after a wait in which the controller was destroyed, so it
    // captures this checked reference instead of a bare pointer.
    const engine::Ref<SpaceDreamController> self(this);
    const engine::Ref<Enemy> llama(SpawnLlama(Player::instance ? Player::instance->powerLevel : DREAM_POWER));
    if (!llama) co_return;
    // Started alongside instead of awaited, because this routine has to catch the speech bubble
    // while the intro is still running.
    engine::RoutineHandle intro = StartRoutine(WaitForLlamaIntro(llama, "07_LLAMA3"));
    engine::Ref<Speak> bubble;
    // Looks once per frame for the bubble. The loop also ends with the intro, so a llama that
    // never speaks doesn't hold it up.
    while (!bubble && intro.IsRunning()) {
        if (llama && llama->controlOverrideMachine) {
            // The intro's states are local to that routine, so the talking state is recognised by
            // its type; the intro's graph has just one of that kind.
            if (auto* say = dynamic_cast<PlayAndSay<E>*>(&llama->controlOverrideMachine->GetState())) {
                bubble = engine::Ref<Speak>(say->GetSpeak());
            }
        }
        if (bubble) break;
        co_await engine::NextFrame();
    }
    if (bubble) {
        self->ArmTrigger(*bubble, "BUUUURNS", [self, llama] {
            if (!self || !llama) return;
            // The sprites present at this moment are blackened first; the aura is activated after
            // that and given its own colours.
            for (engine::SpriteRenderer* sprite : llama->object().GetComponentsInChildren<engine::SpriteRenderer>()) {
                sprite->color = engine::Color::Black();
            }
            if (Aura* aura = llama->ActivateAura(Character::AuraType::REGULAR)) {
                // Colour channels run from 0 to 1, so values out of 255 are divided: 91 becomes
                // about 0.36, and an alpha of 215 about 0.84.
                aura->SetBackingColour({1, 91.0f / 255, 0, 215.0f / 255});
                aura->SetOutlineColour({1, 182.0f / 255, 0, 188.0f / 255});
            }
            const engine::AudioClipPtr& scream = self->lessons_.pieces().llamaScreamSound;
            if (scream) llama->PlaySound(scream, 1, 1);
            PlayerSound(self->scenery.scaryBassSound, 1);
            // The dream's song is switched off for the fight music and comes back when the llama
            // dies.
            if (self->scenery.singSongAudio) self->scenery.singSongAudio->object().SetActive(false);
            if (Jukebox* jukebox = Jukebox::instance) jukebox->Play(Jukebox::Song::TARGET_SIGHTED, false);
        });
    }
    co_await engine::Until([i = &intro] { return !i->IsRunning(); });
    // Waits for the death alone, so the music changes right away instead of after the fade and
    // last words that WaitForLlamaDeath handles.
    co_await engine::Until([l = &llama] { return !*l || (*l)->isDead; });
    if (Jukebox* jukebox = Jukebox::instance) jukebox->Stop();
    if (self->scenery.singSongAudio) self->scenery.singSongAudio->object().SetActive(true);
    co_await self->WaitForLlamaDeath(llama, "08_LLAMA3_DEATH");
}

// ===== The training llama =========================================================================

engine::Routine SpaceDreamController::DoTrainingLlamaFight(engine::Decimal llamaPower) {
    const engine::Ref<SpaceDreamController> self(this);
    shared.allowPlayerDeath = true;
    const engine::Ref<Enemy> llama(SpawnLlama(llamaPower));
    if (!llama) {
        shared.allowPlayerDeath = false;
        co_return;
    }
    co_await WaitForLlamaIntro(llama, "09_LLAMA4");
    // The llama cannot be beaten: the fight ends with the player down.
    while (Player::instance && !Player::instance->isDead) {
        if (llama && llama->health < TRAINING_LLAMA_FLOOR) llama->health = TRAINING_LLAMA_FLOOR;
        co_await engine::NextFrame();
    }
    self->shared.allowPlayerDeath = false;
    // The llama is put on a standing machine so that it stops fighting once the player is down.
    if (llama) StandStill(*llama);
    co_await engine::Seconds(1.75f);

    // Named first: a closure made inside a co_await expression is not safe with this compiler.
    std::function<void()> atPeak = [self, llama] {
        if (!self) return;
        if (SpaceDreamPunchingBag* bag = self->lessons_.pieces().punchingBag.get()) {
            bag->object().SetActive(true);
            const engine::Vec3 at = bag->transform().position();
            // The bag appears where the llama stood and keeps its own height and depth. The llama
            // is destroyed only after its position has been read.
            const float x = llama ? llama->transform().position().x : PlayerX() + SENSEI_TALKS_BEFORE_BAG;
            bag->transform().SetPosition({x, at.y, at.z});
        }
        if (llama) self->scene().Destroy(&llama->object());
        self->DestroyAll<DreamSphere>();
    };
    co_await self->DoWhiteFlash(atPeak);
    co_await engine::Seconds(1.5f);

    if (Player* p = Player::instance) {
        p->StandUp();
        if (Game* game = Game::instance; game && game->cameraParallax) game->cameraParallax->maintainY = false;
        p->Play(IdleState<P>::EXHAUSTED_ANIM);
        p->OpenMouth();
    }
    co_await engine::Seconds(1);
    if (Player* p = Player::instance) {
        p->Play(IdleState<P>::IDLE_ANIM);
        p->CloseMouth();
        // Condition, death flag and hurt time are put right before the unpause, so control returns
        // to a living fighter.
        self->RestorePlayerCondition();
        p->isDead = false;
        p->stopHurtinTime = 0;
        p->Unpause();
        // The bonus is read, changed in one field and written back, which keeps its other values.
        RelicBonusData bonus = p->GetBonusData();
        bonus.staminaBonusPercent = STAMINA_BONUS_AFTER_TRAINING;
        p->SetBonusData(bonus);
    }
    if (Game* game = Game::instance) game->ShowUI();
    self->EnableDontGoLeftObstacle(25);

    const engine::Ref<SpaceDreamPunchingBag> bag = self->lessons_.pieces().punchingBag;
    if (bag) {
        // With the bag at x 300, the sensei speaks once the player reaches 260.
        co_await engine::Until(
            [b = &bag] { return !*b || PlayerX() >= (*b)->transform().position().x - SENSEI_TALKS_BEFORE_BAG; });
    }
    if (Sensei* ghost = self->lessons_.pieces().senseiGhost.get()) ghost->Talk(Lang::File::INTRO, true, {"10_SENSEI"});
    if (bag) {
        // The sensei's talk is not waited for; the bag alone decides when the training ends.
        co_await engine::Until([b = &bag] { return !*b || (*b)->done; });
    } else {
        engine::Log::Warning("SpaceDreamController: the dream has no bag; its training is skipped");
    }
    if (Player* p = Player::instance) p->Pause();
    self->DestroyAll<EnergyBeam>();
    // Walks a copy of the list, so the live one may change while the blasts are being destroyed.
    for (const engine::Ref<EnergyBlast>& blast : std::vector<engine::Ref<EnergyBlast>>(EnergyBlast::CURRENT_BLASTS)) {
        if (blast) self->scene().Destroy(&blast->object());
    }
    if (Player* p = Player::instance) p->exp = 0;
    co_await engine::Seconds(1.5f);
    // The power-up is announced here and taught by the next fight.
    if (Player* p = Player::instance) {
        p->LearnSkill(Character::Skill::POWER_UP);
        p->skills.erase(Character::Skill::POWER_UP);
    }
    co_await engine::Seconds(3.25f);
}

// ===== The power-up ===============================================================================

engine::Routine SpaceDreamController::DoPowerUpLlamaFight(engine::Decimal llamaPower) {
    const engine::Ref<SpaceDreamController> self(this);
    // Shared with the flash, which runs as its own routine.
    struct Peak {
        bool peaked = false;
        engine::Ref<Enemy> llama;
    };
    auto peak = std::make_shared<Peak>();
    const auto atPeak = [self, llamaPower, peak] {
        if (!self) return;
        if (Player* p = Player::instance) {
            self->RestorePlayerCondition();
            p->UpdateBloodiness();
            p->Play(Stance<P>::STANCE_ANIM);
        }
        CameraBoundaryPoint::CancelActiveBoundaryPoint();
        if (Game* game = Game::instance) game->EnableParallax();
        // The llama takes over the bag's place; without a bag it stands 40 ahead of the player.
        float x = PlayerX() + SENSEI_TALKS_BEFORE_BAG;
        if (SpaceDreamPunchingBag* bag = self->lessons_.pieces().punchingBag.get()) {
            x = bag->transform().position().x;
            bag->object().SetActive(false);
        }
        if (Enemy* spawned = self->SpawnLlama(llamaPower)) {
            // Invincible, without health bars and standing still: the bars return when the
            // power-up starts, the rest is undone when it is finished.
            spawned->invincible = true;
            const engine::Vec3 at = spawned->transform().position();
            spawned->transform().SetPosition({x, at.y, at.z});
            spawned->SetHealthBarsActive(false);
            StandStill(*spawned);
            peak->llama = engine::Ref<Enemy>(spawned);
        }
        // Set last, so the waiting routine finds the llama already stored. It is set after a
        // failed spawn too, and the routine then leaves instead of waiting for ever.
        peak->peaked = true;
    };
    // Not awaited: the scene goes on from the flash's peak while the white is still fading.
    StartRoutine(DoWhiteFlash(atPeak));
    co_await engine::Until([p = peak.get()] { return p->peaked; });
    const engine::Ref<Enemy> llama = peak->llama;
    if (!llama) co_return;

    if (Player* p = Player::instance) {
        p->Play(Animation::HURT);
        if (Prefabs::instance) PlayerSound(Prefabs::instance->wooshSound2, 1);
        p->DoKnockback(llama->transform().position(), KNOCKBACK_TIME);
    }
    co_await engine::Seconds(0.4f * KNOCKBACK_TIME);
    PlayerSound(self->scenery.scaryBassSound, 1);
    co_await engine::Seconds(0.6f * KNOCKBACK_TIME);
    if (Player* p = Player::instance) {
        p->Play(IdleState<P>::EXHAUSTED_ANIM);
        p->OpenMouth();
    }
    co_await engine::Seconds(2);

    const engine::Ref<engine::SpriteRenderer> head = self->lessons_.pieces().frontFacingQzbr;
    if (head) {
        const engine::Vec3 at = head->transform().position();
        // With the player at x 100, the head appears at 118 and its bubble 44 further on, at 162.
        head->transform().SetPosition({PlayerX() + HEAD_RIGHT_OF_PLAYER, at.y, at.z});
        head->object().SetActive(true);
    }
    co_await engine::Seconds(0.4f);
    PlayerSound(self->scenery.qzbrShockwaveSound, 1);
    co_await engine::Seconds(0.7f);
    auto powerTriggerReached = std::make_shared<bool>(false);
    auto reachPower = [self, powerTriggerReached] {
        if (self) PlayerSound(self->scenery.scaryBassSound, 1);
        *powerTriggerReached = true;
    };
    engine::Ref<Speak> bubble(Speak::Instantiate());
    if (bubble) {
        const engine::Vec3 headAt = head ? head->transform().position() : engine::Vec3{PlayerX(), 0, 0};
        bubble->transform().SetPosition({headAt.x + BUBBLE_RIGHT_OF_HEAD, headAt.y, headAt.z});
    }
    if (head) {
        if (auto* animator = head->object().GetComponent<engine::Animator>()) animator->Play("Talk");
    }
    PlayerSound(self->lessons_.pieces().youNeedMorePowerSound, 0.75f);
    if (bubble) {
        // ArmTrigger also fires when the line ends, so the wait below is released even if the word
        // never appears. With no bubble at all the action is called directly.
        self->ArmTrigger(*bubble, "POWWEEEEER", reachPower);
        self->StartRoutine(dreamlines::SpeakIntro(*bubble, "12_QZBR", true, VoiceManager::VoiceType::NONE));
    } else {
        reachPower();
    }
    co_await engine::Until([f = powerTriggerReached.get()] { return *f; });
    co_await engine::Seconds(1.5f);
    if (head) {
        if (auto* animator = head->object().GetComponent<engine::Animator>()) {
            // The animator is stopped before the sprite is swapped, so it can't put a talking
            // frame back over the grin.
            animator->speed = 0;
            animator->SetEnabled(false);
        }
        if (self->lessons_.pieces().frontFacingQzbrGrin) head->sprite = self->lessons_.pieces().frontFacingQzbrGrin;
    }

    ControlledPlayer* player = ThePlayer();
    if (!player || !llama) co_return;
    const engine::Decimal desired = POWER_AFTER_POWERING_UP;
    PowerUpConfig step;
    // The gain is whatever is missing from the target: with a base of 40 and a target of 100 it
    // would be 60.
    step.flatPowerGain = desired - player->basePowerLevel;
    step.animation = PowerUpConfig::HIGH_POWER_UP_ANIM;
    step.isTransformation = false;
    step.haaaText = "HAAAAAAAAAA!";
    step.haaaColor = "#AFFFF2";
    step.haaaSize = 36;
    step.haaaShake = 0.25f;
    step.rubbleSpeed = 40;
    step.openMouth = false;
    step.controller = std::make_shared<BasicPowerUpAuraController<Character>>(false);
    step.groupIndex = 0;
    step.groupLeader = true;
    step.overridePriors = false;
    step.haSoundGetter = PowerUpConfig::VoiceField(&Voice::powerUp3);

    auto states = std::make_shared<PlayerStates>();
    auto& ready = states->Add<Stance<P>>();
    auto& block = states->Add<Block<P>>();
    auto& powerUpState = states->Add<ManagePowerUp<P>>(ManagePowerUp<P>::Chain{step});
    auto& finished = states->Add<Stance<P>>();
    ready.MovesTo(block, PressedOrHeld(TapHandler::GET_B_STATE));
    // NONE is accepted beside RELEASE, so the block also ends if the moment of release was missed.
    block.MovesTo(ready, Make<P, Any<P>>(std::vector<ConditionPtr<P>>{Button(TapHandler::GET_B_STATE, KeyState::RELEASE),
                                                                       Button(TapHandler::GET_B_STATE, KeyState::NONE)}));
    block.MovesTo(powerUpState, Make<P, IsMovePressed<P>>(Character::Move::FORWARD));
    powerUpState.MovesTo(finished, Make<P, IsStateFinished<P>>());
    GivePlayer(states, ready);
    player->Unpause();
    // The skill and a limit of one power-up are lent for this lesson; both are withdrawn when it
    // is finished.
    player->skills.insert(Character::Skill::POWER_UP);
    player->CloseMouth();
    player->powerUpLimit = 1;
    self->shared.allowPlayerAura = true;
    self->ShowTip(Tip(&TipCanvas::powerUpTip));

    co_await engine::Until([s = &powerUpState] { return PlayerIn(*s) || !ThePlayer(); });
    CloseTip();
    if (llama) llama->SetHealthBarsActive(true);
    co_await engine::Until([f = &finished] { return PlayerIn(*f) || !ThePlayer(); });
    self->StartRoutine(self->SoarFakeQZBRAway());
    if (ControlledPlayer* p = ThePlayer()) {
        // Both powers are set to the target directly, so the result doesn't depend on what the
        // power-up added.
        p->powerLevel = desired;
        p->basePowerLevel = desired;
        p->powerUpLimit = 0;
        p->skills.erase(Character::Skill::POWER_UP);
    }
    // The buttons held for the block and the forward press are let go before the normal machine
    // returns, so they don't act as fresh input there.
    ReleaseButtons();
    TakeFromPlayer();
    if (!llama) co_return;
    TakeFromEnemy(*llama);
    // With the override gone the llama starts out blocking, and only now can it be hurt.
    llama->desiredBehaviour = Enemy::BehaviourState::BLOCK;
    llama->invincible = false;
    co_await self->WaitForLlamaDeath(llama, "11_LLAMA4_DEATH");
}

// ===== The dash ===================================================================================

engine::Routine SpaceDreamController::DoDashThroughEnemies() {
    const engine::Ref<SpaceDreamController> self(this);
    auto states = std::make_shared<PlayerStates>();
    auto& ready = states->Add<Stance<P>>();
    auto& superDash = states->Add<MovingState<P>>();
    ready.MovesTo(superDash, Make<P, DidCombo<P>>(DASH_PRESS_WINDOW,
                                                  std::vector<TapHandler::KeyGetter>{TapHandler::GET_RIGHT_STATE,
                                                                                     TapHandler::GET_RIGHT_STATE,
                                                                                     TapHandler::GET_RIGHT_STATE}));
    if (Player* p = Player::instance) {
        p->skills.insert(Character::Skill::DASH);
        p->skills.insert(Character::Skill::SUPER_DASH);
    }
    // A fighter who came back with the price already in hand may wake up from here on.
    purse_.UpdatePanel();
    GivePlayer(states, ready);
    ShowTip(Tip(&TipCanvas::dashTip));

    // Without the triple tap the dash starts by itself after a while.
    const double proceedAt = engine::Time::realtimeSinceStartup() + DASH_FALLBACK_SECONDS;
    // A missing player also counts as not dashing, so the time limit is what ends the loop in that
    // case.
    while (!PlayerIn(superDash)) {
        if (engine::Time::realtimeSinceStartup() > proceedAt) {
            co_await engine::NextFrame();
            break;
        }
        co_await engine::NextFrame();
    }
    // Set after the lesson's machine is gone (its clean-up stops every movement); a right key
    // held keeps it going, as any super dash does.
    TakeFromPlayer();
    CloseTip();
    if (Player* p = Player::instance) p->movement = Character::Move::SUPER_FAST;

    bool first = true;
    while (!self->shared.pressedWakeUp) {
        co_await self->FightStandardDreamscapeSpirit();
        if (first) {
            // Done once, after the first spirit only; in later rounds the player's held buttons
            // are left alone.
            ReleaseButtons();
            first = false;
        }
        if (self->shared.pressedWakeUp) break;
        // Each round has its own flag, held by the callback as well, so a walk still running when
        // the player wakes has somewhere valid to write.
        auto walked = std::make_shared<bool>(false);
        const auto walkedFar = [walked] { *walked = true; };
        self->StartRoutine(self->WaitForPlayerToMoveRightWithCallback(DASH_WALK, walkedFar));
        // The next spirit comes after a walk of 145, unless the player chooses to wake first,
        // which ends the wait at once.
        co_await engine::Until([s = &self, w = walked.get()] { return !*s || *w || (*s)->shared.pressedWakeUp; });
    }
}
