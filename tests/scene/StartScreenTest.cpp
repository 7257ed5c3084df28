// The start screen on the built scene: the account state a record gives, the log-in path of each
// state, a refused stored password, the way into the world, log-out, and the linking panel.
#include "combat/CharacterCreator.h"
#include "combat/CombatScreen.h"
#include "fighters/Player.h"
#include "platform/CredentialStore.h"
#include "platform/Preferences.h"
#include "shell/CloudSaveSetupPanel.h"
#include "shell/ConfirmationPopup.h"
#include "shell/Game.h"
#include "world/HealingTank.h"
#include "tests/scene/StartupFixture.h"

namespace {

using AccountState = SplashScreen::AccountState;
using Code = platform::BackendError::Code;

// Plays the start-up against a scripted backend. A test writes a save record, scripts the
// backend's answers, starts the scene at the start screen and presses buttons by name; it then
// reads the recorded requests, the save data and what is shown. The record has to be written
// before StartAt, because the account state is already settled when the screen stands, and an
// answer has to be scripted before the press that sends its request. The two table tests call
// static functions and need no scene.
platform::LoginResult Account(const std::string& id, bool created, std::optional<std::string> linked = {}) {
    platform::LoginResult r;
    r.accountId = id;
    r.newlyCreated = created;
    // Stays empty unless a test passes an id. An account that logs in by e-mail without a linked
    // id is the case that goes on to LinkCustomId.
    r.linkedCustomId = std::move(linked);
    return r;
}

// Scripts success for log-in by id, log-in by device and linking an id. Log-in by e-mail has no
// answer here, so a test that gets that far has to script its own.
class StartScreen : public StartupTest {
protected:
    StartScreen() {
        backend->AnswerOperation("LoginWithCustomId", ScriptedBackend::Succeeds(Account("ACC1", true)));
        backend->AnswerOperation("LoginWithDeviceId", ScriptedBackend::Succeeds(Account("ACC2", false)));
        backend->AnswerOperation("LinkCustomId", ScriptedBackend::Succeeds(platform::NoResult{}));
    }
    // A record that has played: not a new save file.
    static SaveFile::Data Played(std::optional<std::string> guid, bool verified) {
        SaveFile::Data record;
        record.privacyPolicyAgreed = 3;
        record.termsAgreed = 1;
        record.rulesAgreed = 2;
        record.minutesPlayed = 12;
        // These two values decide the log-in of a played record without a password: an id that is
        // also verified logs in by that id, and anything less logs in by device.
        record.guid = std::move(guid);
        record.guidVerified = verified;
        return record;
    }
    // Needs both halves: a function call shows that the game went on after the log-in, and
    // isLoggedIn shows that the log-in was accepted.
    bool CheckedIn() const { return !backend->functionCalls().empty() && CloudHelper::isLoggedIn; }
};

// The rows show the precedence. A new save wins over everything, then a stored password, then a
// verified id, and log-in by device is what remains. Blank text counts as absent: the password of
// two spaces and the id of one space both end at EXISTING_SSAID. So does the id "g" when it is not
// verified.
TEST(AccountStateTable, TheRecordDecidesHowThisDeviceLogsIn) {
    struct Row {
        bool isNew;
        const char* legacyPassword;
        std::optional<std::string> guid;
        bool verified;
        AccountState state;
    } rows[] = {
        {true, "", std::nullopt, false, AccountState::NEW},
        {true, "secret", std::string("g"), true, AccountState::NEW},
        {false, "secret", std::string("g"), true, AccountState::EXISTING_CLOUD},
        {false, "  ", std::nullopt, true, AccountState::EXISTING_SSAID},
        {false, "", std::string(" "), true, AccountState::EXISTING_SSAID},
        {false, "", std::string("g"), true, AccountState::EXISTING_GUID},
        {false, "", std::string("g"), false, AccountState::EXISTING_SSAID},
    };
    for (const Row& r : rows)
        EXPECT_EQ(SplashScreen::DecideAccountState(r.isNew, r.legacyPassword, r.guid, r.verified), r.state)
            << SplashScreen::StateName(r.state);
}

TEST_F(StartScreen, ANewDeviceGetsANewAccountUnderAFreshIdAndGoesToTheCreator) {
    StartAt("Start screen");
    EXPECT_FALSE(Shown("Main UI")) << "no HUD over the start screen";
    EXPECT_EQ(Start()->accountState, AccountState::NEW);
    EXPECT_EQ(Text("Continue button"), "Begin Training");
    EXPECT_EQ(Text("Log in button"), "Log In");
    EXPECT_TRUE(Shown("Log in button"));
    Press("Continue button");
    RunSeconds(2);
    ASSERT_EQ(Requests("LoginWithCustomId"), 1u);
    // The count is asserted first so that element 0 exists. The any_cast throws if the recorded
    // request is of another type.
    const auto login = std::any_cast<platform::LoginWithCustomIdRequest>(backend->operationRequests("LoginWithCustomId")[0]);
    EXPECT_TRUE(login.createAccount);
    // The id sent and the id saved must be the same, or the next start would log in under an id
    // that this account does not know.
    EXPECT_EQ(SaveFile::instance->data.guid, login.customId);
    EXPECT_TRUE(SaveFile::instance->data.guidVerified);
    ASSERT_EQ(backend->functionCalls().size(), 1u);
    const auto& checkIn = backend->functionCalls()[0].request;
    EXPECT_EQ(checkIn.functionName, "CheckIn");
    EXPECT_EQ(checkIn.functionParameter->at("offlineProgressType"), -1);
    EXPECT_EQ(checkIn.functionParameter->at("appStarting"), true);
    EXPECT_TRUE(Shown("Character creator"));
    EXPECT_FALSE(Shown("Hub"));
    // Expects null instead of using Shown, because the start screen must be gone from the scene
    // and not merely hidden.
    EXPECT_EQ(scene.FindObject("Start screen"), nullptr);
}

TEST_F(StartScreen, AnUnverifiedIdLogsInByDeviceAndLinksAFreshId) {
    WriteRecord(Played(std::string("old-guid"), false));
    StartAt("Start screen");
    EXPECT_EQ(Start()->accountState, AccountState::EXISTING_SSAID);
    EXPECT_EQ(Text("Continue button"), "Continue");
    // This button depends on the account state: it reads "Log In" for a new device and "Log Out"
    // for a verified id, and is hidden for log-in by device or by stored password.
    EXPECT_FALSE(Shown("Log in button"));
    Press("Continue button");
    RunSeconds(2);
    EXPECT_EQ(Requests("LoginWithDeviceId"), 1u);
    ASSERT_EQ(Requests("LinkCustomId"), 1u);
    const auto link = std::any_cast<platform::LinkCustomIdRequest>(backend->operationRequests("LinkCustomId")[0]);
    // The unverified id is given up, not linked. A new one is sent, and the save then holds
    // exactly what was sent, now marked as verified.
    EXPECT_NE(link.customId, "old-guid");
    EXPECT_EQ(SaveFile::instance->data.guid, link.customId);
    EXPECT_TRUE(SaveFile::instance->data.guidVerified);
    EXPECT_TRUE(CheckedIn());
}

TEST_F(StartScreen, AVerifiedIdLogsInByThatId) {
    WriteRecord(Played(std::string("my-guid"), true));
    StartAt("Start screen");
    EXPECT_EQ(Start()->accountState, AccountState::EXISTING_GUID);
    EXPECT_EQ(Text("Log in button"), "Log Out");
    Press("Continue button");
    RunSeconds(2);
    ASSERT_EQ(Requests("LoginWithCustomId"), 1u);
    const auto login = std::any_cast<platform::LoginWithCustomIdRequest>(backend->operationRequests("LoginWithCustomId")[0]);
    EXPECT_EQ(login.customId, "my-guid");
    // An id marked as verified should already have its account. Without this flag, an id the
    // backend does not know cannot quietly open an empty account in place of the player's own.
    EXPECT_FALSE(login.createAccount);
    EXPECT_TRUE(CheckedIn());
}

TEST_F(StartScreen, AStoredPasswordLogsInByEmailAndAnAccountWithoutIdGetsOne) {
    // No id at all, so the password alone has to lead to EXISTING_CLOUD, and any id in the save
    // afterwards must come from the link.
    SaveFile::Data record = Played(std::nullopt, false);
    record.emailAddress = "kai@example.com";
    record.password = "hunter22";
    WriteRecord(record);
    backend->AnswerOperation("LoginWithEmail", ScriptedBackend::Succeeds(Account("ACC3", false)));
    StartAt("Start screen");
    EXPECT_EQ(Start()->accountState, AccountState::EXISTING_CLOUD);
    EXPECT_FALSE(Shown("Log in button"));
    Press("Continue button");
    RunSeconds(2);
    ASSERT_EQ(Requests("LoginWithEmail"), 1u);
    const auto login = std::any_cast<platform::LoginWithEmailRequest>(backend->operationRequests("LoginWithEmail")[0]);
    EXPECT_EQ(login.email, "kai@example.com");
    EXPECT_EQ(login.password, "hunter22");
    ASSERT_EQ(Requests("LinkCustomId"), 1u) << "an e-mail account always ends up with an id";
    const auto link = std::any_cast<platform::LinkCustomIdRequest>(backend->operationRequests("LinkCustomId")[0]);
    EXPECT_EQ(SaveFile::instance->data.guid, link.customId);
    EXPECT_EQ(SaveFile::instance->data.emailAddress, "kai@example.com");
    EXPECT_TRUE(CheckedIn());
    // The log-in uses the password in plain text, so the log is searched to make sure it was not
    // written there along the way.
    EXPECT_FALSE(Logged("hunter22"));
}

TEST_F(StartScreen, ARefusedStoredPasswordFallsBackToANewDeviceWithTheEmailPrefilled) {
    // The record also holds a verified id, which shows that the password is tried first and that
    // its refusal leads to NEW, not to a log-in by that id.
    SaveFile::Data record = Played(std::string("g"), true);
    record.emailAddress = "kai@example.com";
    record.password = "wrong-one";
    WriteRecord(record);
    backend->AnswerOperation("LoginWithEmail",
                             ScriptedBackend::HttpFailure(401, "Unauthorized", "wrong", Code::NOT_AUTHENTICATED));
    StartAt("Start screen");
    Press("Continue button");
    RunFrames(5);
    EXPECT_EQ(Start()->accountState, AccountState::NEW);
    EXPECT_EQ(AlertText(),
              "Unable to log in with kai@example.com; the stored password was not correct. Please try again.");
    EXPECT_EQ(Named<engine::InputField>("E-mail")->text(), "kai@example.com");
    // The password is held in two places, on the screen and in the save file's legacy value, and
    // both must be emptied.
    EXPECT_EQ(Start()->password, "");
    EXPECT_EQ(SaveFile::GetLegacyPassword(), "") << "a refused password is not tried again";
    EXPECT_EQ(Text("Continue button"), "Begin Training");
    CloseAlert();
    EXPECT_TRUE(Shown("E-mail panel")) << "closing the alert acts as log in";
    EXPECT_FALSE(CheckedIn());
}

TEST_F(StartScreen, TheEmailPanelRefusesAShortEmailBeforeAnyRequest) {
    StartAt("Start screen");
    Press("Log in button");
    ASSERT_TRUE(Shown("E-mail panel"));
    // Five characters as typed but only two without the spaces around them, so the padding must
    // not make the address long enough.
    Named<engine::InputField>("E-mail")->SetText("  ab ");
    Press("E-mail log in");
    EXPECT_EQ(AlertText(), "Please enter a valid email address.");
    EXPECT_EQ(Requests("LoginWithEmail"), 0u);
    // The first alert is closed so that the next text read can only come from the reset button,
    // whose message differs by its last word.
    CloseAlert();
    Press("Reset password");
    EXPECT_EQ(AlertText(), "Please enter a valid email address first.");
    EXPECT_EQ(Requests("SendAccountRecoveryEmail"), 0u);
}

TEST_F(StartScreen, LoggingOutWipesThisDevicesPreferencesAndSaveFileAndQuits) {
    SaveFile::Data record = Played(std::string("my-guid"), true);
    record.emailAddress = "kai@example.com";
    WriteRecord(record);
    StartAt("Start screen");
    // Stored and saved first, so that the later HasKey check proves a wipe and not just an
    // absence.
    platform::Preferences::Shared().SetString("GUID", "my-guid");
    ASSERT_TRUE(platform::Preferences::Shared().Save());
    // The quit request is process-wide state. It is cleared here so that an earlier request cannot
    // satisfy the check, and again at the end so that this one does not reach later tests.
    platform::Quit::Reset();

    // The object keeps the name "Log in button" in every state; for this verified id its label
    // reads "Log Out".
    Press("Log in button");
    ASSERT_TRUE(ConfirmationPopup::instance->IsOpen());
    ConfirmationPopup::instance->NoClicked();
    RunFrames(2);
    EXPECT_TRUE(std::filesystem::exists(folder / SaveFile::SAVE_FILE_NAME)) << "no keeps everything";
    EXPECT_TRUE(Shown("Log in button"));

    Press("Log in button");
    ConfirmationPopup::instance->YesClicked();
    RunFrames(2);
    EXPECT_FALSE(std::filesystem::exists(folder / SaveFile::SAVE_FILE_NAME));
    EXPECT_FALSE(platform::Preferences::Shared().HasKey("GUID"));
    EXPECT_EQ(AlertText(), "Logged out. Please RESTART the game!");
    // Quitting waits until the alert is closed, so the player gets to read that a restart is
    // needed.
    EXPECT_FALSE(platform::Quit::WasRequested());
    CloseAlert();
    EXPECT_TRUE(platform::Quit::WasRequested());
    EXPECT_EQ(SaveFile::instance->Save(true), SaveFile::SaveResult::REFUSED) << "nothing writes it back before exit";
    EXPECT_FALSE(std::filesystem::exists(folder / SaveFile::SAVE_FILE_NAME));
    EXPECT_EQ(Requests("LoginWithCustomId"), 0u) << "logging out logs nothing in";
    platform::Quit::Reset();
}

// ----- The way into the world ----------------------------------------------------------------

class WayIntoTheWorld : public StartScreen {
protected:
    // Takes a player from the start screen as far as the world lets him go. The checkpoint comes
    // from the save record on the device, while name, place and senseiState come from the
    // backend's check-in reply, so the two sources are filled separately. Both must be ready
    // before Continue is pressed.
    void Go(const std::string& name, int zone, int area, int stage, int checkpoint, int senseiState) {
        SaveFile::Data record = Played(std::string("g"), true);
        record.dreamIntroCheckpoint = checkpoint;
        WriteRecord(record);
        // The check-in brings the player's name, place and sensei state.
        platform::Json fighter = testsupport::PlayerJson();
        fighter["name"] = name;
        fighter["currentZone"] = zone;
        fighter["currentArea"] = area;
        fighter["currentStage"] = stage;
        fighter["senseiState"] = senseiState;
        // A first run: no prestiges, and the power of someone who has not trained yet.
        fighter["prestiges"] = 0;
        fighter["basePowerLevel"] = 1.0;
        // The earlier CheckIn answers are dropped first, so that the reply with this fighter is
        // the one the game receives.
        backend->ForgetAnswers("CheckIn");
        backend->Answer("CheckIn", ScriptedBackend::Reply(testsupport::CheckInReplyJson(fighter)));
        StartAt("Start screen");
        // Read only after StartAt, once the scene that holds these instances has been built.
        player = Player::instance;
        combat = CombatScreen::instance;
        Press("Continue button");
        RunSeconds(3);
    }
    Player* player = nullptr;
    CombatScreen* combat = nullptr;
};

TEST_F(WayIntoTheWorld, APlayerWithoutANameGoesToTheCreator) {
    Go("", 1, 0, 3, 0, 1);
    EXPECT_TRUE(Shown("Character creator"));
    EXPECT_FALSE(Shown("Main UI")) << "no fighter in the world yet: no HUD over the creator";
    EXPECT_FALSE(Shown("Fighter gauges"));
    EXPECT_FALSE(Shown("Hub"));
    // With no name there is no fighter to place, so no stage may be set up behind the creator.
    EXPECT_EQ(combat->stageSetUps, 0);
    EXPECT_FALSE(Game::instance->IsFadedOut());
}

TEST_F(WayIntoTheWorld, TheFighterTheCreatorMadeIsHandedToTheWorldWithTheHall) {
    Go("", 1, 0, 3, 0, 1);
    ASSERT_TRUE(Shown("Character creator"));
    // Scripted before Done, because the creator's request must find an answer waiting. An empty
    // object is enough of a reply for the flow to go on.
    backend->Answer("CreateCharacter", ScriptedBackend::Reply(platform::Json::object()));
    auto* creator = Named<CharacterCreator>("Character creator");
    ASSERT_NE(creator, nullptr);
    creator->playerName->SetText("Hexer");
    creator->Done();
    // Done leads to a confirmation first, and the character is made only after the yes.
    ASSERT_TRUE(ConfirmationPopup::instance && ConfirmationPopup::instance->IsOpen());
    ConfirmationPopup::instance->YesClicked();
    RunSeconds(5);
    EXPECT_FALSE(Shown("Character creator"));
    // Exactly one: nothing was set up while the creator was open, and handing the fighter over
    // must not set up his stage twice.
    EXPECT_EQ(combat->stageSetUps, 1) << "his stage is set up";
    EXPECT_TRUE(Shown("Hub")) << "the hall is there to come back to";
}

TEST_F(WayIntoTheWorld, TheDreamLevelAtItsFirstCheckpointFadesItselfIn) {
    Go("Kai", 0, 0, 0, 0, 0);
    EXPECT_TRUE(Shown("Hub"));
    EXPECT_FALSE(Shown("Character creator"));
    EXPECT_EQ(combat->stageSetUps, 1);
    // The other routes end with the screen faded in. Here the level is set up but stays dark,
    // since a fade-in from outside would show it before its own opening does.
    EXPECT_TRUE(Game::instance->IsFadedOut()) << "no fade-in from the start screen";
}

TEST_F(WayIntoTheWorld, AFighterOnALaterStageGoesToThatStage) {
    // Stage 3 of zone 1 is set up directly. The tests below use stages 1 and 2 of the same zone,
    // where the player starts at the tank and no stage is set up.
    Go("Kai", 1, 0, 3, 1, 0);
    EXPECT_TRUE(Shown("Main UI")) << "handed to the world, with his HUD";
    EXPECT_TRUE(Shown("Fighter gauges"));
    EXPECT_EQ(combat->stageSetUps, 1);
    EXPECT_FALSE(HealingTank::instance->isDocked);
    EXPECT_FALSE(Game::instance->IsFadedOut());
}

TEST_F(WayIntoTheWorld, APlayerNotYetTrainingWakesAtTheTankAndIsDockedBeforeMeetingTheSensei) {
    Go("Kai", 1, 0, 1, 1, 0);
    EXPECT_EQ(combat->stageSetUps, 0);
    ASSERT_NE(HealingTank::instance, nullptr);
    EXPECT_TRUE(HealingTank::instance->isDocked);
    // True although nobody has died in this test: waking at the tank brings the player there in
    // the same way as a defeat.
    EXPECT_TRUE(HealingTank::instance->lastBroughtAfterDeath);
    // Docking must move the player himself onto the anchor; the isDocked flag alone would not show
    // that.
    EXPECT_EQ(player->transform().position(), HealingTank::instance->bodyAnchor->transform().position())
        << "woken at the tank's door, he floats inside it";
}

TEST_F(WayIntoTheWorld, ASenseiAlreadyMetLeavesThePlayerOutsideTheTank) {
    // senseiState is 3 here, against 0 in the test before. No stage is set up in either case, so
    // the difference to look for is whether the tank takes him in.
    Go("Kai", 1, 0, 2, 1, 3);
    EXPECT_EQ(combat->stageSetUps, 0);
    EXPECT_FALSE(HealingTank::instance->isDocked);
}

// ----- The linking panel ---------------------------------------------------------------------

TEST(LinkingPanelValidation, TheFirstFailedCheckIsTheOneShown) {
    // The checks run in this order: form of the e-mail, length of the password, equal e-mails,
    // equal passwords. Several rows fail more than one to prove that the first wins: "a@b", "c@d",
    // "12345", "x" fails the last three and shows the short-password message. An @ needs text on
    // both sides. Six spaces are still a short password, while "secret1" passes. E-mails are
    // compared as typed, so "a@b " and "a@b" differ.
    struct Row {
        const char *email, *confirm, *password, *confirmPassword;
        std::string message;
    } rows[] = {
        {"", "", "", "", CloudSaveSetupPanel::INVALID_EMAIL_MESSAGE},
        {"@ab.com", "@ab.com", "secret1", "secret1", CloudSaveSetupPanel::INVALID_EMAIL_MESSAGE},
        {"kai.example.com", "x", "short", "y", CloudSaveSetupPanel::INVALID_EMAIL_MESSAGE},
        {"a@", "a@", "secret1", "secret1", CloudSaveSetupPanel::INVALID_EMAIL_MESSAGE},
        {"a@b", "c@d", "12345", "x", CloudSaveSetupPanel::SHORT_PASSWORD_MESSAGE},
        {"a@b", "c@d", "      ", "      ", CloudSaveSetupPanel::SHORT_PASSWORD_MESSAGE},
        {"a@b", "c@d", "secret1", "other", CloudSaveSetupPanel::EMAILS_DIFFER_MESSAGE},
        {"a@b ", "a@b", "secret1", "secret1", CloudSaveSetupPanel::EMAILS_DIFFER_MESSAGE},
        {"a@b", "a@b", "secret1", "secret2", CloudSaveSetupPanel::PASSWORDS_DIFFER_MESSAGE},
        {"a@b", "a@b", "secret1", "secret1", ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CloudSaveSetupPanel::Validate(r.email, r.confirm, r.password, r.confirmPassword), r.message)
            << r.email << " / " << r.password;
}

class LinkingPanel : public StartScreen {
protected:
    // Writes the same text to each field and its confirmation, so the panel's own validation
    // passes and the backend's answer decides the outcome.
    void Fill(const std::string& email, const std::string& password) {
        Named<engine::InputField>("Link e-mail")->SetText(email);
        Named<engine::InputField>("Link confirm e-mail")->SetText(email);
        Named<engine::InputField>("Link password")->SetText(password);
        Named<engine::InputField>("Link confirm password")->SetText(password);
    }
};

TEST_F(LinkingPanel, AnEmailAlreadyLinkedKeepsThePanelOpenWithTheImportMessage) {
    StartAt("Start screen");
    backend->AnswerOperation("AddUsernamePassword",
                             ScriptedBackend::HttpFailure(400, "Bad Request", "taken", Code::EMAIL_NOT_AVAILABLE));
    CloudSaveSetupPanel::Open();
    Fill("kai@example.com", "secret1");
    Press("Link save");
    RunFrames(3);
    EXPECT_EQ(AlertText(), CloudHelper::LinkErrorMessage(Code::EMAIL_NOT_AVAILABLE));
    // The line above compares with the function that makes the message and would pass for any
    // wording. This one pins the words that point the player to the import.
    EXPECT_NE(AlertText().find("IMPORT FROM CLOUD"), std::string::npos);
    EXPECT_TRUE(CloudSaveSetupPanel::IsOpen());
    // After a refusal the save button is back and the busy sign is gone, so the player can correct
    // the address and try again.
    EXPECT_TRUE(Shown("Link save"));
    EXPECT_FALSE(Shown("Link busy"));
    // The address may enter the save only once the backend has accepted the link; otherwise the
    // save would claim a link that does not exist.
    EXPECT_FALSE(SaveFile::instance->data.emailAddress.has_value());
}

TEST_F(LinkingPanel, ALinkStoresTheEmailAtOnceAndCloses) {
    StartAt("Start screen");
    backend->AnswerOperation("AddUsernamePassword", ScriptedBackend::Succeeds(platform::NoResult{}));
    CloudSaveSetupPanel::Open();
    Fill("kai@example.com", "secret1");
    Press("Link save");
    RunFrames(3);
    EXPECT_EQ(AlertText(), "Email 'kai@example.com' successfully linked to account.");
    EXPECT_FALSE(CloudSaveSetupPanel::IsOpen());
    SaveFile::instance->FinishWriting();  // the save is written off the main thread
    // Reads the record back from the disk, because SaveFile's data in memory would hold the
    // address even if it had never been written. Binary mode keeps the bytes as they are, and the
    // empty braces stand for the end of the stream.
    SaveFile::Data stored;
    std::ifstream in(folder / SaveFile::SAVE_FILE_NAME, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_TRUE(SaveFile::ReadRecord(bytes, stored, nullptr));
    EXPECT_EQ(stored.emailAddress, "kai@example.com");
}

}  // namespace
