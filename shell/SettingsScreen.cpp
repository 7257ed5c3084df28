/*
 * Ties the sliders to the live settings by way of a snapshot. Opening reads the current values
 * into the snapshot and the sliders; moving a slider writes to the volume manager or tap handler
 * at once; Save changes the snapshot rather than the live settings; closing writes the snapshot
 * back, which is how saved values stay and unsaved ones are undone. Cloud setup and the delete
 * button's hold wait in routines, and the deletion itself runs through a chain of popup, alert and
 * server callbacks.
 */
#include "shell/SettingsScreen.h"

#include <string>

#include "engine/Log.h"
#include "engine/SceneStatics.h"
#include "engine/Time.h"
#include "kit/AlertMessage.h"
#include "kit/SaveFile.h"
#include "kit/TapHandler.h"
#include "platform/ExternalLink.h"
#include "platform/Preferences.h"
#include "platform/Quit.h"
#include "server/CloudHelper.h"
#include "shell/CloudSaveSetupPanel.h"
#include "shell/AchievementEvents.h"
#include "shell/ConfirmationPopup.h"
#include "shell/Game.h"

namespace {

// The event is static and outlives the screen, so its listeners have to be cleared with the scene
// or they would stay subscribed. The constant exists for the registration its initializer makes.
[[maybe_unused]] const bool STATICS_REGISTERED =
    engine::SceneStatics::Register([] { SettingsScreen::onDeletionConfirmed.Clear(); });

float ValueOf(const engine::Ref<engine::Slider>& slider, float fallback) {
    return slider ? slider->value() : fallback;
}

// Shows a value as it is, sign and all: the range widens to take a stored value that lies outside
// it, so saving without touching a slider stores exactly what was there.
void ShowValue(const engine::Ref<engine::Slider>& slider, float value) {
    if (!slider) return;
    // A stored -40 on a slider running from 0 to 300 makes the range -40 to 300.
    if (value < slider->minValue) slider->SetMinValue(value);
    if (value > slider->maxValue) slider->SetMaxValue(value);
    slider->SetValueWithoutNotify(value);
}

void SetMax(const engine::Ref<engine::Slider>& slider, float max) {
    if (slider) slider->SetMaxValue(max);
}

void SetActive(const engine::Ref<engine::Object>& object, bool active) {
    if (object) object->SetActive(active);
}

void Alert(const std::string& message, const std::string& label, std::function<void()> afterClose = {}) {
    if (!AlertMessage::instance) {
        engine::Log::Error("SettingsScreen: No alert to show: " + message);
        // With no alert to close, the follow-up runs at once, so a chain of steps goes on instead
        // of stopping here.
        if (afterClose) afterClose();
        return;
    }
    // Only the game's own texts come here; "<3" is no tag, so it shows as written.
    AlertMessage::instance->ShowMessage(message, label, std::move(afterClose));
}

}  // namespace

// ----- Opening and closing -----

void SettingsScreen::OnEnable() {
    isDeleteButtonDown = false;
    // Every value is read before any slider moves, and the sliders are set without notifying, so
    // loading one slider never writes the others' stale values.
    if (volumeManager) {
        // Without a volume manager the snapshot keeps the values it had, and the sliders show
        // those.
        snapshot.masterVol = volumeManager->GetMasterVolume();
        snapshot.musicVol = volumeManager->GetMusicVolume();
        snapshot.sfxVol = volumeManager->GetSfxVolume();
    }
    if (TapHandler::instance) {
        snapshot.dpadOffset = TapHandler::instance->GetDpadButtonsOffset();
        snapshot.abxOffset = TapHandler::instance->GetAbxButtonsOffset();
    }
    ShowValue(masterVolume, snapshot.masterVol);
    ShowValue(musicVolume, snapshot.musicVol);
    ShowValue(sfxVolume, snapshot.sfxVol);

    if (gameUiCanvasScaler) {
        const engine::Vec2 size = gameUiCanvasScaler->size;
        // The maximum is set before the value is shown, since ShowValue may need to widen it: a
        // canvas 1000 wide gives 750, and a stored offset of 800 then raises it to 800. The other
        // order would cut the range back below the stored value.
        SetMax(dpadLeftRight, LAYOUT_RANGE_SHARE * size.x);
        SetMax(abxLeftRight, LAYOUT_RANGE_SHARE * size.x);
        SetMax(dpadUpDown, LAYOUT_RANGE_SHARE * size.y);
        SetMax(abxUpDown, LAYOUT_RANGE_SHARE * size.y);
    }
    // The A/B/X slider grows leftwards.
    ShowValue(dpadLeftRight, snapshot.dpadOffset.x);
    ShowValue(dpadUpDown, snapshot.dpadOffset.y);
    ShowValue(abxLeftRight, -snapshot.abxOffset.x);
    ShowValue(abxUpDown, snapshot.abxOffset.y);

    UpdateCloudSaveStuff();
}

