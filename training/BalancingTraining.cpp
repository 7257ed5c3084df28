/*
 * Runs the balancing exercise: the player leans against a beam that tips faster as time goes on,
 * and ends in a kick and flight back or a fall. Train is the main routine: it sets the session up,
 * steps it once a frame until the beam tips or time is up, then plays the ending. A step turns
 * input, knocks and exhaustion into a force, the force into a balance from -1 to 1, and the
 * balance into the beam's angle. The balancing_ flag ties it together: CleanUp clears it, and the
 * routines check it after each wait and stop.
 */
#include "training/BalancingTraining.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "fighters/Animation.h"
#include "fighters/Player.h"
#include "kit/TapHandler.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"
#include "training/GymSensei.h"

namespace {

// A missing clip is skipped, so callers need to check the prefabs but not the single sound.
void PlayOn(Player& player, const engine::AudioClipPtr& clip, float volume) {
    if (clip) player.PlaySound(clip, volume, 1);
}

// Can be null, so callers test it before reaching for a sound or effect.
Prefabs* P() { return Prefabs::instance; }

// The 1.3 that both the drain and the tilt's growth take on past full difficulty.
float PastFull(float difficulty) { return difficulty > 1 ? 1.3f : 1.0f; }

}  // namespace

// --- The rules in numbers.

float BalancingTraining::SessionDuration(const Player& player) {
    // The easier length needs four things at once: the purchase, a mode not yet passed, gym
    // progress of at least 1, and a mode below the highest one started. A player in his highest
    // started mode gets the normal length.
    const bool easier = player.HasFlag(Player::Flag::BOUGHT_EASIER_FLOW) && !player.trainingModePassed &&
                        player.GetPowerProgressForGym() >= engine::Decimal(1) &&
                        static_cast<int>(player.trainingMode) < player.highestTrainingModeStarted;
    return easier ? EASIER_FLOW_DURATION : DURATION;
}

// The upper bounds belong to their own band: difficulty 0.5 is still in the second, 0.51 in the
// third. Up to 0.25 there is no knock, and MaybeKnock returns before asking.
BalancingTraining::Knock BalancingTraining::KnockFor(float d) {
    if (d <= 0.25f) return {};
    if (d <= 0.5f) return {0.12f, 2};
    if (d <= 0.75f) return {1.1f, 2};
    if (d <= 1) return {4.9f, 1.5f};
    return {8, 0.75f};
}

// Falls in a straight line from 8 at no progress to 1 at half progress, then stays at 1. Progress
// 0.25 gives 8 - 7 * 0.5 = 4.5.
float BalancingTraining::SpikeDamage(float progress) {
    if (progress < 0) return 8;
    return 8 - 7 * std::min(2 * progress, 1.0f);
}

// --- The spot's slots.

void BalancingTraining::Reset() {
    // The beam is levelled before the player is let go: he hangs under the rotator, so turning it
    // back also takes the tilt out of him.
    if (balanceUi) balanceUi->SetActive(false);
    LevelBeam();
    DetachPlayer();
    const bool spiked = Player::instance && Player::instance->trainingMode == TrainingMode::BALANCING_2;
    if (spikesLeft) spikesLeft->SetActive(spiked);
    if (spikesRight) spikesRight->SetActive(spiked);
    // This switches the whole object by mode, while PlayAnimation switches the renderer by pose;
    // the weights show when both are on.
    if (armWeights) armWeights->object().SetActive(spiked);
}

void BalancingTraining::CleanUp() {
    // Switched off mid-session (the gym rebuilt, the player gone elsewhere): the session's routine
    // ends at its next frame, so the player must not be left hanging on the beam or paused.
    if (!balancing_) return;
    // Cleared first, since this is what the suspended routine looks at when it wakes.
    balancing_ = false;
    // During an ending he is already detached, so the current player is used instead.
    Player* player = attached_ ? attached_.get() : Player::instance;
    LevelBeam();
    DetachPlayer();
    if (balanceUi) balanceUi->SetActive(false);
    if (armWeights) armWeights->SetEnabled(false);
    if (player) {
        if (lyingDown_) {
            player->StandUp();
            engine::Vec3 at = player->transform().position();
            // Lying down and sliding changed his height, so the standing height is put back; x and
            // z stay where he is.
            at.y = playerStartPos.y;
            player->transform().SetPosition(at);
        }
        player->Unpause();
    }
    lyingDown_ = false;
    if (Game* game = Game::instance) game->ShowControls();
}

