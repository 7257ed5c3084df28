// The server-call queue: order, one call in flight, the time-out, and how each kind of failure
// reaches the caller and the error report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Time.h"
#include "server/CloudHelper.h"
#include "tests/support/CloudFixture.h"

namespace {

using platform::Json;
using testsupport::ScriptedBackend;

// What a call's callbacks did, and in which frame.
struct Trace {
    // Entries stay in the order the callbacks ran, so comparing the whole list checks order and
    // number of callbacks together.
    std::vector<std::string> events;
    bool Has(const std::string& event) const {
        // Matches a whole entry, not a part: "A read 1" is found, "A read" is not.
        return std::find(events.begin(), events.end(), event) != events.end();
    }
};

// The report holds these properties with these values, in this order (other properties, such as
// the standard ones every event carries, may come around them).
void ExpectPropertiesInOrder(const Json& body, const Json& expected) {
    // Collects the expected keys in the order the body has them and skips the rest. A body with
    // keys x, a, y, b and expected keys a, b gives a, b, so extra properties between them do no
    // harm.
    std::vector<std::string> order;
    for (const auto& [key, value] : body.items()) {
        if (expected.contains(key)) order.push_back(key);
    }
    std::vector<std::string> wanted;
    for (const auto& [key, value] : expected.items()) {
        wanted.push_back(key);
        // A missing key is read as null here, so for an expected null this check alone would pass.
        // The order check below catches it, because a missing key never got into that list.
        EXPECT_EQ(body.value(key, Json()), value) << key;
    }
    EXPECT_EQ(order, wanted);
}

class CloudHelperQueueTest : public testsupport::CloudTest {
protected:
    // Queues a call whose reply must hold "value"; it notes reading, applying, error and time-out.
    void Call(const std::string& name, Trace& trace, bool withTimeout = true) {
        // Covers the four ways a checked call can end. The callbacks hold the trace by reference,
        // so it has to be alive whenever one of them runs.
        CloudHelper::DoCheckedCloudscriptCall(
            name, std::nullopt,
            [&trace, name](const Json& reply) {
                // Throws when "value" is missing, and then no "read" entry is written. A trace
                // with "read" in it therefore proves that the reply was parsed.
                int value = CloudHelper::ParseJsonInt(reply, "value");
                trace.events.push_back(name + " read " + std::to_string(value));
                return value;
            },
            [&trace, name](int& value) {
                // The frame number lets a test pin down when a result was applied relative to the
                // sending of other calls.
                trace.events.push_back(name + " applied " + std::to_string(value) + " at frame " +
                                       std::to_string(engine::Time::frameCount()));
            },
            [&trace, name] { trace.events.push_back(name + " error"); },
            withTimeout ? CloudHelper::Callback([&trace, name] { trace.events.push_back(name + " timeout"); })
                        : CloudHelper::Callback());
    }

