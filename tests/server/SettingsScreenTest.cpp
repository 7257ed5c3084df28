// The settings screen: volumes and layout undone unless saved, the MUTE threshold, the signed
// layout offsets, cloud-save state, the links, and the account deletion held for five seconds of
// real time, asked once more, and acted on only when the server confirmed it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fighters/Player.h"
#include "engine/Audio.h"
#include "engine/Image.h"
#include "engine/Slider.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/UIRect.h"
#include "kit/TapHandler.h"
#include "kit/VolumeManager.h"
#include "platform/CredentialStore.h"
#include "platform/ExternalLink.h"
#include "platform/Preferences.h"
#include "platform/Quit.h"
#include "progression/AchievementHelper.h"
#include "shell/ConfirmationPopup.h"
#include "shell/SettingsScreen.h"
#include "social/SocialButton.h"
#include "social/VorrelChatHelper.h"
#include "tests/server/AccountsFixture.h"
#include "tests/support/RecordingHttpClient.h"

namespace {

using testsupport::ScriptedBackend;

// Builds the screen with the parts it talks to: volume, tap input, question box, achievements,
// chat and social button. The raw pointers are borrowed from the objects made here and are not
// deleted by the fixture.
class SettingsScreenTest : public AccountsTest {
protected:
    SettingsScreenTest() {
        // Replaces the client used for web requests, so the deletion request is recorded and its
        // answer chosen by the test.
        CloudHelper::http = http;
        CloudHelper::accountId = "ACC";
        // The opener captures this fixture, so the destructor has to take it away again, or a
        // later link would write into a destroyed vector.
        platform::ExternalLink::SetOpener([this](const std::string& url) { opened.push_back(url); });
        // The quit request is global to the process. It is reset before and after each test, so
        // one test's quit cannot satisfy the next one's check.
        platform::Quit::Reset();

        achievements = Make("Achievements")->AddComponent<AchievementHelper>();
        auto* popups = Make("Question");
        question = popups->AddComponent<ConfirmationPopup>();
        question->messageBox = Make("Question box", &popups->transform());
        question->message = Make("Text", &question->messageBox->transform())->AddComponent<engine::Text>();
        question->mtCost = Make("Cost", &question->messageBox->transform())->AddComponent<engine::Text>();
        // The box is a child of the object holding the popup, so it can be hidden while the popup
        // itself stays active.
        question->messageBox->SetActive(false);

        // The mixer must expose its parameters under VolumeManager's own names, as those are the
        // names by which the volumes are addressed.
        mixer = std::make_shared<engine::AudioMixer>(
            "Master", std::vector<std::string>{std::string(VolumeManager::MASTER_VOLUME),
                                               std::string(VolumeManager::MUSIC_VOLUME),
                                               std::string(VolumeManager::SFX_VOLUME)});
        volume = Make("Volume")->AddComponent<VolumeManager>();
        volume->masterMix = mixer;

        auto* input = Make("Input")->AddComponent<TapHandler>();
        auto* dpad = Make("Pad")->AddComponent<engine::UIRect>();
        dpad->anchoredPosition = {100, 80};
        auto* abx = Make("ABX")->AddComponent<engine::UIRect>();
        abx->anchoredPosition = {1800, 80};
        input->dpadButtons = dpad;
        input->abxButtons = abx;
        taps = input;

        social = Make("Social")->AddComponent<SocialButton>();
        chat = Make("Chat")->AddComponent<VorrelChatHelper>();
        RunFrames(2);

        // The screen is built switched off, as its tab is, and opened by the test.
        screenObject = Make("Settings");
        // Switched off before the component is added, so the screen does not open while the
        // references below are still empty.
        screenObject->SetActive(false);
        screen = screenObject->AddComponent<SettingsScreen>();
        auto* canvas = Make("Game UI")->AddComponent<engine::UIRect>();
        // The layout sliders take their range from this size when the screen opens: 0.75 of 1920
        // is 1440 across, and 0.75 of 1080 is 810 up and down.
        canvas->size = {1920, 1080};
        screen->gameUiCanvasScaler = canvas;
        screen->volumeManager = volume;
        for (auto* slot : {&screen->masterVolume, &screen->musicVolume, &screen->sfxVolume}) *slot = MakeSlider(0, 1);
        // The upper end of 10 is only a start value, which opening the screen replaces.
        for (auto* slot : {&screen->dpadLeftRight, &screen->dpadUpDown, &screen->abxLeftRight, &screen->abxUpDown}) {
            *slot = MakeSlider(0, 10);
        }
        screen->cloudEnabled = Make("Cloud on", &screenObject->transform());
        screen->cloudNotEnabled = Make("Cloud off", &screenObject->transform());
        screen->cloudSaveEmail = Make("Email", &screenObject->transform())->AddComponent<engine::Text>();
        screen->deleteAccountModal = Make("Delete modal", &screenObject->transform());
        screen->menuBackground = Make("Backdrop")->AddComponent<engine::SpriteRenderer>();
        screen->makeTheseTransparentWhileDragging = {Make("Panel")->AddComponent<engine::Image>()};
    }
    ~SettingsScreenTest() override {
        platform::ExternalLink::SetOpener(nullptr);
        platform::Quit::Reset();
    }