// Pauses a player if there is one and reports true either way.
bool BalancingTraining::OverrideStateMachine() {
    if (Player* player = Player::instance) player->Pause();
    return true;
}

// --- The session.

engine::Routine BalancingTraining::Train() {
    Player* player = Player::instance;
    if (!player) co_return;
    // The routine sleeps between frames and the player can vanish meanwhile, so he is held by a
    // reference and tested after the wait.
    const engine::Ref<Player> held(player);
    PreTraining();
    while (balancing_ && held && currentBalance > -1 && currentBalance < 1 &&
           engine::Time::time() < startTime + duration) {
        MidTraining();
        co_await engine::NextFrame();
    }
    if (!balancing_ || !held) co_return;  // switched off: CleanUp has given him back
    const float elapsed = Elapsed();
    // Lasting the full time with no stamina left counts as a fall.
    const bool success = held->stamina > 0 && elapsed >= duration;
    co_await PostTraining(elapsed, success);
}

void BalancingTraining::HideTouchControls() {
    Game* game = Game::instance;
    if (!game) return;
    if (game->controllerMenuButton) game->controllerMenuButton->SetActive(false);
    if (game->controllerDpad) game->controllerDpad->SetActive(false);
}

// Expects a player, which Train has checked. It leaves the fields the step methods read, such as
// duration and startTime, set for the first frame.
void BalancingTraining::PreTraining() {
    Player& player = *Player::instance;
    balancing_ = true;
    if (balanceUi) balanceUi->SetActive(true);
    HideTouchControls();
    // A button still held from before the session must not count as a lean.
    if (TapHandler* input = TapHandler::instance) input->ReleaseAllButtons();
    player.Pause(true);

    // Taken before AttachPlayer moves him onto the beam. The flight back lands here, and the fall
    // and CleanUp use its height.
    playerStartPos = player.transform().position();
    AttachPlayer(player);

    PlayAnimation(Animation::BALANCEMIDDLE);
    player.DisableAura();
    player.CloseMouth();

    startTime = engine::Time::time();
    // Zero rather than the start time, so the first knock does not wait out an interval counted
    // from the session's start.
    lastKnockTime = 0;
    difficulty = 0;
    // The first experience tick comes one full tick period after the start.
    lastExpTime = startTime;
    bonusesGiven = 0;
    currentBalance = 0;

    duration = SessionDuration(player);
    if (secondsRemainingText) secondsRemainingText->text = std::to_string(static_cast<int>(duration));
    // Below half progress the beam starts with a tiny random push between -0.01 and 0.01; from
    // half progress on it starts without one.
    force = Progress() < 0.5f ? engine::Random::Range(-100.0f, 100.0f) / 100 * 0.01f : 0;
    engine::Log::Info("BalancingTraining: a " + std::to_string(static_cast<int>(duration)) + " s session begins");
}

// The order matters: difficulty feeds the force, the drain, the knocks and the tilt, so it comes
// first. Force and balance are settled before the angle and the pose are drawn from them.
void BalancingTraining::MidTraining() {
    HideTouchControls();
    // Something else may have unpaused him since the last frame, so the pause is put back.
    if (Player* player = attached_.get(); player && !player->IsPaused()) player->Pause(true);
    UpdateDifficulty();
    UpdateForce();
    DrainStamina();
    MaybeKnock();
    MaybeAddExp();
    ApplyForce();
    UpdateAngle();
    UpdateFrame();
    UpdateTimeRemaining();
}

// The subtraction is done in double and narrowed afterwards, which keeps small differences exact
// when the game clock is large.
float BalancingTraining::Elapsed() const { return static_cast<float>(engine::Time::time() - startTime); }

float BalancingTraining::Progress() const {
    return Player::instance ? Player::instance->GetPowerProgressForGym().ToSingle() : 0;
}