    // Throws if that call has not been sent, so a test fails instead of comparing with a made-up
    // frame.
    long long SentFrame(std::size_t index) const { return backend->functionCalls().at(index).frame; }
};

TEST_F(CloudHelperQueueTest, CallsGoOutOneAtATimeInEnqueueOrder) {
    // The answers mix a slow reply, a failure and a quick reply, so the order is tested across
    // both a delay and an error.
    backend->Answer("A", ScriptedBackend::Reply({{"value", 1}}).After(1.0));
    backend->Answer("B", ScriptedBackend::HttpFailure(500, "Internal Server Error", "boom"));
    backend->Answer("C", ScriptedBackend::Reply({{"value", 3}}));
    Trace trace;
    Call("A", trace);
    Call("B", trace);
    Call("C", trace);

    RunSeconds(3);

    ASSERT_EQ(backend->functionCalls().size(), 3u);
    EXPECT_EQ(backend->functionCalls()[0].request.functionName, "A");
    EXPECT_EQ(backend->functionCalls()[1].request.functionName, "B");
    EXPECT_EQ(backend->functionCalls()[2].request.functionName, "C");
    // B waited for A's delayed reply; C went out only after B's failure, on a later frame.
    EXPECT_GE(backend->functionCalls()[1].realTime, backend->functionCalls()[0].realTime + 1.0);
    EXPECT_LT(SentFrame(0), SentFrame(1));
    EXPECT_LT(SentFrame(1), SentFrame(2));
    // A is applied on the frame just before B goes out, so the slot is filled again one frame
    // after a reply. C's reply has no delay and is still applied one frame after sending, never on
    // the sending frame itself.
    EXPECT_EQ(trace.events, (std::vector<std::string>{
                                "A read 1", "A applied 1 at frame " + std::to_string(SentFrame(1) - 1), "B error",
                                "C read 3", "C applied 3 at frame " + std::to_string(SentFrame(2) + 1)}));
}

TEST_F(CloudHelperQueueTest, IsScriptRunningOnlyWhileACallIsInFlight) {
    backend->Answer("A", ScriptedBackend::Reply({{"value", 1}}).After(0.5));
    Trace trace;
    Call("A", trace);
    EXPECT_FALSE(CloudHelper::IsScriptRunning()) << "a queued call is not in flight";
    // Calls are sent by the frame update, not by the function that queues them, so the state
    // changes only after this frame.
    RunFrames(1);
    EXPECT_TRUE(CloudHelper::IsScriptRunning());
    // The reply takes 0.5 s: after 0.4 s the call is still open, and after 0.6 s in all it is
    // answered.
    RunSeconds(0.4);
    EXPECT_TRUE(CloudHelper::IsScriptRunning());
    RunSeconds(0.2);
    EXPECT_FALSE(CloudHelper::IsScriptRunning());
    EXPECT_TRUE(trace.Has("A read 1"));
}

// A frame that comes after a long stall of the main thread delivers the replies that arrived
// meanwhile before it looks at the time-out: a call answered in time is not dropped as late.
TEST_F(CloudHelperQueueTest, AReplyThatArrivedDuringAStallIsDeliveredAndNotTimedOut) {
    // A answers well inside the limit, but the stall below hides that until the limit has passed
    // too. B never answers and shows that the time-out itself still works.
    backend->Answer("A", ScriptedBackend::Reply({{"value", 1}}).After(1.0));
    backend->Answer("B", ScriptedBackend::NoAnswer());
    Trace trace;
    Call("A", trace);
    Call("B", trace);
    RunFrames(1);
    ASSERT_EQ(backend->functionCalls().size(), 1u);
    // A single frame now takes one second more than the time-out. A's reply and A's deadline both
    // fall into it, so the result depends on which one is handled first.
    host.SetFrameStep(CloudHelper::CALL_TIMEOUT_SECONDS + 1);
    RunFrames(1);
    EXPECT_TRUE(trace.Has("A read 1"));
    EXPECT_FALSE(trace.Has("A timeout"));
    // A call really unanswered still times out, at the end of the frame it is late in.
    RunFrames(2);
    EXPECT_TRUE(trace.Has("B timeout"));
}

// The list is taken before and after the first frame: A leaves it on being sent, though it is
// still unanswered. Each name is followed by a comma and a space, the last one included.
TEST_F(CloudHelperQueueTest, QueueStringListsWaitingCallsOnly) {
    backend->Answer("A", ScriptedBackend::NoAnswer());
    Trace trace;
    Call("A", trace);
    Call("B", trace);
    Call("C", trace);
    EXPECT_EQ(cloud->GetClouscriptQueueString(), "A, B, C, ");
    RunFrames(1);
    EXPECT_EQ(cloud->GetClouscriptQueueString(), "B, C, ");
}

TEST_F(CloudHelperQueueTest, TimesOutOnlyAfterMoreThanFifteenSecondsAndSendsTheNextInTheSameFrame) {
    host.SetFrameStep(0.25);  // binary-exact steps, so 60 frames make 15 s exactly
    backend->Answer("A", ScriptedBackend::NoAnswer());
    backend->Answer("B", ScriptedBackend::NoAnswer());
    Trace trace;
    Call("A", trace);
    Call("B", trace);
    RunFrames(1);
    // The limit counts from the moment of sending, not of queueing, so this time is the base for
    // the checks below.
    const double sentAt = backend->functionCalls().at(0).realTime;

    RunFrames(60);
    // 60 frames of 0.25 s make 15.0 s without rounding. A step such as 0.1 has no exact binary
    // form, and the sum could land on either side of the limit.
    EXPECT_DOUBLE_EQ(engine::Time::realtimeSinceStartup(), sentAt + 15.0);
    EXPECT_FALSE(trace.Has("A timeout")) << "15.0 s exactly is not yet a time-out";
    EXPECT_EQ(backend->functionCalls().size(), 1u);

    // Frame 61 brings the wait to 15.25 s, the first value above the limit.
    RunFrames(1);
    EXPECT_EQ(trace.events, (std::vector<std::string>{"A timeout"}));
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR, "Call A timed out!"), 1);
    ASSERT_EQ(backend->functionCalls().size(), 2u);
    // A time-out frees the slot within the frame, so B is sent on frame 61 itself. After a normal
    // reply, the next call goes out one frame later.
    EXPECT_EQ(backend->functionCalls()[1].frame, backend->functionCalls()[0].frame + 61);
    EXPECT_TRUE(CloudHelper::IsScriptRunning());
}

