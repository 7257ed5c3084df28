// The world chat and its screens as the built scene holds them: the lines scroll (a reader at the
// bottom sees each new line, one scrolled up stays where he reads), the mute list and the
// warnings scroll to what does not fit, and the game's controls stay hidden under the chat.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/ScrollView.h"
#include "engine/Text.h"
#include "fighters/Player.h"
#include "shell/Game.h"
#include "social/SocialButton.h"
#include "social/VorrelChatHelper.h"
#include "social/WarningScreen.h"
#include "social/WorldChatScreen.h"
#include "tests/scene/BuiltSceneFixture.h"

namespace {

class SocialScrollingScene : public testsupport::BuiltSceneTest {
protected:
    SocialScrollingScene() {
        RunFrames(1);
        chat = SocialButton::instance ? SocialButton::instance->socialScreen->GetComponent<WorldChatScreen>() : nullptr;
    }

    void Say(int i) { chat->ReceiveMessage('C', "m" + std::to_string(i), false, "P0000002", "Mai", "line " + std::to_string(i)); }
    // The lines the list shows now, top first.
    std::vector<std::string> Shown() const {
        std::vector<std::string> shown;
        for (const auto& line : chat->LineObjects()) {
            if (line && line->object().activeSelf()) shown.push_back(line->VisibleText().substr(line->VisibleText().find('\n') + 1));
        }
        return shown;
    }
    // Taps the button of that name.
    void Press(const std::string& name) {
        engine::Object* o = scene.FindObject(name);
        ASSERT_NE(o, nullptr) << name;
        o->GetComponent<engine::Button>()->Click();
        RunFrames(1);
    }

    WorldChatScreen* chat = nullptr;
};

TEST_F(SocialScrollingScene, ANewLineShowsAtTheBottomAndLeavesAReaderWhoScrolledUpWhereHeReads) {
    ASSERT_NE(chat, nullptr);
    SocialButton::instance->OpenSocialScreen();
    RunFrames(1);
    for (int i = 1; i <= 30; ++i) Say(i);
    RunFrames(1);
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown().back(), "line 30") << "the list follows the newest line";
    EXPECT_TRUE(chat->scrollView->IsAtBottom());

    Press("Chat lines UP");
    const std::vector<std::string> reading = Shown();
    ASSERT_FALSE(reading.empty());
    EXPECT_NE(reading.back(), "line 30");
    Say(31);
    RunFrames(1);
    EXPECT_EQ(Shown(), reading) << "a new line does not move a reader who scrolled up";

    Press("Chat lines DOWN");
    Press("Chat lines DOWN");
    EXPECT_EQ(Shown().back(), "line 31");
    Say(32);
    RunFrames(1);
    EXPECT_EQ(Shown().back(), "line 32");

    // The list keeps the newest 80; the first line is gone for the 81st.
    for (int i = 33; i <= 81; ++i) Say(i);
    RunFrames(1);
    ASSERT_EQ(chat->LineObjects().size(), WorldChatScreen::MAX_MESSAGES);
    EXPECT_EQ(chat->Lines().front().substr(chat->Lines().front().find('\n') + 1), "line 2");
    EXPECT_EQ(Shown().back(), "line 81");
    // Reading up there, the oldest line leaving the list does not move what he reads either.
    Press("Chat lines UP");
    const std::vector<std::string> earlier = Shown();
    Say(82);
    RunFrames(1);
    EXPECT_EQ(Shown(), earlier);
}

TEST_F(SocialScrollingScene, TheControlsStayHiddenUnderAnOpenChatAndComeBackWhenItCloses) {
    ASSERT_NE(Game::instance, nullptr);
    Game::instance->ShowControls();
    ASSERT_TRUE(Game::instance->controllerDpad->activeSelf());
    SocialButton::instance->OpenSocialScreen();
    EXPECT_FALSE(Game::instance->controllerDpad->activeSelf());
    // A place's opening shows the controls while the chat is open.
    Game::instance->ShowControls();
    EXPECT_FALSE(Game::instance->controllerDpad->activeSelf());
    EXPECT_FALSE(Game::instance->socialButton->activeSelf());
    SocialButton::instance->CloseSocialScreen();
    EXPECT_TRUE(Game::instance->controllerDpad->activeSelf());
}

TEST_F(SocialScrollingScene, TheMuteListAndTheWarningsScrollToWhatDoesNotFit) {
    ASSERT_NE(VorrelChatHelper::instance, nullptr);
    // Twelve muted players.
    for (int i = 0; i < 12; ++i) VorrelChatHelper::instance->ToggleMute("P00000" + std::to_string(10 + i), "Muted" + std::to_string(i));
    SocialButton::instance->OpenSocialScreen();
    chat->OpenMuteList();
    RunFrames(1);
    const auto activeRows = [this](const std::string& name) {
        std::vector<std::string> shown;
        engine::Object* content = scene.FindObject(name);
        for (engine::Transform* row : content->transform().children()) {
            if (row->object().activeSelf() && !row->object().IsBeingDestroyed()) {
                shown.push_back(row->object().GetComponentInChildren<engine::Text>()->VisibleText());
            }
        }
        return shown;
    };
    std::vector<std::string> muted = activeRows("Muted players content");
    ASSERT_FALSE(muted.empty());
    EXPECT_LT(muted.size(), 12u) << "not all fit";
    EXPECT_EQ(muted.front(), "Muted0 (P0000010)");
    Press("Muted players DOWN");
    Press("Muted players DOWN");
    Press("Muted players DOWN");
    muted = activeRows("Muted players content");
    ASSERT_FALSE(muted.empty());
    EXPECT_EQ(muted.back(), "Muted11 (P0000021)") << "the last of them, in the list's order";
    SocialButton::instance->CloseSocialScreen();

    // Eight warnings, newest first: the oldest comes into view further down.
    ASSERT_NE(Player::instance, nullptr);
    Player::instance->warnings.clear();
    for (int i = 1; i <= 8; ++i) {
        Player::Warning warning;
        warning.warningReason = "reason " + std::to_string(i);
        warning.messageText = "said " + std::to_string(i);
        warning.isRead = true;
        Player::instance->warnings.push_back(warning);
    }
    WarningScreen::Show();
    RunFrames(1);
    const auto reasons = [&] {
        std::vector<std::string> shown;
        for (const std::string& row : activeRows("Warning rows content")) shown.push_back(row);
        return shown;
    };
    ASSERT_FALSE(reasons().empty());
    EXPECT_LT(reasons().size(), 8u);
    EXPECT_EQ(reasons().front(), "WARNING");
    const std::size_t shownAtTop = reasons().size();
    for (int i = 0; i < 3; ++i) Press("Warning rows DOWN");
    EXPECT_EQ(reasons().size(), shownAtTop);
    engine::Object* content = scene.FindObject("Warning rows content");
    const auto& rows = content->transform().children();
    EXPECT_TRUE(rows.back()->object().activeSelf()) << "the oldest warning is in view";
    EXPECT_FALSE(rows.front()->object().activeSelf());
    WarningScreen::instance->Continue();
    RunFrames(1);
}

}  // namespace
