// The account operations end to end against the embedded local backend.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/LocalBackend.h"
#include "platform/Quit.h"
#include "shell/ConfirmationPopup.h"
#include "startup/CheckInCalls.h"
#include "startup/SplashScreen.h"
#include "tests/server/AccountsFixture.h"

namespace {

using platform::BackendError;
using Code = BackendError::Code;

// Points CloudHelper at an embedded backend whose database lives in memory, so each test starts
// with a store of its own. Tests go through CloudHelper to see how the account code treats a
// reply, or call local directly to see the backend's raw error or to prepare an account. Replies
// arrive while frames run, so the callbacks set a variable and the test runs the host until it
// changes or the limit is reached.
class AccountsLocalBackendTest : public AccountsTest {
protected:
    AccountsLocalBackendTest() { CloudHelper::backend = local; }

    // The account made under a fresh custom id; leaves it logged in.
    std::string NewAccount() {
        // The new custom id ends up in saveFile->data.guid, where the tests pick it up for a later
        // login. The returned account id is a copy, so it survives clearing
        // CloudHelper::accountId.
        bool done = false;
        CloudHelper::CreateAccountWithGuid([&] { done = true; });
        host.RunUntil([&] { return done; }, 120);
        EXPECT_TRUE(done);
        return CloudHelper::accountId;
    }
    // The error of a request made straight to the backend, or none when it succeeded.
    template <typename Start>
    std::optional<BackendError> ErrorOf(Start start) {
        // Start receives a success and a failure callback. The success one takes a reply of
        // whatever type, so one helper serves different requests. An empty result means success
        // only because a request that got no answer fails the check below.
        bool answered = false;
        std::optional<BackendError> error;
        start([&](const auto&) { answered = true; }, [&](const BackendError& e) {
            answered = true;
            error = e;
        });
        host.RunUntil([&] { return answered; }, 60);
        EXPECT_TRUE(answered);
        return error;
    }
    void LinkEmail(const std::string& email, const std::string& password) {
        bool done = false;
        // Links to whichever account is logged in at the moment, so call it after NewAccount. A
        // refusal fails the test with the backend's message.
        CloudHelper::AddUsernameAndPasswordToAccount(email, password, [&] { done = true; },
                                                     [](const std::string& m) { FAIL() << m; });
        host.RunUntil([&] { return done; }, 60);
    }

