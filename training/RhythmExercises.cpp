/*
 * Turns text tables into the button sequences of six rhythm exercises and moves the player, a
 * weight or a ball along with the session. PreTraining sets the opening pose, MidTraining picks a
 * height or ball size from movementIndex and moveIndex, and PostTraining is a routine that plays
 * the ending. The Reset overrides run the base reset first and then undo or rebuild what the
 * exercise changed. Methods look up Player::instance afresh and do without the player's part when
 * it is null. What must survive between calls, such as the docked flag, the current weight or the
 * ball, is kept in the exercise object.
 */
#include "training/RhythmExercises.h"

#include <sstream>
#include <vector>

#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/Slots.h"
#include "fighters/EnergyBeam.h"
#include "fighters/EnergyBlast.h"
#include "fighters/Player.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"
#include "shell/AchievementEvents.h"

namespace {

using Table = RhythmTraining::Table;
using ButtonType = RhythmButton::ButtonType;
using Speed = RhythmButton::Speed;

// A table written as the exercises are designed: one line per movement, moves separated by ";",
// the buttons of a move joined by "+", each a key and a speed ("A slow").
Table ParseTable(std::initializer_list<const char*> rows) {
    // Splits each row three times: by ";" into moves, by "+" into buttons, by whitespace into key
    // and speed. "A slow; B normal + X fast" becomes one movement of two moves, the first with one
    // button and the second with two.
    Table table;
    for (const char* row : rows) {
        RhythmButton::Movement movement;
        std::stringstream moves(row);
        std::string moveText;
        while (std::getline(moves, moveText, ';')) {
            RhythmButton::Move move;
            std::stringstream buttons(moveText);
            std::string buttonText;
            while (std::getline(buttons, buttonText, '+')) {
                std::stringstream words(buttonText);
                std::string key, speed;
                // Extraction with >> skips leading blanks, so the spaces left around ";" and "+"
                // by the splitting do no harm.
                words >> key >> speed;
                // There is no error path: a key other than L, R, B or X is read as A, and below a
                // speed other than "fast" or "normal" is read as slow. A typo in a table therefore
                // changes the exercise silently.
                const ButtonType type = key == "L"   ? ButtonType::L
                                        : key == "R" ? ButtonType::R
                                        : key == "B" ? ButtonType::B
                                        : key == "X" ? ButtonType::X
                                                     : ButtonType::A;
                const Speed s = speed == "fast" ? Speed::FAST : speed == "normal" ? Speed::NORMAL : Speed::SLOW;
                move.emplace_back(type, s);
            }
            movement.push_back(std::move(move));
        }
        table.push_back(std::move(movement));
    }
    return table;
}

Player* ThePlayer() { return Player::instance; }

// Lets a PostTraining with nothing to show return a routine that ends after one frame, without
// being a coroutine itself.
engine::Routine OneFrame() { co_await engine::NextFrame(); }

}  // namespace

// --- Napping.

Table NapTraining::GetMoves() {
    return ParseTable({
        "A slow; B normal; X fast; A slow + B slow + X slow",
        "A slow + A slow; B normal + B normal; X fast + X fast; A slow + B slow + X slow",
        "A normal + B slow; B normal + X slow; X normal + A slow; A normal + B normal + X normal",
        "A slow + B normal; B slow + X normal; X slow + A normal; A normal + B normal + X normal",
        "A slow + B normal + X fast; B slow + X normal + A fast; X slow + A normal + B fast; A fast + B normal + X slow",
        "A slow + A normal + A fast; B slow + B normal + B fast; X slow + X normal + X fast; A fast + X slow + B normal",
    });
}

// Adds to the local values, so each call shifts the transform further. It must be matched by
// exactly one RemoveOffsets: a local position of (0, 0) goes to (5.5, -9) and back.
void NapTraining::ApplyOffsets(engine::Transform& t) {
    t.SetLocalRotation(t.localRotation() + ROTATION);
    t.SetLocalPosition(t.localPosition() + OFFSET);
}

// The rotation is set outright to the saved world value, while the position is undone by
// subtraction. Running this twice would leave the rotation right but the position off by one
// OFFSET.
void NapTraining::RemoveOffsets(engine::Transform& t) const {
    t.SetRotation(originalRotation);
    t.SetLocalPosition(t.localPosition() - OFFSET);
}

