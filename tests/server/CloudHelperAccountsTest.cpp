// The account operations against the scripted backend: each path, its failures and its retries.
#include <gtest/gtest.h>

#include "engine/RichText.h"

#include "platform/CredentialStore.h"
#include "platform/DeviceId.h"
#include "tests/server/AccountsFixture.h"

namespace {

using platform::BackendError;
using testsupport::ScriptedBackend;
using Code = BackendError::Code;

// Fills in just the account id and the new-account flag. The linked id and the user data keep
// their defaults, so a test that needs them sets them on the returned value before scripting it.
platform::LoginResult Account(std::string id, bool newlyCreated = false) {
    platform::LoginResult result;
    result.accountId = std::move(id);
    result.newlyCreated = newlyCreated;
    return result;
}

// Reads back the i-th request, counted from 0, that the backend got for one operation. The Request
// type must be exactly the one that was stored: any_cast throws std::bad_any_cast on another type,
// and at() throws when fewer requests were made. The result is a copy, so it stays valid while
// further requests come in.
template <typename Request>
Request RequestAt(ScriptedBackend& backend, const std::string& operation, std::size_t i) {
    return std::any_cast<Request>(backend.operationRequests(operation).at(i));
}

TEST_F(AccountsTest, ANewAccountIsMadeUnderAFreshIdAndATakenIdIsGivenUp) {
    // An answer with newlyCreated false means the generated id hit an account that was there
    // before, so it must not be used. The second answer, with the flag true, is the one that ends
    // the search.
    backend->AnswerOperation("LoginWithCustomId", ScriptedBackend::Succeeds(Account("OLD", false)));
    backend->AnswerOperation("LoginWithCustomId", ScriptedBackend::Succeeds(Account("NEW", true)));
    int done = 0;
    CloudHelper::CreateAccountWithGuid([&] { ++done; });
    RunFrames(2);
    EXPECT_EQ(done, 0) << "the first id already had an account";
    EXPECT_EQ(backend->forgetCount(), 1) << "its session is given up";
    ASSERT_EQ(backend->operationRequests("LoginWithCustomId").size(), 1u);

    // The two waits straddle the pause: about 0.3 s after the refusal nothing more has been sent,
    // and at about 0.7 s the second try has gone out.
    RunSeconds(0.3);
    EXPECT_EQ(backend->operationRequests("LoginWithCustomId").size(), 1u) << "the next try waits 0.5 s";
    RunSeconds(0.4);
    ASSERT_EQ(backend->operationRequests("LoginWithCustomId").size(), 2u);
    RunFrames(2);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(CloudHelper::accountId, "NEW");
    // The log-in into the old account must leave no event behind, so the count is 1 and not 2
    // although the backend answered two log-ins successfully.
    EXPECT_EQ(LoginEvents(), 1u);

    // Both requests are compared because a retry with the same id would find the same old account
    // again. The save file must end up with the second id, the one whose account was really
    // created.
    const auto first = RequestAt<platform::LoginWithCustomIdRequest>(*backend, "LoginWithCustomId", 0);
    const auto second = RequestAt<platform::LoginWithCustomIdRequest>(*backend, "LoginWithCustomId", 1);
    EXPECT_TRUE(first.createAccount && second.createAccount);
    EXPECT_NE(first.customId, second.customId);
    EXPECT_EQ(saveFile->data.guid, second.customId);
    EXPECT_FALSE(saveFile->data.guidVerified) << "the start screen verifies it after the log-in";
    EXPECT_FALSE(LogMentions(second.customId)) << "the id is logged by its prefix only";
}

// The search for a free id has an upper bound. When the attempts are used up, the callback stays
// uncalled and the player decides through the alert whether to go on.
TEST_F(AccountsTest, NewIdsThatAreAllTakenEndInTheConnectionAlert) {
    backend->AnswerOperation("LoginWithCustomId", ScriptedBackend::Succeeds(Account("TAKEN", false)));
    int done = 0;
    CloudHelper::CreateAccountWithGuid([&] { ++done; });
    // Long enough for the pauses between the attempts, so the count below is the final one and not
    // a snapshot taken halfway.
    RunSeconds(10);
    EXPECT_EQ(backend->operationRequests("LoginWithCustomId").size(),
              static_cast<std::size_t>(CloudHelper::MAX_NEW_ACCOUNT_ATTEMPTS));
    EXPECT_EQ(Shown(), CloudHelper::ConnectionErrorMessage() + "|Try Again");
    EXPECT_EQ(done, 0);

    // The button starts a new round. Two frames later just its first request has gone out, because
    // a further one would have to wait for the pause, hence the maximum plus 1.
    PressAlertButton();
    RunFrames(2);
    EXPECT_EQ(backend->operationRequests("LoginWithCustomId").size(),
              static_cast<std::size_t>(CloudHelper::MAX_NEW_ACCOUNT_ATTEMPTS) + 1);
}

// A claimed id can't be cured by trying it again, so the link goes on with a generated id, without
// an alert or a pause: both requests are out within three frames.
TEST_F(AccountsTest, AClaimedIdIsReplacedAtOnceWithANewOne) {
    backend->AnswerOperation("LinkCustomId", ScriptedBackend::HttpFailure(400, "Bad Request", "claimed", Code::LINKED_ID_CLAIMED));
    backend->AnswerOperation("LinkCustomId", ScriptedBackend::Succeeds(platform::NoResult{}));
    std::string linked;
    // The callback's argument is the id that was linked in the end. It can differ from the id
    // passed in, so a caller has to use the argument and not its own copy.
    CloudHelper::AddGuidToExistingAccount("taken-id", [&](const std::string& guid) { linked = guid; });
    RunFrames(3);
    ASSERT_EQ(backend->operationRequests("LinkCustomId").size(), 2u);
    const auto second = RequestAt<platform::LinkCustomIdRequest>(*backend, "LinkCustomId", 1);
    EXPECT_NE(second.customId, "taken-id");
    EXPECT_FALSE(second.forceLink) << "never taken over from another account";
    RunFrames(2);
    EXPECT_EQ(linked, second.customId);
    EXPECT_EQ(saveFile->data.guid, second.customId);
}

// An error without the LINKED_ID_CLAIMED code says nothing against the id itself. It is therefore
// kept, and the retry from the alert must link "my-id" and not a generated replacement.
TEST_F(AccountsTest, AnotherLinkFailureRetriesTheSameIdFromTheAlert) {
    backend->AnswerOperation("LinkCustomId", ScriptedBackend::HttpFailure(500, "Internal Server Error", "boom"));
    backend->AnswerOperation("LinkCustomId", ScriptedBackend::Succeeds(platform::NoResult{}));
    std::string linked;
    CloudHelper::AddGuidToExistingAccount("my-id", [&](const std::string& guid) { linked = guid; });
    RunFrames(2);
    EXPECT_EQ(Shown(), CloudHelper::ConnectionErrorMessage() + "|Try Again");
    PressAlertButton();
    RunFrames(3);
    EXPECT_EQ(linked, "my-id");
}

TEST_F(AccountsTest, AnEmailLogInPassesTheLinkedIdAndTakesANewerServerCopyFirst) {
    // These values mark the server's copy of the save. The kill count of 77 is the one looked for
    // later to see whether that copy was taken over.
    SaveFile::Data server;
    server.minutesPlayed = 500;
    server.enemyKills = 77;
    // Runs once for an account with a linked id and once for one without. The callback must get an
    // empty optional in the second case, not an empty string.
    for (const std::optional<std::string>& linked : {std::optional<std::string>("linked-guid"), std::optional<std::string>()}) {
        platform::LoginResult result = Account("ACC");
        result.linkedCustomId = linked;
        result.userData[CloudHelper::PLAYER_DATA_KEY_EXTRA_SAVE_DATA] = platform::JsonText(CloudHelper::SaveDataToJson(server));
        backend->AnswerOperation("LoginWithEmail", ScriptedBackend::Succeeds(result));
        // The outer optional tells whether the callback ran at all, the inner one whether the
        // account had a linked id. With a single optional, a callback that never came would look
        // the same as an account without an id.
        std::optional<std::optional<std::string>> got;
        // The count is taken inside the callback, since a check after the frames could not tell
        // whether the save was replaced before or after it. The start value of -1 can't be
        // mistaken for the expected 77.
        int killsWhenCalled = -1;
        CloudHelper::LogInWithEmail("kenji@example.com", "secret-pw", [&](const std::optional<std::string>& guid) {
            got = guid;
            killsWhenCalled = saveFile->data.enemyKills;
        }, [] { FAIL() << "not an authentication failure"; });
        RunFrames(3);
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, linked);
        EXPECT_EQ(killsWhenCalled, 77) << "the server copy is in place before then runs";
        EXPECT_EQ(CloudHelper::accountId, "ACC");
    }
    // The linked id and the server save both come back with the log-in's own answer, so the
    // request has to ask for the account info and the user data together.
    const auto request = RequestAt<platform::LoginWithEmailRequest>(*backend, "LoginWithEmail", 0);
    EXPECT_TRUE(request.info.getAccountInfo && request.info.getUserData);
}

