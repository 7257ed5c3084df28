/*
 * Runs a rhythm session over a table of movements, each a list of moves, each a list of buttons
 * shown together. Train opens the session and loops once a frame while isTraining holds, and
 * Update separately reads the keys and brings up the next move when its pause is over. Presses and
 * run-out buttons meet in OnButtonPopped, which pays, charges stamina and decides whether to go
 * on. RenderNextMove declares the win when the table is used up, and OnTrainingFailed the loss;
 * both clear isTraining, which lets Train finish with PostTraining. Reset has to run between
 * sessions, since Train itself does not rewind the indices.
 */
#include "training/RhythmTraining.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "fighters/Player.h"
#include "kit/Extensions.h"
#include "kit/TapHandler.h"
#include "shell/AchievementEvents.h"
#include "shell/FlowPanel.h"
#include "shell/Prefabs.h"
#include "training/GymSensei.h"

namespace {
constexpr float VICTORY_VOLUME = 1.5f;
constexpr double EXP_TEXT_HOLD_SECONDS = 10;
// A share of the table: how far the player's power must be ahead of a movement before its faces
// are shown even in an exercise that hides them.
constexpr double AHEAD_TO_SHOW_FACES = 0.15;

void PlayVictory() {
    Player* player = Player::instance;
    Prefabs* prefabs = Prefabs::instance;
    if (player && prefabs) player->PlaySound(prefabs->smallTrainingVictorySound, VICTORY_VOLUME, 1);
}
}  // namespace

const RhythmTraining::Table RhythmTraining::EASY_MODE_MOVEMENTS = {
    {{{ButtonType::A, Speed::FAST}}, {{ButtonType::B, Speed::FAST}}, {{ButtonType::X, Speed::FAST}}}};

float RhythmTraining::StaminaCost(Result result) {
    switch (result) {
        case Result::REALLY_EARLY: return 26;
        case Result::EARLY: return 17;
        case Result::ALMOST: return 8;
        case Result::PERFECT: return 0;
        case Result::MISS: return 35;
    }
    // Reached only by a value outside the enumerators above, which then costs nothing.
    return 0;
}

// Fetches the table and counts it once. Both Start and Train call this, so a session works
// whichever comes first, and prepared_ turns the later calls into no-ops.
void RhythmTraining::PrepareTable() {
    if (prepared_) return;
    prepared_ = true;
    movements = GetMoves();
    usingEasyTable = false;
    int moves = 0;
    totalButtons = 0;
    for (const auto& movement : movements) {
        for (const auto& move : movement) {
            ++moves;
            totalButtons += static_cast<int>(move.size());
        }
    }
    // Over the full table the factors add up to a quarter of the number of moves: 8 moves with 16
    // buttons give 8 / 4 / 16 = 0.125 a button. An empty table gets a zero factor instead of a
    // division by zero.
    perfectButtonExpFactor =
        totalButtons > 0 ? engine::Decimal(moves) / engine::Decimal(4) / engine::Decimal(totalButtons) : engine::Decimal();
}

void RhythmTraining::Start() { PrepareTable(); }

bool RhythmTraining::UsesEasyTable() {
    const Player* player = Player::instance;
    return player && player->HasFlag(Player::Flag::BOUGHT_EASIER_FLOW) && !player->trainingModePassed &&
           player->GetPowerProgressForGym() >= engine::Decimal(1) &&
           player->highestTrainingModeStarted > static_cast<int>(player->trainingMode);
}

// A button may already be gone, so each reference is checked first. Clearing the optional, and not
// just its list, is what makes Update stand still.
void RhythmTraining::DestroyButtons() {
    if (currentButtons) {
        for (auto& button : *currentButtons) {
            if (button) scene().Destroy(&button->object());
        }
    }
    currentButtons.reset();
}

void RhythmTraining::Reset() {
    if (FlowPanel* panel = FlowPanel::instance) panel->Hide();
    DestroyButtons();
    movementIndex = 0;
    // RenderNextMove steps before it shows anything, so -1 makes move 0 the first. After a win
    // movementIndex equals the table's size, and without this rewind the next session on the same
    // table would be won at once.
    moveIndex = -1;
}

// Unlike Reset, this leaves the indices where they are.
void RhythmTraining::CleanUp() {
    if (FlowPanel* panel = FlowPanel::instance) panel->Hide();
    DestroyButtons();
}

