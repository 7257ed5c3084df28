// Every achievement and every move has its texts in the game's CODEX file: a missing one would
// show an empty name in the banner, the achievements list or the moves list.
#include <gtest/gtest.h>

#include <string>

#include "kit/Lang.h"
#include "progression/AchievementHelper.h"
#include "records/Skills.h"
#include "tests/support/SceneFixture.h"

namespace {

using GameTextsTest = testsupport::SceneTest;

TEST_F(GameTextsTest, EveryAchievementAndEveryMoveHasItsTexts) {
    for (Player::Achievement a : AllAchievements()) {
        const auto [name, description] = AchievementHelper::GetAchievementText(a);
        EXPECT_FALSE(name.empty()) << static_cast<int>(a);
        EXPECT_FALSE(description.empty()) << static_cast<int>(a);
    }
    const Lang& lang = Lang::GetInstance();
    for (int value = static_cast<int>(Character::Skill::STANDARD_COMBO);
         value <= static_cast<int>(Character::Skill::TOGGLE_AURA); ++value) {
        const std::string id(CharacterSkillName(static_cast<Character::Skill>(value)));
        ASSERT_NE(id, "SKILL") << value;
        for (const char* prefix : {"MOVE_NAME_", "MOVE_DESCRIPTION_", "MOVE_BUTTONS_"}) {
            EXPECT_FALSE(lang.GetString(Lang::File::CODEX, prefix + id).empty()) << prefix << id;
        }
    }
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR), 0);
}

}  // namespace