TEST_F(AccountsTest, AnEmailLogInRefusedWith401CallsOnlyOnAuthFailAnd500ShowsTheAlert) {
    // Both statuses carry the NOT_AUTHENTICATED code. In either case the caller handles the
    // refusal itself, so no alert may open on top of it.
    for (int status : {400, 401}) {
        backend->AnswerOperation("LoginWithEmail", ScriptedBackend::HttpFailure(status, "Unauthorized", "wrong", Code::NOT_AUTHENTICATED));
        int authFails = 0;
        CloudHelper::LogInWithEmail("kenji@example.com", "secret-pw", [](const auto&) { FAIL(); }, [&] { ++authFails; });
        RunFrames(3);
        EXPECT_EQ(authFails, 1) << status;
        EXPECT_EQ(Shown(), "") << status;
    }
    // A server failure is no verdict on the password. It must go to the alert and leave the
    // authentication callback alone, and the retry must still hold the caller's callbacks, so done
    // reaches 1 on the second answer.
    backend->AnswerOperation("LoginWithEmail", ScriptedBackend::HttpFailure(500, "Internal Server Error", "down"));
    backend->AnswerOperation("LoginWithEmail", ScriptedBackend::Succeeds(Account("ACC")));
    int authFails = 0, done = 0;
    CloudHelper::LogInWithEmail("kenji@example.com", "secret-pw", [&](const auto&) { ++done; }, [&] { ++authFails; });
    RunFrames(3);
    EXPECT_EQ(Shown(), CloudHelper::ConnectionErrorMessage() + "|Try Again");
    PressAlertButton();
    RunFrames(3);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(authFails, 0);
    EXPECT_FALSE(LogMentions("secret-pw")) << "no password in any log line or error report";
}