TEST_F(CloudHelperQueueTest, LateReplyAfterTheTimeOutChangesNothing) {
    struct Case {
        const char* name;
        ScriptedBackend::Outcome late;
    };
    // Each answer comes 16 s after sending, one second after the call was given up. All three
    // kinds are tried because replies, script errors and HTTP errors could each upset the queue.
    const Case cases[] = {
        {"reply", ScriptedBackend::Reply({{"value", 7}}).After(16)},
        {"script error", ScriptedBackend::ScriptFailure("late failure").After(16)},
        {"http error", ScriptedBackend::HttpFailure(504, "Gateway Timeout", "late").After(16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Answers are scripted by function name, so each case uses names of its own and can't pick
        // up what an earlier one left.
        const std::string first = std::string("Late ") + c.name;
        const std::string second = std::string("Next ") + c.name;
        backend->Answer(first, c.late);
        backend->Answer(second, ScriptedBackend::NoAnswer());
        Trace trace;
        Call(first, trace);
        Call(second, trace);
        const std::size_t eventsBefore = backend->playerEvents().size();

        // By now the first call has timed out, its late answer has come in, and the second call
        // has been waiting for about two seconds.
        RunSeconds(17);

        EXPECT_EQ(trace.events, (std::vector<std::string>{first + " timeout"}));
        // If a late answer were taken for the call now in flight, the slot would be free here and
        // another call could be sent beside the one still open.
        EXPECT_TRUE(CloudHelper::IsScriptRunning()) << "the late answer must not free the next call's slot";
        EXPECT_EQ(backend->playerEvents().size(), eventsBefore) << "a dropped answer is not reported";
        EXPECT_TRUE(log.Contains(engine::LogLevel::WARNING, "Dropped an answer to " + first));
        RunSeconds(16);  // let the second one time out before the next case
    }
}

TEST_F(CloudHelperQueueTest, TimeOutRunsTheErrorCallbackWhenThereIsNoTimeOutCallback) {
    backend->Answer("A", ScriptedBackend::NoAnswer());
    Trace trace;
    // Without a time-out callback the caller must still learn that its call failed, or it would
    // wait for ever. The error callback takes that part.
    Call("A", trace, /*withTimeout=*/false);
    RunSeconds(15.5);
    EXPECT_EQ(trace.events, (std::vector<std::string>{"A error"}));
}

TEST_F(CloudHelperQueueTest, ScriptErrorRunsOnErrorNeverThenAndIsReportedWithItsLogLines) {
    // The arguments are the error message, the stack and the script's own log lines, here one of
    // level Info and one of level Error.
    backend->Answer("Buy", ScriptedBackend::ScriptFailure("not enough gold", "at buy (line 3)",
                                                          {{"Info", "checking"}, {"Error", "gold 5 < 10"}}));
    Trace trace;
    Call("Buy", trace);
    RunFrames(3);

    EXPECT_EQ(trace.events, (std::vector<std::string>{"Buy error"}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "gold 5 < 10"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "not enough gold"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "at buy (line 3)"));
    EXPECT_FALSE(log.Contains(engine::LogLevel::ERROR, "checking")) << "only Error lines reach the log";
    const auto reports = EventsNamed("KZR_CloudScriptError");
    ASSERT_EQ(reports.size(), 1u);
    // The report takes both log lines whatever their level, numbers them from 1 and gives their
    // count as LogLines. FunctionParams is null because the call was made without a parameter.
    const Json expected = {{"FunctionName", "Buy"},  {"FunctionParams", nullptr},    {"LogLine1", "checking"},
                           {"LogLine2", "gold 5 < 10"}, {"LogLines", 2},              {"ErrorMessage", "not enough gold"},
                           {"ErrorStack", "at buy (line 3)"}};
    ExpectPropertiesInOrder(reports[0], expected);
}

TEST_F(CloudHelperQueueTest, AReplyThatFailsToReadChangesNothingIsReportedOnceAndRunsOnError) {
    // The script itself succeeded, but its reply lacks "value". Its log line must reach the report
    // all the same, as it may explain the odd reply.
    backend->Answer("Stage", ScriptedBackend::Reply({{"other", 1}}, {{"Info", "stage read"}}));
    Trace trace;
    Call("Stage", trace);
    RunFrames(3);

    // No "applied" entry may appear: reading comes fully before applying, so a reply that can't be
    // read leaves the game state untouched.
    EXPECT_EQ(trace.events, (std::vector<std::string>{"Stage error"}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "ParseJsonInt: Error parsing json property value"));
    const auto reports = EventsNamed("KZR_CloudScriptError");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].at("LogLine1"), "stage read");
    EXPECT_EQ(reports[0].at("LogLines"), 1);
    EXPECT_EQ(reports[0].at("ExceptionMessage"), "ParseJsonInt: Error parsing json property value");
    // The type name comes before the message, so the report shows what kind of exception it was.
    // ErrorMessage is left out below because that property belongs to errors raised by the script.
    EXPECT_EQ(reports[0].at("ExceptionToString"), "server::ValueReaders::ReadError: ParseJsonInt: Error parsing json property value");
    EXPECT_TRUE(reports[0].contains("ExceptionStack"));
    EXPECT_FALSE(reports[0].contains("ErrorMessage"));
}

