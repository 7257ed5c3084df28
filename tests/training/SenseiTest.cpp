/*
 * Drives a Sensei component through frames and seconds of scene time and checks how he walks,
 * turns, talks and offers his talk option. The fixture builds him from a bare object with a child
 * sprite and animator, then the tests call WalkTo and Talk and read his public state. Walking and
 * talking carry on over time, so the order of calls and waits matters. Speech bubbles are separate
 * Speak objects, counted across the whole scene.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Animator.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "kit/Lang.h"
#include "shell/Speak.h"
#include "tests/training/TrainingFixture.h"
#include "training/Sensei.h"

namespace {

class SenseiTest : public trainingtest::TrainingTest {
protected:
    SenseiTest() {
        for (int i = 0; i < 10; ++i) prefabs->senseiSprites.push_back(engine::MakeSprite("sensei " + std::to_string(i)));
        prefabs->speak = SpeechBubble;
        engine::Object* o = Make("Trainer");
        body = Make("Sprite", &o->transform())->AddComponent<engine::SpriteRenderer>();
        animator = body->object().AddComponent<engine::Animator>();
        o->AddComponent<engine::AudioSource>();
        sensei = o->AddComponent<Sensei>();
    }

    // Skips bubbles already marked for destruction, since such an object can still be found in the
    // scene for a while.
    int Bubbles() const {
        int n = 0;
        for (Speak* s : scene.FindComponents<Speak>()) n += s->object().IsBeingDestroyed() ? 0 : 1;
        return n;
    }

    engine::SpriteRenderer* body = nullptr;
    engine::Animator* animator = nullptr;
    Sensei* sensei = nullptr;
};

TEST_F(SenseiTest, HeWalksThreeUnitsEveryStepCycleAndStopsWithinOneUnitOfTheTarget) {
    RunFrames(1);
    const struct {
        float target;
        float end;
    } cases[] = {
        {0.5f, 0},   // already there: no step at all
        {1, 0},
        {10, 9},     // 3, 6, 9: one unit short is close enough
        {-7, -6},
    };
    for (const auto& c : cases) {
        sensei->transform().SetPosition({0, 0, 0});
        sensei->WalkTo(c.target);
        // An end of 0 doubles as the mark for a walk that never starts. The target 1 is the
        // boundary: a gap of exactly one unit is already close enough.
        if (c.end == 0) {
            EXPECT_FALSE(sensei->isWalking) << c.target;
            EXPECT_TRUE(animator->enabled());
            continue;
        }
        EXPECT_TRUE(sensei->isWalking);
        EXPECT_FALSE(animator->enabled());
        EXPECT_EQ(sensei->IsFacingLeft(), c.target < 0);
        // Just past 0.42 seconds one step of three units is done and a second is not. For -7 the
        // stops are -3 and -6.
        RunSeconds(0.42 + 0.05);
        EXPECT_FLOAT_EQ(std::abs(sensei->transform().position().x), 3) << c.target;
        RunSeconds(3);
        EXPECT_FLOAT_EQ(sensei->transform().position().x, c.end) << c.target;
        EXPECT_FALSE(sensei->isWalking);
        EXPECT_TRUE(animator->enabled());
    }
}

TEST_F(SenseiTest, HeFacesThePlayerAndFacesRightWhenTheyStandLevel) {
    sensei->transform().SetPosition({0, 0, 0});
    // The order matters: he is left facing left by the first case, so standing level must turn him
    // right, not just keep his last direction.
    const struct {
        float playerX;
        bool left;
    } cases[] = {{-5, true}, {0, false}, {5, false}};
    for (const auto& c : cases) {
        PutPlayerAt({c.playerX, 0, 0});
        RunFrames(1);
        EXPECT_EQ(sensei->IsFacingLeft(), c.left) << c.playerX;
    }
}

TEST_F(SenseiTest, AnOrdinaryTalkWaitsItsTurnAndAnImportantOneReplacesTheRunningTalk) {
    RunFrames(1);
    const std::string first = "ACHIEVEMENT_NAME_1", second = "ACHIEVEMENT_NAME_2";
    sensei->Talk(Lang::File::CODEX, false, {first});
    ASSERT_TRUE(sensei->isTalking);
    Speak* bubble = sensei->currentSpeak.get();
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(bubble->allowSkip);
    EXPECT_EQ(&bubble->transform().parent()->object(), &sensei->object());

    sensei->Talk(Lang::File::CODEX, false, {second});
    EXPECT_EQ(sensei->currentSpeak.get(), bubble);

    sensei->Talk(Lang::File::CODEX, true, false, {second});
    RunFrames(1);
    ASSERT_NE(sensei->currentSpeak.get(), nullptr);
    // The old bubble may be gone by now, so its pointer is only compared, not followed.
    EXPECT_NE(sensei->currentSpeak.get(), bubble);
    EXPECT_FALSE(sensei->currentSpeak->allowSkip);
    EXPECT_EQ(Bubbles(), 1);

    RunSeconds(20);
    EXPECT_FALSE(sensei->isTalking);
    EXPECT_EQ(Bubbles(), 0);
}

TEST_F(SenseiTest, ATalkWithNoLinesMakesAndRemovesItsBubbleAtOnce) {
    RunFrames(1);
    sensei->Talk(Lang::File::CODEX, false, {});
    EXPECT_FALSE(sensei->isTalking);
    EXPECT_EQ(sensei->currentSpeak.get(), nullptr);
    RunFrames(1);
    EXPECT_EQ(Bubbles(), 0);
}

TEST_F(SenseiTest, TheTalkOptionIsOfferedOnlyWhileHeIsIdle) {
    auto* interactive = sensei->object().AddComponent<Interactive>();
    interactive->ALabel = "Talk";
    // The Interactive joins after Sensei was set up, so he is switched off and on to pick it up.
    sensei->SetEnabled(false);
    sensei->SetEnabled(true);  // takes the overlay
    RunFrames(1);
    sensei->WalkTo(20);
    EXPECT_FALSE(interactive->AEnabled);
    sensei->StopWalking();
    EXPECT_TRUE(interactive->AEnabled);
    sensei->Talk(Lang::File::CODEX, false, {"ACHIEVEMENT_NAME_1"});
    EXPECT_FALSE(interactive->AEnabled);
    sensei->CancelTalking();
    EXPECT_TRUE(interactive->AEnabled);
}

}  // namespace