    std::shared_ptr<platform::LocalBackend> local = std::make_shared<platform::LocalBackend>(
        ":memory:", platform::LocalBackend::ReplyTiming::NEXT_FRAME);
};

TEST_F(AccountsLocalBackendTest, ANewAccountIsFoundAgainByItsCustomId) {
    const std::string account = NewAccount();
    EXPECT_EQ(account.size(), 16u);
    const std::string guid = saveFile->data.guid.value_or("");
    CloudHelper::LogOut();
    // Cleared so that the comparison at the end can only pass if the login sets the id again.
    CloudHelper::accountId.clear();

    bool done = false;
    CloudHelper::LogInWithCustomId(guid, [&] { done = true; });
    host.RunUntil([&] { return done; }, 60);
    EXPECT_EQ(CloudHelper::accountId, account);
}

// The save file names an account this store does not hold (a store made anew after the old one
// was damaged): trying again cannot help, and only the player's yes makes a new account.
TEST_F(AccountsLocalBackendTest, AnUnknownCustomIdAsksBeforeAnyNewAccountIsMade) {
    auto* popups = Make("Question");
    auto* question = popups->AddComponent<ConfirmationPopup>();
    question->messageBox = Make("Question box", &popups->transform());
    question->message = Make("Text", &question->messageBox->transform())->AddComponent<engine::Text>();
    question->mtCost = Make("Cost", &question->messageBox->transform())->AddComponent<engine::Text>();
    // The box starts hidden, so IsOpen below can only be true once the question has really been
    // asked.
    question->messageBox->SetActive(false);
    const auto accounts = [&] {
        std::int64_t n = -1;
        local->WithStore([&](platform::SqliteDatabase& store) {
            platform::SqliteStatement count = store.Prepare("SELECT COUNT(*) FROM accounts");
            count.Step();
            n = count.ColumnInt(0);
        });
        return n;
    };
    saveFile->data.guid = "no-such-id";
    // The no comes first because it must change neither the store nor the save, which leaves the
    // yes pass the same starting point: zero accounts and an unknown id.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        // The no pass requests a quit, so the flag has to be cleared before the yes pass can show
        // that it requests none.
        platform::Quit::Reset();
        bool done = false;
        const auto loggedIn = [&] { done = true; };
        // The last callback handles a missing account. The same loggedIn goes to both places, so
        // done turns true whether the login succeeds directly or a new account is made after the
        // question.
        CloudHelper::LogInWithCustomId("no-such-id", loggedIn,
                                       [&] { SplashScreen::AskToReplaceMissingAccount(loggedIn); });
        RunFrames(5);
        ASSERT_TRUE(question->IsOpen());
        EXPECT_EQ(question->message->text, CloudHelper::MISSING_ACCOUNT_QUESTION);
        EXPECT_FALSE(alert->IsOpen()) << "no connection alert: a retry cannot find the account";
        EXPECT_EQ(accounts(), 0) << "nothing made before the answer";
        yes ? question->YesClicked() : question->NoClicked();
        // After a no, done stays false and this runs to its limit, which gives an account made by
        // mistake time to show up in the count.
        host.RunUntil([&] { return done; }, 60);
        if (!yes) {
            EXPECT_TRUE(platform::Quit::WasRequested());
            EXPECT_FALSE(done);
            EXPECT_EQ(accounts(), 0);
            EXPECT_EQ(saveFile->data.guid, "no-such-id") << "the save still names the missing account";
        } else {
            EXPECT_FALSE(platform::Quit::WasRequested());
            EXPECT_TRUE(done);
            EXPECT_EQ(accounts(), 1);
            EXPECT_NE(saveFile->data.guid, "no-such-id");
            EXPECT_FALSE(CloudHelper::accountId.empty());
        }
    }
    platform::Quit::Reset();
}

// The store's own trouble is no connection trouble: the player reads what it is and what to do,
// and the one button quits instead of retrying what cannot work.
TEST_F(AccountsLocalBackendTest, AFullDiskIsSaidAsSuchAtLogInAndAtCheckIn) {
    // A store on disk: the one in memory never meets a full disk.
    local = std::make_shared<platform::LocalBackend>((folder / "backend.sqlite3").string(),
                                                     platform::LocalBackend::ReplyTiming::NEXT_FRAME);
    CloudHelper::backend = local;
    // Made while writes still work, so the failure below belongs to the check-in of a player who
    // is already logged in.
    NewAccount();
    platform::Quit::Reset();
    // Makes the database's writes fail with the system's "no space left" error, without filling a
    // real disk.
    platform::SqliteDatabase::SetWriteErrorForTests(ENOSPC);
    CheckInCalls::CheckIn([](const CloudHelper::CheckInResponseData&) { ADD_FAILURE() << "checked in"; },
                         CloudHelper::OfflineProgressChoice::NONE);
    RunFrames(10);
    const std::string message = Shown();
    EXPECT_NE(message.find("is full, so the game cannot keep your progress. Please free some space on it"),
              std::string::npos)
        << message;
    EXPECT_EQ(message.find("Internet"), std::string::npos) << message;
    EXPECT_TRUE(message.ends_with("|Quit")) << message;

    bool made = false;
    // Making an account has to write too, so it meets the same error by a second route while the
    // first alert is still open.
    CloudHelper::CreateAccountWithGuid([&] { made = true; });
    RunFrames(10);
    EXPECT_FALSE(made);
    EXPECT_EQ(Shown(), message) << "the same alert, not a second one";
    // The setting is static and would spoil the stores of later tests. It is cleared before the
    // button is pressed, so the quit follows from the press alone.
    platform::SqliteDatabase::SetWriteErrorForTests(0);
    PressAlertButton();
    EXPECT_TRUE(platform::Quit::WasRequested());
    platform::Quit::Reset();
}