void NapTraining::PreTraining() {
    Player* player = ThePlayer();
    if (!player) return;
    // Tells Reset that there are offsets to take back. It is set only once a player has been
    // found, so a session without one leaves nothing to undo.
    isPlayerDocked = true;
    player->DisableAura();
    player->Play("Lying_Down");
    // Read before the offsets are applied; taken afterwards it could already contain the -90 turn,
    // and Reset would then restore the lying pose.
    originalRotation = player->transform().rotation();
    player->DoForAllAnimators([](engine::Animator& a) { ApplyOffsets(a.transform()); });
}

engine::Routine NapTraining::PostTraining(bool) { return OneFrame(); }

void NapTraining::Reset() {
    RhythmTraining::Reset();
    // A reset with no docked player must stop here, or OFFSET would be subtracted from animators
    // that never received it.
    if (!isPlayerDocked) return;
    isPlayerDocked = false;
    if (Player* player = ThePlayer()) {
        player->Play("Idle");
        player->DoForAllAnimators([this](engine::Animator& a) { RemoveOffsets(a.transform()); });
    }
}

// --- Slapping the water.

Table SlappingWaterTraining::GetMoves() {
    return ParseTable({
        "A slow; B slow; A normal; B normal; A fast; B fast",
        "A slow; B slow; A normal; B normal; A fast; B fast",
        "A fast + A normal + A slow; B fast + B normal + B slow; A fast + A fast; B fast + B fast; A fast + A normal + A slow",
        "A fast + B normal + A slow; B fast + A normal + B slow; A fast + B fast; B fast + A fast; A fast + B normal + A slow",
        "A fast; A fast + B fast + A fast; B fast; B fast + A fast + B fast; A fast; B slow; A fast + A fast + B fast",
    });
}

void SlappingWaterTraining::PreTraining() {
    Player* player = ThePlayer();
    if (!player) return;
    isPlayerDocked = true;
    // Saved before the move to the trough, because Reset puts the player back at exactly this
    // position.
    playerOriginalPosition = player->transform().position();
    // At the trough, standing where he stood: the trough lies on the floor, while a fighter
    // stands with his middle above it, so its height would sink him into the floor.
    if (waterTrough) {
        const engine::Vec3 at = playerOriginalPosition;
        player->transform().SetPosition({waterTrough->transform().position().x, at.y, at.z});
    }
    player->Play("SlapWaterIdle");
}

engine::Routine SlappingWaterTraining::PostTraining(bool) { return OneFrame(); }

void SlappingWaterTraining::Reset() {
    RhythmTraining::Reset();
    if (!isPlayerDocked) return;
    isPlayerDocked = false;
    // Back where he stood before the session: the spot starts the next one by itself, so any
    // step aside here would add up session by session and walk him off the spot.
    if (Player* player = ThePlayer()) player->transform().SetPosition(playerOriginalPosition);
}

void SlappingWaterTraining::CleanUp() { RhythmTraining::CleanUp(); }

// Adds an arm swing to the base handling when a button was hit. A is the left arm; every other
// type swings the right, and the tables here use only A and B.
void SlappingWaterTraining::OnButtonPopped(Result result, RhythmButton* button) {
    // Sampled before the base handler runs, so the slap depends on the session as it stood when
    // the button popped and not on what the handler leaves behind.
    const bool scored = isTraining && currentButtons;
    RhythmTraining::OnButtonPopped(result, button);
    if (scored && result != Result::MISS && button) SwingArmDown(button->config.type == ButtonType::A, result);
}

// A wrong A or B still swings its arm, judged as REALLY_EARLY so that it makes the full splash.
// Other keys have no arm and cause no slap.
void SlappingWaterTraining::OnPlayerPressedWrongButton(ButtonType type) {
    RhythmTraining::OnPlayerPressedWrongButton(type);
    if (type == ButtonType::A || type == ButtonType::B) SwingArmDown(type == ButtonType::A, Result::REALLY_EARLY);
}

