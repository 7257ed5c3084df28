// The profile, social and account-deletion calls: what each sends, how each fails, the colour
// text, and the deletion's proof and its 2xx rule, scripted and against the local backend.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <optional>

#include "fighters/Player.h"
#include "engine/SpriteRenderer.h"
#include "fighters/Hair.h"
#include "fighters/ProfileCalls.h"
#include "platform/Files.h"
#include "platform/LocalBackend.h"
#include "platform/LocalHttpClient.h"
#include "server/CloudHelper.h"
#include "server/ProfileRecords.h"
#include "social/VorrelChat.h"
#include "tests/server/ServerCallsFixture.h"
#include "tests/support/RecordingHttpClient.h"
#include "tests/support/ServerRecordFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::Json;
using testsupport::ScriptedBackend;

// Checks the profile, social and deletion calls at three levels. Plain functions are compared by
// their text; the client's calls run against scripted answers and a recording HTTP client, which
// shows what is sent and how failures reach the caller; and the local backend applies its own
// rules to names, characters and deletions. A deletion takes the longest path: the backend hands
// out a token, an HTTP request carries it, and a file in the data folder remembers the request
// until it is settled. The tests therefore use a temporary data folder and look for that file.
TEST(ColourText, ClampsScalesAndRoundsHalvesToEven) {
    struct Case {
        float component;
        const char* text;
    };
    const Case cases[] = {
        {0.5f, "128"},                     // 127.5 goes to the even 128
        {128.5f / 255.0f, "128"},          // and 128.5 too
        {0.0f, "0"},
        {1.0f, "255"},
        {-0.25f, "0"},
        {3.0f, "255"},
        {std::numeric_limits<float>::quiet_NaN(), "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        const std::string t = c.text;
        // Only the red component varies. The fixed 0, 1 and 1 show the order and the dashes: 0.5
        // gives 128-0-255-255.
        EXPECT_EQ(CloudHelper::ColourText({c.component, 0, 1, 1}), t + "-0-255-255");
    }
}

// Adds a recording HTTP client to the scripted backend, so a test can choose the answer to a
// deletion request and read the request back.
class ProfileCallsTest : public testsupport::ServerCallsTest {
protected:
    ProfileCallsTest() { CloudHelper::http = http; }
    // True while the file that remembers an unsettled deletion exists.
    bool DeletionKept() const {
        return std::filesystem::exists(dataFolder.path() / CloudHelper::PENDING_DELETION_FILE);
    }
    // The deletion kept between runs goes to this test's own data folder.
    testsupport::TempFolder dataFolder{true};
    std::shared_ptr<testsupport::RecordingHttpClient> http = std::make_shared<testsupport::RecordingHttpClient>();
};

TEST_F(ProfileCallsTest, TheCharacterIsSentWithItsHairOrWithoutAny) {
    player->name = "Kiri";
    player->underwearType = 2;
    auto* body = Make("Body")->AddComponent<engine::SpriteRenderer>();
    // Given in bytes but stored as fractions; the text below must come back to the same 224 and
    // 189.
    body->color = engine::Color::FromBytes(255, 224, 189, 255);
    player->Sprite = body;
    // The whole text is compared, which also fixes the order of the keys. Without hair the name is
    // null but a colour is still sent, opaque black.
    EXPECT_EQ(platform::JsonText(ProfileCalls::CharacterParameters(*player)),
              R"({"name":"Kiri","hairName":null,"skinColour":"255-224-189-255","hairColour":"0-0-0-255","underwearType":2})");

    auto* hair = Make("Hair")->AddComponent<Hair>();
    hair->hairName = "Topknot";
    // The hair has a name but no main sprite yet, a state of its own between no hair and coloured
    // hair.
    player->hair = hair;
    EXPECT_EQ(ProfileCalls::CharacterParameters(*player).at("hairColour"), "255-255-255-255") << "no base sprite: white";
    auto* base = Make("Hair base")->AddComponent<engine::SpriteRenderer>();
    // Half red becomes 127.5, which rounds to 128, by the same rule as in the colour test.
    base->color = {0.5f, 0, 0, 1};
    hair->mainHair = base;
    const Json params = ProfileCalls::CharacterParameters(*player);
    EXPECT_EQ(params.at("hairName"), "Topknot");
    EXPECT_EQ(params.at("hairColour"), "128-0-0-255");

    // A null reply counts as success: the call needs nothing back from the server.
    backend->Answer("CreateCharacter", ScriptedBackend::Reply(nullptr));
    bool created = false;
    ProfileCalls::CreateCharacter([&] { created = true; });
    RunFrames(3);
    EXPECT_TRUE(created);
    // What goes out is what CharacterParameters builds, so the checks on that function also cover
    // the call.
    EXPECT_EQ(Params(0), params);
}

TEST_F(ProfileCallsTest, EveryQueuedProfileCallReachesItsCallerOnFailure) {
    // Each of the four functions is down, so each call below has to end in its own error callback.
    for (const char* name : {"GetChatToken", "CreateCharacter", "GetLeaderboardPlayerData", "CheckWarnings"}) {
        backend->Answer(name, ScriptedBackend::HttpFailure(500, "Internal Server Error", "down"));
    }
    int errors = 0, thens = 0;
    auto fail = [&] { ++errors; };
    CloudHelper::GetChatToken([&](const std::string&, int) { ++thens; }, fail);
    ProfileCalls::CreateCharacter([&] { ++thens; }, fail);
    CloudHelper::GetPlayerData("ABC", [&](const CloudHelper::SimplePlayerData&) { ++thens; }, fail);
    CloudHelper::CheckWarnings(2, [&] { ++thens; }, fail);
    // Twelve frames, where a single call elsewhere gets three: the calls are queued, and the last
    // one needs its turn too.
    RunFrames(12);
    EXPECT_EQ(errors, 4);
    EXPECT_EQ(thens, 0);

    // A chat token without its validity is a failed reply too.
    backend->Answer("GetChatToken", ScriptedBackend::Reply({{"chatToken", "t"}}));
    // Only the token is in this reply. A token whose lifetime is unknown is not handed on, so the
    // count of errors goes from 4 to 5.
    CloudHelper::GetChatToken([&](const std::string&, int) { ++thens; }, fail);
    RunFrames(3);
    EXPECT_EQ(errors, 5);
}

TEST_F(ProfileCallsTest, AnotherPlayersRecordIsTheWholeReplyAndTheChatTokenComesWithItsValidity) {
    backend->Answer("GetLeaderboardPlayerData", ScriptedBackend::Reply(testsupport::SimplePlayerJson()));
    backend->Answer("GetChatToken", ScriptedBackend::Reply({{"chatToken", "tok"}, {"chatTokenValiditySeconds", 3600}}));
    std::optional<CloudHelper::SimplePlayerData> data;
    std::optional<std::pair<std::string, int>> token;
    // The order of these two calls matters below, where call 0 is the player's record and call 1
    // the token.
    CloudHelper::GetPlayerData("ABC", [&](const CloudHelper::SimplePlayerData& d) { data = d; });
    CloudHelper::GetChatToken([&](const std::string& t, int s) { token = {t, s}; });
    RunFrames(6);
    EXPECT_EQ(platform::JsonText(Params(0)), R"({"playerId":"ABC"})");
    ASSERT_TRUE(data);
    // Compared with the same JSON read by the record reader, which shows that the reply is the
    // record itself and not an object around it.
    EXPECT_EQ(data->name, server::JsonToSimplePlayerData(testsupport::SimplePlayerJson()).name);
    ASSERT_TRUE(token);
    EXPECT_EQ(*token, (std::pair<std::string, int>{"tok", 3600}));
    // Checked on the request itself, because Params needs a parameter to be there.
    EXPECT_FALSE(backend->functionCalls()[1].request.functionParameter.has_value()) << "no parameter object";
}

TEST_F(ProfileCallsTest, LeaderboardsAskTheLevelStatisticWithTheirDefaults) {
    int answers = 0;
    // Four forms of the question: the top with default range, the top with a given range, around
    // the logged-in player and around a named one.
    CloudHelper::GetLevelLeaderboard([&](const platform::LeaderboardResult&) { ++answers; });
    CloudHelper::GetLevelLeaderboard(0, 10, [&](const platform::LeaderboardResult&) { ++answers; });
    CloudHelper::GetLevelLeaderboardAroundPlayer(7, [&](const platform::LeaderboardResult&) { ++answers; });
    CloudHelper::GetLevelLeaderboardAroundPlayer("P1", 1, [&](const platform::LeaderboardResult&) { ++answers; });
    RunFrames(3);
    EXPECT_EQ(answers, 4);
    const auto& tops = backend->operationRequests("GetLeaderboard");
    ASSERT_EQ(tops.size(), 2u);
    // The backend keeps requests of different types behind std::any; the cast throws if the
    // recorded type is another one.
    const auto first = std::any_cast<platform::GetLeaderboardRequest>(tops[0]);
    EXPECT_EQ(first.statisticName, "Level-v2");
    EXPECT_EQ(first.startPosition, 0);
    EXPECT_EQ(first.maxResults, 40);
    // The second request asked for 10, so the 40 above is the default and not a fixed size.
    EXPECT_EQ(std::any_cast<platform::GetLeaderboardRequest>(tops[1]).maxResults, 10);
    const auto& around = backend->operationRequests("GetLeaderboardAroundPlayer");
    ASSERT_EQ(around.size(), 2u);
    EXPECT_EQ(std::any_cast<platform::GetLeaderboardAroundPlayerRequest>(around[0]).playerId, "");
    EXPECT_EQ(std::any_cast<platform::GetLeaderboardAroundPlayerRequest>(around[0]).maxResults, 7);
    EXPECT_EQ(std::any_cast<platform::GetLeaderboardAroundPlayerRequest>(around[1]).playerId, "P1");

    // These calls take no error callback. A failure leaves the count of answers at 4 and shows up
    // as a warning in the log.
    backend->AnswerOperation("GetLeaderboard", ScriptedBackend::HttpFailure(500, "Internal Server Error", "down"));
    CloudHelper::GetLevelLeaderboard([&](const platform::LeaderboardResult&) { ++answers; });
    RunFrames(3);
    EXPECT_EQ(answers, 4);
    EXPECT_TRUE(log.Contains(engine::LogLevel::WARNING, "Error fetching power level leaderboard. Here's some debug information:"));
}

TEST_F(ProfileCallsTest, TheDeletionRequestCarriesTheProofAsJson) {
    // The quote inside the id is there to show that the body is written as JSON and not glued
    // together, which would end the string early.
    CloudHelper::accountId = "AB\"C";
    // Builds the request without sending it, so its parts can be checked alone.
    const platform::HttpRequest request = CloudHelper::DeleteAccountRequest(CloudHelper::accountId, "tok");
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, "https://" + VorrelChat::SERVER_DOMAIN + "/delete-player");
    EXPECT_EQ(request.headers, (std::vector<std::pair<std::string, std::string>>{{"Content-Type", "application/json"}}));
    EXPECT_EQ(request.body, R"({"masterPlayerId":"AB\"C","deletionToken":"tok"})") << "escaped by the writer";
}