TEST_F(AccountsLocalBackendTest, TheDeviceIdLogsInToTheAccountMadeForThisDevice) {
    bool failed = false;
    // This login does not create an account, so on an empty store it ends in the alert and its
    // callback must not run.
    CloudHelper::LogInWithAndroidDeviceId([] { FAIL() << "no account for this device yet"; });
    RunFrames(5);
    failed = alert->IsOpen();
    EXPECT_TRUE(failed);

    std::string deviceAccount;
    // Asked directly, with the flag set to true, the backend makes an account for the same device
    // id that found none above. The second CloudHelper login must then reach that account.
    local->LoginWithDeviceId({platform::DeviceId::Get(), true, {}},
                             [&](const platform::LoginResult& r) { deviceAccount = r.accountId; }, {});
    RunFrames(2);
    ASSERT_FALSE(deviceAccount.empty());
    bool done = false;
    CloudHelper::LogInWithAndroidDeviceId([&] { done = true; });
    host.RunUntil([&] { return done; }, 60);
    EXPECT_EQ(CloudHelper::accountId, deviceAccount);
}

TEST_F(AccountsLocalBackendTest, AnEmailLinkedToAnAccountLogsInToItWithItsCustomId) {
    const std::string account = NewAccount();
    const std::string guid = saveFile->data.guid.value_or("");
    // Linked in mixed case and used in lower case below, so the login passes only if the case of
    // the address does not matter.
    LinkEmail("Kenji@Example.com", "secret-pw");
    CloudHelper::LogOut();
    CloudHelper::accountId.clear();

    // The outer optional tells whether the login has answered, the inner one whether the account
    // has a custom id. An answer without an id would still end the wait, and would then fail the
    // comparison with guid.
    std::optional<std::optional<std::string>> linked;
    CloudHelper::LogInWithEmail("kenji@example.com", "secret-pw",
                                [&](const std::optional<std::string>& g) { linked = g; }, [] { FAIL(); });
    host.RunUntil([&] { return linked.has_value(); }, 60);
    ASSERT_TRUE(linked);
    EXPECT_EQ(*linked, guid);
    EXPECT_EQ(CloudHelper::accountId, account);

    // The password is kept only as a salted hash.
    std::optional<std::string> hash;
    local->WithStore([&](platform::SqliteDatabase& store) {
        platform::SqliteStatement stored = store.Prepare("SELECT salt, password_hash FROM email_credentials");
        // Columns count from 0, so 1 is password_hash. With no row the optional stays empty and
        // the assertion below fails, instead of an empty text passing the search for the password.
        if (stored.Step()) hash = stored.ColumnText(1);
    });
    ASSERT_TRUE(hash);
    EXPECT_EQ(hash->find("secret-pw"), std::string::npos);
    EXPECT_EQ(hash->size(), 64u);
}

TEST_F(AccountsLocalBackendTest, AWrongPasswordAndAnUnknownAddressAreRefusedAlike) {
    NewAccount();
    LinkEmail("kenji@example.com", "secret-pw");
    CloudHelper::LogOut();
    // One pair has a known address with a wrong password, the other an unknown address with a
    // password that is right elsewhere. Both must give the same code and text, so the reply does
    // not tell which part was wrong.
    for (const auto& [email, password] : {std::pair{"kenji@example.com", "wrong-pw"}, std::pair{"nobody@example.com", "secret-pw"}}) {
        const auto error = ErrorOf([&](auto ok, auto fail) { local->LoginWithEmail({email, password, {}}, ok, fail); });
        ASSERT_TRUE(error) << email;
        EXPECT_EQ(error->httpCode, 401);
        EXPECT_EQ(error->errorMessage, "The email address or password is not right");
        // Counted rather than flagged, so a failure reported twice would be noticed.
        int authFails = 0;
        CloudHelper::LogInWithEmail(email, password, [](const auto&) { FAIL(); }, [&] { ++authFails; });
        RunFrames(3);
        EXPECT_EQ(authFails, 1) << email;
    }
    // A refused login is left to the caller's own callback; the shared alert is not used for it.
    EXPECT_FALSE(alert->IsOpen());
}

