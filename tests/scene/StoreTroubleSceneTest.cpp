// The built scene on the embedded backend with its store in trouble, as the player meets it: an
// emptied store is named, kept aside and ends the game instead of a retry that cannot help; the
// next start, on a new store that does not hold the saved account, asks before it makes a new one.
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/Files.h"
#include "platform/LocalBackend.h"
#include "tests/scene/StartupFixture.h"

namespace {

namespace fs = std::filesystem;

// Puts the embedded backend's database file in the fixture's temporary folder, so a test decides
// what the game finds there: a spoilt file or none. The quit request is static state, so it is
// reset on both sides of each test.
class StoreTroubleScene : public StartupTest {
protected:
    StoreTroubleScene() { platform::Quit::Reset(); }
    ~StoreTroubleScene() override { platform::Quit::Reset(); }

    std::string StorePath() const { return (folder / "backend.sqlite3").string(); }
    std::shared_ptr<platform::LocalBackend> Store() {
        return std::make_shared<platform::LocalBackend>(StorePath(), platform::LocalBackend::ReplyTiming::NEXT_FRAME);
    }
    // A player who agreed to everything and whose save names his account.
    void ReturningPlayer() {
        SaveFile::Data record;
        record.privacyPolicyAgreed = 3;
        record.termsAgreed = 1;
        record.rulesAgreed = 2;
        record.minutesPlayed = 90;
        record.guid = "the-saved-account";
        record.guidVerified = true;
        WriteRecord(record);
    }
    std::vector<fs::path> KeptAside() const {
        std::vector<fs::path> kept;
        // The store's file name is followed by a suffix that the test does not predict, so only
        // the prefix is compared.
        for (const auto& entry : fs::directory_iterator(folder.path()))
            if (entry.path().filename().string().starts_with("backend.sqlite3.unreadable-")) kept.push_back(entry.path());
        return kept;
    }
    std::int64_t Accounts(platform::LocalBackend& store) {
        // Stays -1 if the query never runs, which cannot be mistaken for a count of zero.
        std::int64_t n = -1;
        store.WithStore([&](platform::SqliteDatabase& db) {
            // The visitor's own custom login is left out, so the count covers player accounts
            // alone: 0 while the question is open, 1 after the yes.
            platform::SqliteStatement count = db.Prepare("SELECT COUNT(*) FROM account_logins WHERE kind = 'custom' AND login_id != ?1");
            count.Bind(1, CloudHelper::accountSettings().visitorCustomId);
            count.Step();
            n = count.ColumnInt(0);
        });
        return n;
    }
};

TEST_F(StoreTroubleScene, AnEmptiedStoreIsKeptAsideNamedAndEndsTheGameInsteadOfARetry) {
    ReturningPlayer();
    // Opening with trunc and closing at once leaves a file of zero bytes. It has to be there
    // before Store() opens the path; with no file at all the backend would simply begin a new
    // store, as in the next test.
    std::ofstream(StorePath(), std::ios::binary | std::ios::trunc);
    StartAt("Consent gate", Store());
    RunSeconds(3);

    const std::vector<fs::path> kept = KeptAside();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(fs::file_size(kept[0]), 0u);
    // The original path is gone while the empty file exists under its new name: the file was
    // moved, and no fresh store has taken its place.
    EXPECT_FALSE(fs::exists(StorePath()));
    const std::string text = AlertText();
    EXPECT_NE(text.find("is damaged, so the game cannot read it. It has been kept as " + kept[0].string()),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("Internet"), std::string::npos) << text;
    EXPECT_EQ(AlertMessage::instance->buttonLabel->text, "Quit");
    RunSeconds(10);
    EXPECT_EQ(AlertText(), text) << "no retry behind it";
    // Showing the alert must not request the quit by itself. The flag is checked before and after
    // closing, so the request is tied to the player's button.
    EXPECT_FALSE(platform::Quit::WasRequested());
    CloseAlert();
    EXPECT_TRUE(platform::Quit::WasRequested());
}

TEST_F(StoreTroubleScene, ANewStoreWithoutTheSavedAccountAsksBeforeMakingANewOne) {
    ReturningPlayer();
    // No file was written, so this store starts without the account that the save names. The test
    // keeps its own pointer in order to count accounts while the scene uses the same backend.
    auto store = Store();
    StartAt("Consent gate", store);
    RunSeconds(2);
    ASSERT_TRUE(Shown("Continue button")) << "the consent gate hands over: everything was agreed";
    Press("Continue button");
    RunSeconds(1);
    ASSERT_TRUE(ConfirmationPopup::instance->IsOpen()) << AlertText();
    EXPECT_EQ(ConfirmationPopup::instance->message->text, CloudHelper::MISSING_ACCOUNT_QUESTION);
    EXPECT_EQ(AlertText(), "") << "no connection alert";
    EXPECT_EQ(Accounts(*store), 0);

    ConfirmationPopup::instance->YesClicked();
    RunSeconds(3);
    EXPECT_EQ(Accounts(*store), 1);
    // The save has to move on to the new account's id, or the next start would ask the same
    // question again.
    EXPECT_NE(SaveFile::instance->data.guid, "the-saved-account");
    EXPECT_TRUE(Shown("Character creator")) << "a new player goes to the creator";
    EXPECT_FALSE(platform::Quit::WasRequested());
}

}  // namespace
