/*
 * Runs on-screen prompts tied to trigger zones, and the doors built on them, through frames of a
 * small scene. Interactives are handed out disabled, so a test fills in labels, actions and
 * offsets first, and enabling then builds the overlay. Actions append a name to a shared list and
 * doors record where the player stands on arrival, so the assertions can compare what ran and in
 * what order. Moves and button presses reach the zones and interactives when frames run, which is
 * why nearly every step is followed by RunFrames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/Door.h"
#include "shell/Interactive.h"
#include "tests/shell/WorldFixture.h"

namespace {

using engine::Color32;
using engine::Vec3;

class InteractiveTest : public shelltest::WorldTest {
protected:
    // An interactive on a new zone, its overlay anchor a child of the zone. Disabled until the
    // test has set it up.
    Interactive* MakeInteractive(const std::string& name, Vec3 at = {0, 0, 0}) {
        TriggerZone* zone = MakeZone(name, at);
        // The fixture keeps only the latest anchor: a second call overwrites it, so a test with
        // two interactives must save the first anchor itself.
        anchor = Make("Anchor", &zone->transform());
        auto* interactive = zone->object().AddComponent<Interactive>();
        interactive->SetEnabled(false);
        interactive->optionsAnchor = anchor;
        return interactive;
    }
    // The listener holds its own copy of the name but a raw pointer to the fixture, so the event
    // may be stored and fired later, though not after the fixture is gone.
    engine::Event<> Action(std::string name) {
        engine::Event<> e;
        e.Add([this, name] { actions.push_back(name); });
        return e;
    }
    // Children come back in their order under the options container, so index 0 is the first
    // option laid out. The overlay must already be built, since options is dereferenced unchecked.
    std::vector<engine::Object*> Buttons(Interactive* i) {
        std::vector<engine::Object*> out;
        for (engine::Transform* t : i->options->transform().children()) out.push_back(&t->object());
        return out;
    }
    static engine::Image* ImageOf(engine::Object* button) {
        return button->transform().Find("Button")->object().GetComponent<engine::Image>();
    }
    static engine::Text* LabelOf(engine::Object* button) {
        return button->transform().Find("Label")->object().GetComponent<engine::Text>();
    }
    // Comparing bytes avoids float noise: 0.5 * 255 = 127.5 rounds to 128. Components must lie
    // between 0 and 1, or the cast to a byte no longer holds the value.
    static Color32 Bytes(engine::Color c) {
        auto b = [](float v) { return static_cast<std::uint8_t>(std::lround(v * 255)); };
        return {b(c.r), b(c.g), b(c.b), b(c.a)};
    }

    engine::Object* anchor = nullptr;
    std::vector<std::string> actions;
};

TEST_F(InteractiveTest, TheOverlayLaysOutTheOptionsThatHaveALabelAndAnAction) {
    Interactive* i = MakeInteractive("Sensei");
    i->ALabel = "Talk";
    i->OnAPress = Action("talk");
    i->AOffset = {10, 5};
    i->BLabel = "Train";  // no action: no option
    i->XLabel = "leave";
    i->OnXPress = Action("leave");
    i->XOffset = {0, -20};
    // A disabled option still counts as an option: it keeps its place and is drawn grey instead of
    // being left out.
    i->XEnabled = false;
    i->isOverrideTextColor = true;
    i->textColor = Color32{10, 200, 30, 255};
    i->SetEnabled(true);

    const auto buttons = Buttons(i);
    ASSERT_EQ(buttons.size(), 2u);
    // The second option sits 125 below the first before offsets, so X lands at -20 - 125 = -145. B
    // was skipped and uses up no step. Labels are upper-cased, and the text colour override
    // reaches only the enabled option.
    const struct {
        Vec3 position;
        std::string sprite;
        std::string label;
        Color32 image;
        Color32 text;
    } expected[] = {
        {{10, 5, 0}, "button A", "TALK", Color32{255, 255, 255, 255}, Color32{10, 200, 30, 255}},
        {{0, -145, 0}, "button X", "LEAVE", Color32{36, 36, 36, 205}, Color32{123, 123, 123, 255}},
    };
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(buttons[k]->transform().localPosition(), expected[k].position) << k;
        EXPECT_EQ(ImageOf(buttons[k])->sprite->name, expected[k].sprite) << k;
        EXPECT_EQ(LabelOf(buttons[k])->text, expected[k].label) << k;
        EXPECT_EQ(Bytes(ImageOf(buttons[k])->color), expected[k].image) << k;
        EXPECT_EQ(Bytes(LabelOf(buttons[k])->color), expected[k].text) << k;
    }
    EXPECT_FLOAT_EQ(i->yOffset, 2 * Interactive::Y_OFFSET_INCREMENT);
    EXPECT_TRUE(i->canvas);

    // Without the override an enabled label keeps the template's colour; a rebuild replaces the
    // old overlay.
    i->isOverrideTextColor = false;
    // No frame runs between the rebuild and the count, so the old overlay has to leave the anchor
    // within Reset itself.
    i->Reset();
    EXPECT_EQ(anchor->transform().childCount(), 1);
    EXPECT_EQ(LabelOf(Buttons(i)[0])->color, TEMPLATE_LABEL_COLOR);
}

TEST_F(InteractiveTest, TheOverlayShowsWhileThePlayerStandsInTheZoneAndBlocksHisButtons) {
    PutPlayerAt({0, 0, 0});
    Interactive* i = MakeInteractive("Shop");
    i->ALabel = "Shop";
    i->OnAPress = Action("shop");
    RunFrames(1);  // the zone sees the player before the interactive is switched on
    i->SetEnabled(true);
    EXPECT_TRUE(anchor->activeSelf()) << "the zone's state is copied when enabled";
    EXPECT_TRUE(player->IsInInteractiveZone());

    PutPlayerAt({50, 0, 0});
    RunFrames(1);
    EXPECT_FALSE(anchor->activeSelf());
    EXPECT_FALSE(player->IsInInteractiveZone());

    PutPlayerAt({0, 0, 0});
    RunFrames(1);
    EXPECT_TRUE(player->IsInInteractiveZone());
    // The player is still inside the zone, so no exit will come to clear the overlay or his
    // in-zone flag; disabling has to do both.
    i->SetEnabled(false);
    EXPECT_FALSE(anchor->activeSelf()) << "disabling hides it at once";
    EXPECT_FALSE(player->IsInInteractiveZone());
    // Going out and back in gives the zone a fresh entry to announce. Standing still would not
    // show whether the interactive still listens.
    PutPlayerAt({50, 0, 0});
    RunFrames(1);
    PutPlayerAt({0, 0, 0});
    RunFrames(1);
    EXPECT_FALSE(anchor->activeSelf()) << "a disabled interactive no longer listens to its zone";
}

TEST_F(InteractiveTest, OneActionAFrameAFirstAndNoneForADisabledOption) {
    PutPlayerAt({0, 0, 0});
    Interactive* i = MakeInteractive("Tank");
    i->ALabel = "Heal";
    i->OnAPress = Action("A");
    i->BLabel = "Look";
    i->OnBPress = Action("B");
    i->XLabel = "Leave";
    i->OnXPress = Action("X");
    i->SetEnabled(true);
    RunFrames(2);

    // Each row gives the buttons pressed together and whether A is enabled; B and X stay enabled
    // throughout. In the fifth row A and B are pressed with A disabled, so A is passed over and
    // only B runs.
    const struct {
        bool a, b, x;
        bool aEnabled;
        std::vector<std::string> expected;
    } cases[] = {
        {true, true, true, true, {"A"}},
        {false, true, true, true, {"B"}},
        {false, false, true, true, {"X"}},
        {true, false, false, false, {}},   // a disabled option does nothing
        {true, true, false, false, {"B"}}, // ... and the next pressed one runs
        {false, false, false, true, {}},
    };
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const auto& c = cases[k];
        // The flag is written without a Reset, so it has to be read when the press is handled and
        // not only when the overlay is built.
        i->AEnabled = c.aEnabled;
        actions.clear();
        if (c.a) tapHandler->OnAButtonPress();
        if (c.b) tapHandler->OnBButtonPress();
        if (c.x) tapHandler->OnXButtonPress();
        RunFrames(1);  // the press frame (the handler records it before the interactive reads it)
        // The buttons stay held over both frames, yet no case expects more than one entry: a press
        // fires once, not once per frame held.
        RunFrames(1);
        // The release and the frames after it return the buttons to rest, so the next case begins
        // with new presses.
        tapHandler->ReleaseAllButtons();
        RunFrames(2);
        EXPECT_EQ(actions, c.expected) << "case " << k;
    }

    // Outside the zone nothing runs.
    PutPlayerAt({50, 0, 0});
    RunFrames(1);
    actions.clear();
    tapHandler->OnAButtonPress();
    RunFrames(2);
    EXPECT_TRUE(actions.empty());
}

class DoorTest : public InteractiveTest {
protected:
    // Leaves each test with an open door at the origin, the player standing in it, and an exit far
    // away at (300, 40, 0), so that a teleport is easy to tell from no move.
    DoorTest() {
        exit = Make("Gym entrance");
        exit->transform().SetPosition({300, 40, 0});
        interactive = MakeInteractive("Door");
        doorObject = &interactive->object();
        doorObject->AddComponent<engine::SpriteRenderer>();
        door = doorObject->AddComponent<Door>();
        door->openSprite = engine::MakeSprite("open");
        door->closedSprite = engine::MakeSprite("closed");
        door->transportTo = exit;
        door->changeSong = true;
        door->song = Jukebox::Song::VERA_DAZE;
        // Records the position at the moment the event fires: the origin would mean it ran before
        // the teleport, the exit's position after it.
        door->onEnter.Add([this] { arrivals.push_back(playerObject->transform().position()); });
        // Enabled last, when the door has its sprites and target. No label or action is set here;
        // the ENTER option comes from the door.
        interactive->SetEnabled(true);
        PutPlayerAt({0, 0, 0});
        RunFrames(2);
    }
    // The release between presses makes a second call a new press; without it the button would
    // just be held on.
    void PressA() {
        tapHandler->OnAButtonPress();
        RunFrames(1);
        tapHandler->OnAButtonRelease();
        RunFrames(1);
    }

    engine::Object* exit = nullptr;
    Interactive* interactive = nullptr;
    engine::Object* doorObject = nullptr;
    Door* door = nullptr;
    std::vector<Vec3> arrivals;
};

TEST_F(DoorTest, EnteringTakesThePlayerThroughAndASecondPressDuringTheFadeIsIgnored) {
    ASSERT_EQ(Buttons(interactive).size(), 1u);
    EXPECT_EQ(LabelOf(Buttons(interactive)[0])->text, "ENTER");
    EXPECT_EQ(doorObject->GetComponent<engine::SpriteRenderer>()->sprite->name, "open");

    // A value other than Idle is needed here, or the check after the press would pass even if
    // entering left the animation alone.
    player->intendedAnimation = "Walk";
    PressA();
    EXPECT_EQ(player->intendedAnimation, "Idle");
    PressA();  // while the screen fades
    EXPECT_TRUE(game->IsFadingInOrOut());
    RunSeconds(3);
    ASSERT_EQ(arrivals.size(), 1u) << "one scene change only";
    EXPECT_EQ(arrivals[0], (Vec3{300, 40, 0})) << "onEnter runs after the teleport";
    EXPECT_EQ(jukebox->GetCurrentSong(), Jukebox::Song::VERA_DAZE);
    EXPECT_FALSE(game->IsFadingInOrOut());
}

TEST_F(DoorTest, AClosedDoorShowsAGreyedOptionThatDoesNothing) {
    door->isOpen = false;
    // isOpen is a plain field, so UpdateState follows each change to carry it over to the sprite
    // and the option.
    door->UpdateState();
    EXPECT_EQ(doorObject->GetComponent<engine::SpriteRenderer>()->sprite->name, "closed");
    ASSERT_EQ(Buttons(interactive).size(), 1u);
    EXPECT_EQ(Bytes(ImageOf(Buttons(interactive)[0])->color), (Color32{36, 36, 36, 205}));
    PressA();
    // onEnter fires only late in the transition, so time has to pass before an empty arrivals list
    // proves anything.
    RunSeconds(2);
    EXPECT_TRUE(arrivals.empty());
    EXPECT_FALSE(game->IsFadingInOrOut());

    door->isOpen = true;
    door->UpdateState();
    PressA();
    RunSeconds(3);
    EXPECT_EQ(arrivals.size(), 1u);
}

// A derived door's override runs through the A option.
class LockedTrainingDoor : public Door {
public:
    // The override counts calls and does not call the base EnterDoor, so no fade starts, which the
    // test checks as well.
    int attempts = 0;
    void EnterDoor() override { ++attempts; }
};

TEST_F(InteractiveTest, TheAOptionEntersThroughTheDerivedDoor) {
    PutPlayerAt({0, 0, 0});
    Interactive* i = MakeInteractive("Training door");
    auto* door = i->object().AddComponent<LockedTrainingDoor>();
    i->SetEnabled(true);
    RunFrames(2);
    tapHandler->OnAButtonPress();
    RunFrames(2);
    EXPECT_EQ(door->attempts, 1);
    EXPECT_FALSE(game->IsFadingInOrOut());
}

}  // namespace