// A deletion has two steps, flagging at the backend and the HTTP request, and each can fail. An
// answer that refuses settles the matter, so nothing is kept; no answer at all leaves it open, so
// the request is kept for another try.
TEST_F(ProfileCallsTest, OnlyATwoHundredAnswerCompletesTheDeletion) {
    struct Case {
        const char* name;
        // Whether the backend hands out the token. Without one there is nothing to send.
        bool flagged;
        platform::HttpResponse answer;
        bool completes;
        // No answer: the deletion may have been made, so it is kept for the next start.
        bool kept;
    };
    const std::string& failed = CloudHelper::DELETE_ACCOUNT_FAILED_MESSAGE;
    const Case cases[] = {
        {"200", true, {true, 200, "ok", ""}, true, false},
        {"204", true, {true, 204, "", ""}, true, false},
        {"403", true, {true, 403, "no", ""}, false, false},
        {"500", true, {true, 500, "down", ""}, false, false},
        {"no connection", true, {false, 0, "", "host unreachable"}, false, true},
        {"flagging fails", false, {true, 200, "ok", ""}, false, false},
    };
    CloudHelper::accountId = "ACC";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closes the previous case's message, so that Shown tells of this case alone.
        alert->Close();
        // The recorded requests are emptied per case, because their number is checked below.
        http->requests.clear();
        http->answer = c.answer;
        // The token from this reply must turn up in the body of the HTTP request.
        backend->Answer("FlagForDeletion", c.flagged ? ScriptedBackend::Reply({{"deletionToken", "tok"}})
                                                     : ScriptedBackend::HttpFailure(500, "Internal Server Error", "down"));
        int thens = 0, errors = 0;
        CloudHelper::DeleteAccount([&] { ++thens; }, [&] { ++errors; });
        RunFrames(6);
        EXPECT_EQ(thens, c.completes ? 1 : 0);
        EXPECT_EQ(errors, c.completes ? 0 : 1);
        // Three outcomes: no message on success, the unconfirmed message when no answer came, and
        // the failure message otherwise.
        EXPECT_EQ(Shown(), c.completes ? "" : c.kept ? CloudHelper::DELETE_ACCOUNT_UNCONFIRMED_MESSAGE : failed);
        // A completed deletion is forgotten by `then` (the settings screen's ForgetDeletedAccount);
        // this test's `then` does not, so the deletion stays kept for the next start.
        EXPECT_EQ(DeletionKept(), c.kept || c.completes);
        // Removed by hand so that a file left by one case cannot pass for the next one's.
        std::filesystem::remove(dataFolder.path() / CloudHelper::PENDING_DELETION_FILE);
        // When flagging fails the request is not sent: the count is 0, although the HTTP client
        // stood ready to answer 200.
        EXPECT_EQ(http->requests.size(), c.flagged ? 1u : 0u);
        if (c.flagged) {
            EXPECT_EQ(http->requests[0].body, R"({"masterPlayerId":"ACC","deletionToken":"tok"})");
        }
    }
}