// The stored password is dropped only when it is the very one the server refused. A mistyped
// password must not cost the player the stored one.
TEST_F(AccountsTest, ARefusedLegacyPasswordIsForgotten) {
    ASSERT_TRUE(platform::CredentialStore::Shared().Put(SaveFile::CREDENTIAL_KEY_LEGACY_PASSWORD, "old-pw"));
    backend->AnswerOperation("LoginWithEmail", ScriptedBackend::HttpFailure(401, "Unauthorized", "wrong", Code::NOT_AUTHENTICATED));
    CloudHelper::LogInWithEmail("kenji@example.com", "typed-pw", [](const auto&) {}, [] {});
    RunFrames(3);
    EXPECT_EQ(SaveFile::GetLegacyPassword(), "old-pw") << "another password was refused: keep the stored one";

    // Now the stored password itself is sent and refused. Afterwards the getter returns an empty
    // string, which is how it reports that none is stored.
    CloudHelper::LogInWithEmail("kenji@example.com", SaveFile::GetLegacyPassword(), [](const auto&) {}, [] {});
    RunFrames(3);
    EXPECT_EQ(SaveFile::GetLegacyPassword(), "");
}

TEST_F(AccountsTest, ABanShowsAnAlertThatCannotBeLeft) {
    // The second case takes the details out of the ban error. The text must still be built, with
    // nothing after "Reason: " and nothing before the closing full stop, instead of failing on the
    // missing entries.
    const struct {
        ScriptedBackend::Outcome outcome;
        std::string text;
    } cases[] = {
        {ScriptedBackend::Banned("Cheating", "2031-01-01 00:00"),
         "Your account has been banned.\r\n\r\nReason: Cheating\r\n\r\nBan end time (UTC): 2031-01-01 00:00.\r\n\r\n"},
        {[] {
             auto o = ScriptedBackend::Banned("x", "y");
             o.error->errorDetails.clear();
             return o;
         }(),
         "Your account has been banned.\r\n\r\nReason: \r\n\r\nBan end time (UTC): .\r\n\r\n"},
    };
    for (const auto& c : cases) {
        backend->AnswerOperation("LoginWithCustomId", c.outcome);
        // The request list keeps growing over both cases, so the check for a retry compares with
        // the count taken here and not with a fixed number.
        const std::size_t before = backend->operationRequests("LoginWithCustomId").size();
        int done = 0;
        CloudHelper::LogInWithCustomId("guid", [&] { ++done; });
        RunFrames(3);
        EXPECT_EQ(Shown(), c.text + "|Ok");
        EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "Account was banned for: "));
        // Three rounds show that the alert comes back after being closed again and again, not just
        // the first time.
        for (int i = 0; i < 3; ++i) {
            PressAlertButton();
            RunFrames(2);
            EXPECT_EQ(Shown(), c.text + "|Ok") << "closing it shows it again";
        }
        EXPECT_EQ(backend->operationRequests("LoginWithCustomId").size(), before + 1) << "no retry";
        EXPECT_EQ(done, 0);
        // The button can't get rid of this alert, so it is taken down by hand: hide the box, drop
        // the callback that would show it again, and let the game clock run. Otherwise the next
        // case would start with the old alert still open.
        alert->msgBox->SetActive(false);
        alert->afterClose = nullptr;
        engine::Time::SetTimeScale(1);
    }
}