engine::Routine RhythmTraining::Train() {
    PrepareTable();
    if (UsesEasyTable()) {
        // The easy table replaces the exercise's own for this session; usingEasyTable remembers
        // it, so the own table is fetched again once the condition no longer holds.
        movements = EASY_MODE_MOVEMENTS;
        usingEasyTable = true;
    } else if (usingEasyTable) {
        movements = GetMoves();
        usingEasyTable = false;
    }
    perfectRun = true;
    // Must be set before RenderNextMove, which clears it again when there is nothing to show; set
    // afterwards, an empty table would leave the loop running for ever.
    isTraining = true;
    didWin = false;
    expGain = 0;
    buttonsPopped = 0;
    PreTraining();
    if (FlowPanel* panel = FlowPanel::instance) panel->Show();
    RenderNextMove();
    while (isTraining) {
        MidTraining();
        if (FlowPanel* panel = FlowPanel::instance) {
            // The fraction, as a float: an integer here would read as points out of 100.
            const float fraction =
                totalButtons > 0 ? static_cast<float>(buttonsPopped) / static_cast<float>(totalButtons) : 0.0f;
            panel->SetPoints(fraction);
            panel->SetSideText(expGain);
        }
        co_await engine::NextFrame();
    }
    if (FlowPanel* panel = FlowPanel::instance) panel->Hide();
    // didWin is true only if RenderNextMove ran off the end of the table, so every other way out
    // of the loop reports a loss.
    co_await PostTraining(didWin);
}

void RhythmTraining::Update() {
    // No value means no session. During the pause between moves the optional holds an empty list
    // instead, so the timer below keeps running, and a key pressed then finds no button and counts
    // as wrong.
    if (!currentButtons) return;
    if (waitingForNewButtons && scene().clock().time > renderButtonsAtTime) RenderNextMove();
    CheckForButtonPresses();
}

// Both indices must already point at a move, as they do once RenderNextMove has stepped; nothing
// is checked here. The reference ends when the table is replaced.
const RhythmButton::Move& RhythmTraining::GetCurrentMoves() const {
    return movements[static_cast<std::size_t>(movementIndex)][static_cast<std::size_t>(moveIndex)];
}

// Steps to the next move, or past the last move of a movement to the first of the next: with two
// moves, index 1 becomes 2 and wraps to 0. Only one movement is stepped over, so no movement may
// be empty.
void RhythmTraining::RenderNextMove() {
    waitingForNewButtons = false;
    moveIndex += 1;
    const int movementCount = static_cast<int>(movements.size());
    if (movementIndex < movementCount && moveIndex >= static_cast<int>(movements[static_cast<std::size_t>(movementIndex)].size())) {
        if (FlowPanel* panel = FlowPanel::instance) panel->HideNextMoveText();
        movementIndex += 1;
        moveIndex = 0;
    }
    if (movementIndex >= movementCount) {
        isTraining = false;
        didWin = true;
        OnTrainingCompleted();
        PlayVictory();
        if (perfectRun) AchievementEvents::onEarned.Invoke(Achievement::RHYTHM_PERFECT);
        // Dropping the list stops Update from reading keys after the win.
        currentButtons.reset();
        return;
    }
    const RhythmButton::Move move = GetCurrentMoves();
    bool hide = ShouldHideMoves();
    const int n = static_cast<int>(move.size());
    Player* player = Player::instance;
    const engine::Vec3 at = player ? player->transform().position() : engine::Vec3{};

    // s is the movement's place in the table from 0 to 1, and q the player's power progress on the
    // same scale. A single movement divides by 1 and stays at 0.
    const engine::Decimal divisor(movementCount > 1 ? movementCount - 1 : 1);
    const engine::Decimal s = engine::Decimal(movementIndex) / divisor;
    const engine::Decimal q = player ? player->GetPowerProgressForGym() : engine::Decimal();
    float k = 0;
    float c = 0;
    if (s > q) {
        // The movement is ahead of the player's power, so the rings shrink faster: with s = 1 and
        // q = 0.6, k is 0.6 and the time falls to 40 percent.
        k = static_cast<float>((s - q).ToDouble() * 1.5);
    } else {
        // The player is level or ahead, and c measures the lead in movements, capped at one. With
        // five movements and q = 0.6, the third has s = 0.5, so c = 0.4 and k = 0.268; the second
        // has s = 0.25, so c = 1 and k = 0.67.
        c = movementCount > 1 ? std::clamp(static_cast<float>((q - s).ToDouble() * (movementCount - 1)), 0.0f, 1.0f) : 0.0f;
        k = c * 0.67f;
        if (q > s + engine::Decimal(AHEAD_TO_SHOW_FACES)) hide = false;
    }

    currentButtons.emplace();
    for (int i = 0; i < n; ++i) {
        const RhythmButton::Config& config = move[static_cast<std::size_t>(i)];
        float shrink = RhythmButton::BaseShrinkTime(config.speed) * (1 - k);
        // k can pass 1 (s = 1 with q = 0 gives 1.5), which makes the time negative, so the minimum
        // catches that. Written this way round, the test also catches a value that is not a
        // number.
        if (!(shrink > RhythmButton::MIN_SHRINK_TIME)) shrink = RhythmButton::MIN_SHRINK_TIME;
        // The callback must name its button, but the button exists only after Create returns, so
        // both share this holder, filled in below. The reference to the exercise is checked in
        // case it is gone by then.
        auto holder = std::make_shared<engine::Ref<RhythmButton>>();
        const engine::Ref<RhythmTraining> self(this);
        RhythmButton* button = RhythmButton::Create(scene(), nullptr, config, shrink, c, hide, [self, holder] {
            if (self) self->OnButtonPopped(Result::MISS, holder->get());
        });
        if (!button) continue;
        *holder = button;
        // Centres the row on the player: three buttons stand at -8, 0 and 8, two at -4 and 4.
        button->transform().SetPosition({at.x + 4 - 4.0f * n + BUTTON_SPACING * i, at.y + BUTTONS_ABOVE_PLAYER, 1});
        currentButtons->push_back(button);
    }
}