TEST_F(CloudHelperQueueTest, RepliesThatAreNotObjectsFailTheCheckedCall) {
    // A checked call can't take a value out of any of these, so each one ends in the error
    // callback. Null counts as a failure here, unlike for the plain call in the next test.
    const Json replies[] = {Json::array({1, 2}), Json(5), Json("text"), Json(nullptr)};
    for (const Json& reply : replies) {
        SCOPED_TRACE(platform::JsonText(reply));
        backend->Answer("Odd", ScriptedBackend::Reply(reply));
        Trace trace;
        Call("Odd", trace);
        RunFrames(3);
        EXPECT_EQ(trace.events, (std::vector<std::string>{"Odd error"}));
    }
}

TEST_F(CloudHelperQueueTest, AnEmptyReplyReachesAPlainCallAsNone) {
    backend->Answer("AcceptDevMessage", ScriptedBackend::Reply(nullptr));
    bool called = false;
    bool gotNone = false;
    // A plain call gets a pointer, and an empty reply arrives as a null pointer. Such a callback
    // has to test it before use.
    CloudHelper::DoCloudscriptCall("AcceptDevMessage", [&](const Json* reply) {
        called = true;
        gotNone = reply == nullptr;
    });
    RunFrames(3);
    EXPECT_TRUE(called);
    EXPECT_TRUE(gotNone);
}

TEST_F(CloudHelperQueueTest, AFailureWhileApplyingIsReportedButDoesNotRunOnError) {
    backend->Answer("Upgrade", ScriptedBackend::Reply({{"value", 4}}));
    int applied = 0;
    bool errorRan = false;
    // Running the error callback after a failed display would let the caller undo something the
    // server has kept. So once the value was read, a later exception is reported and nothing more.
    CloudHelper::DoCheckedCloudscriptCall(
        "Upgrade", Json::object(), [](const Json& reply) { return CloudHelper::ParseJsonInt(reply, "value"); },
        [&applied](int& value) {
            applied = value;  // the server kept the upgrade, so this change must stand
            throw std::runtime_error("display failed");
        },
        [&errorRan] { errorRan = true; });
    RunFrames(3);

    EXPECT_EQ(applied, 4);
    EXPECT_FALSE(errorRan);
    const auto reports = EventsNamed("KZR_CloudScriptError");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].at("ExceptionMessage"), "display failed");
    // An empty parameter object stays an empty object in the report, distinct from the null of a
    // call without one.
    EXPECT_EQ(reports[0].at("FunctionParams"), Json::object());
}