// Reaches 1 after 1.5 s at no progress and after the whole duration at progress 1. With a duration
// of 20, progress 0.5 gives 1.5 + 0.5 * 18.5 = 10.75 s. Beyond that point it goes on rising above
// 1.
void BalancingTraining::UpdateDifficulty() { difficulty = Elapsed() / (1.5f + Progress() * (duration - 1.5f)); }

// Moves the force, not the balance: negative is a lean to the left, positive to the right. Before
// LEAN_DELAY has passed the force stays as it is.
void BalancingTraining::UpdateForce() {
    Player* player = Player::instance;
    if (!player || Elapsed() < LEAN_DELAY) return;
    if (player->stamina <= 0) {
        force = currentBalance;  // too tired to lean: the beam runs away
        return;
    }
    const float rate = 0.5f + 15 * difficulty;
    // At difficulty 0 the force changes by 1 a second, at difficulty 1 by 31 a second, so a full
    // swing from -1 to 1 then takes about 0.06 s.
    const float step = 2 * rate * engine::Time::deltaTime();
    // Held, not just pressed: a key in its first frame does not lean yet. A wins over B.
    if (TapHandler::IsButton(TapHandler::GET_A_STATE, KeyState::DOWN)) {
        force = std::max(force - step, -1.0f);
    } else if (TapHandler::IsButton(TapHandler::GET_B_STATE, KeyState::DOWN)) {
        force = std::min(force + step, 1.0f);
    }
}

void BalancingTraining::DrainStamina() {
    Player* player = Player::instance;
    if (!player) return;
    const float m = 0.8f * difficulty * PastFull(difficulty);
    player->ReduceStamina((2.5f + std::abs(force) * 13.5f * m) * engine::Time::deltaTime(), NO_REGEN_SECONDS);
    if (player->stamina <= 0) {
        // An exhausted player on a level beam still falls off.
        if (currentBalance > -0.1f && currentBalance <= 0) {
            // Exactly zero goes to the left. From here UpdateForce copies the balance into the
            // force next frame, and the tilt feeds itself.
            currentBalance = -0.1f;
        } else if (currentBalance > 0 && currentBalance < 0.1f) {
            currentBalance = 0.1f;
        }
    }
}

void BalancingTraining::MaybeKnock() {
    Player* player = Player::instance;
    if (!player || player->stamina <= 0 || difficulty <= 0.25f) return;
    const Knock knock = KnockFor(difficulty);
    const double now = engine::Time::time();
    if (now - lastKnockTime < knock.interval) return;
    lastKnockTime = now;
    const float push = Game::Chance(50) ? -knock.size : knock.size;
    // The clamp limits a knock to a full lean, however large it is; the player can then work the
    // force back with the buttons.
    force = std::clamp(force + push, -1.0f, 1.0f);
}

// Pays steady ticks by the clock and up to four bonuses in order. One call gives one bonus at
// most, and bonusesGiven keeps a bonus from being paid twice.
void BalancingTraining::MaybeAddExp() {
    Player* player = Player::instance;
    if (!player) return;
    const double now = engine::Time::time();
    if (now - lastExpTime >= EXP_TICK_FREQUENCY && player->stamina >= 0) {
        lastExpTime = now;
        player->AddTrainingTicks(EXP_TICK_VALUE);
    }
    const float elapsed = Elapsed();
    if (bonusesGiven == 0 && elapsed >= 5) {
        AddBonusSecondsWorthOfExpTicks(1, "OK!");
    } else if (bonusesGiven == 1 && elapsed >= 10) {
        AddBonusSecondsWorthOfExpTicks(3, "GREAT!");
    } else if (bonusesGiven == 2 && elapsed >= 15) {
        AddBonusSecondsWorthOfExpTicks(6, "EXCELLENT!");
    } else if (bonusesGiven == 3 && elapsed >= 20) {
        AddBonusSecondsWorthOfExpTicks(10, "PERFECT!!");
    }
}