void SlappingWaterTraining::SwingArmDown(bool isLeftArm, Result result) {
    StartRoutine(SwingArmDownRoutine(isLeftArm, result));
}

// One slap in three steps: swing and voice at once, water effect and impact sound after
// slapDuration, idle pose after slapPause. With the default times the impact comes at 0.2 s and
// the idle pose at 0.35 s. The player is looked up again after each wait, since he may have gone
// in the meantime.
engine::Routine SlappingWaterTraining::SwingArmDownRoutine(bool isLeftArm, Result result) {
    ++slapsRunning;
    engine::Ref<engine::SpriteRenderer> trough;
    if (waterTrough) trough = waterTrough->object().GetComponent<engine::SpriteRenderer>();
    if (trough) trough->sortingOrder = TROUGH_ORDER_SLAPPING;
    Prefabs* prefabs = Prefabs::instance;
    if (Player* player = ThePlayer()) {
        player->Play(isLeftArm ? "SlapWaterLeft" : "SlapWaterRight");
        player->PlayVoiceSound(player->voice.tinyHa);
        if (prefabs) player->PlaySound(isLeftArm ? prefabs->wooshSound1 : prefabs->wooshSound2, 0.5f, 1);
    }
    co_await engine::Seconds(slapDuration);
    SpawnSplashEffect(isLeftArm, result);
    if (Player* player = ThePlayer(); player && prefabs) {
        // ALMOST and PERFECT share the slap sound; earlier results get the splash sound, at a
        // slightly higher volume.
        const bool clean = result == Result::ALMOST || result == Result::PERFECT;
        player->PlaySound(clean ? prefabs->waveFistSlapSound : prefabs->waveFistSplashSound, clean ? 0.11f : 0.14f, 1);
    }
    co_await engine::Seconds(slapPause);
    if (trough) trough->sortingOrder = TROUGH_ORDER_IDLE;
    if (Player* player = ThePlayer()) player->Play("SlapWaterIdle");
    --slapsRunning;
}

// The better the timing, the less the water moves: PERFECT leaves it still, ALMOST only ripples
// the trough, and earlier results add a particle splash to the ripple.
void SlappingWaterTraining::SpawnSplashEffect(bool isLeftArm, Result result) {
    if (result == Result::PERFECT) return;
    if (result != Result::ALMOST) {
        // The splash goes to the side opposite the arm: the left arm plays splashToRight.
        const engine::Ref<engine::ParticleSystem>& splash = isLeftArm ? splashToRight : splashToLeft;
        if (splash) splash->Play();
    }
    if (waterTrough) waterTrough->Play("WaterTroughRipple");
}

// --- Lifting the weight.

Table WeightTraining::GetMoves() {
    return ParseTable({
        "A slow; B slow; A normal; B normal; A fast + A normal + A slow",
        "B slow; A slow; B normal; A normal; B fast + B normal + B slow",
        "A slow; A slow; B normal; B normal; A fast + B normal + A slow",
        "B slow + B slow; A slow + A slow; B slow + B slow; A slow + A slow; A fast + A normal + A slow; B fast + B normal + B slow",
        "X fast; X fast; A fast + B normal + A slow; B normal; B normal; B fast + B fast + B fast",
    });
}

int WeightTraining::HeightForMove(int move) {
    if (move == 2 || move == 3) return 2;
    if (move == 4 || move == 5) return 3;
    if (move == 6) return 4;
    return 1;
}

namespace {
// True only in the WEIGHT_LIFTING_1 mode. In other modes no weight object is spawned or swapped,
// but the lifting poses still play.
bool LiftsTheWeight() {
    const Player* player = Player::instance;
    return player && player->trainingMode == TrainingMode::WEIGHT_LIFTING_1;
}
}  // namespace

void WeightTraining::DestroyWeight() {
    if (currentWeight) scene().Destroy(currentWeight.get());
    currentWeight = nullptr;
}

