/*
 * Runs a timed tapping session and pays training ticks for it, with two exercises built on the
 * same routine. The routine clears the last result, lets the subclass set its scene, opens the
 * struggle on the meter and feeds the meter's points to the subclass frame by frame. The meter's
 * callback leaves the win and the points in fields; these become ticks, the gym master's verdict
 * and the stamina spent, and only then does the subclass show the outcome. Reset and CleanUp end a
 * struggle that is still open, so overrides have to call the base version.
 */
#include "training/TapTraining.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "fighters/Animation.h"
#include "fighters/Player.h"
#include "shell/Prefabs.h"
#include "statemachine/StruggleMeter.h"
#include "training/GymSensei.h"

namespace {

struct Row {
    double atLeast;
    double multiplier;
};
// Both sides of the comparison are doubles, so nine of ten points expected reaches the 0.9 row.
constexpr Row MULTIPLIERS[] = {{0.9, 1.2}, {0.8, 1.1}, {0.7, 1.0}, {0.6, 0.9}, {0.5, 0.8},
                               {0.35, 0.6}, {0.25, 0.5}, {0.15, 0.25}};
constexpr double WON_MULTIPLIER = 1.2;

}  // namespace

// The rows run from the highest threshold down, so the first match is the best one: a ratio of
// 0.72 gives 1.0, and below 0.15 a lost session is worth nothing.
double TapTraining::Multiplier(bool won, double ratio) {
    if (won) return WON_MULTIPLIER;
    for (const Row& row : MULTIPLIERS) {
        if (ratio >= row.atLeast) return row.multiplier;
    }
    return 0;
}

// Lost with 45 points of 60 expected, the ratio 0.75 gives 1.0 and the base is 0.45 + 0.7, so it
// pays 1.15 ticks. The base stops growing at 60 points, so a win pays at most 1.3 * 1.2 = 1.56.
engine::Decimal TapTraining::SessionTicks(bool won, float points, float expectedPoints) {
    const double ratio = expectedPoints > 0 ? static_cast<double>(points) / static_cast<double>(expectedPoints) : 0;
    const engine::Decimal base =
        std::min(engine::Decimal(points / 100.0f) + engine::Decimal(0.7), engine::Decimal(1.3));
    return base * engine::Decimal(Multiplier(won, ratio));
}

float TapTraining::GetRequiredStamina() {
    if (Player* player = Player::instance) {
        // The remembered cost is cut down to the player's maximum, or the next session could ask
        // for more stamina than he can have.
        staminaSpent = std::min(staminaSpent, player->GetEffectiveMaxStamina());
    }
    return staminaSpent > 0 ? staminaSpent : FIRST_SESSION_STAMINA;
}

void TapTraining::Reset() {
    if (struggling_) StruggleMeter::EndStrugglePrematurely();
    struggling_ = false;
}

void TapTraining::CleanUp() {
    if (struggling_) StruggleMeter::EndStrugglePrematurely();
    struggling_ = false;
}

engine::Routine TapTraining::Train() {
    // These stay as they are if the struggle ends without its callback, and the session then
    // counts as lost with no points.
    strugglePoints = 0;
    didWin = false;
    PreTraining();
    startingStamina = Player::instance ? Player::instance->stamina : 0;
    co_await DoTapStruggle();
    PostTraining(didWin, strugglePoints);
}

engine::Routine TapTraining::DoTapStruggle() {
    struggling_ = true;
    const engine::Ref<TapTraining> self(this);
    // The Ref lets a callback that arrives after this exercise is gone do nothing.
    StruggleMeter::TrainingStruggle(Player::instance, SESSION_SECONDS, [self](bool success, float points) {
        if (!self) return;
        self->struggling_ = false;
        self->didWin = success;
        self->strugglePoints = points;
    });
    // Without a meter the struggle never opens: the session is over with nothing reached.
    if (!StruggleMeter::instance || StruggleMeter::instance->finished) struggling_ = false;
    while (struggling_ && StruggleMeter::instance && !StruggleMeter::instance->finished) {
        MidTraining(StruggleMeter::instance->points);
        co_await engine::NextFrame();
    }
    struggling_ = false;

    const float expected = StruggleMeter::instance ? StruggleMeter::instance->expectedPoints : 0;
    const engine::Decimal ticks = SessionTicks(didWin, strugglePoints, expected);
    Player* player = Player::instance;
    engine::Log::Info("TapTraining: session " + std::string(didWin ? "won" : "lost") + " with " +
                      std::to_string(static_cast<int>(strugglePoints)) + " points, " + ticks.ToString() + " ticks");
    if (player && ticks > engine::Decimal()) player->AddTrainingTicks(ticks);
    if (didWin) {
        if (GymSensei::instance) GymSensei::instance->TrainingSuccess();
        if (player) player->ReduceStamina(COMPLETION_STAMINA_COST, COMPLETION_NO_REGEN_SECONDS);
    } else if (GymSensei::instance) {
        GymSensei::instance->TrainingFail();
    }
    // Read after the winner's extra cost is taken, so that cost is part of what the next session
    // asks for: going from 80 to 50 gives 30.
    if (player) staminaSpent = startingStamina - player->stamina;
}

// --- Powering up.

void PowerUpTraining::Undress() {
    if (Player* player = Player::instance) {
        player->DisableAura();
        player->SetWhiteOutlineBrightness(0);
    }
}

void PowerUpTraining::Reset() {
    TapTraining::Reset();
    Undress();
}

