/*
 * Checks the tabbed menu and a button that greys itself out when disabled. The menu fixture wires
 * four tabs to four screens on an inactive object; opening the menu activates it, and the tabs
 * start in the frame after that and show one screen. Top-level tabs also take over shared state
 * while open, namely input, the controller objects, the HUD and the player's pause, and closing
 * has to give it back. Tests count played sounds to tell a real tab change from a click that did
 * nothing. The button tests build a small object with an image and labels and switch it on and
 * off.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Assert.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "shell/KzrButton.h"
#include "shell/Menu.h"
#include "shell/MenuTabs.h"
#include "social/SocialButton.h"
#include "tests/shell/ShellFixture.h"
#include "world/HealingTank.h"

namespace {

using shelltest::ShellTest;

// All four colours differ, so a tab that was given a label's colour, or the wrong state's colour,
// cannot pass by chance.
constexpr engine::Color32 ON{255, 255, 255, 255}, OFF{100, 100, 100, 255}, LABEL_ON{250, 240, 0, 255},
    LABEL_OFF{60, 60, 60, 255};

class MenuTest : public ShellTest {
protected:
    // The draw order of the menu's own sprite. The tabs take it over as contentSortOrder and place
    // themselves around it.
    static constexpr int CONTENT_ORDER = 10;

    MenuTest() {
        // Member initialisers run before this body, so the clip already exists when it is handed
        // over here.
        prefabs->openInventorySound = tabSound;
        menuObject = Make("Menu");
        // Made inactive before any component is added, so nothing starts until a test opens the
        // menu with everything wired.
        menuObject->SetActive(false);
        menu = menuObject->AddComponent<Menu>();
        menuObject->AddComponent<engine::SpriteRenderer>()->sortingOrder = CONTENT_ORDER;
        tabs = menuObject->AddComponent<MenuTabs>();
        menu->menuTabs = tabs;
        tabs->tabEnabledColor = ON;
        tabs->tabDisabledColor = OFF;
        tabs->tabLabelEnabledColor = LABEL_ON;
        tabs->tabLabelDisabledColor = LABEL_OFF;
        // Three tabs drawn as sprites, and a last one that is only a UI image.
        for (int i = 0; i < 4; ++i) {
            auto* tabObject = Make("Tab " + std::to_string(i), &menuObject->transform());
            if (i < 3) {
                // None of the orders the tests expect is 50, so a tab that was never re-layered
                // would show up.
                tabObject->AddComponent<engine::SpriteRenderer>()->sortingOrder = 50;
            } else {
                tabObject->AddComponent<engine::Image>();
            }
            Make("Label", &tabObject->transform())->AddComponent<engine::Text>();
            auto* button = tabObject->AddComponent<engine::Button>();
            // Stands for a listener set up in the scene. The tabs replace it with their own when
            // they start, so the count has to stay 0 however often tabs are clicked.
            button->onClick.Add([this] { ++sceneListenerCalls; });
            // tabButtons and tabScreens run in parallel: the button at an index opens the screen
            // at the same index, so both must grow together.
            tabs->tabButtons.emplace_back(button);
            tabs->tabScreens.emplace_back(Make("Screen " + std::to_string(i), &menuObject->transform()));
        }
        tabs->emporiumTab = tabs->tabButtons[2];
    }

    engine::Button* Tab(int i) const { return tabs->tabButtons[i].get(); }
    engine::Object* Screen(int i) const { return tabs->tabScreens[i].get(); }
    // Works for tabs 0 to 2 only, because the last tab has no sprite renderer to read an order
    // from.
    int Order(int i) const { return Tab(i)->GetComponent<engine::SpriteRenderer>()->sortingOrder; }
    // Looks for a sprite first and falls back to the UI image, so the same check serves both kinds
    // of tab.
    engine::Color TabColor(int i) const {
        if (auto* r = Tab(i)->GetComponent<engine::SpriteRenderer>()) return r->color;
        return Tab(i)->GetComponent<engine::Image>()->color;
    }
    engine::Color LabelColor(int i) const { return Tab(i)->object().GetComponentInChildren<engine::Text>()->color; }
    int TabSounds() const { return player->CountOf(tabSound); }
    std::vector<bool> ScreensShown() const {
        std::vector<bool> shown;
        for (int i = 0; i < 4; ++i) shown.push_back(Screen(i)->activeSelf());
        return shown;
    }
    void OpenMenu() {
        menu->Open();
        RunFrames(1);  // the tabs start
    }

    engine::AudioClipPtr tabSound = engine::MakeAudioClip("open inventory", 0.2f);
    engine::Object* menuObject = nullptr;
    Menu* menu = nullptr;
    MenuTabs* tabs = nullptr;
    int sceneListenerCalls = 0;
};

TEST_F(MenuTest, FirstOpeningShowsTheFirstTabInFrontOfTheContent) {
    OpenMenu();
    EXPECT_TRUE(Menu::IsOpen());
    EXPECT_EQ(ScreensShown(), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(tabs->activeScreen.get(), Screen(0));
    EXPECT_EQ(tabs->contentSortOrder, CONTENT_ORDER);
    EXPECT_EQ(TabSounds(), 1);
    EXPECT_EQ(player->sounds.back().volume, 0.1f);
    EXPECT_EQ(player->sounds.back().pitch, 1);

    // Active tab in front; the others behind, each later one a step further back.
    EXPECT_EQ(Order(0), 11);
    // With the content at 10, the active tab goes to 10 + 1 = 11 and an inactive tab i to 10 - 1 -
    // i, which gives 8 for tab 1 and 7 for tab 2.
    EXPECT_EQ(Order(1), 8);
    EXPECT_EQ(Order(2), 7);
    EXPECT_EQ(TabColor(0), ON.ToColor());
    EXPECT_EQ(TabColor(1), OFF.ToColor());
    EXPECT_EQ(LabelColor(0), LABEL_ON.ToColor());
    EXPECT_EQ(LabelColor(2), LABEL_OFF.ToColor());
    // The image-only tab is recoloured through its image and never re-layered.
    EXPECT_EQ(TabColor(3), OFF.ToColor());

    Tab(1)->Click();
    EXPECT_EQ(ScreensShown(), (std::vector<bool>{false, true, false, false}));
    // Tab 0 is inactive now and drops to 10 - 1 - 0 = 9, while tab 2 keeps its 7.
    EXPECT_EQ(Order(0), 9);
    EXPECT_EQ(Order(1), 11);
    EXPECT_EQ(Order(2), 7);
    EXPECT_EQ(TabColor(0), OFF.ToColor());
    EXPECT_EQ(TabColor(1), ON.ToColor());
    EXPECT_EQ(TabSounds(), 2);
    Tab(3)->Click();
    EXPECT_EQ(TabColor(3), ON.ToColor());
    EXPECT_EQ(ScreensShown(), (std::vector<bool>{false, false, false, true}));
    // The listeners the scene set on the tabs were replaced.
    EXPECT_EQ(sceneListenerCalls, 0);
}

TEST_F(MenuTest, ClickingTheActiveTabDoesNothing) {
    OpenMenu();
    Tab(0)->Click();
    Tab(0)->Click();
    // The one sound comes from the opening; neither click on the tab already shown added another.
    EXPECT_EQ(TabSounds(), 1);
    EXPECT_EQ(ScreensShown(), (std::vector<bool>{true, false, false, false}));
}

TEST_F(MenuTest, TopLevelTabsTakeTheGameOutOfPlayWhileOpen) {
    RunFrames(1);  // the player starts unpaused
    OpenMenu();
    EXPECT_FALSE(TapHandler::enableInput);
    EXPECT_FALSE(game->controllerButtons->activeSelf());
    EXPECT_FALSE(game->controllerDpad->activeSelf());
    EXPECT_TRUE(player->isPaused);

    // Moves off the first tab, so the reopening below can tell a remembered tab from a fresh start
    // at tab 0.
    Tab(2)->Click();
    Menu::CloseMenu();
    EXPECT_FALSE(Menu::IsOpen());
    EXPECT_TRUE(TapHandler::enableInput);
    EXPECT_TRUE(game->controllerButtons->activeSelf());
    EXPECT_FALSE(player->isPaused);
    EXPECT_EQ(TabSounds(), 3);  // first tab, tab 2, and the close

    // A second opening shows the tab that was active, with no tab sound of its own.
    OpenMenu();
    EXPECT_EQ(ScreensShown(), (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(TabSounds(), 3);
}

TEST_F(MenuTest, TopLevelTabsHideTheHudWhileOpenAndBringBackOnlyAHudThatShowed) {
    RunFrames(1);
    const struct {
        bool shownBefore;
    } cases[] = {{true}, {false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shownBefore ? "shown" : "hidden");
        // Set before opening, since the menu has to note whether the HUD was showing before it
        // hides it.
        game->mainUICanvas->SetActive(c.shownBefore);
        OpenMenu();
        EXPECT_FALSE(game->mainUICanvas->activeSelf());
        // If the HUD's state were noted again on a tab change, it would be noted as hidden, and
        // the first case would not get its HUD back on closing.
        Tab(1)->Click();
        Tab(2)->Click();
        EXPECT_FALSE(game->mainUICanvas->activeSelf()) << "going from tab to tab";
        Menu::CloseMenu();
        EXPECT_EQ(game->mainUICanvas->activeSelf(), c.shownBefore);
    }
}

TEST_F(MenuTest, SubTabsLeaveInputAndThePlayerAlone) {
    auto* row = Make("Sub tabs");
    row->SetActive(false);
    auto* sub = row->AddComponent<TabScreenManager>();
    // Has to be set before the row is activated, because that is when the tabs would take input
    // and the player over.
    sub->isSubTabs = true;
    auto* tabObject = Make("Sub tab", &row->transform());
    tabObject->AddComponent<engine::Image>();
    sub->tabButtons.emplace_back(tabObject->AddComponent<engine::Button>());
    sub->tabScreens.emplace_back(Make("Sub screen", &row->transform()));

    row->SetActive(true);
    RunFrames(1);
    EXPECT_TRUE(sub->tabScreens[0]->activeSelf());
    EXPECT_TRUE(TapHandler::enableInput);
    EXPECT_FALSE(player->isPaused);
    EXPECT_TRUE(game->controllerButtons->activeSelf());
    EXPECT_TRUE(game->mainUICanvas->activeSelf());
    // Counted just before the row is hidden: closing sub tabs plays nothing, whereas closing the
    // top-level menu adds a sound.
    const int sounds = TabSounds();
    row->SetActive(false);
    EXPECT_EQ(TabSounds(), sounds);
    EXPECT_TRUE(TapHandler::enableInput);
}

TEST_F(MenuTest, SwitchToEmporiumFindsTheStoreTab) {
    EXPECT_EQ(tabs->FindIndexForButton(Tab(2)), 2);
    // Both null and a button that belongs to no tab give -1, so a caller must check the result
    // before using it as an index.
    EXPECT_EQ(tabs->FindIndexForButton(nullptr), -1);
    auto* stranger = Make("Other")->AddComponent<engine::Button>();
    EXPECT_EQ(tabs->FindIndexForButton(stranger), -1);
    OpenMenu();
    tabs->SwitchToEmporium();
    EXPECT_EQ(ScreensShown(), (std::vector<bool>{false, false, true, false}));
}

// Each reason the game cannot be interrupted keeps the menu closed, and held buttons go all the same.
TEST_F(MenuTest, OpenIsRefusedWhenTheGameCannotBeInterrupted) {
    auto* tank = Make("Healing tank")->AddComponent<HealingTank>();
    auto* social = Make("Social button")->AddComponent<SocialButton>();
    social->socialScreen = Make("Social screen");
    social->socialScreen->SetActive(false);

    enum class Reason { DOCKED, PAUSED, SOCIAL_OPEN };
    for (Reason reason : {Reason::DOCKED, Reason::PAUSED, Reason::SOCIAL_OPEN}) {
        SCOPED_TRACE(static_cast<int>(reason));
        // Each pass sets the docked and social states afresh and pauses only for its own case, so
        // exactly one reason is in force at a time.
        tank->isDocked = reason == Reason::DOCKED;
        if (reason == Reason::PAUSED) player->Pause();
        social->socialScreen->SetActive(reason == Reason::SOCIAL_OPEN);

        tapHandler->OnAButtonPress();
        RunFrames(2);
        // An assertion, not an expectation: unless A is really held here, the RELEASE check after
        // the refused opening would prove nothing.
        ASSERT_TRUE(TapHandler::IsButton(TapHandler::GET_A_STATE, KeyState::DOWN));
        menu->Open();
        RunFrames(1);
        EXPECT_FALSE(Menu::IsOpen());
        EXPECT_FALSE(menuObject->activeSelf());
        EXPECT_TRUE(TapHandler::IsButton(TapHandler::GET_A_STATE, KeyState::RELEASE));
        // Ends the pause of the PAUSED case, so that it does not also block the next pass or the
        // final opening.
        player->Unpause();
    }
    tank->isDocked = false;
    social->socialScreen->SetActive(false);
    OpenMenu();
    EXPECT_TRUE(Menu::IsOpen());
    // Open again while open: the menu paused the player, so nothing changes.
    menu->Open();
    EXPECT_TRUE(Menu::IsOpen());
}

TEST_F(MenuTest, CloseMenuWithoutAnOpenMenuDoesNothing) {
    EXPECT_FALSE(Menu::IsOpen());
    Menu::CloseMenu();
    EXPECT_FALSE(Menu::IsOpen());
    EXPECT_EQ(TabSounds(), 0);
    EXPECT_FALSE(player->isPaused);
}

// Runs without the fixture, so there is no scene and no menu. The static instance has to be null
// even when menu tests ran earlier in the same process, so a destroyed menu may not leave its
// pointer behind.
TEST(MenuWithoutSceneTest, NoMenuIsNeverOpen) {
    EXPECT_EQ(Menu::instance, nullptr);
    EXPECT_FALSE(Menu::IsOpen());
    Menu::CloseMenu();
}

class KzrButtonTest : public ShellTest {
protected:
    KzrButtonTest() {
        buttonObject = Make("Buy button");
        image = buttonObject->AddComponent<engine::Image>();
        image->color = engine::Color{1, 0.5f, 0, 1};
        main = MakeLabel("Main", {1, 1, 1, 1});
        cost = MakeLabel("Cost", {1, 1, 0, 1});
        auto* hidden = MakeLabel("Hidden", {0, 1, 0, 1});
        // Switched off before the button component is added, so the label is already inactive when
        // the button collects its labels.
        hidden->object().SetActive(false);
        button = buttonObject->AddComponent<KzrButton>();
        button->disabledImageColor = {40, 40, 40, 255};
        button->disabledLabelColor = {90, 90, 90, 255};
        button->onClick.Add([this] { ++clicks; });
    }
    // Without a parent the label goes directly under the button; passing one nests it deeper,
    // which the duplicate name test uses.
    engine::Text* MakeLabel(const std::string& name, engine::Color color, engine::Transform* parent = nullptr) {
        auto* text = Make(name, parent ? parent : &buttonObject->transform())->AddComponent<engine::Text>();
        text->color = color;
        return text;
    }

    engine::Object* buttonObject = nullptr;
    engine::Image* image = nullptr;
    engine::Text* main = nullptr;
    engine::Text* cost = nullptr;
    KzrButton* button = nullptr;
    int clicks = 0;
};

TEST_F(KzrButtonTest, CollectsActiveLabelsAndGreysOut) {
    // The labels and normal colours are checked only after a frame, which gives the button time to
    // start and collect them.
    RunFrames(1);
    EXPECT_EQ(button->labelsByName.size(), 2u);
    EXPECT_TRUE(button->labelsByName.contains("Main"));
    EXPECT_FALSE(button->labelsByName.contains("Hidden"));
    // The green channel is 0.5 * 255 = 127.5, which rounds up to 128.
    EXPECT_EQ(button->imageColor, (engine::Color32{255, 128, 0, 255}));

    button->SetEnabled(false);
    // Disabling twice must not store the grey colours as the normal ones, or enabling could not
    // bring the originals back.
    button->SetEnabled(false);
    EXPECT_FALSE(button->IsEnabled());
    EXPECT_EQ(image->color, (engine::Color32{40, 40, 40, 255}).ToColor());
    EXPECT_EQ(main->color, (engine::Color32{90, 90, 90, 255}).ToColor());
    EXPECT_EQ(cost->color, (engine::Color32{90, 90, 90, 255}).ToColor());
    button->SetEnabled(true);
    EXPECT_EQ(image->color, (engine::Color32{255, 128, 0, 255}).ToColor());
    EXPECT_EQ(main->color, engine::Color::White());
    EXPECT_EQ(cost->color, (engine::Color{1, 1, 0, 1}));

    // The same state again changes nothing, so a colour a screen set stays.
    cost->color = engine::Color{1, 0, 0, 1};
    // Already enabled, so this call must not write the stored yellow over the red set just above.
    button->SetEnabled(true);
    EXPECT_EQ(cost->color, (engine::Color{1, 0, 0, 1}));
}

TEST_F(KzrButtonTest, ADisabledButtonIgnoresClicksSilently) {
    RunFrames(1);
    // A first click while enabled shows that the listener and the sound both work, so unchanged
    // counts later mean the click was ignored.
    button->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(player->CountOf(click), 1);
    button->SetEnabled(false);
    button->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(player->CountOf(click), 1);
}

TEST_F(KzrButtonTest, LabelsAreSetByName) {
    auto* nested = Make("Row", &buttonObject->transform());
    // Same name as the label directly under the button but one level deeper, so the search is
    // shown to reach nested labels too.
    MakeLabel("Main", {0, 0, 1, 1}, &nested->transform());
    RunFrames(1);
    // A duplicate is logged once as an error and not thrown, so the button stays usable with the
    // label it found first.
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR, "Duplicate button label name Main"), 1);
    button->SetLabel("Main", "BUY");
    EXPECT_EQ(main->text, "BUY");  // the first of the name keeps it
    // Unlike a duplicate, an unknown name is a failed check: SetLabel throws and does not skip it
    // quietly.
    EXPECT_THROW(button->SetLabel("Nope", "x"), engine::CheckFailure);
}

}  // namespace
