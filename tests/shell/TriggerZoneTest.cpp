/*
 * Checks how a trigger zone turns overlaps into enter and leave calls, and how its subscribers may
 * change while they are being called. Tests place colliders, run a frame so that the zone looks
 * again, and compare the recorded events in order. The zone reports changes between empty and
 * occupied, not single colliders. Event and control components on the same object are tested as
 * subscribers that have to sign off when destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/SwitchPlayerControls.h"
#include "shell/TriggerZone.h"
#include "shell/TriggerZoneEvent.h"
#include "tests/shell/WorldFixture.h"

namespace {

using engine::LogLevel;
using engine::Vec3;

class TriggerZoneTest : public shelltest::WorldTest {
protected:
    std::vector<std::string> events;
    // The name is copied into the callback, because the callback lives on in the zone after this
    // call returns.
    TriggerZone::SubscriberId Record(TriggerZone* zone, std::string who) {
        return zone->Subscribe([this, who](bool active) { events.push_back(who + (active ? " enter" : " leave")); });
    }
    engine::Object* Body(const std::string& name, const std::string& layer, Vec3 at) {
        engine::Object* o = Make(name);
        o->SetLayer(engine::LayerMask::NameToLayer(layer));
        o->transform().SetPosition(at);
        o->AddComponent<engine::BoxCollider2D>();
        return o;
    }
};

TEST_F(TriggerZoneTest, EnterAndLeaveComeOnlyOnTheEdges) {
    const Vec3 inside{0, 0, 0};
    const Vec3 outside{50, 0, 0};
    // A player already inside when the zone starts: an enter on the first frame.
    PutPlayerAt(inside);
    TriggerZone* zone = MakeZone("Zone");
    Record(zone, "zone");
    engine::Object* second = Body("Second", "Player", outside);
    engine::Object* stranger = Body("Stranger", "Default", outside);
    RunFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"zone enter"}));
    EXPECT_EQ(zone->mask, engine::LayerMask::GetMask({"Player"})) << "an empty mask becomes \"Player\"";

    const struct {
        Vec3 player, second, stranger;
        std::vector<std::string> expected;
    } steps[] = {
        {outside, outside, outside, {"zone leave"}},
        {outside, outside, inside, {}},                   // only the "Player" layer counts
        {inside, inside, outside, {"zone enter"}},        // two colliders entering together: one enter
        {outside, inside, outside, {}},                   // one of them still inside
        {outside, outside, outside, {"zone leave"}},      // neither: one leave
        {outside, outside, outside, {}},
    };
    // Each step starts from the positions and the zone state of the step before, so their order
    // matters: the third step gives an enter only because the first one emptied the zone.
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        events.clear();
        PutPlayerAt(steps[i].player);
        second->transform().SetPosition(steps[i].second);
        stranger->transform().SetPosition(steps[i].stranger);
        RunFrames(1);
        EXPECT_EQ(events, steps[i].expected) << "step " << i;
    }
}

TEST_F(TriggerZoneTest, AMaskOfItsOwnCountsOnlyThoseLayers) {
    TriggerZone* zone = MakeZone("Zone");
    // Set before the zone's first frame, while the mask is still empty; a mask that is already
    // filled must not be replaced by the default.
    zone->mask = engine::LayerMask::GetMask({"Water"});
    Record(zone, "zone");
    PutPlayerAt({0, 0, 0});
    RunFrames(2);
    EXPECT_TRUE(events.empty());
    // The zone reaches 2 units from its centre, so (1, 1) is inside.
    Body("Fish", "Water", {1, 1, 0});
    RunFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"zone enter"}));
}

TEST_F(TriggerZoneTest, SubscribingAndUnsubscribingDuringAPassLeaveThePassWhole) {
    TriggerZone* zone = MakeZone("Zone");
    // Declared first and captured by reference, because the callback needs the id that Subscribe
    // returns only after the callback has been made.
    TriggerZone::SubscriberId selfRemoving = 0;
    selfRemoving = zone->Subscribe([&](bool active) {
        events.push_back(std::string("first ") + (active ? "enter" : "leave"));
        // The callback goes on using its captures after removing itself, so the zone must keep it
        // alive until the call returns.
        zone->Unsubscribe(selfRemoving);
        Record(zone, "late");
    });
    Record(zone, "second");
    Record(zone, "third");

    PutPlayerAt({0, 0, 0});
    RunFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"first enter", "second enter", "third enter"}));
    EXPECT_EQ(log.Count(LogLevel::WARNING, "Subscriber removed while it was in the middle"), 1);
    EXPECT_EQ(log.Count(LogLevel::WARNING, "Subscriber added while it was in the middle"), 1);
    // A flag left set would make later changes outside a pass look as if they came during one.
    EXPECT_FALSE(zone->processingSubscribers);

    events.clear();
    PutPlayerAt({50, 0, 0});
    RunFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"second leave", "third leave", "late leave"}))
        << "the one added during the pass is told from the next change on; the removed one never again";
}

TEST_F(TriggerZoneTest, ASubscriberRemovedByAnotherInThePassIsNotCalled) {
    TriggerZone* zone = MakeZone("Zone");
    TriggerZone::SubscriberId victim = 0;
    // Subscribed first, so it is called before its victim. The id is still 0 at this point, but
    // holds the real one by the time the player enters.
    zone->Subscribe([&](bool) {
        events.push_back("remover");
        zone->Unsubscribe(victim);
    });
    victim = Record(zone, "victim");
    Record(zone, "after");
    PutPlayerAt({0, 0, 0});
    RunFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"remover", "after enter"}));
}

TEST_F(TriggerZoneTest, ZoneEventsAndControlSchemesFollowTheZone) {
    TriggerZone* zone = MakeZone("Zone");
    auto* zoneEvent = zone->object().AddComponent<TriggerZoneEvent>();
    zoneEvent->OnEnter.Add([&] { events.push_back("OnEnter"); });
    zoneEvent->OnExit.Add([&] { events.push_back("OnExit"); });
    auto* controls = zone->object().AddComponent<SwitchPlayerControls>();
    controls->controlsOnEnter = SwitchPlayerControls::ControlType::PICKING_TOMATOES;
    controls->controlsOnLeave = SwitchPlayerControls::ControlType::MOVEMENT_ONLY;
    controls->changeSongOnEnter = true;
    controls->song = Jukebox::Song::FOREST;
    // Lets the two components subscribe while the player is still at the fixture's distant
    // starting place, so no enter is reported yet.
    RunFrames(1);

    PutPlayerAt({0, 0, 0});
    RunFrames(1);
    EXPECT_EQ(player->controlScheme, ShellPlayer::ControlScheme::FIRST_PERSON);
    EXPECT_EQ(jukebox->GetCurrentSong(), Jukebox::Song::FOREST);
    // Clears the song so that a start on leaving would be noticed; otherwise FOREST would simply
    // still be playing.
    jukebox->Play(Jukebox::Song::NONE);
    PutPlayerAt({50, 0, 0});
    RunFrames(1);
    EXPECT_EQ(player->controlScheme, ShellPlayer::ControlScheme::MOVEMENT_ONLY);
    EXPECT_EQ(jukebox->GetCurrentSong(), Jukebox::Song::NONE) << "the song starts only on entering";
    EXPECT_EQ(events, (std::vector<std::string>{"OnEnter", "OnExit"}));

    // Once the components are gone the zone tells nobody about them.
    const std::size_t before = zone->SubscriberCount();
    scene.Destroy(controls);
    scene.Destroy(zoneEvent);
    RunFrames(1);
    // One subscription for each of the two components. The later enter would switch the scheme to
    // FIRST_PERSON if the controls were still subscribed.
    EXPECT_EQ(zone->SubscriberCount(), before - 2);
    PutPlayerAt({0, 0, 0});
    RunFrames(1);
    EXPECT_EQ(player->controlScheme, ShellPlayer::ControlScheme::MOVEMENT_ONLY);
}

}  // namespace