void PowerUpTraining::CleanUp() {
    TapTraining::CleanUp();
    Undress();
}

void PowerUpTraining::PreTraining() {
    if (Player* player = Player::instance) {
        player->Play(Animation::POWER_UP);
        player->DisableAura();
    }
}

void PowerUpTraining::MidTraining(float points) {
    Player* player = Player::instance;
    if (!player) return;
    // 35 points give 0, 67.5 give 0.5 and 100 give 1; fewer than 35 are held at 0.
    player->SetWhiteOutlineBrightness(std::max(0.0f, (points - GLOW_START_POINTS) / (100 - GLOW_START_POINTS)));
    player->Play(points > HIGH_POSE_POINTS ? Animation::HIGH_POWER_UP : Animation::POWER_UP);
}

void PowerUpTraining::PostTraining(bool won, float) {
    Player* player = Player::instance;
    if (!player) return;
    player->Play(Animation::POWER_UP);
    player->SetWhiteOutlineBrightness(0);
    if (won) player->ActivateAura(Character::AuraType::REGULAR);
}

// --- Breaking bricks.

void BreakBricksTraining::Reset() {
    TapTraining::Reset();
    if (initialSpawn) {
        SpawnBricks();
        initialSpawn = false;
    }
}

void BreakBricksTraining::CleanUp() {
    TapTraining::CleanUp();
    DestroyBricks();
    initialSpawn = true;
}

void BreakBricksTraining::PreTraining() {
    // The flag is false while a broken stack waits for its replacement; a session that starts then
    // gets a whole one at once.
    if (!bricksSpawned) SpawnBricks();
    if (Player* player = Player::instance) player->Play(Animation::BREAKING_BRICKS_CHARGE);
}

void BreakBricksTraining::PostTraining(bool, float points) {
    if (Player* player = Player::instance) {
        player->Play(Animation::BREAKING_BRICKS_CHOP);
        player->PlayVoiceSound(player->voice.mediumHa);
    }
    // Started without waiting, so the session ends while the pieces are still breaking.
    StartRoutine(BreakBricks(points));
}

void BreakBricksTraining::ShowSprite(engine::SpriteRenderer& brick, int index) const {
    if (index >= 0 && index < static_cast<int>(brickSprites.size())) brick.sprite = brickSprites[index];
}

void BreakBricksTraining::SpawnBricks() {
    if (brickSprites.empty() && Prefabs::instance) brickSprites = Prefabs::instance->gymBricks;
    DestroyBricks();
    const int count = std::max(brickCount, 0);
    bricks.assign(count, {});
    const engine::Vec3 origin = transform().position();
    for (int i = 0; i < count; ++i) {
        engine::SpriteRenderer* brick = SpawnBrick(brickColor);
        brick->transform().SetPosition(origin + engine::Vec3{COLUMN_OFFSET_X, PIECE_HEIGHT * i, 0});
        bricks[i] = brick;
    }
    bricksSpawned = true;
}

engine::SpriteRenderer* BreakBricksTraining::SpawnBrick(engine::Color32 color) {
    engine::Object* piece = scene().CreateObject("Brick", transform().parent());
    piece->transform().SetPosition(transform().position());
    auto* renderer = piece->AddComponent<engine::SpriteRenderer>();
    ShowSprite(*renderer, WHOLE_SPRITE);
    renderer->color = color.ToColor();
    renderer->sortingOrder = SORTING_ORDER;
    return renderer;
}

void BreakBricksTraining::DestroyBricks() {
    for (const engine::Ref<engine::SpriteRenderer>& brick : bricks) {
        if (brick) scene().Destroy(&brick->object());
    }
    bricks.clear();
    bricksSpawned = false;
}

// Works from the top piece down. With 3 pieces each takes 100 / 3 = 33 points: 70 points break the
// top two and the 4 left over crack the bottom one, while 66 leave nothing to crack with.
engine::Routine BreakBricksTraining::BreakBricks(float points) {
    bricksSpawned = false;
    int p = static_cast<int>(points);
    const int health = brickCount > 0 ? 100 / brickCount : 100;
    int index = static_cast<int>(bricks.size()) - 1;
    while (p >= 1 && index >= 0) {
        co_await engine::Seconds(BREAK_STEP_SECONDS);
        if (p < health) {
            p = 0;
            // Checked again because the stack may have been cleared during the wait.
            if (index < static_cast<int>(bricks.size()) && bricks[index]) ShowSprite(*bricks[index], CRACKED_SPRITE);
        } else {
            p -= health;
            // Not awaited: the next piece follows after 0.1 s while this one still plays its
            // frames.
            StartRoutine(BreakBrick(index));
            --index;
        }
    }
    co_await engine::Seconds(RESPAWN_SECONDS);
    SpawnBricks();
}

engine::Routine BreakBricksTraining::BreakBrick(int brickIndex) {
    const int frames = static_cast<int>(brickSprites.size());
    for (int frame = 1; frame < frames; ++frame) {
        if (brickIndex >= static_cast<int>(bricks.size()) || !bricks[brickIndex]) co_return;
        ShowSprite(*bricks[brickIndex], frame);
        co_await engine::Seconds(BREAK_FRAME_SECONDS);
    }
    if (brickIndex < static_cast<int>(bricks.size()) && bricks[brickIndex]) {
        scene().Destroy(&bricks[brickIndex]->object());
        // The slot is emptied, not erased, so the indices held by the other running routines keep
        // their meaning.
        bricks[brickIndex] = {};
    }
}