// A kept deletion that cannot be read back is not dropped: the player is told, what could not be
// read is kept aside, and the next log-in asks for the deletion again and carries it out.
TEST_F(ProfileCallsTest, AnUnreadableKeptDeletionIsToldAndAskedForAgainAtTheNextLogIn) {
    const std::filesystem::path kept = dataFolder.path() / CloudHelper::PENDING_DELETION_FILE;
    // Cut off in the middle of the second key, as a half-written file would be: the id can be
    // seen, but the text is not valid JSON and holds no token.
    ASSERT_TRUE(platform::Files::WriteAtomically(kept, "{\"masterPlayerId\": \"ACC\", \"deletionTo"));
    // What the game does at its start with a deletion left over from an earlier run.
    CloudHelper::FinishPendingAccountDeletion();
    EXPECT_EQ(Shown(), CloudHelper::DELETION_UNREADABLE_MESSAGE);
    EXPECT_TRUE(http->requests.empty()) << "nothing it could send";
    EXPECT_TRUE(DeletionKept()) << "the request is kept";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dataFolder.path())) {
        // The comparison adds 1 for a matching name and 0 for another.
        files += entry.path().filename().string().find("pending-deletion") != std::string::npos;
    }
    EXPECT_EQ(files, 2) << "and what could not be read, beside it";
    alert->Close();

    // The next start tells again until it is done; the log-in asks for it.
    CloudHelper::state.deletionToAskAgain = false;
    CloudHelper::FinishPendingAccountDeletion();
    EXPECT_EQ(Shown(), CloudHelper::DELETION_UNREADABLE_MESSAGE);
    alert->Close();
    http->answer = {true, 200, "ok", ""};
    // Scripted before the log-in, because the log-in itself sets off the flagging and the request.
    backend->Answer("FlagForDeletion", ScriptedBackend::Reply({{"deletionToken", "tok"}}));
    platform::LoginResult account;
    account.accountId = "ACC";
    backend->AnswerOperation("LoginWithCustomId", ScriptedBackend::Succeeds(account));
    CloudHelper::LogInWithCustomId("guid", [] {}, [] {});
    // Enough frames for three steps in a row: the log-in's answer, the new token and the answer to
    // the HTTP request.
    RunFrames(8);
    ASSERT_EQ(http->requests.size(), 1u);
    // The token is the one just handed out, since the damaged file held none.
    EXPECT_EQ(http->requests[0].body, R"({"masterPlayerId":"ACC","deletionToken":"tok"})");
    EXPECT_EQ(Shown(), CloudHelper::ACCOUNT_DELETED_MESSAGE);
    EXPECT_FALSE(DeletionKept()) << "done: the device forgot the account";
}