// The ban's reason and end come from the server and are shown as written, never read as markup.
TEST_F(AccountsTest, TheBanReasonAndEndTimeAreShownAsWrittenNotReadAsMarkup) {
    // Both server texts carry tags, so a text put into the message unescaped would change its look
    // and lose the tags from view.
    backend->AnswerOperation("LoginWithCustomId", ScriptedBackend::Banned("<color=red>Spam</color>", "<b>never</b>"));
    CloudHelper::LogInWithCustomId("guid", [] {});
    RunFrames(3);
    ASSERT_TRUE(alert->IsOpen());
    // The expected text is built with the same Escape function, so the check holds whatever form
    // the escaping takes. The single run below then shows that no tag split the text into styled
    // pieces.
    EXPECT_EQ(alert->message->VisibleText(), "Your account has been banned.\r\n\r\nReason: " +
                                                 engine::RichText::Escape("<color=red>Spam</color>") +
                                                 "\r\n\r\nBan end time (UTC): " + engine::RichText::Escape("<b>never</b>") +
                                                 ".\r\n\r\n");
    EXPECT_EQ(alert->message->Runs().size(), 1u) << "nothing of it styled";
    // Same manual close as after the other ban test, as the alert would reopen if its callback
    // were left in place.
    alert->msgBox->SetActive(false);
    alert->afterClose = nullptr;
    engine::Time::SetTimeScale(1);
}