TEST_F(AccountsLocalBackendTest, LinkingRefusesBadAndTakenAddressesWithTheirMessages) {
    NewAccount();
    LinkEmail("taken@example.com", "secret-pw");
    NewAccount();
    const struct {
        const char* email;
        const char* password;
        Code code;
    } cases[] = {
        {"not-an-address", "secret-pw", Code::INVALID_EMAIL},
        {"new@example.com", "short", Code::INVALID_PASSWORD},
        {"TAKEN@example.com", "secret-pw", Code::EMAIL_NOT_AVAILABLE},
    };
    // The last case differs from the linked address only in its capitals and must still count as
    // taken.
    for (const auto& c : cases) {
        std::string message;
        CloudHelper::AddUsernameAndPasswordToAccount(c.email, c.password, [] { FAIL(); },
                                                     [&](const std::string& m) { message = m; });
        host.RunUntil([&] { return !message.empty(); }, 60);
        EXPECT_EQ(message, CloudHelper::LinkErrorMessage(c.code)) << c.email;
    }
    // Works because none of the refused attempts left an address on this account. Once this one is
    // linked, a valid and free third address is refused as well.
    LinkEmail("second@example.com", "secret-pw");
    std::string message;
    CloudHelper::AddUsernameAndPasswordToAccount("third@example.com", "secret-pw", [] { FAIL(); },
                                                 [&](const std::string& m) { message = m; });
    host.RunUntil([&] { return !message.empty(); }, 60);
    EXPECT_EQ(message, CloudHelper::LinkErrorMessage(Code::ALREADY_LINKED)) << "one address per account";
}

TEST_F(AccountsLocalBackendTest, ABannedAccountCannotLogInOrCallAnything) {
    const std::string account = NewAccount();
    const std::string guid = saveFile->data.guid.value_or("");
    local->BanAccount(account, "Cheating", "2031-01-01");
    // The session was opened before the ban, so this shows that the ban stops requests from a
    // player who is already logged in. The second half, after logging out, covers the login
    // itself.
    const auto call = ErrorOf([&](auto ok, auto fail) { local->UpdateUserData({{{"k", "v"}}}, ok, fail); });
    ASSERT_TRUE(call);
    EXPECT_EQ(call->errorCode, Code::ACCOUNT_BANNED);

    CloudHelper::LogOut();
    int done = 0;
    CloudHelper::LogInWithCustomId(guid, [&] { ++done; });
    RunFrames(5);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(Shown(), CloudHelper::BanMessage("Cheating", "2031-01-01") + "|Ok");
}

TEST_F(AccountsLocalBackendTest, AClaimedCustomIdIsReplacedByAFreshOne) {
    NewAccount();
    const std::string claimed = saveFile->data.guid.value_or("");
    // A device account, which has no custom id of its own yet.
    std::string deviceAccount;
    // Called on the backend directly, this moves the session to the device's account while the
    // save still holds the first account's id. The link below therefore applies to the device
    // account.
    local->LoginWithDeviceId({platform::DeviceId::Get(), true, {}},
                             [&](const platform::LoginResult& r) { deviceAccount = r.accountId; }, {});
    host.RunUntil([&] { return !deviceAccount.empty(); }, 60);
    std::string linked;
    // The claimed id belongs to the first account, so the link is refused and repeated with a new
    // id. The callback delivers the id that was finally linked, and the save must hold the same
    // one.
    CloudHelper::AddGuidToExistingAccount(claimed, [&](const std::string& guid) { linked = guid; });
    host.RunUntil([&] { return !linked.empty(); }, 60);
    EXPECT_NE(linked, claimed);
    EXPECT_EQ(linked, saveFile->data.guid);
    EXPECT_TRUE(log.Contains(engine::LogLevel::INFO, "is taken; trying a new one"));

    // The new id now logs in to the device's account.
    CloudHelper::LogOut();
    bool done = false;
    CloudHelper::LogInWithCustomId(linked, [&] { done = true; });
    host.RunUntil([&] { return done; }, 60);
    EXPECT_EQ(CloudHelper::accountId, deviceAccount);
}