// Replaces any earlier weight with a fresh copy of the stand and records its position as the base
// for all lift heights.
void WeightTraining::SpawnWeight() {
    DestroyWeight();
    // Zero matches no real height, so the next UpdateWeightPosition is not skipped as unchanged,
    // even when it asks for height 1.
    lastWeightPosition = 0;
    if (LiftsTheWeight() && karlStand) {
        engine::Object* copy = scene().Instantiate(*karlStand, karlStand->transform().parent());
        if (copy) {
            copy->transform().SetPosition(karlStand->transform().position());
            // The stand itself stays hidden, so the copy is switched on explicitly.
            copy->SetActive(true);
            currentWeight = copy;
        }
    }
    if (currentWeight) currentWeightStartPos = currentWeight->transform().position();
}

// Changes the look of the weight without moving it: the new object takes the parent and position
// of the old one, and currentWeightStartPos stays valid. Without a current weight nothing happens.
void WeightTraining::SwapWeightTo(const engine::Template& newWeight) {
    if (!currentWeight || !newWeight) return;
    engine::Object* copy = newWeight(scene(), currentWeight->transform().parent());
    // The old weight is destroyed only after the copy exists, so a failed copy leaves the current
    // one in place.
    if (!copy) return;
    copy->transform().SetPosition(currentWeight->transform().position());
    copy->SetActive(true);
    scene().Destroy(currentWeight.get());
    currentWeight = copy;
}

// Same exchange for a scene object instead of a template; PostTraining uses it to bring back the
// look of the stand.
void WeightTraining::SwapWeightTo(engine::Object& newWeight) {
    if (!currentWeight) return;
    engine::Object* copy = scene().Instantiate(newWeight, currentWeight->transform().parent());
    if (!copy) return;
    copy->transform().SetPosition(currentWeight->transform().position());
    copy->SetActive(true);
    scene().Destroy(currentWeight.get());
    currentWeight = copy;
}

void WeightTraining::UpdateWeightPosition(int position) {
    // Neighbouring moves often share a height, for example moves 2 and 3; returning here keeps the
    // lift animation from restarting.
    if (position == lastWeightPosition) return;
    // The screen shakes only on a drop straight from the top height to the bottom, not on smaller
    // descents such as 3 to 1.
    if (position == 1 && lastWeightPosition == 4) {
        if (Game* game = Game::instance) game->Screenshake(SHAKE_SECONDS, SHAKE_MAGNITUDE);
    }
    if (Player* player = ThePlayer()) player->Play("LiftWeight" + std::to_string(position));
    if (currentWeight) {
        // Measured from the start position and not from the current one, so errors cannot add up.
        // Height 1 adds 0, height 2 adds 2, height 3 adds 4 and height 4 adds 6.
        currentWeight->transform().SetPosition(currentWeightStartPos + engine::Vec3{0, 2.0f * position - 2, 0});
    }
    lastWeightPosition = position;
}

void WeightTraining::Reset() {
    RhythmTraining::Reset();
    SpawnWeight();
}

void WeightTraining::CleanUp() {
    RhythmTraining::CleanUp();
    DestroyWeight();
}

// Relies on a weight already spawned by Reset; without one the swap does nothing.
void WeightTraining::PreTraining() {
    if (Player* player = ThePlayer()) player->Play("LiftWeight1");
    if (LiftsTheWeight()) SwapWeightTo(karlPretty);
}

void WeightTraining::MidTraining() { UpdateWeightPosition(HeightForMove(moveIndex)); }

engine::Routine WeightTraining::PostTraining(bool success) {
    // Lowers the weight whether or not the session succeeded, and before the swap, so that the
    // stand's copy appears at the bottom height.
    UpdateWeightPosition(1);
    if (LiftsTheWeight()) {
        if (karlStand) SwapWeightTo(*karlStand);
        if (success) AchievementEvents::onEarned.Invoke(Achievement::KARL);
    }
    co_await engine::NextFrame();
}

// --- The balls.

engine::SpritePtr BallTraining::GetBallSprite(int size) {
    Prefabs* prefabs = Prefabs::instance;
    if (!prefabs || size < 1 || size > static_cast<int>(prefabs->ballSizes.size())) return nullptr;
    return prefabs->ballSizes[static_cast<std::size_t>(size - 1)];
}

// Leaves currentBallSize as it was, so the size alone does not prove that a ball exists; callers
// that may have lost the ball also test the reference.
void BallTraining::DestroyBall() {
    if (ball) scene().Destroy(&ball->object());
    ball = nullptr;
}