TEST_F(AccountsTest, ATransientFailureIsRetriedAFewTimesWithAPause) {
    // Status 0 stands for a request that got no HTTP answer. Such a failure is worth repeating
    // without asking the player.
    const auto transient = ScriptedBackend::HttpFailure(0, "", "Failed to receive data from the server");
    // One failure for the first try and one for each automatic retry, so the budget is used up
    // exactly. The success behind them is left for the try that the player starts from the alert.
    for (int i = 0; i < CloudHelper::MAX_IMMEDIATE_RETRIES + 1; ++i) backend->AnswerOperation("LoginWithDeviceId", transient);
    backend->AnswerOperation("LoginWithDeviceId", ScriptedBackend::Succeeds(Account("DEV")));
    int done = 0;
    CloudHelper::LogInWithAndroidDeviceId([&] { ++done; });
    // Six frames are enough for the failure to arrive but shorter than the pause, so the count
    // must still be 1. Running for the length of the pause then brings the second request.
    RunFrames(6);
    EXPECT_EQ(backend->operationRequests("LoginWithDeviceId").size(), 1u) << "the retry waits";
    RunSeconds(CloudHelper::RETRY_PAUSE_SECONDS);
    EXPECT_EQ(backend->operationRequests("LoginWithDeviceId").size(), 2u);
    // Leaves time for the remaining retries and for one more that must not come. The total stays
    // at the first try plus the allowed retries.
    RunSeconds(5);
    EXPECT_EQ(backend->operationRequests("LoginWithDeviceId").size(),
              static_cast<std::size_t>(CloudHelper::MAX_IMMEDIATE_RETRIES) + 1);
    EXPECT_EQ(Shown(), CloudHelper::ConnectionErrorMessage() + "|Try Again") << "then the player is asked";
    PressAlertButton();
    RunFrames(3);
    EXPECT_EQ(done, 1);

    const auto request = RequestAt<platform::LoginWithDeviceIdRequest>(*backend, "LoginWithDeviceId", 0);
    EXPECT_EQ(request.deviceId, platform::DeviceId::Get());
    // Logging in by device id must not create an account: on a device without one that would give
    // the player an empty new account instead of a failure.
    EXPECT_FALSE(request.createAccount);
}

TEST_F(AccountsTest, EveryLogInHasItsOwnBudgetOfTransientRetries) {
    const auto transient = ScriptedBackend::HttpFailure(0, "", "Failed to receive data from the server");
    // A link that needed every retry and then got through leaves nothing used up for the next.
    for (int i = 0; i < CloudHelper::MAX_IMMEDIATE_RETRIES; ++i) backend->AnswerOperation("LinkCustomId", transient);
    backend->AnswerOperation("LinkCustomId", ScriptedBackend::Succeeds(platform::NoResult{}));
    std::string linked;
    CloudHelper::AddGuidToExistingAccount("my-id", [&](const std::string& guid) { linked = guid; });
    // The failures number exactly the allowed retries, so the last permitted try is the one that
    // succeeds and the link completes without the player.
    RunSeconds(5);
    EXPECT_EQ(linked, "my-id");

    // Two log-ins at the same time, each with as many transient failures as one may have.
    for (const char* operation : {"LoginWithDeviceId", "LoginWithCustomId"}) {
        for (int i = 0; i < CloudHelper::MAX_IMMEDIATE_RETRIES; ++i) backend->AnswerOperation(operation, transient);
        backend->AnswerOperation(operation, ScriptedBackend::Succeeds(Account("ACC")));
    }
    int done = 0;
    // The two log-ins overlap on purpose. Together they meet twice the allowed number of failures,
    // so a counter shared between them would run out and open the alert.
    CloudHelper::LogInWithAndroidDeviceId([&] { ++done; });
    CloudHelper::LogInWithCustomId("guid", [&] { ++done; });
    RunSeconds(5);
    EXPECT_EQ(Shown(), "") << "no connection alert";
    EXPECT_EQ(done, 2);
}