void BalancingTraining::AddBonusSecondsWorthOfExpTicks(float seconds, const std::string& word) {
    ++bonusesGiven;
    Player* player = Player::instance;
    // A bonus is worth that many seconds of steady ticks: a value of 2 each 0.5 s would make a 3
    // second bonus 12.
    const float ticks = EXP_TICK_VALUE.ToSingle() / EXP_TICK_FREQUENCY * seconds;
    if (player) player->AddTrainingTicks(engine::Decimal(ticks));
    engine::Log::Info("BalancingTraining: bonus " + word);
    if (bonusText) {
        bonusText->text = word;
        // The delayed callback gets its own reference to the text and no pointer to this
        // component, which may be gone by then.
        const engine::Ref<engine::Text> text = bonusText;
        Game::WaitAnd(BONUS_WORD_SECONDS, [text, word] {
            // A later bonus's word stays.
            if (text && text->text == word) text->text.clear();
        });
    }
    if (player && P()) PlayOn(*player, P()->smallTrainingVictorySound, 1);
}

void BalancingTraining::ApplyForce() {
    const float g = 0.75f * difficulty * PastFull(difficulty);
    // The further the beam is over, the harder it pulls. At difficulty 1 a balance of 0.4 adds 0.3
    // a second, so a force of -0.3 just holds it. At difficulty 2 the factor is 1.95, and past a
    // balance of about 0.51 even a full lean cannot.
    currentBalance += engine::Time::deltaTime() * (force + currentBalance * g);
}

void BalancingTraining::UpdateAngle() {
    // The sign is turned round: a balance of 0.5 gives minus half of TILT_DEGREES.
    if (rotator) rotator->transform().SetLocalRotation(-TILT_DEGREES * currentBalance);
}

// The pose follows the force and not the beam, with a dead zone of 0.1 either side. An exhausted
// player stays in the middle pose.
void BalancingTraining::UpdateFrame() {
    Player* player = Player::instance;
    if (!player) return;
    const std::string* pose = &Animation::BALANCEMIDDLE;
    if (player->stamina > 0) {
        if (force < -0.1f) {
            pose = &Animation::BALANCELEFT;
        } else if (force > 0.1f) {
            pose = &Animation::BALANCERIGHT;
        }
    }
    // Asked before PlayAnimation changes the intended animation, so the sound comes on a change of
    // pose and not on every frame.
    if (*pose != player->intendedAnimation && P()) PlayOn(*player, P()->wooshSound1, 0.25f);
    PlayAnimation(*pose);
}

void BalancingTraining::UpdateTimeRemaining() {
    Player* player = Player::instance;
    if (!secondsRemainingText || !player) return;
    if (player->stamina <= 0) {
        secondsRemainingText->text.clear();
        return;
    }
    // Rounded up, so 0.2 s left still reads 1.
    secondsRemainingText->text = std::to_string(static_cast<int>(std::ceil(duration - Elapsed())));
}

void BalancingTraining::PlayAnimation(const std::string& animation) {
    Player* player = Player::instance;
    if (!player) return;
    player->Play(animation);
    if (!armWeights) return;
    if (player->Sprite) {
        armWeights->transform().SetLocalScale(player->Sprite->transform().localScale());
        // Over every layer of his body, hair included.
        armWeights->sortingOrder = player->Sprite->sortingOrder + Paperdoll::FIRST_OVER_HAIR_LAYER;
    }
    // Stays -1 for an animation that is not a balancing pose, which hides the weights.
    int index = -1;
    if (animation == Animation::BALANCEMIDDLE) {
        index = 0;
    } else if (animation == Animation::BALANCELEFT) {
        index = 1;
    } else if (animation == Animation::BALANCERIGHT) {
        index = 2;
    }
    armWeights->SetEnabled(index >= 0);
    if (index >= 0 && index < static_cast<int>(armWeightSprites.size())) armWeights->sprite = armWeightSprites[index];
}

void BalancingTraining::UpdateSpikeStrips(engine::Object* strip, int falls) {
    if (!strip || spikeStripSprites.empty()) return;
    // A strip wears one step per three falls: 0 to 2 falls show the first look, 3 to 5 the second.
    // The last look stays from then on.
    const int index = std::min(falls / 3, static_cast<int>(spikeStripSprites.size()) - 1);
    for (engine::SpriteRenderer* r : strip->GetComponentsInChildren<engine::SpriteRenderer>(true)) {
        r->sprite = spikeStripSprites[index];
    }
}