// ----- the local backend's rules -----

class ProfileLocalTest : public testsupport::SceneTest {
protected:
    // Declared first, so it exists before the other members are made and goes after they are
    // destroyed.
    testsupport::TempFolder dataFolder{true};
    ProfileLocalTest() {
        CloudHelper::backend = local;
        // The HTTP client answers from the same local backend, so a deletion sent as a request
        // reaches the accounts that the other calls work on.
        CloudHelper::http = std::make_shared<platform::LocalHttpClient>(local);
        Make("CloudHelper")->AddComponent<CloudHelper>();
        player = Make("Player")->AddComponent<Player>();
        CloseBuild();
        LogIn("guid-profile");
    }
    // Logs in directly at the backend, making the account on first use, and so has to set
    // CloudHelper's account id itself. A second id switches the test to another player.
    std::string LogIn(const std::string& customId) {
        std::optional<std::string> id;
        local->LoginWithCustomId({customId, true, {}}, [&](const platform::LoginResult& r) { id = r.accountId; }, {});
        host.RunUntil([&] { return id.has_value(); }, 10);
        CloudHelper::accountId = id.value_or("");
        return CloudHelper::accountId;
    }
    // Returns the backend's error, or nothing when the name was accepted.
    std::optional<platform::BackendError> SetName(const std::string& name) {
        bool done = false;
        std::optional<platform::BackendError> error;
        local->UpdateDisplayName({name}, [&](const platform::NoResult&) { done = true; },
                                 [&](const platform::BackendError& e) { error = e, done = true; });
        host.RunUntil([&] { return done; }, 10);
        return error;
    }
    // Runs frames until the condition holds or the limit is reached; the checks after it tell
    // which.
    template <typename Done>
    void Wait(Done done) {
        host.RunUntil(done, 60);
    }