void RhythmTraining::CheckForButtonPresses() {
    if (!isTraining || !currentButtons) return;
    RhythmButton* byKey[5] = {};
    for (auto& ref : *currentButtons) {
        RhythmButton* button = ref.get();
        if (!button) continue;
        RhythmButton*& slot = byKey[static_cast<int>(button->config.type)];
        // One press pops one button. If several share a key, the one with the greatest speed value
        // is taken, and on a tie the one earlier in the list.
        if (!slot || static_cast<int>(button->config.speed) > static_cast<int>(slot->config.speed)) slot = button;
    }
    // The order must match the numeric values of ButtonType, because the same index reads byKey
    // and is cast back to a type below.
    const bool pressed[5] = {TapHandler::IsLeftPressed(), TapHandler::IsRightPressed(), TapHandler::IsAPressed(),
                             TapHandler::IsBPressed(), TapHandler::IsXPressed()};
    for (int key = 0; key < 5; ++key) {
        // A failed session takes no more keys.
        if (!pressed[key] || !isTraining) continue;
        if (RhythmButton* button = byKey[key]) {
            byKey[key] = nullptr;
            const Result result = button->Pop(true);
            OnButtonPopped(result, button);
        } else {
            OnPlayerPressedWrongButton(static_cast<ButtonType>(key));
        }
    }
}

float RhythmTraining::Multiplier() {
    const int movementCount = static_cast<int>(movements.size());
    // With four movements the second has a share of 1/3 and a multiplier of 1. A single movement
    // divides by 1 and stays at 0.75.
    const float share = std::clamp(static_cast<float>(movementIndex) / static_cast<float>(std::max(movementCount - 1, 1)), 0.0f, 1.0f);
    float m = 0.75f + 0.75f * share;
    if (ShouldHideMoves()) m *= HIDDEN_EXP_BONUS;
    return m;
}