// --- The beam and the player on it.

void BalancingTraining::LevelBeam() {
    if (rotator) rotator->transform().SetLocalRotation(0);
}

void BalancingTraining::AttachPlayer(Player& player) {
    // A second call would otherwise record the rotator as the parent to go back to.
    if (attached_.get() == &player) return;
    playerParent_ = player.transform().parent();
    // The transform is a plain pointer, so the reference to its object is kept beside it to tell
    // whether that parent still exists.
    playerParentObject_ = playerParent_ ? &playerParent_->object() : nullptr;
    attached_ = &player;
    if (playerAnchor) player.transform().SetPosition(playerAnchor->transform().position());
    if (rotator) player.transform().SetParent(&rotator->transform(), true);
}

void BalancingTraining::DetachPlayer() {
    Player* player = attached_.get();
    // Forgotten before anything else, so a repeated call finds nobody and returns.
    attached_ = {};
    if (!player) return;
    // Back under whatever held him before; a parent gone meanwhile leaves him at the top.
    engine::Transform* parent = playerParentObject_ ? playerParent_ : nullptr;
    player->transform().SetParent(parent, true);
    playerParent_ = nullptr;
    playerParentObject_ = {};
}

// --- The endings.

engine::Routine BalancingTraining::PostTraining(float, bool success) {
    Player* player = Player::instance;
    // Saved before the balance is reset, as its sign tells Fall which way he goes.
    const float tilt = currentBalance;
    currentBalance = 0;
    force = 0;
    LevelBeam();
    UpdateFrame();
    if (armWeights) armWeights->SetEnabled(false);
    engine::Log::Info(std::string("BalancingTraining: session ") + (success ? "survived" : "fallen off"));
    if (!player || !balancing_) co_return;
    if (success) {
        co_await Succeed(*player);
    } else {
        co_await Fall(*player, tilt);
    }
    // Cleared once the ending has run through, so a later CleanUp finds nothing to undo.
    balancing_ = false;
}

engine::Routine BalancingTraining::Succeed(Player& p) {
    const engine::Ref<Player> player(&p);
    if (secondsRemainingText) secondsRemainingText->text = "0";
    MaybeAddExp();  // the last bonus of a full session falls due here
    // True when he started to the left of the beam, or level with it. He kicks facing away from
    // that spot and then turns towards it for the flight.
    const bool side = playerStartPos.x <= player->transform().position().x;
    DetachPlayer();
    side ? player->FaceRight() : player->FaceLeft();
    player->PlayVoiceSound(player->voice.mediumHa);
    if (P()) PlayOn(*player, P()->wooshSound1, 1);
    player->Play(Animation::ATK_KICK);
    co_await engine::Seconds(0.8);
    if (!player || !balancing_) co_return;
    player->Play(Animation::IDLE);
    co_await engine::Seconds(0.12);
    if (!player || !balancing_) co_return;
    side ? player->FaceLeft() : player->FaceRight();
    co_await engine::Seconds(0.05);
    if (!player || !balancing_) co_return;
    if (P()) PlayOn(*player, P()->flightSound, 0.03f);
    player->Play(Animation::FLY_FAST);
    float t = 0;
    const engine::Vec3 from = player->transform().position();
    while (t < 1) {
        t += engine::Time::deltaTime() / FLIGHT_SECONDS;
        // The last step can carry t past 1; the clamp keeps him from overshooting the start.
        player->transform().SetPosition(engine::Vec3::Lerp(from, playerStartPos, std::clamp(t, 0.0f, 1.0f)));
        co_await engine::NextFrame();
        if (!player || !balancing_) co_return;
    }
    player->transform().SetPosition(playerStartPos);
    if (P()) PlayOn(*player, P()->footstepSound2, 0.5f);
    player->Play(Animation::IDLE);
    if (Game* game = Game::instance) game->ShowControls();
    player->Unpause();
    if (GymSensei* master = GymSensei::instance) master->TrainingSuccess();
    if (balanceUi) balanceUi->SetActive(false);
}