    engine::Slider* MakeSlider(float min, float max) {
        auto* slider = Make("Slider", &screenObject->transform())->AddComponent<engine::Slider>();
        slider->minValue = min;
        slider->maxValue = max;
        return slider;
    }
    // Opening and leaving are nothing but switching the object on and off. Switching on loads the
    // sliders; switching off puts back whatever was not saved.
    void Open() { screenObject->SetActive(true); }
    void Leave() { screenObject->SetActive(false); }
    // Sets the value and then calls the handler for that kind of slider. The kind is told by
    // address, so the argument must be the screen's own field: a copied reference would be taken
    // for a layout slider.
    void Move(engine::Ref<engine::Slider>& slider, float value) {
        slider->SetValue(value);
        if (&slider == &screen->masterVolume || &slider == &screen->musicVolume || &slider == &screen->sfxVolume) {
            screen->OnVolumeSliderChange();
        } else {
            screen->OnLayoutSliderChange();
        }
    }
    // Looks in the queue of achievements waiting to be sent. An entry stays there between checks,
    // so a test that asks again has to clear the queue first.
    bool Granted(Player::Achievement a) const {
        return achievements->waitingToSend.contains(a);
    }
    // Holds the delete button for that many seconds of real time at time scale 0, then lets go.
    void HoldDelete(double seconds) {
        // At scale 0 the game clock stands still, so a hold that still completes must have been
        // measured in real time. The scale goes back to 1 afterwards for the rest of the test.
        engine::Time::SetTimeScale(0);
        screen->OnDeleteButtonDown();
        RunSeconds(seconds);
        screen->OnDeleteButtonUp();
        engine::Time::SetTimeScale(1);
    }
    // Scripts the first step of a deletion, in which the server flags the account and hands out a
    // token. It must be called before the deletion is started.
    void AnswerDeletionFlag() {
        backend->Answer("FlagForDeletion", ScriptedBackend::Reply({{"deletionToken", "tok"}}));
    }