TEST_F(CloudHelperQueueTest, BackendErrorsAreReportedUnderTheEventOfTheirHttpCode) {
    struct Case {
        int httpCode;
        std::string message;
        std::string eventName;
    };
    // Puts text before and after the known message, so the match has to find it inside a longer
    // one.
    const std::string outOfRange =
        "Request failed: " + std::string(platform::BackendError::OUT_OF_RANGE_MESSAGE) + " at byte 12";
    // The 500 text gets its own event only as the complete message of a 400. With words added, or
    // under status 500, it falls back to the general event, as do an empty message and status 0.
    const Case cases[] = {
        {504, "Gateway Timeout", "KZR_BackendGatewayTimeout"},
        {400, "HTTP/1.1 500 Internal Server Error", "KZR_BackendInternalServerError"},
        {400, outOfRange, "KZR_BackendOutOfBounds400"},
        {400, "HTTP/1.1 500 Internal Server Error and more", "KZR_CloudScriptError"},
        {400, "", "KZR_CloudScriptError"},
        {500, "HTTP/1.1 500 Internal Server Error", "KZR_CloudScriptError"},
        {0, "Failed to receive data", "KZR_CloudScriptError"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.httpCode) + " " + c.message);
        // Earlier cases have left their events, so the check is that exactly one was added.
        const std::size_t before = backend->playerEvents().size();
        backend->Answer("GoToStage", ScriptedBackend::HttpFailure(c.httpCode, "Status", c.message));
        Trace trace;
        Call("GoToStage", trace);
        RunFrames(3);

        EXPECT_EQ(trace.events, (std::vector<std::string>{"GoToStage error"}));
        ASSERT_EQ(backend->playerEvents().size(), before + 1);
        const auto& event = backend->playerEvents().back();
        EXPECT_EQ(event.eventName, c.eventName);
        EXPECT_EQ(event.body.at("BackendErrorHttpCode"), c.httpCode);
        EXPECT_EQ(event.body.at("BackendErrorMessage"), c.message);
        EXPECT_EQ(event.body.at("BackendErrorHttpStatus"), "Status");
        EXPECT_NE(event.body.at("BackendErrorReport").get<std::string>().find(c.message), std::string::npos);
    }
}

TEST_F(CloudHelperQueueTest, ABanIsNotReportedButTheCallerHearsOfTheFailure) {
    // A ban is an answer about the player and no fault in a script, so no error event is sent. The
    // caller still gets its error callback and can stop waiting.
    backend->Answer("CheckIn", ScriptedBackend::Banned("Cheating", "2031-01-01 00:00"));
    Trace trace;
    Call("CheckIn", trace);
    RunFrames(3);

    EXPECT_EQ(trace.events, (std::vector<std::string>{"CheckIn error"}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "Account was banned for: Cheating"));
    EXPECT_TRUE(backend->playerEvents().empty());
}

TEST_F(CloudHelperQueueTest, AStartFailureRunsOnErrorUnreportedAndTheNextCallGoesOut) {
    backend->Answer("A", ScriptedBackend::StartFailure("no connection"));
    backend->Answer("B", ScriptedBackend::Reply({{"value", 2}}));
    Trace trace;
    Call("A", trace);
    Call("B", trace);
    RunFrames(6);

    // The error of A comes first and B is still read, so a request that can't be started gives its
    // slot back.
    EXPECT_EQ(trace.events[0], "A error");
    EXPECT_EQ(trace.events[1], "B read 2");
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "Could not start the request for A"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "no connection"));
    EXPECT_TRUE(backend->playerEvents().empty());
}

// A backend whose requests throw before anything is sent.
class ThrowingBackend : public ScriptedBackend {
public:
    // Throws for "A" before the base class sees the request, so that call is never recorded. Other
    // names go on to the base class with their callbacks moved along and are answered from its
    // script.
    void ExecuteFunction(const platform::ExecuteFunctionRequest& request,
                         OnSuccess<platform::ExecuteFunctionResult> onSuccess, OnFailure onFailure) override {
        if (request.functionName == "A") throw std::runtime_error("socket closed");
        ScriptedBackend::ExecuteFunction(request, std::move(onSuccess), std::move(onFailure));
    }
};

