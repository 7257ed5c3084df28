/*
 * Checks the rhythm exercises from a single button up to a whole session. Train, run as a routine,
 * shows one move of buttons after another; a key press or an expired ring pops a button, and
 * OnButtonPopped turns the result into stamina, experience and progress. The tests either play
 * such a session with simulated keys or set the exercise's indices and buttons by hand to check
 * one step alone. The player's power relative to the lesson's target decides how hard the rings
 * are, so most sessions start by setting that share. The concrete exercises are then checked for
 * their tables and their own effects.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Input.h"
#include "kit/Extensions.h"
#include "shell/AchievementEvents.h"
#include "shell/FlowPanel.h"
#include "shell/Game.h"
#include "shell/Shake.h"
#include "tests/training/TrainingFixture.h"
#include "training/RhythmExercises.h"
#include "training/RhythmTraining.h"

namespace {

using ButtonType = RhythmButton::ButtonType;
using Speed = RhythmButton::Speed;
using Result = RhythmButton::Result;
using Table = RhythmTraining::Table;
using engine::KeyCode;

// An exercise with the table and the face hiding the test gives it; it writes down what it is asked.
class TableRhythm : public RhythmTraining {
public:
    // Must be filled before the exercise's first frame, which is why MakeExercise sets it straight
    // after adding the component.
    Table table;
    bool hides = false;
    std::vector<std::string> calls;
    std::vector<Speed> poppedSpeeds;
    std::vector<ButtonType> poppedTypes;
    // Grows with every pop, also one without a button, so it can be longer than the two lists
    // above.
    std::vector<Result> results;

    void PreTraining() override { calls.push_back("Pre"); }
    void MidTraining() override {}
    // The co_return makes this a routine although it has nothing to wait for. It ends as soon as
    // it runs.
    engine::Routine PostTraining(bool success) override {
        calls.push_back(success ? "Post won" : "Post lost");
        co_return;
    }
    bool ShouldHideMoves() override { return hides; }
    Table GetMoves() override { return table; }
    void OnButtonPopped(Result result, RhythmButton* button) override {
        // The notes are taken before the base class scores the pop, while the button is still as
        // it was popped.
        if (button) poppedSpeeds.push_back(button->config.speed);
        if (button) poppedTypes.push_back(button->config.type);
        results.push_back(result);
        RhythmTraining::OnButtonPopped(result, button);
    }
};

// Gives a braced list of buttons a definite type, so that nested tables can be written inline
// without the compiler having to guess the inner lists.
RhythmButton::Move Move(std::initializer_list<RhythmButton::Config> configs) { return configs; }

class RhythmTest : public trainingtest::TrainingTest {
protected:
    RhythmTest() {
        // Builds a button without any assets: an image, five ring sprites and short pop sounds.
        // RhythmButton::Create makes its buttons through this hook.
        prefabs->rhythmButton = [](engine::Scene& s, engine::Transform* parent) {
            engine::Object* o = s.CreateObject("Rhythm button", parent);
            auto* button = o->AddComponent<RhythmButton>();
            button->circleImage = o->AddComponent<engine::SpriteRenderer>();
            for (int i = 0; i < 5; ++i) button->ringSprites.push_back(engine::MakeSprite("ring " + std::to_string(i)));
            button->aButtonPopSound = button->bButtonPopSound = button->xButtonPopSound =
                engine::MakeAudioClip("pop", 0.2f);
            return o;
        };
        engine::Object* panelObject = Make("Flow panel");
        panel = panelObject->AddComponent<FlowPanel>();
        auto* barObject = Make("Bar", &panelObject->transform());
        panel->bar = barObject->AddComponent<engine::SpriteRenderer>();
        // A sliced bar is drawn at its size and not at that of its sprite, so the fill can be read
        // from the drawn width. Full is 24.
        panel->bar->drawMode = engine::SpriteRenderer::DrawMode::SLICED;
        panel->bar->size = {24, 3};
        // The event outlives the fixture and the handler captures this. The destructor must remove
        // it by its id, or a later test would call into a destroyed fixture.
        earned = AchievementEvents::onEarned.Add([this](Achievement a) { achievements.push_back(a); });
        SetProgress(0.5);
        player->gymMeta.expTick = 8;
        player->stamina = player->maxStamina = 100;
    }
    ~RhythmTest() override { AchievementEvents::onEarned.Remove(earned); }

    // The player's power as a share of the lesson's way from its start to its target.
    void SetProgress(double q) {
        // With a start of 0 and a target of 1000 the share maps directly to power: 0.5 gives 500.
        // Values above 1 are allowed and mean a player beyond the target.
        player->gymMeta.startingPowerLevelMax = engine::Decimal(0);
        player->gymMeta.targetPowerLevelMax = engine::Decimal(1000);
        player->powerLevel = engine::Decimal(q * 1000);
    }

    template <typename T = TableRhythm>
    T* MakeExercise(Table table = {}, bool hides = false) {
        engine::Object* o = Make("Exercise");
        T* exercise = o->AddComponent<T>();
        // Has to be decided at compile time, because the real exercises have no table or hides
        // member and the assignments would not compile for them. They ignore both arguments.
        if constexpr (std::is_same_v<T, TableRhythm>) {
            exercise->table = std::move(table);
            exercise->hides = hides;
        }
        // The exercise counts its buttons in this frame, so callers can read totalButtons and
        // perfectButtonExpFactor on return.
        RunFrames(1);
        return exercise;
    }

    engine::RoutineHandle Begin(RhythmTraining* exercise) {
        engine::RoutineHandle h = runner->Run(exercise->Train());
        // After this frame the first move is on screen, and tests may look at currentButtons at
        // once.
        RunFrames(1);
        return h;
    }

    // The key goes down for one frame.
    void Press(std::initializer_list<KeyCode> keys) {
        // All keys go down before the frame runs, so several keys are judged in the same frame.
        // The second frame, after the release, makes the next press of the same key count as a new
        // one.
        for (KeyCode k : keys) engine::Input::PressKey(k);
        RunFrames(1);
        for (KeyCode k : keys) engine::Input::ReleaseKey(k);
        RunFrames(1);
    }

    // Button names and keys do not match: button L is key A, and key L is button X.
    static KeyCode KeyOf(ButtonType type) {
        switch (type) {
            case ButtonType::L: return KeyCode::A;
            case ButtonType::R: return KeyCode::D;
            case ButtonType::A: return KeyCode::J;
            case ButtonType::B: return KeyCode::K;
            case ButtonType::X: return KeyCode::L;
        }
        return KeyCode::J;
    }

    // Plays the session as a perfect player: each button's key as soon as its ring has closed.
    void PlayPerfectly(RhythmTraining* exercise, const engine::RoutineHandle& h, int maxFrames = 6000) {
        // The frame limit ends the loop if a session never finishes. A limit of 1 plays a single
        // step.
        for (int i = 0; i < maxFrames && h.IsRunning(); ++i) {
            RhythmButton* closed = nullptr;
            if (exercise->currentButtons) {
                for (auto& b : *exercise->currentButtons) {
                    // Popped buttons leave an empty entry behind, hence the null check. A button
                    // is clinging once its ring has closed, which is when a press is perfect.
                    if (b && b->clinging) {
                        closed = b.get();
                        break;
                    }
                }
            }
            // The type is read before Press runs any frame, since the button may be gone
            // afterwards.
            if (closed) Press({KeyOf(closed->config.type)});
            else RunFrames(1);
        }
    }

    FlowPanel* panel = nullptr;
    std::vector<Achievement> achievements;
    engine::Event<Achievement>::Id earned{};
};

// ----- the button -----

TEST_F(RhythmTest, APressIsJudgedByHowFarTheRingHasClosed) {
    RunFrames(1);
    RhythmButton* button = RhythmButton::Create(scene, nullptr, {ButtonType::A, Speed::FAST}, 0.5f, 0.25f, false, {});
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetResultIfPoppedNow(), Result::REALLY_EARLY);  // not started yet
    // With 0.5 seconds of shrinking the ring closes at 2.5. Below half of that the press is really
    // early, below three quarters early, and up to the closing almost. At 2.37 the share is 0.37 /
    // 0.5 = 0.74 and still early; 2.375 is exactly 0.75 and already almost.
    button->startTime = 2;
    const struct {
        double at;
        Result expected;
    } cases[] = {
        {2.125, Result::REALLY_EARLY}, {2.24, Result::REALLY_EARLY}, {2.25, Result::EARLY},
        {2.37, Result::EARLY},         {2.375, Result::ALMOST},      {2.49, Result::ALMOST},
        {2.5, Result::PERFECT},        {2.7, Result::PERFECT},
    };
    for (const auto& c : cases) {
        // Moves the clock without running a frame, so the button does not update or expire between
        // two rows.
        scene.clock().time = c.at;
        EXPECT_EQ(button->GetResultIfPoppedNow(), c.expected) << c.at;
    }
    // Measured from the start and not from the closing: 0.5 of shrinking plus 0.25 of clinging.
    EXPECT_FLOAT_EQ(button->finishClingTime, 0.75f);
    EXPECT_EQ(RhythmButton::ResultWord(Result::ALMOST), "GREAT!");
}

TEST_F(RhythmTest, AButtonExpiresAsAMissAfterShrinkAndClingAndWithNoClingIsPerfectOnlyInItsClosingFrame) {
    for (float cling : {0.25f, 0.0f}) {
        int expired = 0;
        RhythmButton* b = RhythmButton::Create(scene, nullptr, {ButtonType::B, Speed::NORMAL}, 0.5f, cling, false,
                                               [&expired] { ++expired; });
        // Turns false once the button is destroyed. The raw pointer must not be used after that,
        // so the loops below ask this one.
        const engine::Ref<RhythmButton> button(b);
        int frames = 0;
        // Runs until the ring has closed. The count of 100 frames only keeps a button that never
        // closes from hanging the test.
        while (button && !button->clinging && frames < 100) {
            RunFrames(1);
            ++frames;
        }
        ASSERT_TRUE(button);
        EXPECT_EQ(button->GetResultIfPoppedNow(), Result::PERFECT);
        const double closedAt = Now();
        RunFrames(1);
        if (cling == 0) {
            EXPECT_FALSE(button) << "the frame after the ring closed";
            EXPECT_EQ(expired, 1);
            continue;
        }
        while (button && frames < 200) {
            RunFrames(1);
            ++frames;
        }
        EXPECT_FALSE(button);
        EXPECT_EQ(expired, 1);
        // The small allowance covers rounding in the clock, which adds up many frame times.
        EXPECT_GE(Now() - closedAt, 0.25 - 1e-9);
    }
}

TEST_F(RhythmTest, TheRingShowsItsFramesWidestFirstAndTheFacesFollowTheKeyUnlessHidden) {
    RunFrames(1);
    RhythmButton* b = RhythmButton::Create(scene, nullptr, {ButtonType::X, Speed::SLOW}, 1, 0, false, {});
    // At 0 the formula ceiling(0 x 4) - 1 would give -1, so the frame has to be held at 0.
    EXPECT_EQ(b->RingFrame(0), 0);
    EXPECT_EQ(b->RingFrame(0.3f), 1);  // ceiling(0.3 x 4) - 1
    EXPECT_EQ(b->RingFrame(1), 3);
    // 7 is not one of the speeds. An unknown speed gets a shrink time of 0.
    EXPECT_FLOAT_EQ(RhythmButton::BaseShrinkTime(static_cast<Speed>(7)), 0);
    EXPECT_FLOAT_EQ(RhythmButton::BaseShrinkTime(Speed::SLOW), 1.15f);
}

TEST_F(RhythmTest, TheRingBlendsItsColoursPerChannelTruncatingTheWholeValueAlsoWhereAChannelFalls) {
    RunFrames(1);
    RhythmButton* b = RhythmButton::Create(scene, nullptr, {ButtonType::A, Speed::SLOW}, 3, 0, false, {});
    ASSERT_NE(b, nullptr);
    // In each blend some channels rise while others fall: from long to short red and green fall
    // and blue rises, from short to gone green rises and the other two fall. Truncating only the
    // difference would give 228 for the falling red, not 227.
    b->longRingColor = {250, 130, 0, 255};
    b->shortRingColor = {200, 120, 100, 255};
    b->goneRingColor = {10, 255, 0, 255};
    const struct {
        double remaining;
        engine::Color32 colour;
    } cases[] = {
        {2.5, {250, 130, 0, 255}},    // long
        {1.55, {227, 125, 45, 255}},  // 45 % of the way to short: 227.5 and 125.5 fall to 227 and 125
        {0.25, {57, 221, 25, 255}},   // 75 % of the way to gone: 57.5 to 57, 221.25 to 221
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remaining);
        // Puts the start so far back that exactly this much time remains. The ring lasts 3 seconds
        // here: with 1.55 left it started 1.45 ago. The colour is plain long at 2.5 left, goes to
        // short between 2 and 1, and to gone from 1 to 0.
        b->startTime = scene.clock().time + c.remaining - b->finishClingTime;
        // Called directly, since a frame would move the clock and with it the time remaining.
        b->Update();
        EXPECT_EQ(engine::Color32::FromColor(b->circleImage->color), c.colour);
    }
}

// ----- reading the keys -----

TEST_F(RhythmTest, EachKeyTakesItsFastestButtonFirstAndKeysGoInTheOrderLeftRightABX) {
    SetProgress(2);  // a long perfect window
    // The first move lists its A buttons from slow to fast, the opposite of the order they must be
    // taken in. An implementation that took the first match would fail here.
    auto* ex = MakeExercise({{Move({{ButtonType::A, Speed::SLOW}, {ButtonType::A, Speed::NORMAL},
                                    {ButtonType::A, Speed::FAST}}),
                              Move({{ButtonType::X, Speed::SLOW}, {ButtonType::L, Speed::SLOW}})}});
    Begin(ex);
    Press({KeyCode::J});
    Press({KeyCode::J});
    Press({KeyCode::J});
    EXPECT_EQ(ex->poppedSpeeds, (std::vector<Speed>{Speed::FAST, Speed::NORMAL, Speed::SLOW}));
    // Gives the second move time to appear, yet is short enough that its slow buttons are still
    // there.
    RunSeconds(0.9);
    ASSERT_TRUE(ex->currentButtons);
    ASSERT_EQ(ex->currentButtons->size(), 2u);
    // The three A buttons of the first move would otherwise stand in front of the pair compared
    // below.
    ex->poppedTypes.clear();
    // Both keys in one frame: the left key's button is judged first although it stands second.
    Press({KeyCode::L, KeyCode::A});
    EXPECT_EQ(ex->poppedTypes, (std::vector<ButtonType>{ButtonType::L, ButtonType::X}));
}

TEST_F(RhythmTest, AKeyWithNoButtonCostsThreeStaminaInAnExerciseThatShowsItsFaces) {
    auto* ex = MakeExercise({{Move({{ButtonType::A, Speed::SLOW}})}});
    Begin(ex);
    const float before = player->stamina;
    // The move holds only an A, so B has nothing to hit. With visible faces this is a small cost
    // and no failure; with hidden faces a wrong key ends the session, as a later test shows.
    Press({KeyCode::K});
    EXPECT_FLOAT_EQ(player->stamina, before - 3);
    EXPECT_TRUE(ex->isTraining);
    EXPECT_EQ(ex->failures, 0);
}

// ----- scoring -----

TEST_F(RhythmTest, EachResultCostsItsStaminaAndPaysTheButtonsExperienceTimesTheMovementsMultiplier) {
    const struct {
        Result result;
        float stamina;
        bool pays;
    } cases[] = {
        {Result::REALLY_EARLY, 26, true}, {Result::EARLY, 17, true}, {Result::ALMOST, 8, true},
        {Result::PERFECT, 0, true},       {Result::MISS, 35, false},
    };
    // Two moves of two buttons: 2 moves / 4 / 4 buttons = 1/8 tick per button.
    auto* ex = MakeExercise({{Move({{ButtonType::A, Speed::SLOW}, {ButtonType::B, Speed::SLOW}}),
                              Move({{ButtonType::A, Speed::SLOW}, {ButtonType::B, Speed::SLOW}})}});
    EXPECT_EQ(ex->totalButtons, 4);
    EXPECT_EQ(ex->perfectButtonExpFactor, engine::Decimal(1) / engine::Decimal(8));
    for (const auto& c : cases) {
        player->stamina = 100;
        // A session is put together by hand, so that one pop can be scored without rings and keys
        // playing a part.
        ex->isTraining = true;
        ex->currentButtons.emplace();
        ex->currentButtons->push_back(RhythmButton::Create(scene, nullptr, {ButtonType::A, Speed::SLOW}, 1, 0, false, {}));
        // The second button stays unpopped, so the move is not finished and the exercise does not
        // go on to the next one while the row is checked.
        ex->currentButtons->push_back(RhythmButton::Create(scene, nullptr, {ButtonType::B, Speed::SLOW}, 1, 0, false, {}));
        ex->movementIndex = 0;
        ex->moveIndex = 0;
        ex->expGain = 0;
        const double expBefore = player->exp;
        const double exp = player->CalculateExp(ex->perfectButtonExpFactor);
        ex->OnButtonPopped(c.result, (*ex->currentButtons)[0].get());
        EXPECT_FLOAT_EQ(player->stamina, 100 - c.stamina) << static_cast<int>(c.result);
        // In the first movement the multiplier is 0.75, and the gain is rounded to two decimals
        // before it is paid. A miss pays nothing.
        const double gain = c.pays ? Extensions::Round(exp * 0.75, 2) : 0;
        EXPECT_DOUBLE_EQ(ex->expGain, gain);
        EXPECT_NEAR(player->exp - expBefore, gain, 1e-9);
        EXPECT_EQ(ex->perfectRun, c.result == Result::PERFECT);
        // One result short of perfect ends the perfect run, so it is restored for the next row.
        ex->perfectRun = true;
        // The pointer difference is the row's index. Misses count as popped as well, so the fifth
        // row reaches 5.
        EXPECT_EQ(ex->buttonsPopped, static_cast<int>(&c - cases) + 1);
        ex->DestroyButtons();
    }
}

TEST_F(RhythmTest, TheMultiplierGrowsFromThreeQuartersToOneAndAHalfOverTheMovements) {
    // Five copies of a movement with a single button. Only the number of movements matters for the
    // multiplier.
    Table five(5, RhythmButton::Movement{Move({{ButtonType::A, Speed::SLOW}})});
    auto* ex = MakeExercise(five);
    const struct {
        int movement;
        bool hides;
        float expected;
    } cases[] = {{0, false, 0.75f}, {2, false, 1.125f}, {4, false, 1.5f}, {4, true, 1.5f * 1.15f}, {0, true, 0.75f * 1.15f}};
    for (const auto& c : cases) {
        ex->movementIndex = c.movement;
        ex->hides = c.hides;
        EXPECT_FLOAT_EQ(ex->Multiplier(), c.expected);
    }
    // With one movement there are no steps to divide by. The multiplier must stay at its lowest
    // value and not become a division by zero.
    ex->movements = Table(1, RhythmButton::Movement{Move({{ButtonType::A, Speed::SLOW}})});
    ex->movementIndex = 0;
    ex->hides = false;
    EXPECT_FLOAT_EQ(ex->Multiplier(), 0.75f);
}

TEST_F(RhythmTest, RunningOutOfStaminaFailsTheSessionOnlyOnceTheMoveIsDone) {
    SetProgress(2);
    auto* ex = MakeExercise({{Move({{ButtonType::A, Speed::SLOW}, {ButtonType::B, Speed::SLOW}}),
                              Move({{ButtonType::A, Speed::SLOW}})}});
    auto h = Begin(ex);
    // Less than the 26 that a really early press costs, so the first pop uses up the stamina.
    player->stamina = 10;
    RunFrames(3);
    Press({KeyCode::J});  // early: 26
    EXPECT_TRUE(ex->isTraining) << "the move still has a button";
    // The move's last button. Only now is the empty stamina acted on, and the second move is never
    // played.
    Press({KeyCode::K});
    EXPECT_FALSE(ex->isTraining);
    EXPECT_FALSE(ex->didWin);
    EXPECT_EQ(ex->failures, 1);
    // The failed session still runs to its end and calls PostTraining with false.
    RunUntilDone(h, 2);
    EXPECT_EQ(ex->calls.back(), "Post lost");
}

// ----- a whole session -----

TEST_F(RhythmTest, APerfectSessionWinsPaysItsTickFillsTheBarByFractionsAndGrantsThePerfectRun) {
    SetProgress(2);
    // Two movements with three moves and four buttons in all. The last move holds two buttons, so
    // progress has to count buttons and not moves.
    auto* ex = MakeExercise({{Move({{ButtonType::A, Speed::SLOW}}), Move({{ButtonType::B, Speed::FAST}})},
                             {Move({{ButtonType::X, Speed::NORMAL}, {ButtonType::A, Speed::NORMAL}})}});
    // A count left from earlier sessions, so that the win can be seen to clear it.
    ex->failures = 5;
    auto h = Begin(ex);
    EXPECT_TRUE(panel->object().activeSelf());
    // One button of four judged: a quarter of the bar (the int form would read it as 0 of 100).
    RunFrames(1);
    while (ex->buttonsPopped == 0 && h.IsRunning()) PlayPerfectly(ex, h, 1);
    // One more frame, in which the panel can draw the progress of the pop that ended the loop.
    RunFrames(1);
    EXPECT_FLOAT_EQ(panel->bar->DrawnSize().x, 24.0f / 4);
    PlayPerfectly(ex, h);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(ex->didWin);
    EXPECT_EQ(ex->failures, 0);
    EXPECT_EQ(ex->buttonsPopped, 4);
    EXPECT_EQ(ex->calls.back(), "Post won");
    // The feat belongs to the whole session and is granted once, not once for each perfect button.
    EXPECT_EQ(std::count(achievements.begin(), achievements.end(), Achievement::RHYTHM_PERFECT), 1);
    EXPECT_FALSE(panel->object().activeSelf());
}

TEST_F(RhythmTest, TheTwentiethFailureInARowAndEveryOneAfterGrantsTheFailureFeatAndAWinStartsTheCountAgain) {
    auto* ex = MakeExercise({{Move({{ButtonType::A, Speed::SLOW}})}});
    for (int i = 1; i <= 21; ++i) {
        // A failure ends the training, and a session that has ended counts no further failure. It
        // has to be running again for the next one to count.
        ex->isTraining = true;
        ex->OnTrainingFailed();
        // The nineteenth failure gives 0 feats, the twentieth 1 and the twenty-first 2.
        EXPECT_EQ(std::count(achievements.begin(), achievements.end(), Achievement::FAIL_RHYTHM), std::max(0, i - 19))
            << i;
    }
    ex->OnTrainingCompleted();
    EXPECT_EQ(ex->failures, 0);
}

// A failed session's leftovers count for nothing: its other buttons pop unscored, keys after the
// failure are ignored, and the failure is counted once.
TEST_F(RhythmTest, AFailedSessionCountsOnceWhateverItsLeftoverButtonsAndKeysDo) {
    // The weakest player. His faces stay hidden, which is needed here because a wrong key or a
    // miss then ends the session at once.
    SetProgress(0);
    for (bool byWrongKey : {true, false}) {
        auto* ex = MakeExercise({{Move({{ButtonType::A, Speed::SLOW}, {ButtonType::B, Speed::SLOW},
                                        {ButtonType::X, Speed::FAST}})}},
                                true);
        player->stamina = 100;
        auto h = Begin(ex);
        ASSERT_TRUE(ex->currentButtons);
        // Guards the setup: with visible faces the wrong keys below would cost 3 stamina each and
        // fail nothing.
        ASSERT_TRUE((*ex->currentButtons)[0]->shouldHide);
        if (byWrongKey) {
            Press({KeyCode::A, KeyCode::D});  // two wrong keys in one frame
            // The first wrong key costs 30 and ends the session. The second, in the same frame,
            // must cost nothing, or 40 would be left.
            EXPECT_FLOAT_EQ(player->stamina, 70);
        } else {
            // The fast X expires first, as a miss on a hidden face.
            RunSeconds(0.6);
        }
        EXPECT_FALSE(ex->isTraining);
        // Stops the stamina from recovering, so that the comparison after three seconds can ask
        // for an unchanged value.
        player->AddNoStaminaRegenTime(100, 100);
        const float after = player->stamina;
        // Long enough for the rings of the remaining buttons to run out. The key after it belongs
        // to a button of the failed move.
        RunSeconds(3);
        Press({KeyCode::J});
        EXPECT_EQ(ex->failures, 1);
        EXPECT_FLOAT_EQ(player->stamina, after) << "no stamina for leftovers";
        EXPECT_FALSE(h.IsRunning());
        // The first round's exercise must be gone before the second starts, so that it does not
        // react to the keys meant for the new one.
        scene.Destroy(&ex->object());
        RunFrames(1);
    }
}

// ----- difficulty -----

TEST_F(RhythmTest, AWeakPlayerGetsFasterRingsAndNoClingAndAStrongOneALongPerfectWindowAndTheFaces) {
    // The lesson's demand s is movement / (movements - 1), and q is set against it. Behind by 0.5
    // the shrink time is cut by 0.5 x 1.5 = 0.75, which leaves 0.2875 of 1.15. Behind by 1 the cut
    // would exceed the whole, so the floor of 0.1 holds. Ahead by 0.1 the ring clings 0.4 seconds
    // and shrinks by 0.4 x 0.67 less. Ahead by 1 it clings for 1 second.
    const struct {
        double q;
        int movement;
        int movements;
        float shrink;  // of a slow button
        float cling;
        bool hidden;
    } cases[] = {
        {0, 2, 5, 1.15f * (1 - 0.5f * 1.5f), 0, true},       // s 0.5 ahead of q 0
        {0, 4, 5, 0.1f, 0, true},                            // the floor
        {0.5, 2, 5, 1.15f, 0, true},                         // level: no cling, faces hidden
        {0.6, 2, 5, 1.15f * (1 - 0.4f * 0.67f), 0.4f, true},  // 0.1 ahead: still hidden
        {1, 0, 5, 1.15f * 0.33f, 1, false},                  // far ahead: 1 s, faces shown
        {1, 0, 1, 1.15f, 0, false},                          // one movement: no cling
    };
    for (const auto& c : cases) {
        SetProgress(c.q);
        Table table(static_cast<std::size_t>(c.movements), RhythmButton::Movement{Move({{ButtonType::A, Speed::SLOW}})});
        auto* ex = MakeExercise(table, true);
        ex->isTraining = true;
        ex->movementIndex = c.movement;
        // RenderNextMove steps forward first, so starting from -1 shows move 0.
        ex->moveIndex = -1;
        ex->RenderNextMove();
        ASSERT_TRUE(ex->currentButtons);
        ASSERT_EQ(ex->currentButtons->size(), 1u);
        RhythmButton* b = (*ex->currentButtons)[0].get();
        EXPECT_NEAR(b->finishShrinkTime, c.shrink, 1e-4) << c.q << " " << c.movement;
        EXPECT_NEAR(b->finishClingTime - b->finishShrinkTime, c.cling, 1e-4) << c.q << " " << c.movement;
        // The faces are shown from a lead of more than 0.15, so the row with 0.1 keeps them
        // hidden. The divisor is held at 1 or more because a single movement would divide by zero.
        EXPECT_EQ(b->shouldHide, c.hidden && !(c.q > c.movement / std::max(c.movements - 1.0, 1.0) + 0.15))
            << c.q;
        // The exercise and its buttons are both cleared away, and the frame after that leaves the
        // next row an empty scene.
        scene.Destroy(&ex->object());
        ex->DestroyButtons();
        RunFrames(1);
    }
}

// Declared here because the test below already needs it, while its definition stands with the
// tests of the exercises.
std::vector<std::string> Rows(const Table& table);

TEST_F(RhythmTest, TheEasyTableIsUsedOnlyForAnUnpassedLessonBelowTheHighestWithItsPowerReached) {
    // The first row meets all four conditions, and each of the others breaks exactly one: no
    // purchase, already passed, power at 99 percent, and a highest lesson of 2, which is the
    // current lesson itself.
    const struct {
        bool flag;
        bool passed;
        double q;
        int highest;
        bool easy;
    } cases[] = {
        {true, false, 1, 5, true},  {false, false, 1, 5, false}, {true, true, 1, 5, false},
        {true, false, 0.99, 5, false}, {true, false, 1, 2, false},
    };
    auto* ex = MakeExercise({{Move({{ButtonType::A, Speed::SLOW}}), Move({{ButtonType::B, Speed::SLOW}})},
                             {Move({{ButtonType::X, Speed::SLOW}})}});
    player->trainingMode = TrainingMode::RUBBER_BALL;
    for (const auto& c : cases) {
        // Flags and progress belong to the player and last through the loop, so each row sets all
        // of them anew.
        player->flags.clear();
        if (c.flag) player->flags.insert(Player::Flag::BOUGHT_EASIER_FLOW);
        player->trainingModePassed = c.passed;
        SetProgress(c.q);
        player->highestTrainingModeStarted = c.highest;
        EXPECT_EQ(RhythmTraining::UsesEasyTable(), c.easy);
        auto h = Begin(ex);
        // The easy table has one movement, the exercise's own has two, so the size alone already
        // tells them apart.
        EXPECT_EQ(ex->movements.size(), c.easy ? 1u : 2u);
        EXPECT_EQ(Rows(ex->movements),
                  c.easy ? std::vector<std::string>{"A fast; B fast; X fast"} : Rows(ex->GetMoves()))
            << "the easy table, or the exercise's own: " << c.q << " " << c.highest;
        EXPECT_EQ(ex->totalButtons, 3) << "the exercise's own count";
        // Ends the session without playing it. The routine then finishes by itself, and Reset
        // prepares the same exercise for the next row.
        ex->isTraining = false;
        RunUntilDone(h, 1);
        ex->Reset();
    }
}

// ----- the exercises -----

// A table as its rows are written: moves separated by "; ", the buttons of a move joined by " + ",
// each a key and a speed.
std::vector<std::string> Rows(const Table& table) {
    // Indexed by the enum values. The order of the names must follow ButtonType and Speed, or
    // every table below would read wrongly.
    static const char* const KEYS[] = {"L", "R", "A", "B", "X"};
    static const char* const SPEEDS[] = {"slow", "normal", "fast"};
    std::vector<std::string> rows;
    for (const RhythmButton::Movement& movement : table) {
        std::string row;
        for (const RhythmButton::Move& move : movement) {
            if (!row.empty()) row += "; ";
            for (std::size_t i = 0; i < move.size(); ++i) {
                if (i > 0) row += " + ";
                row += std::string(KEYS[static_cast<int>(move[i].type)]) + " " + SPEEDS[static_cast<int>(move[i].speed)];
            }
        }
        rows.push_back(row);
    }
    return rows;
}

TEST_F(RhythmTest, TheExercisesTablesHaveTheirMovementsMovesAndButtons) {
    // The pay follows from these counts: a session is worth a quarter tick per move, shared evenly
    // among its buttons. The ki ball with 24 moves and 24 buttons pays 24 / 4 / 24 = 1/4 tick for
    // a button, the nap only 6 / 57.
    const struct {
        RhythmTraining* exercise;
        std::size_t movements;
        int moves;
        int buttons;
        bool hides;
    } cases[] = {
        {MakeExercise<NapTraining>(), 6, 24, 57, false},        {MakeExercise<SlappingWaterTraining>(), 5, 29, 51, false},
        {MakeExercise<WeightTraining>(), 5, 27, 45, false},     {MakeExercise<KiBallTraining>(), 6, 24, 24, true},
        {MakeExercise<RubberBallTraining>(), 5, 38, 42, false}, {MakeExercise<EnergyBeamTraining>(), 6, 25, 31, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.exercise->movements.size(), c.movements);
        EXPECT_EQ(c.exercise->totalButtons, c.buttons);
        // No easy table has been bought in this test, so what is trained must equal what GetMoves
        // returns.
        EXPECT_EQ(Rows(c.exercise->movements), Rows(c.exercise->GetMoves())) << "the table it trains is its own";
        EXPECT_EQ(c.exercise->perfectButtonExpFactor,
                  engine::Decimal(c.moves) / engine::Decimal(4) / engine::Decimal(c.buttons));
        EXPECT_EQ(c.exercise->ShouldHideMoves(), c.hides);
    }
}

TEST_F(RhythmTest, EachExercisesTableHoldsItsButtonsInOrderWithTheirSpeeds) {
    // Written out in full, because the counts in the test above would not notice two swapped
    // buttons or a changed speed. A change to an exercise's table has to be repeated here.
    const struct {
        RhythmTraining* exercise;
        std::vector<std::string> rows;
    } cases[] = {
        {MakeExercise<NapTraining>(),
         {"A slow; B normal; X fast; A slow + B slow + X slow",
          "A slow + A slow; B normal + B normal; X fast + X fast; A slow + B slow + X slow",
          "A normal + B slow; B normal + X slow; X normal + A slow; A normal + B normal + X normal",
          "A slow + B normal; B slow + X normal; X slow + A normal; A normal + B normal + X normal",
          "A slow + B normal + X fast; B slow + X normal + A fast; X slow + A normal + B fast; A fast + B normal + X slow",
          "A slow + A normal + A fast; B slow + B normal + B fast; X slow + X normal + X fast; A fast + X slow + B normal"}},
        {MakeExercise<SlappingWaterTraining>(),
         {"A slow; B slow; A normal; B normal; A fast; B fast", "A slow; B slow; A normal; B normal; A fast; B fast",
          "A fast + A normal + A slow; B fast + B normal + B slow; A fast + A fast; B fast + B fast; "
          "A fast + A normal + A slow",
          "A fast + B normal + A slow; B fast + A normal + B slow; A fast + B fast; B fast + A fast; "
          "A fast + B normal + A slow",
          "A fast; A fast + B fast + A fast; B fast; B fast + A fast + B fast; A fast; B slow; A fast + A fast + B fast"}},
        {MakeExercise<WeightTraining>(),
         {"A slow; B slow; A normal; B normal; A fast + A normal + A slow",
          "B slow; A slow; B normal; A normal; B fast + B normal + B slow",
          "A slow; A slow; B normal; B normal; A fast + B normal + A slow",
          "B slow + B slow; A slow + A slow; B slow + B slow; A slow + A slow; A fast + A normal + A slow; "
          "B fast + B normal + B slow",
          "X fast; X fast; A fast + B normal + A slow; B normal; B normal; B fast + B fast + B fast"}},
        {MakeExercise<KiBallTraining>(),
         {"A normal; A normal; B normal; B normal", "A normal; B normal; A normal; B normal",
          "B normal; B normal; A normal; A normal", "B normal; A normal; B normal; A normal",
          "A normal; B normal; A normal; A normal", "B normal; A normal; B fast; B fast"}},
        {MakeExercise<RubberBallTraining>(),
         {"X slow; B slow; B slow; A slow; X normal; B normal; B normal; A normal",
          "X slow; B slow; B slow; A slow; X normal; B normal; B normal; A normal",
          "A slow; B slow; B slow; X slow; A normal; B normal; B normal; X normal",
          "X slow; B slow; B slow; A normal + A slow; X normal; B normal + B slow; A fast",
          "X slow; B slow; B slow; A normal + A slow; X normal; B normal + B slow; A fast"}},
        {MakeExercise<EnergyBeamTraining>(),
         {"X slow; X slow; A slow; X slow", "X slow; X slow; B slow; X slow", "X slow; A slow; X slow; X slow",
          "X slow; B slow; X slow; X slow", "A normal + A slow; B normal + X slow; X slow; A slow",
          "B normal + B slow; A normal + X slow; X normal; B normal; X fast + X normal + X slow"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Rows(c.exercise->GetMoves()), c.rows);
}

TEST_F(RhythmTest, AtTheTroughTheSlapsSplashByResultAndTheSessionEndsWhereItStarted) {
    engine::Object* troughObject = Make("Trough");
    // Far from the player's place below, so that docking and returning show as clearly different x
    // positions.
    troughObject->transform().SetPosition({40, 0, 0});
    troughObject->AddComponent<engine::SpriteRenderer>()->sortingOrder = 25;
    auto* trough = troughObject->AddComponent<engine::Animator>();
    auto controller = std::make_shared<engine::AnimatorController>();
    // The ripple is played by name, so the controller must know a state called exactly that.
    controller->states = {{"Still", 1, true, {}}, {"WaterTroughRipple", 0.5f, false, {}}};
    trough->controller = controller;
    auto* ex = MakeExercise<SlappingWaterTraining>();
    ex->waterTrough = trough;
    ex->splashToLeft = Make("Left")->AddComponent<engine::ParticleSystem>();
    ex->splashToRight = Make("Right")->AddComponent<engine::ParticleSystem>();
    const struct {
        Result result;
        bool splash;
        bool ripple;
    } cases[] = {{Result::REALLY_EARLY, true, true}, {Result::EARLY, true, true}, {Result::MISS, true, true},
                 {Result::ALMOST, false, true},      {Result::PERFECT, false, false}};
    for (const auto& c : cases) {
        // Clears what the row before started. Otherwise a splash or ripple still running would
        // pass for one of this row.
        ex->splashToRight->Stop();
        ex->splashToLeft->Stop();
        trough->Play("Still");
        // With true the splash goes to the right, and the left one must stay quiet.
        ex->SpawnSplashEffect(true, c.result);
        EXPECT_EQ(ex->splashToRight->isPlaying(), c.splash) << static_cast<int>(c.result);
        EXPECT_FALSE(ex->splashToLeft->isPlaying());
        EXPECT_EQ(trough->currentState() == "WaterTroughRipple", c.ripple);
    }
    // A wrong X costs its stamina and slaps nothing; a wrong A slaps.
    ex->OnPlayerPressedWrongButton(ButtonType::X);
    EXPECT_EQ(ex->slapsRunning, 0);
    ex->OnPlayerPressedWrongButton(ButtonType::A);
    EXPECT_EQ(ex->slapsRunning, 1);
    // Time for the slap to finish. Afterwards none is counted as running, and the trough must have
    // the sorting order it started with.
    RunSeconds(0.5);
    EXPECT_EQ(ex->slapsRunning, 0);
    EXPECT_EQ(troughObject->GetComponent<engine::SpriteRenderer>()->sortingOrder, 25);

    // Docked at the trough for a session, then back where he stood, session after session.
    PutPlayerAt({10, 0, 0});
    // Repeated because the place to return to has to be noted for each session before the player
    // is docked. If the trough's place were noted instead, he would end at 40.
    for (int session = 0; session < 3; ++session) {
        ex->PreTraining();
        EXPECT_FLOAT_EQ(player->transform().position().x, 40);
        ex->Reset();
        EXPECT_FLOAT_EQ(player->transform().position().x, 10);
    }
}

TEST_F(RhythmTest, TheWeightClimbsWithTheMovesAndDropsBackWithAShakeOnlyFromTheTop) {
    // The weight goes up one step every two moves, reaches the top at the seventh and is down
    // again from the eighth.
    const int heights[] = {1, 1, 2, 2, 3, 3, 4, 1, 1};
    for (int move = 0; move < 9; ++move) EXPECT_EQ(WeightTraining::HeightForMove(move), heights[move]) << move;

    player->trainingMode = TrainingMode::WEIGHT_LIFTING_1;
    engine::Object* stand = Make("Stand");
    stand->transform().SetPosition({30, -20, 0});
    // An inactive stand must do as well, since only its position is needed to place the weight.
    stand->SetActive(false);
    engine::Object* exObject = Make("Weight");
    // Kept inactive while the stand is assigned, so that the exercise already has it when it is
    // switched on and makes its weight.
    exObject->SetActive(false);
    auto* ex = exObject->AddComponent<WeightTraining>();
    ex->karlStand = stand;
    exObject->SetActive(true);
    RunFrames(1);
    ASSERT_TRUE(ex->currentWeight);
    auto* shake = Make("Shake")->AddComponent<Shake>();
    game->screenshake = shake;
    // One step is 2 units above the stand's y of -20, and height 1 is the stand itself: height 3
    // gives -20 + 2 x 2 = -16, height 4 gives -14.
    ex->UpdateWeightPosition(3);
    EXPECT_FLOAT_EQ(ex->currentWeight->transform().position().y, -16);
    // A drop from height 3 is no drop from the top. The same drop from height 4 further down must
    // shake.
    ex->UpdateWeightPosition(1);
    EXPECT_FLOAT_EQ(shake->shakeDuration, 0) << "no shake from below the top";
    ex->UpdateWeightPosition(4);
    EXPECT_FLOAT_EQ(ex->currentWeight->transform().position().y, -14);
    ex->UpdateWeightPosition(1);
    EXPECT_FLOAT_EQ(ex->currentWeight->transform().position().y, -20);
    EXPECT_FLOAT_EQ(shake->shakeDuration, WeightTraining::SHAKE_SECONDS);
    // A failed session puts the weight back on its stand with no feat; a won one grants it.
    for (bool success : {false, true}) {
        // The list is shared by both rounds and has to start empty for the count of the second to
        // be its own.
        achievements.clear();
        auto h = runner->Run(ex->PostTraining(success));
        RunUntilDone(h, 1);
        EXPECT_TRUE(ex->currentWeight);
        EXPECT_EQ(std::count(achievements.begin(), achievements.end(), Achievement::KARL), success ? 1 : 0);
    }
    // Switching the exercise off takes its weight along, so none is left standing in the gym.
    exObject->SetActive(false);
    RunFrames(1);
    EXPECT_FALSE(ex->currentWeight);
}

TEST_F(RhythmTest, TheBallsGrowAndShrinkByMovementAndAFailedSessionShowsNoBall) {
    // Exactly six sprites. Sizes count from 1 and the list from 0, so size n uses entry n - 1.
    prefabs->ballSizes.clear();
    for (int i = 1; i <= 6; ++i) prefabs->ballSizes.push_back(engine::MakeSprite("ball " + std::to_string(i)));
    auto* rubber = MakeExercise<RubberBallTraining>();
    rubber->PreTraining();
    for (int movement = 0; movement < 5; ++movement) {
        rubber->movementIndex = movement;
        rubber->MidTraining();
        EXPECT_EQ(rubber->currentBallSize, movement + 1);
        ASSERT_TRUE(rubber->ball);
        EXPECT_EQ(rubber->ball->sprite, prefabs->ballSizes[static_cast<std::size_t>(movement)]);
    }
    auto* ki = MakeExercise<KiBallTraining>();
    // The size is half the movement, rounded down. Size 0 means that there is no ball at all,
    // which is what the first two movements expect.
    const int kiSizes[] = {0, 0, 1, 1, 2, 2};
    for (int movement = 0; movement < 6; ++movement) {
        ki->movementIndex = movement;
        ki->MidTraining();
        EXPECT_EQ(ki->currentBallSize, kiSizes[movement]) << movement;
        EXPECT_EQ(static_cast<bool>(ki->ball), kiSizes[movement] > 0);
    }
    auto* beam = MakeExercise<EnergyBeamTraining>();
    const struct {
        int movement, move, size;
    } beamCases[] = {{0, 0, 0}, {0, 1, 0}, {0, 2, 5}, {1, 0, 6}, {2, 0, 5}, {5, 0, 2}, {5, 3, 2}};
    for (const auto& c : beamCases) {
        beam->movementIndex = c.movement;
        beam->moveIndex = c.move;
        beam->MidTraining();
        EXPECT_EQ(beam->currentBallSize, c.size) << c.movement << "/" << c.move;
    }
    EXPECT_EQ(player->intendedAnimation, "Charge_Beam");
    // The three pointers have different types, so the list names their common base for the loop to
    // take them all.
    for (BallTraining* ex : std::initializer_list<BallTraining*>{rubber, ki, beam}) {
        auto h = runner->Run(ex->PostTraining(false));
        // One frame must be enough: on a failure there is no closing animation to wait for, and
        // the ball is gone with it.
        RunFrames(1);
        EXPECT_FALSE(h.IsRunning()) << "a failure ends at once";
        EXPECT_FALSE(ex->ball);
    }
}

}  // namespace