TEST_F(AccountsTest, WithoutABackendEveryLogInEndsInTheConnectionAlert) {
    CloudHelper::backend = nullptr;
    // These operations have no callback for a missing connection, so they must fall back to the
    // alert. The callbacks they do have record a failure if they run, since nothing can succeed
    // here.
    const std::pair<const char*, std::function<void()>> operations[] = {
        {"TemporaryLogIn", [] { CloudHelper::TemporaryLogIn([] { ADD_FAILURE(); }); }},
        {"LogInWithEmail",
         [] { CloudHelper::LogInWithEmail("kenji@example.com", "pw", [](const auto&) { ADD_FAILURE(); }, [] { ADD_FAILURE(); }); }},
        {"LogInWithAndroidDeviceId", [] { CloudHelper::LogInWithAndroidDeviceId([] { ADD_FAILURE(); }); }},
        {"LogInWithCustomId", [] { CloudHelper::LogInWithCustomId("guid", [] { ADD_FAILURE(); }); }},
        {"CreateAccountWithGuid", [] { CloudHelper::CreateAccountWithGuid([] { ADD_FAILURE(); }); }},
        {"AddGuidToExistingAccount", [] { CloudHelper::AddGuidToExistingAccount("id", [](const auto&) { ADD_FAILURE(); }); }},
    };
    for (const auto& [name, start] : operations) {
        SCOPED_TRACE(name);
        log.Clear();
        start();
        RunFrames(2);
        EXPECT_EQ(Shown(), CloudHelper::ConnectionErrorMessage() + "|Try Again") << "the caller is not left waiting";
        EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, std::string("CloudHelper: No backend client for ") + name));
        // With the backend still missing, the retry fails in the same way. The alert has to open
        // anew, or the player would be stuck without a button to press.
        PressAlertButton();
        RunFrames(2);
        EXPECT_EQ(Shown(), CloudHelper::ConnectionErrorMessage() + "|Try Again") << "trying again asks again";
        alert->msgBox->SetActive(false);
        alert->afterClose = nullptr;
        engine::Time::SetTimeScale(1);
    }

    // The operations that have an error callback hear of it there.
    std::vector<std::string> failures;
    // These three calls take an error callback that covers this failure, so they report there and
    // must not open the alert as well. The expected list also fixes that the failures arrive in
    // the order of the calls.
    CloudHelper::LoadPolicies([](const std::string&, int, const std::string&, int) { ADD_FAILURE(); },
                              [&] { failures.push_back("policies"); });
    CloudHelper::AddUsernameAndPasswordToAccount("kenji@example.com", "pw", [] { ADD_FAILURE(); },
                                                 [&](const std::string& message) { failures.push_back(message); });
    // A missing backend says nothing about the address, so the flag must be false and the entry
    // reads "usable".
    CloudHelper::SendPasswordResetEmail("kenji@example.com", [] { ADD_FAILURE(); },
                                        [&](bool notUsable) { failures.push_back(notUsable ? "unusable" : "usable"); });
    RunFrames(2);
    EXPECT_EQ(failures, (std::vector<std::string>{"policies",
                                                  CloudHelper::LinkErrorMessage(Code::SERVICE_UNAVAILABLE), "usable"}));
    EXPECT_EQ(Shown(), "");
}

TEST_F(AccountsTest, TheTemporaryLogInUsesTheVisitorAccountAndSetsNothing) {
    // An id set beforehand makes an overwrite visible: the visitor log-in has to leave the
    // player's own account id as it was.
    CloudHelper::accountId = "EARLIER";
    int done = 0;
    CloudHelper::TemporaryLogIn([&] { ++done; });
    RunFrames(3);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(CloudHelper::accountId, "EARLIER");
    EXPECT_EQ(LoginEvents(), 0u);
    const auto request = RequestAt<platform::LoginWithCustomIdRequest>(*backend, "LoginWithCustomId", 0);
    EXPECT_EQ(request.customId, CloudHelper::accountSettings().visitorCustomId);
    // Unlike the plain custom-id log-in, this one may create its account, so it also works when
    // the visitor account does not exist yet.
    EXPECT_TRUE(request.createAccount);
}

