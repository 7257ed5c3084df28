// A zone's areas, asked through the call queue: end to end with the local backend, and against
// replies that do not hold what a zone needs.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "platform/LocalBackend.h"
#include "server/CloudHelper.h"
#include "server/ZoneRecords.h"
#include "tests/support/CloudFixture.h"

namespace {

using platform::Json;
using testsupport::ScriptedBackend;

// Asks for zones through CloudHelper's call queue and checks what reaches the caller. The first
// fixture runs against the local backend, where a test logs in before it asks; the second scripts
// single replies to see which shapes are accepted. A request is expected to end in one of two
// callbacks, a zone or a failure, so most tests wait for either and then check which one came.
class ZoneDetailsLocal : public testsupport::SceneTest {
protected:
    ZoneDetailsLocal() {
        CloudHelper::backend = local;
        Make("CloudHelper")->AddComponent<CloudHelper>();
    }

    // Initialized before the constructor body runs, which hands this same object to CloudHelper.
    std::shared_ptr<platform::LocalBackend> local = std::make_shared<platform::LocalBackend>(
        ":memory:", platform::LocalBackend::ReplyTiming::NEXT_FRAME);
};

TEST_F(ZoneDetailsLocal, GoesThroughTheQueueToTheLocalBackendAndBack) {
    bool loggedIn = false;
    local->LoginWithCustomId({"guid-zone", true, {}}, [&](const platform::LoginResult&) { loggedIn = true; }, {});
    host.RunUntil([&] { return loggedIn; }, 10);
    ASSERT_TRUE(loggedIn);

    std::optional<CloudHelper::Zone> zone;
    bool failed = false;
    CloudHelper::GetZoneDetails(1, [&](const CloudHelper::Zone& z) { zone = z; }, [&] { failed = true; });
    // Waiting for either outcome lets a failed request end the wait at once instead of using up
    // the full 30.
    host.RunUntil([&] { return zone || failed; }, 30);

    ASSERT_TRUE(zone.has_value());
    EXPECT_EQ(zone->id, 1);
    EXPECT_EQ(zone->name, "Mash City");
    // An assertion and not an expectation, because the lines below index into the list.
    ASSERT_EQ(zone->areas.size(), 3u);
    EXPECT_EQ(zone->areas[0].name, "Back Alleys");
    EXPECT_EQ(zone->areas[0].stageCount, 6);
    EXPECT_EQ(zone->areas[0].allowUpTo, -1) << "the prologue is not on the map, and stage 1 is not open yet";
    EXPECT_EQ(zone->areas[2].allowUpTo, -1);
    EXPECT_FALSE(CloudHelper::IsScriptRunning());
}

TEST_F(ZoneDetailsLocal, ARefusedRequestReachesTheCallerAsAFailure) {
    bool loggedIn = false;
    local->LoginWithCustomId({"guid-zone", true, {}}, [&](const platform::LoginResult&) { loggedIn = true; }, {});
    host.RunUntil([&] { return loggedIn; }, 10);

    bool got = false;
    bool failed = false;
    CloudHelper::GetZoneDetails(9, [&](const CloudHelper::Zone&) { got = true; }, [&] { failed = true; });
    host.RunUntil([&] { return got || failed; }, 30);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(got);
    // The logged error has to name the parameter that was refused, so a failure for some other
    // reason does not pass.
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "zoneId"));
}

class ZoneDetailsScripted : public testsupport::CloudTest {};

TEST_F(ZoneDetailsScripted, ReadsTheZoneAndSendsTheZoneId) {
    backend->Answer("GetZoneDetails", ScriptedBackend::Reply({{"id", 6}, {"name", "Planet Patrol"}, {"areas", nullptr}}));
    std::optional<CloudHelper::Zone> zone;
    CloudHelper::GetZoneDetails(6, [&](const CloudHelper::Zone& z) { zone = z; });
    RunFrames(3);
    ASSERT_TRUE(zone.has_value());
    EXPECT_EQ(zone->id, 6);
    EXPECT_TRUE(zone->areas.empty()) << "null areas are an empty list";
    ASSERT_EQ(backend->functionCalls().size(), 1u);
    // Compares the exact text: zoneId goes out as a number, and nothing is sent beside it.
    EXPECT_EQ(platform::JsonText(*backend->functionCalls()[0].request.functionParameter), R"({"zoneId":6})");
}

// The replies fail, in order, for a missing id, a missing name, missing areas (a null would be
// read as an empty list), a second area without allowUpTo, an area that is the number 5, and an id
// of 1.5. One bad area is enough to reject the zone; the good area next to it is not delivered
// alone.
TEST_F(ZoneDetailsScripted, AReplyMissingAnythingAZoneNeedsFailsAsAWhole) {
    const Json area = {{"id", 0}, {"name", "A"}, {"stageCount", 5}, {"allowUpTo", 2}};
    Json noAllowUpTo = area;
    noAllowUpTo.erase("allowUpTo");
    const Json replies[] = {
        {{"name", "Z"}, {"areas", Json::array({area})}},
        {{"id", 1}, {"areas", Json::array({area})}},
        {{"id", 1}, {"name", "Z"}},
        {{"id", 1}, {"name", "Z"}, {"areas", Json::array({area, noAllowUpTo})}},
        {{"id", 1}, {"name", "Z"}, {"areas", Json::array({area, 5})}},
        {{"id", 1.5}, {"name", "Z"}, {"areas", Json::array()}},
    };
    for (const Json& reply : replies) {
        SCOPED_TRACE(platform::JsonText(reply));
        backend->Answer("GetZoneDetails", ScriptedBackend::Reply(reply));
        bool got = false;
        bool failed = false;
        CloudHelper::GetZoneDetails(1, [&](const CloudHelper::Zone&) { got = true; }, [&] { failed = true; });
        RunFrames(3);
        EXPECT_FALSE(got);
        EXPECT_TRUE(failed);
    }
    // The backend and the event record last for the whole loop, so six replies must add up to six
    // events, one for each failure.
    EXPECT_EQ(EventsNamed("KZR_CloudScriptError").size(), std::size(replies));
}

TEST_F(ZoneDetailsScripted, EveryServerFunctionIsNamedOnce) {
    // A set drops repeats, so a name listed twice would make it smaller than the list it was built
    // from.
    std::set<std::string_view> names(CloudHelper::SERVER_FUNCTIONS.begin(), CloudHelper::SERVER_FUNCTIONS.end());
    EXPECT_EQ(names.size(), CloudHelper::SERVER_FUNCTIONS.size());
    EXPECT_TRUE(names.count("GetZoneDetails"));
}

}  // namespace