void RhythmTraining::OnButtonPopped(Result result, RhythmButton* button) {
    // Buttons left over from a finished session are shown as popped, never scored.
    if (!isTraining || !currentButtons) return;
    auto& list = *currentButtons;
    // References to buttons that no longer exist are dropped too; otherwise the list would never
    // become empty and the session would hang.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [button](const engine::Ref<RhythmButton>& b) { return !b || b.get() == button; }),
               list.end());
    Player* player = Player::instance;
    const double exp = player ? player->CalculateExp(perfectButtonExpFactor) : 0;
    // Misses count as well, so the flow bar shows how far the session has come, not how well it
    // went.
    buttonsPopped += 1;
    if (result != Result::PERFECT) perfectRun = false;
    // Only a miss loses the pay. An early hit earns as much as a perfect one and is punished
    // through stamina alone.
    const double paid = result == Result::MISS ? 0 : exp;
    const double gain = Extensions::Round(paid * Multiplier(), 2);
    expGain = Extensions::Round(expGain + gain, 2);
    if (player) {
        player->expTextFloatDisabledUntil = static_cast<float>(scene().clock().time + EXP_TEXT_HOLD_SECONDS);
        player->AddExp(gain);
        const float cost = StaminaCost(result);
        // A perfect hit skips the call altogether, so it does not hold up regeneration either.
        if (cost > 0) player->ReduceStamina(cost, STAMINA_NO_REGEN_TIME);
    }
    if (result == Result::MISS && ShouldHideMoves() && button && button->shouldHide) {
        // One missed hidden button ends the session. The return matters: the failure has cleared
        // currentButtons, and list referred to its contents.
        OnTrainingFailed();
        return;
    }
    if (!list.empty()) return;
    // Stamina is judged only when the whole move is done, so a player who runs dry halfway may
    // still finish it, but gets no next one.
    if (!player || player->stamina > 0) {
        const bool lastOfMovement =
            moveIndex == static_cast<int>(movements[static_cast<std::size_t>(movementIndex)].size()) - 1;
        const bool lastMovement = movementIndex == static_cast<int>(movements.size()) - 1;
        if (lastOfMovement && !lastMovement) {
            renderButtonsAtTime = scene().clock().time + PAUSE_BETWEEN_MOVEMENTS;
            // The movement to come, counted from one: after index 0 the text announces movement 2.
            if (FlowPanel* panel = FlowPanel::instance) panel->ShowNextMoveText(movementIndex + 2);
            PlayVictory();
        } else {
            // The last move of the last movement also comes here; after the short pause
            // RenderNextMove finds the table used up and declares the win.
            renderButtonsAtTime = scene().clock().time + PAUSE_BETWEEN_MOVES;
        }
        waitingForNewButtons = true;
    } else {
        OnTrainingFailed();
    }
}

void RhythmTraining::OnPlayerPressedWrongButton(ButtonType) {
    Player* player = Player::instance;
    // With the faces shown a wrong key only costs a little stamina; with them hidden it costs ten
    // times as much and ends the session, so guessing does not pay.
    if (!ShouldHideMoves()) {
        if (player) player->ReduceStamina(WRONG_KEY_STAMINA, STAMINA_NO_REGEN_TIME);
        return;
    }
    if (player) player->ReduceStamina(HIDDEN_WRONG_KEY_STAMINA, STAMINA_NO_REGEN_TIME);
    OnTrainingFailed();
}

void RhythmTraining::OnTrainingCompleted() {
    engine::Log::Info("RhythmTraining: session won, " + Extensions::ToStringKzr(expGain) + " exp");
    if (FlowPanel* panel = FlowPanel::instance) panel->ShowFloatingText("SWEET VICTORY");
    if (GymSensei* master = GymSensei::instance) master->TrainingSuccess();
    if (Player* player = Player::instance) player->AddTrainingTicks(engine::Decimal(1));
    // A win clears the count, so the achievement needs its losses in a row.
    failures = 0;
}

void RhythmTraining::OnTrainingFailed() {
    if (!isTraining) return;
    // Cleared before the buttons are popped, so a pop that reports back is turned away by
    // OnButtonPopped, and a second failure returns above.
    isTraining = false;
    // What is left of the move goes as misses that count for nothing.
    if (currentButtons) {
        // The list is moved out first, so nothing that happens during a pop can change what is
        // being looped over.
        auto left = std::move(*currentButtons);
        currentButtons.reset();
        for (auto& button : left) {
            if (button) button->Pop(false);
        }
    }
    currentButtons.reset();
    engine::Log::Info("RhythmTraining: session lost after " + std::to_string(buttonsPopped) + " buttons");
    if (FlowPanel* panel = FlowPanel::instance) panel->ShowFloatingText("TRY AGAIN");
    if (GymSensei* master = GymSensei::instance) master->TrainingFail();
    failures += 1;
    if (failures >= FAILURES_FOR_ACHIEVEMENT) AchievementEvents::onEarned.Invoke(Achievement::FAIL_RHYTHM);
}
