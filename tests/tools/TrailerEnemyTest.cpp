// The keypad-steered enemy in a small world with a player, stepped frame by frame with the keypad
// pressed as a developer would.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "tests/combat/EnemyWorld.h"
#include "tools/TrailerEnemy.h"

namespace {

using engine::Input;
using engine::KeyCode;
using Move = Character::Move;

class TrailerEnemyTest : public enemyworld::EnemyWorldTest {
protected:
    // Puts the player at the origin and the enemy x to his right, with full stamina and ki so that
    // no move fails for want of them. The frame at the end lets the enemy start up before a test
    // touches it.
    TrailerEnemy* MakeTrailerEnemy(float x = 60) {
        player->transform().SetPosition({0, 0, 0});
        auto* enemy = AddBodiedEnemy<TrailerEnemy>(x);
        enemy->maxStamina = enemy->stamina = 100;
        enemy->maxKi = enemy->ki = 100;
        RunFrames(1);
        return enemy;
    }
};

TEST_F(TrailerEnemyTest, HeldKeypadKeysMoveItAndThePressFrameDoesNot) {
    TrailerEnemy* enemy = MakeTrailerEnemy();
    ASSERT_NE(enemy->Sprite.get(), nullptr) << "the body sprite comes from the child named Sprite";
    struct Case {
        KeyCode key;
        Move held;
    };
    for (const Case c : {Case{KeyCode::KEYPAD_4, Move::FORWARD}, Case{KeyCode::KEYPAD_6, Move::BACK}}) {
        Input::PressKey(c.key);
        RunFrames(1);
        // A key counts as held from the frame after its press, so the movement begins one frame
        // late.
        EXPECT_EQ(enemy->movement, Move::NONE) << "the press frame";
        RunFrames(1);
        EXPECT_EQ(enemy->movement, c.held);
        RunFrames(5);
        EXPECT_EQ(enemy->movement, c.held);
        Input::ReleaseKey(c.key);
        // After the release the movement has to fall back to none, which also gives the next key a
        // clean start.
        RunFrames(2);
        EXPECT_EQ(enemy->movement, Move::NONE);
    }
}

// Checks the skills one by one, with the number of the missing one in the message.
TEST_F(TrailerEnemyTest, ItGainsTheHandSteeredSkillsBesideItsOwn) {
    TrailerEnemy* enemy = MakeTrailerEnemy();
    for (Character::Skill skill : {Character::Skill::KIAI, Character::Skill::BLAST, Character::Skill::BEAM,
                                   Character::Skill::WAVE, Character::Skill::DODGE, Character::Skill::SHADOW_KICK,
                                   Character::Skill::POWER_UP}) {
        EXPECT_TRUE(enemy->HasSkill(skill)) << static_cast<int>(skill);
    }
}

TEST_F(TrailerEnemyTest, AQuickTapOfKeypadSevenThrowsAPunchAndAHeldKeyNoMore) {
    // At a distance of 10 the player is close by when the punch is thrown.
    TrailerEnemy* enemy = MakeTrailerEnemy(10);
    RunFrames(2);
    ASSERT_EQ(enemy->GetStateName(), "Stance");
    Input::PressKey(KeyCode::KEYPAD_7);
    RunFrames(1);
    // The key is down for a single frame, which makes it a tap and not a hold.
    Input::ReleaseKey(KeyCode::KEYPAD_7);
    RunFrames(2);
    EXPECT_EQ(enemy->GetStateName(), "GenericAttackState") << "a tap gives the first punch";
    // Held from here on, the attack key throws nothing more once the punch is over.
    Input::PressKey(KeyCode::KEYPAD_7);
    std::vector<std::string> seen;
    for (int frame = 0; frame < 240; ++frame) {
        RunFrames(1);
        // Notes a state when it differs from the last one, so the list holds changes and counting
        // a name counts how often the state was entered.
        if (seen.empty() || seen.back() != enemy->GetStateName()) seen.push_back(enemy->GetStateName());
    }
    Input::ReleaseKey(KeyCode::KEYPAD_7);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "Stance");
    // One entry is allowed, because the punch from the tap is still running when the list begins.
    // A second would mean the held key had struck again.
    EXPECT_LE(std::count(seen.begin(), seen.end(), "GenericAttackState"), 1) << "no repeat while held";
}

// Starts 200 away, then presses the key twice with three frames between the two presses, close
// enough to count as a double press.
TEST_F(TrailerEnemyTest, AKeypadDoublePressOfForwardLeavesTheStance) {
    TrailerEnemy* enemy = MakeTrailerEnemy(200);
    RunFrames(2);
    ASSERT_EQ(enemy->GetStateName(), "Stance");
    Input::PressKey(KeyCode::KEYPAD_4);
    RunFrames(1);
    Input::ReleaseKey(KeyCode::KEYPAD_4);
    RunFrames(2);
    Input::PressKey(KeyCode::KEYPAD_4);
    RunFrames(1);
    // The double press takes it to the forward-tap decision (a stance of its own), which goes on
    // to walking after 0.1 s; without the double press the press frame leaves it standing.
    Input::ReleaseKey(KeyCode::KEYPAD_4);
    // Begins with the state right after the second press, so a change made in that frame is not
    // lost.
    std::vector<std::string> seen{enemy->GetStateName()};
    for (int frame = 0; frame < 30; ++frame) {
        RunFrames(1);
        if (seen.back() != enemy->GetStateName()) seen.push_back(enemy->GetStateName());
    }
    ::testing::Message all;
    for (const auto& s : seen) all << s << " ";
    // With the dodge ready, the double press dodges forward after 0.1 s.
    EXPECT_NE(std::find(seen.begin(), seen.end(), "Dodge"), seen.end()) << all;
}

TEST_F(TrailerEnemyTest, NearADeadPlayerItHidesItsBarsLaughsAndWalksAwayForGood) {
    TrailerEnemy* enemy = MakeTrailerEnemy(46);
    engine::Object* bar = Make("HealthBar");
    enemy->turnTheseOffDuringDeathAnimation.push_back(bar);
    RunFrames(2);
    player->isDead = true;
    std::vector<std::string> seen;
    // Eight seconds at 60 frames a second, long enough for the laugh to end and the walk to begin.
    for (int frame = 0; frame < 60 * 8; ++frame) {
        RunFrames(1);
        EXPECT_FALSE(bar->activeSelf()) << "frame " << frame;
        // The bar is switched on again after each check. It is found off every time, so the enemy
        // must hide it on each frame and not once at the death.
        bar->SetActive(true);
        if (seen.empty() || seen.back() != enemy->GetStateName()) seen.push_back(enemy->GetStateName());
    }
    const std::vector<std::string> expected = {"Stance", "PlayAndSay", "MovingState"};
    ::testing::Message all;
    for (const auto& s : seen) all << s << " ";
    // The list must match exactly: a return to the stance or a second laugh would add an entry and
    // fail.
    EXPECT_EQ(seen, expected) << all;
    // The name MovingState does not say which movement it is, so the state is also compared by
    // pointer.
    EXPECT_EQ(enemy->GetCurrentState(), enemy->victoryWalkAway) << "it ends walking away backwards";
    EXPECT_EQ(enemy->stamina, enemy->GetEffectiveMaxStamina()) << "refilled as it turns away";
}

}  // namespace