// Runs after a Save as well, where the snapshot already holds the sliders' values.
void SettingsScreen::OnDisable() { ApplySnapshot(); }

void SettingsScreen::ApplySnapshot() {
    if (volumeManager) {
        volumeManager->SetMasterVolume(snapshot.masterVol);
        volumeManager->SetMusicVolume(snapshot.musicVol);
        volumeManager->SetSfxVolume(snapshot.sfxVol);
    }
    if (TapHandler::instance) {
        TapHandler::instance->SetDpadButtonsOffset(snapshot.dpadOffset);
        TapHandler::instance->SetAbxButtonsOffset(snapshot.abxOffset);
    }
}

// ----- Volumes and layout -----

void SettingsScreen::OnVolumeSliderChange() {
    if (!volumeManager) return;
    // All three are written whichever slider moved; a slider that is not set hands back the
    // current volume, so that one stays as it is.
    volumeManager->SetMasterVolume(ValueOf(masterVolume, volumeManager->GetMasterVolume()));
    volumeManager->SetMusicVolume(ValueOf(musicVolume, volumeManager->GetMusicVolume()));
    volumeManager->SetSfxVolume(ValueOf(sfxVolume, volumeManager->GetSfxVolume()));
}

void SettingsScreen::OnLayoutSliderChange() {
    if (!TapHandler::instance) return;
    // A slider that is not set counts as 0 here, the group's base position. The A/B/X value
    // changes sign, so 120 on the slider moves that group by -120.
    TapHandler::instance->SetDpadButtonsOffset({ValueOf(dpadLeftRight, 0), ValueOf(dpadUpDown, 0)});
    TapHandler::instance->SetAbxButtonsOffset({-ValueOf(abxLeftRight, 0), ValueOf(abxUpDown, 0)});
}

void SettingsScreen::SetOpacity(float opacity) {
    if (menuBackground) menuBackground->color.a = opacity;
}

void SettingsScreen::OnLayoutSliderBeginDrag() {
    SetOpacity(DRAG_BACKDROP_OPACITY);
    for (const auto& image : makeTheseTransparentWhileDragging) {
        if (image) image->color.a = 0;
    }
    // The controls are shown during the drag so the player sees them move behind the faded menu.
    if (Game::instance) Game::instance->ShowControls();
}

void SettingsScreen::OnLayoutSliderEndDrag() {
    SetOpacity(1);
    for (const auto& image : makeTheseTransparentWhileDragging) {
        // Alpha returns to 1, not to what it was before the drag, so the listed images should be
        // ones that are normally opaque.
        if (image) image->color.a = 1;
    }
    if (Game::instance) Game::instance->HideControls();
}

void SettingsScreen::OnSaveClick() {
    snapshot.masterVol = ValueOf(masterVolume, snapshot.masterVol);
    snapshot.musicVol = ValueOf(musicVolume, snapshot.musicVol);
    snapshot.sfxVol = ValueOf(sfxVolume, snapshot.sfxVol);
    snapshot.dpadOffset = {ValueOf(dpadLeftRight, snapshot.dpadOffset.x), ValueOf(dpadUpDown, snapshot.dpadOffset.y)};
    // The fallback is negated like the slider's value, so with no slider the two signs cancel: an
    // offset of -120 falls back to 120 and is stored as -120 again.
    snapshot.abxOffset = {-ValueOf(abxLeftRight, -snapshot.abxOffset.x), ValueOf(abxUpDown, snapshot.abxOffset.y)};
    // One quiet volume is enough, and exactly 0.25 counts. This is judged on the values just
    // saved, not on what was in force before.
    const bool muted = snapshot.masterVol <= MUTE_THRESHOLD || snapshot.musicVol <= MUTE_THRESHOLD ||
                       snapshot.sfxVol <= MUTE_THRESHOLD;
    if (muted) AchievementEvents::onEarned(Achievement::MUTE);
}