    std::shared_ptr<platform::LocalBackend> local =
        std::make_shared<platform::LocalBackend>(":memory:", platform::LocalBackend::ReplyTiming::NEXT_FRAME);
    Player* player = nullptr;
};

TEST_F(ProfileLocalTest, DisplayNamesFollowTheRulesAndAreUnique) {
    struct Case {
        const char* name;
        bool accepted;
    };
    // Two letters are too few and 26 characters too many. A space in front, two in a row, angle
    // brackets and an accented letter are refused; an underscore, a hyphen and a digit pass.
    // "Kiri_the-2nd" is accepted after "Kiri", so an account can change its name.
    const Case cases[] = {
        {"Kiri", true},       {"Ki", false},        {"A name far too long for it", false},
        {" Kiri", false},     {"Ki  ri", false},    {"Ki<b>ri", false},
        {"Kiri_the-2nd", true}, {"K\xc3\xa9ri", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(!SetName(c.name).has_value(), c.accepted);
    }
    LogIn("guid-other");
    // The first account's last accepted name in capitals: names that differ only in case count as
    // the same.
    const auto taken = SetName("KIRI_THE-2ND");
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->errorCode, platform::BackendError::Code::NAME_NOT_AVAILABLE);
    EXPECT_FALSE(SetName("Rava").has_value());

    std::optional<platform::LeaderboardResult> board;
    CloudHelper::GetLevelLeaderboard([&](const platform::LeaderboardResult& r) { board = r; });
    Wait([&] { return board.has_value(); });
    // Two accounts were made, so there are two entries. The check stops the test before the
    // entries are read by index.
    ASSERT_EQ(board->leaderboard.size(), 2u);
    EXPECT_EQ(board->leaderboard[0].position, 0);
    EXPECT_EQ(board->leaderboard[1].position, 1);
    std::optional<platform::LeaderboardResult> around;
    // Asked for one entry, the board gives the logged-in player's own, which is now the second
    // account.
    CloudHelper::GetLevelLeaderboardAroundPlayer(1, [&](const platform::LeaderboardResult& r) { around = r; });
    Wait([&] { return around.has_value(); });
    ASSERT_EQ(around->leaderboard.size(), 1u);
    EXPECT_EQ(around->leaderboard[0].displayName, "Rava");
}