TEST_F(AccountsTest, PoliciesComeFromTheTitleDataAndBadVersionsAreFailures) {
    const auto data = [](std::map<std::string, std::string> values) {
        return ScriptedBackend::Succeeds(platform::TitleDataResult{std::move(values)});
    };
    // A negative version is valid: "-2" must arrive as the number -2. The other tables below each
    // spoil one entry of this one.
    const std::map<std::string, std::string> good = {
        {"privacyPolicy", "P"}, {"privacyVersion", "3"}, {"termsPolicy", "T"}, {"termsVersion", "-2"}};
    auto without = good;
    without.erase("termsPolicy");
    // Versions must be whole numbers written as such. "2.0" is refused, not cut down to 2, and an
    // empty text is refused, not read as 0.
    auto fractional = good;
    fractional["privacyVersion"] = "2.0";
    auto blank = good;
    blank["termsVersion"] = "";
    const struct {
        ScriptedBackend::Outcome outcome;
        bool ok;
    } cases[] = {
        {data(good), true},
        {data(without), false},
        {data(fractional), false},
        {data(blank), false},
        {ScriptedBackend::HttpFailure(500, "Internal Server Error", "down"), false},
    };
    for (const auto& c : cases) {
        backend->AnswerOperation("GetTitleData", c.outcome);
        std::string got;
        int errors = 0;
        CloudHelper::LoadPolicies(
            [&](const std::string& p, int pv, const std::string& t, int tv) {
                got = p + std::to_string(pv) + t + std::to_string(tv);
            },
            [&] { ++errors; });
        RunFrames(3);
        EXPECT_EQ(got, c.ok ? "P3T-2" : "");
        EXPECT_EQ(errors, c.ok ? 0 : 1);
    }
}

TEST_F(AccountsTest, LinkingAnEmailGivesTheMessageOfEachError) {
    CloudHelper::accountId = "ACC123";
    // Codes that the player can do nothing about share this text, followed by the name of the
    // code.
    const std::string unexpected = "Something went wrong with your cloud link. This error shouldn't happen -- please let "
                                   "Vennick know at " + CloudHelper::accountSettings().supportEmail +
                                   " or in Discord. Error code: ";
    // The reported flag separates the unexpected codes, which must also send an analytics event,
    // from those the player can act on, which must not.
    const struct {
        Code code;
        std::string message;
        bool reported;
    } cases[] = {
        {Code::INVALID_PARAMETERS, "This email address is not valid. Please try another.", false},
        {Code::INVALID_EMAIL, "This email address is not valid. Please try another.", false},
        {Code::EMAIL_NOT_AVAILABLE, "This email address is already linked to an account. Please restart the game and choose the IMPORT FROM CLOUD option on the start screen.", false},
        {Code::INVALID_PASSWORD, "This password is invalid. Please ensure you enter a valid password with length of 6-100 characters.", false},
        {Code::INVALID_USERNAME, unexpected + "INVALID_USERNAME", true},
        {Code::USERNAME_NOT_AVAILABLE, unexpected + "USERNAME_NOT_AVAILABLE", true},
        {Code::ALREADY_LINKED, unexpected + "ALREADY_LINKED", true},
        {Code::SERVICE_UNAVAILABLE, "Unable to link to cloud. Please check your Internet connection and try again.", false},
    };
    // Events pile up over the cases, so a running total is kept. It is 1, 2 and 3 after the three
    // reported codes and must still be 3 after SERVICE_UNAVAILABLE, which adds none.
    std::size_t reports = 0;
    for (const auto& c : cases) {
        backend->AnswerOperation("AddUsernamePassword", ScriptedBackend::HttpFailure(400, "Bad Request", "no", c.code));
        std::string message;
        CloudHelper::AddUsernameAndPasswordToAccount("kenji@example.com", "pw1234", [] { FAIL(); },
                                                     [&](const std::string& m) { message = m; });
        RunFrames(3);
        EXPECT_EQ(message, c.message);
        EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "ERROR ADDING USERNAME PASSWORD."));
        if (c.reported) ++reports;
        const auto events = EventsNamed("CloudLinkError");
        ASSERT_EQ(events.size(), reports) << static_cast<int>(c.code);
        if (c.reported) {
            // The event carries the number of the code, while the player's message carries its
            // name.
            EXPECT_EQ(events.back()["ErrorCode"], static_cast<int>(c.code));
            EXPECT_EQ(events.back()["Username"], "ACC123");
            // The e-mail address is personal data: it never goes to analytics.
            EXPECT_FALSE(events.back().contains("EmailAddress"));
            // Searches the whole event text as well, in case the address went out under some other
            // property name.
            EXPECT_EQ(platform::JsonText(events.back()).find("kenji"), std::string::npos);
        }
    }
    backend->AnswerOperation("AddUsernamePassword", ScriptedBackend::Succeeds(platform::NoResult{}));
    int done = 0;
    CloudHelper::AddUsernameAndPasswordToAccount("kenji@example.com", "pw1234", [&] { ++done; }, [](const auto&) { FAIL(); });
    RunFrames(3);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(EventsNamed("LinkedToCloud").size(), 1u);
    const auto request = RequestAt<platform::AddUsernamePasswordRequest>(*backend, "AddUsernamePassword", 0);
    // The account id serves as the user name, so the player never has to choose one.
    EXPECT_EQ(request.username, "ACC123");
}