// ----- Cloud saving -----

void SettingsScreen::UpdateCloudSaveStuff() {
    const bool linked = SaveFile::IsEmailRegistered();
    SetActive(cloudNotEnabled, !linked);
    SetActive(cloudEnabled, linked);
    // The address goes into a rich-text label, so it is escaped to show as written and not be read
    // as markup.
    if (linked && cloudSaveEmail) cloudSaveEmail->text = engine::RichText::Escape(SaveFile::GetEmail().value_or(""));
}

void SettingsScreen::OnSetupCloudSavingClick() {
    CloudSaveSetupPanel::Open();
    // Stops an earlier wait, so repeated clicks leave a single routine watching the panel.
    cloudSetupWait_.Stop();
    cloudSetupWait_ = StartRoutine(WaitForCloudSaveSetup());
}

engine::Routine SettingsScreen::WaitForCloudSaveSetup() {
    // Lets a frame pass before the first look, so a panel that does not yet report itself open
    // cannot end the wait at once.
    co_await engine::NextFrame();
    co_await engine::Until([] { return !CloudSaveSetupPanel::IsOpen(); });
    UpdateCloudSaveStuff();
}

// ----- Community links -----

void SettingsScreen::OpenLink(const std::string& url, Achievement achievement) {
    // A link that is not an acceptable address is refused (and logged); it earns nothing.
    if (!platform::ExternalLink::Open(url)) return;
    // The callback copies the achievement and does not use the screen, so it still works if the
    // screen has closed during the delay.
    Game::WaitAnd(LINK_ACHIEVEMENT_DELAY, [achievement] { AchievementEvents::onEarned(achievement); });
}

void SettingsScreen::OnRedditClick() { OpenLink(links().forum, Achievement::REDDIT); }
void SettingsScreen::OnTwitterClick() { OpenLink(links().developerSocial, Achievement::TWITTER); }
void SettingsScreen::OnFacebookClick() { OpenLink(links().gameSocial, Achievement::FACEBOOK); }
void SettingsScreen::OnDiscordClick() { OpenLink(links().chatInvite, Achievement::DISCORD); }

// ----- Account deletion -----

void SettingsScreen::OnDeleteButtonDown() {
    isDeleteButtonDown = true;
    // A new press starts the count from zero; time from an earlier hold does not add up.
    deleteHeld_.Stop();
    deleteHeld_ = StartRoutine(DoDeleteButtonHeld());
}

void SettingsScreen::OnDeleteButtonUp() {
    isDeleteButtonDown = false;
    deleteHeld_.Stop();
}

engine::Routine SettingsScreen::DoDeleteButtonHeld() {
    // Real time, so the hold lasts the same whatever the game clock does.
    const double start = engine::Time::realtimeSinceStartup();
    co_await engine::Until([this, start] {
        return !isDeleteButtonDown || engine::Time::realtimeSinceStartup() - start >= DELETE_HOLD_SECONDS;
    });
    // The wait ends on release or after the full time; a button no longer down means it was let
    // go.
    if (!isDeleteButtonDown) co_return;
    SetActive(deleteAccountModal, false);
    AskFinalQuestion();
}

void SettingsScreen::AskFinalQuestion() {
    // The callbacks from here on capture nothing from the screen, so the answer can arrive after
    // it has closed.
    ConfirmationPopup::Show(FINAL_QUESTION, 0, [](bool yes) {
        if (!yes) {
            Alert(DELETION_CANCELLED, "CLOSE");
            return;
        }
        Alert(DELETION_STARTING, "Ok", [] {
            // Nothing on the device goes until the server has confirmed the deletion; a failure
            // is told by the deletion call itself and keeps everything.
            CloudHelper::DeleteAccount(OnAccountDeleted,
                                       [] { engine::Log::Warning("SettingsScreen: the account was not deleted"); });
        });
    });
}

void SettingsScreen::OnAccountDeleted() {
    // Listeners let go of their connections before the account is forgotten on the device.
    onDeletionConfirmed();
    CloudHelper::ForgetDeletedAccount();

    // The game quits once the player closes the message, so the confirmation can be read first.
    Alert(DELETION_CONFIRMED, "Ok", [] { platform::Quit::Request(); });
}