TEST_F(AccountsLocalBackendTest, TheVisitorReadsThePoliciesAndNothingElse) {
    bool in = false;
    CloudHelper::TemporaryLogIn([&] { in = true; });
    host.RunUntil([&] { return in; }, 60);
    std::string policies;
    CloudHelper::LoadPolicies([&](const std::string& p, int pv, const std::string& t, int tv) {
        // Packs the whole answer into one text: versions 1 and 1 give "1/1", and a missing policy
        // text would add " empty" and fail the comparison. The text is never empty once the answer
        // is in, so it also ends the wait.
        policies = std::to_string(pv) + "/" + std::to_string(tv) + (p.empty() || t.empty() ? " empty" : "");
    }, [] { FAIL(); });
    host.RunUntil([&] { return !policies.empty(); }, 60);
    EXPECT_EQ(policies, "1/1");

    // One request of each kind: saving data, writing an event, calling a function and linking an
    // id. The visitor is logged in, so the refusal is 403, not the 401 of a failed login.
    const auto write = ErrorOf([&](auto ok, auto fail) { local->UpdateUserData({{{"k", "v"}}}, ok, fail); });
    const auto event = ErrorOf([&](auto ok, auto fail) { local->WritePlayerEvent({"Event", platform::Json::object()}, ok, fail); });
    const auto call = ErrorOf([&](auto ok, auto fail) { local->ExecuteFunction({"GetZoneDetails", platform::Json{{"zoneId", 1}}, {}}, ok, fail); });
    const auto link = ErrorOf([&](auto ok, auto fail) { local->LinkCustomId({"mine", false}, ok, fail); });
    for (const auto& error : {write, event, call, link}) {
        ASSERT_TRUE(error);
        EXPECT_EQ(error->httpCode, 403);
    }
}

TEST_F(AccountsLocalBackendTest, ARecoveryMailIsRecordedForAKnownAddressOnly) {
    const std::string account = NewAccount();
    LinkEmail("kenji@example.com", "secret-pw");
    bool sent = false;
    // Asked for in capitals, yet the mail is recorded under the address in lower case, as it was
    // linked.
    CloudHelper::SendPasswordResetEmail("KENJI@example.com", [&] { sent = true; }, [](bool) { FAIL(); });
    host.RunUntil([&] { return sent; }, 60);
    const auto mails = local->RecoveryMails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].email, "kenji@example.com");
    EXPECT_EQ(mails[0].accountId, account);

    for (const char* email : {"nobody@example.com", "no address"}) {
        // Empty until the failure callback runs, so no answer at all differs from an answer of
        // false. An unknown address and a malformed one are both reported as not usable.
        std::optional<bool> notUsable;
        CloudHelper::SendPasswordResetEmail(email, [] { FAIL(); }, [&](bool n) { notUsable = n; });
        host.RunUntil([&] { return notUsable.has_value(); }, 60);
        EXPECT_EQ(notUsable, true) << email;
    }
    // The two refused requests added nothing to the one mail recorded before.
    EXPECT_EQ(local->RecoveryMails().size(), 1u);
}

TEST_F(AccountsLocalBackendTest, TheServerCopyComesBackWithTheNextLogIn) {
    NewAccount();
    const std::string guid = saveFile->data.guid.value_or("");
    // The new values go into a copy and not into the live save, so 321 kills can only appear there
    // by coming back from the server.
    SaveFile::Data copy = saveFile->data;
    copy.minutesPlayed = 90;
    copy.enemyKills = 321;
    CloudHelper::UpdateExternalSaveData(copy);
    RunFrames(3);
    // Set to zero so that a login which left the local save alone would show 0 instead of 321.
    saveFile->data.enemyKills = 0;

    bool done = false;
    CloudHelper::LogInWithCustomId(guid, [&] { done = true; });
    host.RunUntil([&] { return done; }, 60);
    EXPECT_EQ(saveFile->data.enemyKills, 321);
    EXPECT_EQ(saveFile->data.minutesPlayed, 90);
}

}  // namespace