TEST_F(AccountsTest, ARecoveryMailTellsWhetherTheAddressIsUsable) {
    // True means the address itself is the problem. A service failure must give false, so the
    // caller doesn't blame an address that may be fine.
    const struct {
        Code code;
        bool notUsable;
    } cases[] = {{Code::NO_CONTACT_EMAIL, true}, {Code::INVALID_EMAIL, true}, {Code::SERVICE_UNAVAILABLE, false}};
    for (const auto& c : cases) {
        backend->AnswerOperation("SendAccountRecoveryEmail", ScriptedBackend::HttpFailure(400, "Bad Request", "no", c.code));
        // An empty optional is unequal to both true and false, so a callback that never ran fails
        // the check even where false is expected.
        std::optional<bool> got;
        CloudHelper::SendPasswordResetEmail("kenji@example.com", [] { FAIL(); }, [&](bool notUsable) { got = notUsable; });
        RunFrames(3);
        EXPECT_EQ(got, c.notUsable);
    }
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "ERROR SENDING ACCOUNT RECOVERY EMAIL"));
    const auto request = RequestAt<platform::SendAccountRecoveryEmailRequest>(*backend, "SendAccountRecoveryEmail", 0);
    EXPECT_EQ(request.titleId, CloudHelper::accountSettings().titleId);
}

TEST_F(AccountsTest, ACustomIdLogInAsksForThePlayerDataAndCreatesNothing) {
    int done = 0;
    CloudHelper::LogInWithCustomId("guid-1", [&] { ++done; });
    RunFrames(3);
    EXPECT_EQ(done, 1);
    const auto request = RequestAt<platform::LoginWithCustomIdRequest>(*backend, "LoginWithCustomId", 0);
    EXPECT_EQ(request.customId, "guid-1");
    // CreateAccountWithGuid uses the same backend operation with this flag set. Here it must be
    // off, so an unknown id fails instead of quietly opening a new account.
    EXPECT_FALSE(request.createAccount);
    EXPECT_TRUE(request.info.getUserData);
    EXPECT_EQ(LoginEvents(), 1u);
}

}  // namespace