engine::Routine BalancingTraining::Fall(Player& p, float tilt) {
    const engine::Ref<Player> player(&p);
    if (balanceUi) balanceUi->SetActive(false);
    if (Game* game = Game::instance) game->HideControls();
    DetachPlayer();
    const bool toRight = tilt > 0;
    const float dir = toRight ? 1.0f : -1.0f;
    // Measured before he lies down, because the drop below is the height that pose takes off him.
    const float heightBefore = player->transform().position().y;
    player->transform().Translate({FALL_PUSH * dir, 0, 0});
    player->AssumeLyingDownPosition(toRight);
    lyingDown_ = true;
    float drop = heightBefore - player->transform().position().y;
    // When he faces the side he falls to, he comes to rest 5 higher: a drop of 12 becomes 7.
    if (player->IsFacingRight() == toRight) drop -= 5;
    if (P()) PlayOn(*player, P()->wooshSound1, 1);

    // The player is tested first, since the rest of the condition reads his position.
    while (player && balancing_ && player->transform().position().y > playerStartPos.y - drop) {
        const float dt = engine::Time::deltaTime();
        player->transform().Translate({SLIDE_SIDEWAYS_SPEED * dir * dt, -SLIDE_DOWN_SPEED * dt, 0});
        co_await engine::NextFrame();
    }
    if (!player || !balancing_) co_return;

    if (Game* game = Game::instance) game->Screenshake(0.25f, 0.3f);
    if (P()) PlayOn(*player, P()->hitHardSound2, 0.37f);
    // The strips are shown in the second balancing mode alone, so a fall in another mode costs no
    // health here.
    if (spikesLeft && spikesLeft->activeInHierarchy()) {
        (toRight ? spikeStripFallsRight : spikeStripFallsLeft) += 1;
        const float damage = SpikeDamage(Progress());
        // Health is raised beforehand where needed, so that taking the damage off leaves
        // SPIKE_HEALTH_FLOOR.
        if (player->health - damage <= SPIKE_HEALTH_FLOOR) player->health = damage + SPIKE_HEALTH_FLOOR;
        player->TakeAbsoluteDamage(player.get(), damage);
        engine::Log::Info("BalancingTraining: onto the spikes for " + engine::Decimal(damage).ToString());
        if (P() && P()->blood) {
            const engine::Vec3 at = player->transform().position();
            for (float dx : {-5.0f, 0.0f, 5.0f}) {
                engine::ParticleSystem* blood = P()->blood.Instantiate(scene());
                if (!blood) continue;
                blood->transform().SetPosition(at + engine::Vec3{dx, 7, 0});
                scene().Destroy(&blood->object(), blood->startLifetime);
            }
        }
        UpdateSpikeStrips(spikesLeft.get(), spikeStripFallsLeft);
        UpdateSpikeStrips(spikesRight.get(), spikeStripFallsRight);
    }

    // Fixed once, from where he landed, so the roll covers the same distance whatever the frame
    // rate, give or take the last step.
    const float target = player->transform().position().x + ROLL_DISTANCE * dir;
    const auto shortOfTarget = [&] {
        const float x = player->transform().position().x;
        return toRight ? x < target : x > target;
    };
    while (player && balancing_ && shortOfTarget()) {
        player->transform().Translate({ROLL_SPEED * dir * engine::Time::deltaTime(), 0, 0});
        co_await engine::NextFrame();
    }
    if (!player || !balancing_) co_return;

    player->PlayVoiceSound(player->voice.hurt);
    co_await engine::Seconds(1.5);
    if (!player || !balancing_) co_return;
    if (GymSensei* master = GymSensei::instance) master->TrainingFail();
    player->StandUp();
    // From here CleanUp no longer has to stand him up, though it would still unpause him if the
    // session were cut off during the last wait.
    lyingDown_ = false;
    player->Play(Animation::EXHAUSTED);
    engine::Vec3 at = player->transform().position();
    at.y = playerStartPos.y;
    player->transform().SetPosition(at);
    player->OpenMouth();
    co_await engine::Seconds(1.2);
    if (!player || !balancing_) co_return;
    player->CloseMouth();
    if (Game* game = Game::instance) game->ShowControls();
    player->Unpause();
}