// Destroys the previous ball first, so the exercise holds one at a time. It also starts the
// matching CondenseKi pose, which a caller may override afterwards.
void BallTraining::SpawnBall(int size, engine::Color32 colour) {
    DestroyBall();
    Player* player = ThePlayer();
    engine::Object* o = scene().CreateObject("Ball");
    if (player) o->transform().SetPosition(player->transform().position());
    auto* renderer = o->AddComponent<engine::SpriteRenderer>();
    renderer->sprite = GetBallSprite(size);
    renderer->sortingOrder = BALL_ORDER;
    renderer->color = colour.ToColor();
    ball = renderer;
    currentBallSize = size;
    if (player) player->Play("CondenseKi" + std::to_string(size));
}

void BallTraining::Reset() {
    RhythmTraining::Reset();
    DestroyBall();
}

namespace {
void PutBallAt(engine::Ref<engine::SpriteRenderer>& ball, engine::Vec3 at) {
    if (ball) ball->transform().SetPosition(at);
}

// Falls back to the player's own position when he has no blast anchor.
engine::Vec3 AnchorOf(Player& player) {
    return player.blastAnchor ? player.blastAnchor->transform().position() : player.transform().position();
}
}  // namespace

Table KiBallTraining::GetMoves() {
    return ParseTable({
        "A normal; A normal; B normal; B normal",
        "A normal; B normal; A normal; B normal",
        "B normal; B normal; A normal; A normal",
        "B normal; A normal; B normal; A normal",
        "A normal; B normal; A normal; A normal",
        "B normal; A normal; B fast; B fast",
    });
}

void KiBallTraining::PreTraining() {
    if (Player* player = ThePlayer()) player->Play("CondenseKi1");
}

// Movements 0 and 1 show no ball, 2 and 3 a ball of size 1, 4 and 5 one of size 2. Up to movement
// 4 it sits at the player; in movement 5 it is held above the blast anchor.
void KiBallTraining::MidTraining() {
    Player* player = ThePlayer();
    if (!player) return;
    if (movementIndex <= 1) {
        currentBallSize = 0;
        player->Play("CondenseKi1");
        DestroyBall();
        return;
    }
    const int size = movementIndex <= 3 ? 1 : 2;
    // Respawns only when the size changes or the ball is gone; otherwise the existing ball is just
    // moved.
    if (size != currentBallSize || !ball) SpawnBall(size, player->auraColourOuter);
    if (movementIndex <= 4) {
        player->Play("CondenseKi" + std::to_string(size));
        PutBallAt(ball, player->transform().position());
    } else {
        player->Play("Charge_Blast");
        PutBallAt(ball, AnchorOf(*player) + engine::Vec3{0, BALL_ABOVE_ANCHOR, 0});
    }
}

// A failed session ends as soon as the ball is removed. A successful one fires a small blast and
// holds for half a second.
engine::Routine KiBallTraining::PostTraining(bool success) {
    DestroyBall();
    if (!success) co_return;
    Player* player = ThePlayer();
    if (!player) co_return;
    player->Play("Fire_Blast");
    EnergyBlast::SpawnSmallBlast(*player);
    co_await engine::Seconds(AFTER_BLAST_SECONDS);
}

Table RubberBallTraining::GetMoves() {
    return ParseTable({
        "X slow; B slow; B slow; A slow; X normal; B normal; B normal; A normal",
        "X slow; B slow; B slow; A slow; X normal; B normal; B normal; A normal",
        "A slow; B slow; B slow; X slow; A normal; B normal; B normal; X normal",
        "X slow; B slow; B slow; A normal + A slow; X normal; B normal + B slow; A fast",
        "X slow; B slow; B slow; A normal + A slow; X normal; B normal + B slow; A fast",
    });
}

void RubberBallTraining::PreTraining() {
    if (Player* player = ThePlayer()) player->Play("CondenseKi1");
    SpawnBall(1, ballColour);
}

// The ball grows by one size per movement, from 1 in movement 0 to 5 in movement 4. PreTraining
// has already spawned size 1, so the first movement keeps that ball.
void RubberBallTraining::MidTraining() {
    const int size = movementIndex + 1;
    if (size != currentBallSize) SpawnBall(size, ballColour);
}