TEST_F(CloudHelperQueueTest, ARequestThatThrowsAtStartRunsOnErrorAndTheNextCallGoesOutOnTheNextFrame) {
    auto throwing = std::make_shared<ThrowingBackend>();
    // Takes the place of the fixture's backend, so answers, sent calls and events have to be
    // scripted and read on this object.
    CloudHelper::backend = throwing;
    throwing->Answer("B", ScriptedBackend::Reply({{"value", 2}}));
    Trace trace;
    Call("A", trace);
    Call("B", trace);
    RunFrames(1);
    EXPECT_EQ(trace.events, (std::vector<std::string>{"A error"}));
    // The exception must free the slot. If the call still counted as in flight, B would be held
    // back until a time-out.
    EXPECT_FALSE(CloudHelper::IsScriptRunning());
    EXPECT_TRUE(throwing->functionCalls().empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "Could not start the request for A"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "socket closed"));
    RunFrames(1);
    ASSERT_EQ(throwing->functionCalls().size(), 1u);
    EXPECT_EQ(throwing->functionCalls()[0].request.functionName, "B");
    RunFrames(2);
    EXPECT_TRUE(trace.Has("B read 2"));
    EXPECT_TRUE(throwing->playerEvents().empty()) << "a request that never started is not reported";
}

TEST_F(CloudHelperQueueTest, TheTimeOutRunsOnRealTimeWhileTheGameClockStandsStill) {
    backend->Answer("A", ScriptedBackend::NoAnswer());
    Trace trace;
    Call("A", trace);
    // With the scale at 0 the game time does not advance, so a limit measured in it would never be
    // reached. The check at 14.9 s and the one at 15.1 s show that real time is used.
    engine::Time::SetTimeScale(0);  // an alert is open
    RunSeconds(14.9);
    EXPECT_TRUE(trace.events.empty());
    RunSeconds(0.2);
    EXPECT_EQ(trace.events, (std::vector<std::string>{"A timeout"}));
}

TEST_F(CloudHelperQueueTest, ACallQueuedByAReplyWaitsBehindTheCallsAlreadyQueued) {
    backend->Answer("A", ScriptedBackend::Reply({{"value", 1}}));
    backend->Answer("B", ScriptedBackend::Reply({{"value", 2}}));
    backend->Answer("C", ScriptedBackend::Reply({{"value", 3}}));
    Trace trace;
    // C is queued from inside A's apply step, while B is already waiting. It must join the end of
    // the queue, so the order is A, B, C and not A, C, B.
    CloudHelper::DoCheckedCloudscriptCall(
        "A", std::nullopt, [](const Json& reply) { return CloudHelper::ParseJsonInt(reply, "value"); },
        [&](int&) { Call("C", trace); });
    Call("B", trace);
    RunFrames(10);
    ASSERT_EQ(backend->functionCalls().size(), 3u);
    EXPECT_EQ(backend->functionCalls()[1].request.functionName, "B");
    EXPECT_EQ(backend->functionCalls()[2].request.functionName, "C");
}

TEST_F(CloudHelperQueueTest, WithoutABackendEveryCallFailsAndTheQueueMovesOn) {
    // Neither call can be sent, yet each must end in its own error callback and leave the slot
    // free for the next.
    CloudHelper::backend.reset();
    Trace trace;
    Call("A", trace);
    Call("B", trace);
    RunFrames(3);
    EXPECT_EQ(trace.events, (std::vector<std::string>{"A error", "B error"}));
    EXPECT_FALSE(CloudHelper::IsScriptRunning());
}

TEST_F(CloudHelperQueueTest, WithoutAServerClientInTheSceneTheCallerHearsOnALaterFrame) {
    // Leaves the scene without the object that runs the queue. The extra frame lets the removal
    // take effect before the instance pointer is checked.
    scene.Destroy(&cloud->object());
    RunFrames(1);
    ASSERT_EQ(CloudHelper::instance, nullptr);
    Trace trace;
    // There is no queue to put this call into, but it must not fail on the spot: a caller may
    // still be setting up its own state, so the error callback waits for a later frame.
    Call("A", trace);
    EXPECT_TRUE(trace.events.empty()) << "never inside the call";
    RunFrames(1);
    EXPECT_EQ(trace.events, (std::vector<std::string>{"A error"}));
}