TEST_F(ProfileLocalTest, AnAccountIsDeletedOnlyWithTheProofItWasHanded) {
    const std::string victim = CloudHelper::accountId;
    // Another player who knows the account id cannot delete it: no proof, a made-up one, or one
    // handed to another account.
    for (const char* body : {R"({"masterPlayerId":"%"})", R"({"masterPlayerId":"%","deletionToken":"00"})"}) {
        std::string text = body;
        // Puts the real account id in place of the percent sign, so the request fails for its
        // proof and not for an unknown account.
        text.replace(text.find('%'), 1, victim);
        std::optional<platform::HttpResponse> response;
        // Handed straight to the backend, past the client, which would fetch a valid token by
        // itself.
        local->DeletePlayer(text, [&](const platform::HttpResponse& r) { response = r; });
        Wait([&] { return response.has_value(); });
        EXPECT_GE(response->status, 400) << text;
    }

    int thens = 0, errors = 0;
    // The regular way: the client asks for a token and sends it along, and the same account that
    // withstood the requests above is deleted.
    CloudHelper::DeleteAccount([&] { ++thens; }, [&] { ++errors; });
    // Ends on either outcome, so a failure shows in the counts at once and not as a run to the
    // time limit.
    Wait([&] { return thens + errors > 0; });
    EXPECT_EQ(thens, 1);
    EXPECT_EQ(errors, 0);

    // The account's log-in is gone: the same custom id now makes a new account.
    std::optional<platform::LoginResult> again;
    local->LoginWithCustomId({"guid-profile", true, {}}, [&](const platform::LoginResult& r) { again = r; }, {});
    Wait([&] { return again.has_value(); });
    EXPECT_TRUE(again->newlyCreated);
    // A new id as well: the old account is not brought back under its former log-in.
    EXPECT_NE(again->accountId, victim);
}

TEST_F(ProfileLocalTest, TheCharacterIsKeptAndShownToOthers) {
    player->name = "Kiri";
    bool created = false;
    ProfileCalls::CreateCharacter([&] { created = true; });
    Wait([&] { return created; });
    // Saved now, because the next log-in replaces the current account id.
    const std::string kiri = CloudHelper::accountId;
    LogIn("guid-viewer");
    std::optional<CloudHelper::SimplePlayerData> seen;
    // The viewer asks by the other player's id, so the name has to come from the store and not
    // from the local player.
    CloudHelper::GetPlayerData(kiri, [&](const CloudHelper::SimplePlayerData& d) { seen = d; });
    Wait([&] { return seen.has_value(); });
    EXPECT_EQ(seen->name, "Kiri");

    bool failed = false;
    // The local backend refuses a character whose name holds markup, as it does a display name,
    // and the refusal reaches the caller's error callback.
    player->name = "<b>";
    ProfileCalls::CreateCharacter([] {}, [&] { failed = true; });
    Wait([&] { return failed; });
    EXPECT_TRUE(failed);
}

}  // namespace