engine::Routine RubberBallTraining::PostTraining(bool success) {
    DestroyBall();
    if (!success) co_return;
    Player* player = ThePlayer();
    if (player && puffEffectPrefab) {
        if (engine::Object* puff = puffEffectPrefab(scene(), nullptr)) {
            puff->transform().SetPosition(player->transform().position() + PUFF_OFFSET);
            // The puff is scheduled for removal after one second, longer than the 0.3 s wait
            // below, so it outlasts this routine.
            scene().Destroy(puff, 1.0);
        }
    }
    co_await engine::Seconds(AFTER_PUFF_SECONDS);
}

Table EnergyBeamTraining::GetMoves() {
    return ParseTable({
        "X slow; X slow; A slow; X slow",
        "X slow; X slow; B slow; X slow",
        "X slow; A slow; X slow; X slow",
        "X slow; B slow; X slow; X slow",
        "A normal + A slow; B normal + X slow; X slow; A slow",
        "B normal + B slow; A normal + X slow; X normal; B normal; X fast + X normal + X slow",
    });
}

void EnergyBeamTraining::PreTraining() {
    if (Player* player = ThePlayer()) player->Play("CondenseKi1");
}

// The ball appears partway through the first movement and is then condensed: it grows once to its
// largest size and shrinks with each later movement.
void EnergyBeamTraining::MidTraining() {
    Player* player = ThePlayer();
    if (!player) return;
    if (movementIndex == 0) {
        // Testing the reference keeps later moves of this movement from spawning the ball again.
        if (moveIndex > 1 && !ball) {
            player->Play("CondenseKi5");
            SpawnBall(5, player->auraColourOuter);
        }
        return;
    }
    const int movementCount = static_cast<int>(movements.size());
    // With the six movements of the table, movement 1 gives size 6, movement 2 gives 5, and so on
    // down to 2 in movement 5. Adding or removing a row shifts all these sizes, and each needs a
    // sprite and a CondenseKi pose.
    const int size = movementCount - movementIndex + 1;
    if (size != currentBallSize || !ball) SpawnBall(size, player->auraColourOuter);
    // From the fourth move of the last movement the player takes the firing pose, and the ball
    // leaves his middle for a point beside the anchor.
    if (movementIndex == movementCount - 1 && moveIndex >= 3) {
        player->Play("Charge_Beam");
        PutBallAt(ball, AnchorOf(*player) + BALL_FROM_ANCHOR);
    } else {
        player->Play("CondenseKi" + std::to_string(size));
        PutBallAt(ball, player->transform().position());
    }
}

engine::Routine EnergyBeamTraining::PostTraining(bool success) {
    DestroyBall();
    if (!success) co_return;
    Player* player = ThePlayer();
    if (!player) co_return;
    // Held as a Ref because the beam may be destroyed while the routine waits; the loop tests it
    // before each call to HasExploded.
    const engine::Ref<EnergyBeam> beam(EnergyBeam::SpawnBeam(*player));
    player->Play("Charge_Beam");
    // The session holds until the beam has gone or burst.
    while (beam && !beam->HasExploded()) co_await engine::NextFrame();
}

// Lists the references the exercise reads but never assigns; tuning values such as slapDuration
// are not included.
void SlappingWaterTraining::ListSlots(engine::SlotList& slots) const {
    slots.Owner("SlappingWaterTraining");
    slots.Add("splashToLeft", splashToLeft);
    slots.Add("splashToRight", splashToRight);
    slots.Add("waterTrough", waterTrough);
}

// Only the two sources for the weight's copies are listed; currentWeight is left out because it is
// created and replaced during play.
void WeightTraining::ListSlots(engine::SlotList& slots) const {
    slots.Owner("WeightTraining");
    slots.Add("karlStand", karlStand);
    slots.Add("karlPretty", karlPretty);
}

void RubberBallTraining::ListSlots(engine::SlotList& slots) const {
    slots.Owner("RubberBallTraining");
    slots.Add("puffEffectPrefab", puffEffectPrefab);
}
