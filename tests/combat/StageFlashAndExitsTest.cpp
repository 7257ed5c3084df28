// The start banner's sweep and the stage exits' opening, edge following, arrows and leaving.
#include <gtest/gtest.h>

#include "combat/CombatScreen.h"
#include "combat/ExitZoneNew.h"
#include "combat/LevelStartFlash.h"
#include "engine/Ref.h"
#include "engine/Text.h"
#include "fighters/Player.h"
#include "shell/Game.h"
#include "tests/support/SceneFixture.h"

namespace {

TEST(LevelStartFlashEase, RushesThroughTheMiddleAndLingersAtTheEnds) {
    // The curve is symmetric about the middle: the values at a quarter and three quarters, 0.012
    // and 0.988, add up to 1. Input outside 0 to 1 is held at the ends, so -1 gives 0 and 3 gives
    // 1.
    EXPECT_NEAR(LevelStartFlash::Ease(0.25f), 0.012f, 0.001f);
    EXPECT_FLOAT_EQ(LevelStartFlash::Ease(0.5f), 0.5f);
    EXPECT_NEAR(LevelStartFlash::Ease(0.75f), 0.988f, 0.001f);
    EXPECT_FLOAT_EQ(LevelStartFlash::Ease(-1), 0);
    EXPECT_FLOAT_EQ(LevelStartFlash::Ease(3), 1);
}

class LevelStartFlashTest : public testsupport::SceneTest {};

TEST_F(LevelStartFlashTest, APieceFromTheLeftCrossesToTheRightInTwoLegs) {
    auto* piece = Make("Banner")->AddComponent<LevelStartFlash>();
    piece->startSide = LevelStartFlash::FromSide::LEFT;
    RunFrames(1);
    piece->DoFlash();
    RunFrames(1);
    EXPECT_NEAR(piece->transform().localPosition().x, -1400, 1);
    // Each leg takes 2.5 s: from -1400 to 0, then from 0 to 1400. The second wait is slightly
    // longer so that the end has surely been reached and the position is exact.
    RunSeconds(2.5);
    EXPECT_NEAR(piece->transform().localPosition().x, 0, 1);
    EXPECT_TRUE(piece->passedMiddle);
    RunSeconds(2.55);
    EXPECT_TRUE(piece->allDone);
    EXPECT_FLOAT_EQ(piece->transform().localPosition().x, 1400);
    RunSeconds(1);
    EXPECT_FLOAT_EQ(piece->transform().localPosition().x, 1400) << "it stays until the next flash";
    // A flash during a sweep starts over from the entry side.
    piece->DoFlash();
    // 3 s is past the middle at 2.5 s, so the restart has to clear passedMiddle as well as put the
    // piece back at its entry side.
    RunSeconds(3);
    piece->DoFlash();
    RunFrames(1);
    EXPECT_NEAR(piece->transform().localPosition().x, -1400, 1);
    EXPECT_FALSE(piece->passedMiddle);
}

// A player whose engagement the test sets.
class EngagedPlayer : public Player {
public:
    bool engaged = false;
    bool IsEngagedWithEnemy() const override { return engaged; }
};

// An exit whose screen edge the test moves.
class TestExit : public ExitZoneNew {
public:
    float edge = 100;
    float GetIdealOffScreenBoundaryPos() const override { return edge; }
};

// The player and the combat screen run a frame before any exit is made, so that exits start in a
// scene that already has both. The exits counter is shared by all the exits a test makes.
class ExitZoneTest : public testsupport::SceneTest {
protected:
    ExitZoneTest() {
        player = Make("Player")->AddComponent<EngagedPlayer>();
        combat = Make("Combat")->AddComponent<CombatScreen>();
        RunFrames(1);
    }
    TestExit* MakeExit(ExitZoneNew::ExitType type, bool isLeft) {
        auto* exit = Make("Exit")->AddComponent<TestExit>();
        exit->exitType = type;
        exit->isLeft = isLeft;
        // The edge has to lie on the exit's own side, or the boundary point would begin at the
        // wrong end of the screen.
        exit->edge = isLeft ? -100 : 100;
        exit->onExit.Add([this] { ++exits; });
        return exit;
    }
    EngagedPlayer* player = nullptr;
    CombatScreen* combat = nullptr;
    int exits = 0;
};

TEST_F(ExitZoneTest, EachKindOfExitOpensWhenItShould) {
    TestExit* hall = MakeExit(ExitZoneNew::ExitType::COMBAT_TO_HALL, true);
    TestExit* next = MakeExit(ExitZoneNew::ExitType::ADVANCE_STAGE, false);
    TestExit* into = MakeExit(ExitZoneNew::ExitType::HALL_TO_COMBAT, false);
    RunFrames(2);
    EXPECT_TRUE(hall->IsActive());
    EXPECT_FALSE(next->IsActive()) << "the stage is not finished";
    EXPECT_TRUE(into->IsActive());
    // An engaged enemy closes the way back to the hall even though the stage's state has not
    // changed.
    player->engaged = true;
    RunFrames(1);
    EXPECT_FALSE(hall->IsActive()) << "an enemy engaged the player";
    player->engaged = false;
    combat->stageFinished = true;
    RunFrames(2);
    EXPECT_TRUE(hall->IsActive());
    EXPECT_TRUE(next->IsActive());
    // A static flag shared by all exits: while it is set they are closed, and a direct TriggerExit
    // does nothing.
    ExitZoneNew::IS_EXITING = true;
    RunFrames(1);
    EXPECT_FALSE(hall->IsActive());
    EXPECT_FALSE(next->IsActive());
    EXPECT_FALSE(into->IsActive());
    into->TriggerExit();
    EXPECT_EQ(exits, 0) << "one exit at a time";
    // Being static, the flag outlives this test's scene and would keep the exits of later tests
    // closed.
    ExitZoneNew::IS_EXITING = false;
}

TEST_F(ExitZoneTest, ARightExitLeavesOnlyPastSixteenBeyondItsPoint) {
    TestExit* exit = MakeExit(ExitZoneNew::ExitType::HALL_TO_COMBAT, false);
    RunFrames(2);
    ASSERT_TRUE(exit->IsActive());
    EXPECT_FLOAT_EQ(exit->boundaryPoint->transform().position().x, 100);
    player->transform().SetPosition({116, 0, 0});
    RunFrames(2);
    EXPECT_EQ(exits, 0) << "16 past is not past";
    // The point is at 100, so the limit is 116: standing exactly on it does not leave, and 116.5
    // does.
    player->transform().SetPosition({116.5f, 0, 0});
    RunFrames(1);
    EXPECT_EQ(exits, 1);
}

TEST_F(ExitZoneTest, ALeftExitsPointFollowsTheScreenEdgeOutwardOnly) {
    TestExit* exit = MakeExit(ExitZoneNew::ExitType::HALL_TO_COMBAT, true);
    RunFrames(2);
    ASSERT_TRUE(exit->IsActive());
    exit->edge = -50;  // the player walked right: the edge moved away from the exit
    RunFrames(1);
    EXPECT_FLOAT_EQ(exit->boundaryPoint->transform().position().x, -50);
    exit->edge = -150;  // he walks back towards it: the point stays, the camera stops there
    RunFrames(1);
    EXPECT_FLOAT_EQ(exit->boundaryPoint->transform().position().x, -50);
    // Tells which point is in force: 16 beyond -50 is -66, so -66 stays and -67 leaves. Had the
    // point followed the edge back to -150, neither would have left.
    player->transform().SetPosition({-66, 0, 0});
    RunFrames(1);
    EXPECT_EQ(exits, 0);
    player->transform().SetPosition({-67, 0, 0});
    RunFrames(1);
    EXPECT_EQ(exits, 1);
}

TEST_F(ExitZoneTest, TheArrowShowsOnlyNearTheOpenExitsPoint) {
    // The HUD's arrows, as the game holds them: a right exit takes the right one.
    Game* game = Make("Game")->AddComponent<Game>();
    // Loops over the addresses of the game's two fields so that each can be filled in place. This
    // comes before the exit is made, because the exit picks up its arrow and writes its text there
    // as it starts.
    for (auto* arrow : {&game->goLeftExitArrow, &game->goRightExitArrow}) {
        engine::Object* o = Make(arrow == &game->goLeftExitArrow ? "Left arrow" : "Right arrow");
        Make("Label", &o->transform())->AddComponent<engine::Text>();
        // Hidden to begin with, so an arrow that shows was turned on by the exit.
        o->SetActive(false);
        *arrow = engine::Ref<engine::Object>(o);
    }
    TestExit* exit = MakeExit(ExitZoneNew::ExitType::HALL_TO_COMBAT, false);
    exit->goText = "FIGHT";
    RunFrames(2);
    ASSERT_EQ(exit->exitArrowFlasher.get(), game->goRightExitArrow.get());
    EXPECT_EQ(game->goRightExitArrow->GetComponentInChildren<engine::Text>(true)->text, "FIGHT");
    // The point is at 100: 70 away, at x 30, is too far and 69 is near enough. In height 30 still
    // counts and 31 does not. The last row repeats the first to show that the arrow goes away
    // again.
    const struct {
        float x, y;
        bool shown;
    } cases[] = {{30, 0, false}, {31, 0, true}, {90, 0, true}, {90, 30, true}, {90, 31, false}, {30, 0, false}};
    for (const auto& c : cases) {
        player->transform().SetPosition({c.x, c.y, 0});
        RunFrames(1);
        EXPECT_EQ(exit->ShouldExitBeFlashing(), c.shown) << c.x << " " << c.y;
        EXPECT_EQ(game->goRightExitArrow->activeSelf(), c.shown) << c.x << " " << c.y;
        EXPECT_FALSE(game->goLeftExitArrow->activeSelf());
    }
    player->transform().SetPosition({90, 0, 0});
    RunFrames(1);
    ASSERT_TRUE(game->goRightExitArrow->activeSelf());
    ExitZoneNew::IS_EXITING = true;
    RunFrames(1);
    EXPECT_FALSE(game->goRightExitArrow->activeSelf()) << "a closed exit takes its arrow away";
    ExitZoneNew::IS_EXITING = false;
}

TEST_F(ExitZoneTest, LeavingChangesTheSceneAndTheExitFiresOnlyOnceTheWorkIsDoneOrGivesTheExitsBack) {
    // The game that runs the change of scene.
    Make("Game")->AddComponent<Game>();
    engine::Object* hall = Make("Hall entrance");
    hall->transform().SetPosition({300, 0, 0});
    struct Case {
        const char* what;
        bool syncPending;
        int exits;
    };
    for (const Case c : {Case{"no gold to sync", false, 1}, Case{"a gold sync that never ends", true, 0}}) {
        SCOPED_TRACE(c.what);
        exits = 0;
        // Stands for work the change of scene must wait for. Nothing clears it here, so the second
        // case runs into the time limit.
        combat->isWaitingForStageProgressCall = c.syncPending;
        // The previous case left the player at 300; he starts from the middle again so that the
        // new exit opens before he crosses it.
        player->transform().SetPosition({0, 0, 0});
        TestExit* exit = MakeExit(ExitZoneNew::ExitType::COMBAT_TO_HALL, true);
        exit->moveTo = engine::Ref<engine::Object>(hall);
        RunFrames(2);
        ASSERT_TRUE(exit->IsActive());
        // Just past the limit for a left exit at -100, which is -116.
        player->transform().SetPosition({-117, 0, 0});
        RunFrames(1);
        EXPECT_TRUE(ExitZoneNew::IS_EXITING);
        EXPECT_EQ(exits, 0) << "the screen goes dark first";
        // Enough for the change to finish when nothing is pending, and well short of giving up
        // when something is.
        RunSeconds(2);
        EXPECT_EQ(exits, c.exits);
        EXPECT_EQ(ExitZoneNew::IS_EXITING, c.syncPending) << "the exits wait for the work";
        RunSeconds(Game::ASYNC_SCENE_CHANGE_TIME_LIMIT + 2);
        EXPECT_EQ(exits, c.exits) << "a scene change that gave up fires no exit";
        EXPECT_FALSE(ExitZoneNew::IS_EXITING) << "the exits are given back";
        // Holds in both cases: the move does not depend on the work finishing.
        EXPECT_FLOAT_EQ(player->transform().position().x, 300) << "he is moved while it is dark";
        // Removed so that only the next case's exit can add to the count.
        scene.Destroy(&exit->object());
        RunFrames(1);
    }
}

}  // namespace