    // Shared with CloudHelper::http, so the test can read the requests and set the answer after
    // the constructor has run.
    std::shared_ptr<testsupport::RecordingHttpClient> http = std::make_shared<testsupport::RecordingHttpClient>();
    std::vector<std::string> opened;
    std::shared_ptr<engine::AudioMixer> mixer;
    AchievementHelper* achievements = nullptr;
    ConfirmationPopup* question = nullptr;
    VolumeManager* volume = nullptr;
    TapHandler* taps = nullptr;
    SocialButton* social = nullptr;
    VorrelChatHelper* chat = nullptr;
    engine::Object* screenObject = nullptr;
    SettingsScreen* screen = nullptr;
};

TEST_F(SettingsScreenTest, LeavingWithoutSaveRestoresVolumesAndLayout) {
    volume->SetMasterVolume(0.8f);
    volume->SetMusicVolume(0.6f);
    volume->SetSfxVolume(0.4f);
    taps->SetDpadButtonsOffset({3, 4});
    Open();
    EXPECT_FLOAT_EQ(screen->musicVolume->value(), 0.6f);
    EXPECT_FLOAT_EQ(screen->sfxVolume->value(), 0.4f) << "loading one slider does not write the others";
    EXPECT_FLOAT_EQ(screen->dpadLeftRight->maxValue, 0.75f * 1920);
    EXPECT_FLOAT_EQ(screen->abxUpDown->maxValue, 0.75f * 1080);

    // One volume and one layout slider are changed, to show that leaving undoes both kinds.
    Move(screen->musicVolume, 0.5f);
    Move(screen->dpadUpDown, 9);
    EXPECT_FLOAT_EQ(volume->GetMusicVolume(), 0.5f) << "a change acts at once";
    // Only the second number moves. The untouched left-right slider has to hand back its 3, not 0.
    EXPECT_EQ(taps->GetDpadButtonsOffset(), (engine::Vec2{3, 9}));
    Leave();
    EXPECT_FLOAT_EQ(volume->GetMusicVolume(), 0.6f);
    EXPECT_FLOAT_EQ(volume->GetMasterVolume(), 0.8f);
    EXPECT_EQ(taps->GetDpadButtonsOffset(), (engine::Vec2{3, 4}));

    Open();
    Move(screen->musicVolume, 0.5f);
    Move(screen->abxLeftRight, 7);
    EXPECT_EQ(taps->GetAbxButtonsOffset(), (engine::Vec2{-7, 0})) << "the A/B/X group moves left";
    // Saving makes the present values the ones to return to, so the Leave after it no longer
    // undoes them.
    screen->OnSaveClick();
    Leave();
    EXPECT_FLOAT_EQ(volume->GetMusicVolume(), 0.5f);
    EXPECT_EQ(taps->GetAbxButtonsOffset(), (engine::Vec2{-7, 0}));
}

TEST_F(SettingsScreenTest, AnyVolumeAtAQuarterOrBelowEarnsMuteOnSave) {
    struct Case {
        float master, music, sfx;
        bool mute;
    };
    // The limit is included: 0.25 earns the achievement and 0.26 does not. One low volume is
    // enough, whichever it is, and the first row has it on music while the fourth has it on sound
    // effects.
    const Case cases[] = {
        {1, 0.25f, 1, true}, {0.26f, 0.26f, 0.26f, false}, {0, 1, 1, true}, {1, 1, 0.1f, true}, {1, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.master << " " << c.music << " " << c.sfx);
        // Without this an achievement earned by an earlier row would still be queued and make the
        // later false rows fail.
        achievements->waitingToSend.clear();
        Open();
        // All three are set in each row, because the row before saved its own volumes.
        Move(screen->masterVolume, c.master);
        Move(screen->musicVolume, c.music);
        Move(screen->sfxVolume, c.sfx);
        screen->OnSaveClick();
        Leave();
        EXPECT_EQ(Granted(Player::Achievement::MUTE), c.mute);
    }
}

TEST_F(SettingsScreenTest, OffsetsKeepTheirSignWhenSavedUntouched) {
    // The rows cover both directions for each group. -5 for the pad and 15 for the A/B/X group run
    // against the usual way, and saving without touching a slider must not clamp them or lose
    // their sign.
    const engine::Vec2 dpads[] = {{30, -10}, {-5, 20}, {0, 0}};
    const engine::Vec2 abxs[] = {{-40, 10}, {15, -3}, {0, 0}};
    for (std::size_t i = 0; i < std::size(dpads); ++i) {
        taps->SetDpadButtonsOffset(dpads[i]);
        taps->SetAbxButtonsOffset(abxs[i]);
        Open();
        if (i == 0) {
            // The left-right slider of the A/B/X group is mirrored, so an offset of -40 is shown
            // as 40. Its up-down slider is not, and 10 stays 10.
            EXPECT_FLOAT_EQ(screen->abxLeftRight->value(), 40);
            EXPECT_FLOAT_EQ(screen->abxUpDown->value(), 10);
        }
        screen->OnSaveClick();
        Leave();
        EXPECT_EQ(taps->GetDpadButtonsOffset(), dpads[i]);
        EXPECT_EQ(taps->GetAbxButtonsOffset(), abxs[i]);
        // The snapshot that leaving restores from has to hold the signed offset as well, not the
        // slider's mirrored value.
        EXPECT_EQ(screen->snapshot.abxOffset, abxs[i]);
    }
}

// The backdrop fades to a quarter and the listed panels vanish, so the controls can be seen while
// they move. Letting go must bring both back to full.
TEST_F(SettingsScreenTest, DraggingALayoutSliderShowsTheControlsOverAFadedMenu) {
    Open();
    screen->OnLayoutSliderBeginDrag();
    EXPECT_FLOAT_EQ(screen->menuBackground->color.a, 0.25f);
    EXPECT_FLOAT_EQ(screen->makeTheseTransparentWhileDragging[0]->color.a, 0);
    screen->OnLayoutSliderEndDrag();
    EXPECT_FLOAT_EQ(screen->menuBackground->color.a, 1);
    EXPECT_FLOAT_EQ(screen->makeTheseTransparentWhileDragging[0]->color.a, 1);
}

TEST_F(SettingsScreenTest, TheCloudStateFollowsTheLinkedEmail) {
    Open();
    EXPECT_TRUE(screen->cloudNotEnabled->activeSelf());
    EXPECT_FALSE(screen->cloudEnabled->activeSelf());
    Leave();
    // The screen is closed before the email is set and opened again after, so the new state is
    // picked up on opening.
    SaveFile::SetEmail("me@example.com", false);
    Open();
    EXPECT_FALSE(screen->cloudNotEnabled->activeSelf());
    EXPECT_TRUE(screen->cloudEnabled->activeSelf());
    EXPECT_EQ(screen->cloudSaveEmail->text, "me@example.com");
}

TEST_F(SettingsScreenTest, EachLinkOpensItsPageAndEarnsItsAchievementTwoSecondsLater) {
    Open();
    screen->OnRedditClick();
    screen->OnTwitterClick();
    screen->OnFacebookClick();
    screen->OnDiscordClick();
    const auto& links = SettingsScreen::links();
    // The pages are compared in the order of the clicks, so a button wired to another one's link
    // would fail.
    EXPECT_EQ(opened, (std::vector<std::string>{links.forum, links.developerSocial, links.gameSocial, links.chatInvite}));
    // 1.9 seconds falls just short of the two-second delay, and the further 0.2 makes 2.1, just
    // past it.
    RunSeconds(1.9);
    EXPECT_FALSE(Granted(Player::Achievement::REDDIT));
    RunSeconds(0.2);
    for (auto a : {Player::Achievement::REDDIT, Player::Achievement::TWITTER, Player::Achievement::FACEBOOK,
                   Player::Achievement::DISCORD}) {
        EXPECT_TRUE(Granted(a));
    }

    // links() hands out a reference to shared settings, so the real address is kept and put back
    // before the checks, and later tests see it unchanged.
    const std::string kept = links.forum;
    SettingsScreen::links().forum = "file:///etc/passwd";
    achievements->waitingToSend.clear();
    screen->OnRedditClick();
    // Waits longer than the two seconds, so a missing achievement means it was refused and not
    // merely late.
    RunSeconds(2.5);
    SettingsScreen::links().forum = kept;
    EXPECT_EQ(opened.size(), 4u) << "only http and https pages open";
    EXPECT_FALSE(Granted(Player::Achievement::REDDIT));
}

TEST_F(SettingsScreenTest, TheDeleteButtonMustBeHeldFiveSecondsOfRealTime) {
    Open();
    // Letting go a tenth of a second early must leave the modal open and ask nothing.
    HoldDelete(4.9);
    EXPECT_TRUE(screen->deleteAccountModal->activeSelf());
    EXPECT_FALSE(question->IsOpen());

    // The extra 0.05 leaves room for the frame steps, so the test does not hang on landing exactly
    // on five seconds.
    HoldDelete(5.05);
    EXPECT_FALSE(screen->deleteAccountModal->activeSelf());
    ASSERT_TRUE(question->IsOpen());
    EXPECT_EQ(question->message->text, SettingsScreen::FINAL_QUESTION);
}

TEST_F(SettingsScreenTest, AnsweringNoCancels) {
    Open();
    HoldDelete(5.05);
    question->NoClicked();
    // Shown() gives the alert's text and its button label joined by a bar, so the wording and the
    // button are checked together.
    EXPECT_EQ(Shown(), SettingsScreen::DELETION_CANCELLED + "|CLOSE");
    PressAlertButton();
    RunFrames(5);
    // After a refusal not even the flagging call may have been made, so the account is untouched
    // on the server.
    EXPECT_TRUE(backend->functionCalls().empty());
}

TEST_F(SettingsScreenTest, AFailedDeletionSaysSoAndKeepsEverythingOnTheDevice) {
    // Puts something into each place the device keeps data: preferences, credential store and save
    // file. The assertions make sure it is really there, as otherwise the checks that it survived
    // would prove nothing.
    platform::Preferences::Shared().SetString("GUID", "keep-me");
    ASSERT_TRUE(platform::CredentialStore::Shared().Put(SaveFile::CREDENTIAL_KEY_LEGACY_PASSWORD, "old"));
    ASSERT_TRUE(platform::Preferences::Shared().Save());
    SaveFile::SaveNow();
    ASSERT_TRUE(std::filesystem::exists(saveFile->SAVE_FILE_PATH));
    AnswerDeletionFlag();
    // The flagging step succeeds and the request after it gets a 500. That is an answer but no
    // confirmation, so nothing may be wiped.
    http->answer = {true, 500, "{}", ""};

    Open();
    HoldDelete(5.05);
    question->YesClicked();
    EXPECT_EQ(Shown(), SettingsScreen::DELETION_STARTING + "|Ok");
    // The deletion goes on only after the first alert is closed; the frames then let the request
    // and its answer pass.
    PressAlertButton();
    RunFrames(5);
    EXPECT_EQ(http->requests.size(), 1u);
    EXPECT_EQ(alert->message->text, CloudHelper::DELETE_ACCOUNT_FAILED_MESSAGE);
    EXPECT_TRUE(std::filesystem::exists(saveFile->SAVE_FILE_PATH));
    EXPECT_EQ(platform::Preferences::Shared().GetString("GUID"), "keep-me");
    EXPECT_EQ(backend->forgetCount(), 0);
    EXPECT_EQ(platform::CredentialStore::Shared().Get(SaveFile::CREDENTIAL_KEY_LEGACY_PASSWORD), "old");
    EXPECT_TRUE(social->object().activeSelf());
    PressAlertButton();
    // Closing the failure message returns to the game, while closing the confirmation quits it.
    EXPECT_FALSE(platform::Quit::WasRequested());
}

// No answer is set here, so the recording client's default reply has to count as the confirmation.
// The same three stores as in the failed case are filled first, and here they must end up empty of
// the account's data.
TEST_F(SettingsScreenTest, AConfirmedDeletionWipesTheDeviceAndQuitsWhenTold) {
    platform::Preferences::Shared().SetString("GUID", "gone");
    ASSERT_TRUE(platform::CredentialStore::Shared().Put(SaveFile::CREDENTIAL_KEY_LEGACY_PASSWORD, "old"));
    ASSERT_TRUE(platform::Preferences::Shared().Save());
    SaveFile::SaveNow();
    ASSERT_TRUE(std::filesystem::exists(saveFile->SAVE_FILE_PATH));
    chat->isConnected = true;
    chat->chatToken = "chat";
    AnswerDeletionFlag();

    Open();
    HoldDelete(5.05);
    question->YesClicked();
    PressAlertButton();
    RunFrames(5);
    EXPECT_EQ(Shown(), SettingsScreen::DELETION_CONFIRMED + "|Ok") ;
    EXPECT_EQ(alert->message->VisibleText(), SettingsScreen::DELETION_CONFIRMED);
    EXPECT_FALSE(std::filesystem::exists(saveFile->SAVE_FILE_PATH));
    EXPECT_FALSE(platform::Preferences::Shared().HasKey("GUID"));
    EXPECT_FALSE(platform::Preferences(folder / "preferences.json").HasKey("GUID")) << "and the file is written";
    EXPECT_EQ(backend->forgetCount(), 1);
    EXPECT_FALSE(platform::CredentialStore::Shared().Get(SaveFile::CREDENTIAL_KEY_LEGACY_PASSWORD).has_value());
    EXPECT_FALSE(chat->isConnected);
    EXPECT_EQ(chat->chatToken, std::optional<std::string>("chat")) << "the chat keeps its token";
    EXPECT_FALSE(social->object().activeSelf());
    // Quitting waits for the button, so the player can read that the account is gone.
    EXPECT_FALSE(platform::Quit::WasRequested());
    PressAlertButton();
    EXPECT_TRUE(platform::Quit::WasRequested());
}

// An HTTP client whose answers the test gives when it chooses.
class HeldHttpClient : public platform::HttpClient {
public:
    // Keeps the request and its callback and returns at once, so the sender sees a request that is
    // still on its way.
    void Send(const platform::HttpRequest& request, OnDone onDone) override {
        requests.push_back(request);
        waiting.push_back(std::move(onDone));
    }
    void Answer(const platform::HttpResponse& response) {
        std::vector<OnDone> answered;
        // The waiting list is emptied before the callbacks run. A callback may send again, and
        // that request then waits for the next Answer instead of growing the vector being walked.
        answered.swap(waiting);
        for (OnDone& done : answered) {
            if (done) done(response);
        }
    }
    // Not emptied by Answer, so the first request and its repeat can be compared by position.
    std::vector<platform::HttpRequest> requests;
    std::vector<OnDone> waiting;
};

// The server deleted the account, but its answer came after the server client had gone (the
// scene moved on, or the game was closed): the device keeps the deletion and finishes it the next
// time the game starts, by asking the server once more.
TEST_F(SettingsScreenTest, ADeletionAnsweredAfterTheServerClientWentIsFinishedAtTheNextStart) {
    struct Case {
        const char* name;
        platform::HttpResponse atNextStart;
        // True when the device's data must be gone after the next start. keptForLater tells
        // whether the pending deletion must still be on file.
        bool forgotten;
        bool keptForLater;
    };
    // The confirmation comes last: it forgets the account and the save file with it.
    const Case cases[] = {
        {"refused: the proof lapsed unused", {true, 403, "{}", ""}, false, false},
        {"no answer again", {false, 0, "", "host unreachable"}, false, true},
        {"confirmed again", {true, 200, "{}", ""}, true, false},
    };
    const std::filesystem::path kept = folder.path() / CloudHelper::PENDING_DELETION_FILE;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new client for each case starts with no requests, so the counts of 1 and 2 below hold
        // in each turn.
        auto held = std::make_shared<HeldHttpClient>();
        CloudHelper::http = held;
        platform::Preferences::Shared().SetString("GUID", "gone");
        ASSERT_TRUE(platform::Preferences::Shared().Save());
        SaveFile::SaveNow();
        ASSERT_TRUE(std::filesystem::exists(saveFile->SAVE_FILE_PATH));
        AnswerDeletionFlag();
        Open();
        HoldDelete(5.05);
        question->YesClicked();
        PressAlertButton();
        RunFrames(5);
        ASSERT_EQ(held->requests.size(), 1u);
        EXPECT_TRUE(std::filesystem::exists(kept)) << "kept once the server has flagged the account";
        Leave();

        // The server client goes before the answer comes.
        scene.Destroy(&cloud->object());
        RunFrames(1);
        held->Answer({true, 200, "{}", ""});
        RunFrames(2);
        EXPECT_TRUE(std::filesystem::exists(saveFile->SAVE_FILE_PATH)) << "nothing to act on it in this run";
        EXPECT_TRUE(std::filesystem::exists(kept));

        // The next start.
        cloud = Make("CloudHelper again")->AddComponent<CloudHelper>();
        RunFrames(2);
        ASSERT_EQ(held->requests.size(), 2u) << "the deletion is asked for again";
        // The repeated request has to match the first one exactly, so what was kept on the device
        // must be enough to rebuild it without flagging the account again.
        EXPECT_EQ(held->requests[1].body, held->requests[0].body);
        held->Answer(c.atNextStart);
        RunFrames(2);
        EXPECT_EQ(std::filesystem::exists(saveFile->SAVE_FILE_PATH), !c.forgotten);
        EXPECT_EQ(platform::Preferences::Shared().HasKey("GUID"), !c.forgotten);
        EXPECT_EQ(std::filesystem::exists(kept), c.keptForLater);
        // Only a confirmed deletion speaks up. A refusal or a lost answer at the start leaves the
        // player undisturbed.
        EXPECT_EQ(Shown(), c.forgotten ? CloudHelper::ACCOUNT_DELETED_MESSAGE + "|Ok" : "");
        if (c.forgotten) {
            PressAlertButton();
            EXPECT_TRUE(platform::Quit::WasRequested());
        }
        // The case without an answer leaves the file behind, and the next turn would find a
        // deletion pending before it had begun one. Removing a file that is not there does no
        // harm.
        std::filesystem::remove(kept);
    }
}

}  // namespace