struct GoToStageParams {
    int zoneId = 2;
    int areaId = 1;
    int stageId = 4;
    // Lists each JSON name with the member it is read from. The order here is the order in the
    // text sent, so moving an entry changes the output that the next test compares.
    static constexpr auto FIELDS = std::tuple{platform::JsonField{"zoneId", &GoToStageParams::zoneId},
                                              platform::JsonField{"areaId", &GoToStageParams::areaId},
                                              platform::JsonField{"stageId", &GoToStageParams::stageId}};
};

TEST_F(CloudHelperQueueTest, ParameterObjectsGoOutInTheirThreeFormsWithTheLiveRevision) {
    backend->Answer("GoToStage", ScriptedBackend::Reply(Json::object()));
    backend->Answer("AcceptDevMessage", ScriptedBackend::Reply(Json::object()));
    backend->Answer("Prestige", ScriptedBackend::Reply(Json::object()));
    // The three calls use the three forms of a parameter: an object with fields, an empty object,
    // and none at all. The second must go out as {} and the third without a parameter, and the two
    // must not be mixed up.
    CloudHelper::DoCloudscriptCall("GoToStage", platform::ToJson(GoToStageParams{}), nullptr, {}, {});
    CloudHelper::DoCloudscriptCall("AcceptDevMessage", Json::object(), nullptr, {}, {});
    CloudHelper::DoCloudscriptCall("Prestige", nullptr);
    RunFrames(8);

    const auto& calls = backend->functionCalls();
    ASSERT_EQ(calls.size(), 3u);
    ASSERT_TRUE(calls[0].request.functionParameter.has_value());
    EXPECT_EQ(platform::JsonText(*calls[0].request.functionParameter), R"({"zoneId":2,"areaId":1,"stageId":4})");
    ASSERT_TRUE(calls[1].request.functionParameter.has_value());
    EXPECT_EQ(platform::JsonText(*calls[1].request.functionParameter), "{}");
    EXPECT_FALSE(calls[2].request.functionParameter.has_value());
    for (const auto& call : calls) EXPECT_EQ(call.request.revision, platform::ExecuteFunctionRequest::Revision::LIVE);
}

// A backend whose player events cannot be written at all.
class BrokenEventsBackend : public ScriptedBackend {
public:
    // Throws inside the call instead of using the failure callback. The other operations keep
    // their scripted behaviour, so a function call can still fail in the ordinary way and set off
    // a report.
    void WritePlayerEvent(const platform::WritePlayerEventRequest&, OnSuccess<platform::NoResult>,
                          OnFailure) override {
        throw std::runtime_error("event store is gone");
    }
};

TEST_F(CloudHelperQueueTest, AFailingReportIsLoggedAndTheCallerStillHears) {
    auto broken = std::make_shared<BrokenEventsBackend>();
    CloudHelper::backend = broken;
    // The script error makes a report necessary, and writing that report then throws. The second
    // failure must be caught and logged, or the error callback would be lost with it.
    broken->Answer("A", ScriptedBackend::ScriptFailure("bad"));
    Trace trace;
    Call("A", trace);
    RunFrames(3);
    EXPECT_EQ(trace.events, (std::vector<std::string>{"A error"}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR,
                             "Error occurred trying to submit CloudScript error log. That's awkward."));
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "event store is gone"));
}

TEST_F(CloudHelperQueueTest, AThrowingErrorCallbackIsLoggedAndTheQueueGoesOn) {
    backend->Answer("A", ScriptedBackend::ScriptFailure("bad"));
    backend->Answer("B", ScriptedBackend::Reply({{"value", 1}}));
    // The callback given for undoing a change throws itself. That exception must end in the log
    // with the call's name and its message, and B, queued behind it, must still be sent and read.
    CloudHelper::DoCloudscriptCall("A", std::nullopt, nullptr, [] { throw std::runtime_error("undo failed"); }, {});
    Trace trace;
    Call("B", trace);
    RunFrames(6);
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "The error callback of A failed: undo failed"));
    EXPECT_TRUE(trace.Has("B read 1"));
}

}  // namespace
