#pragma once
// The settings tab of the main menu: the three volumes, where the two on-screen control groups
// sit, cloud saving, the community links and the account deletion. Volume and layout changes act
// at once so the player hears and sees them, but last only through Save: leaving the screen
// otherwise puts back what was in force when it opened. Main thread only.
#include <string>
#include <vector>

#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Slider.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/Event.h"
#include "engine/UIRect.h"
#include "kit/VolumeManager.h"
#include "records/Achievements.h"
#include "server/CloudHelper.h"

class SettingsScreen : public engine::Component {
public:
    // The values put back when the screen closes; offsets are from each group's base position.
    struct SettingsSnapshot {
        float masterVol = 1;
        float musicVol = 1;
        float sfxVol = 1;
        engine::Vec2 dpadOffset;
        engine::Vec2 abxOffset;
    };

    // The community pages the link buttons open. Only http and https addresses are ever opened.
    struct Links {
        std::string forum = "https://forum.dojo.example/";
        std::string developerSocial = "https://social.dojo.example/developer";
        std::string gameSocial = "https://social.dojo.example/dojo";
        std::string chatInvite = "https://chat.dojo.example/invite";
    };
    static Links& links() {
        static Links current;
        return current;
    }

    // The server confirmed the account's deletion; whatever holds the account's connections
    // (the chat, its button) lets go of them. Emptied with the scene.
    static inline engine::Event<> onDeletionConfirmed;

    // A volume at or below this on Save grants the MUTE achievement.
    static constexpr float MUTE_THRESHOLD = 0.25f;
    // The layout sliders reach this share of the game canvas.
    static constexpr float LAYOUT_RANGE_SHARE = 0.75f;
    // Seconds of real time the delete button must be held.
    static constexpr double DELETE_HOLD_SECONDS = 5;
    // Game seconds between opening a link and its achievement.
    static constexpr float LINK_ACHIEVEMENT_DELAY = 2;
    static constexpr float DRAG_BACKDROP_OPACITY = 0.25f;

    static inline const std::string FINAL_QUESTION =
        "Final chance to change your mind. Are you REALLY sure you want to delete your account permanently?";
    static inline const std::string DELETION_CANCELLED = "Account deletion CANCELLED.";
    static inline const std::string DELETION_STARTING =
        "About to begin account deletion request. Make sure you have Internet and WAIT for confirmation of success.";
    static inline const std::string DELETION_CONFIRMED = CloudHelper::ACCOUNT_DELETED_MESSAGE;

    // --- Scene-set.
    // The game UI's canvas rectangle: it bounds the layout sliders.
    engine::Ref<engine::UIRect> gameUiCanvasScaler;
    engine::Ref<VolumeManager> volumeManager;
    engine::Ref<engine::Slider> masterVolume, musicVolume, sfxVolume;
    engine::Ref<engine::Slider> dpadLeftRight, dpadUpDown, abxLeftRight, abxUpDown;
    engine::Ref<engine::Object> cloudNotEnabled;
    engine::Ref<engine::Object> cloudEnabled;
    engine::Ref<engine::Text> cloudSaveEmail;
    engine::Ref<engine::Object> deleteAccountModal;
    engine::Ref<engine::SpriteRenderer> menuBackground;
    std::vector<engine::Ref<engine::Image>> makeTheseTransparentWhileDragging;

    // --- State.
    bool isDeleteButtonDown = false;
    SettingsSnapshot snapshot;

    // Loads the current values into the sliders and the snapshot; shows the cloud-save state.
    void OnEnable() override;
    // Puts the snapshot back.
    void OnDisable() override;

    void OnVolumeSliderChange();
    void OnLayoutSliderBeginDrag();
    void OnLayoutSliderChange();
    void OnLayoutSliderEndDrag();
    // Keeps the sliders' values; a volume at MUTE_THRESHOLD or below grants MUTE.
    void OnSaveClick();

    void OnSetupCloudSavingClick();
    void UpdateCloudSaveStuff();

    void OnRedditClick();
    void OnDiscordClick();
    void OnFacebookClick();
    void OnTwitterClick();

    void OnDeleteButtonDown();
    void OnDeleteButtonUp();

private:
    engine::Routine WaitForCloudSaveSetup();
    engine::Routine DoDeleteButtonHeld();
    void OpenLink(const std::string& url, Achievement achievement);
    void ApplySnapshot();
    void SetOpacity(float opacity);
    // The final question and what follows each answer.
    static void AskFinalQuestion();
    static void OnAccountDeleted();

    engine::RoutineHandle deleteHeld_;
    engine::RoutineHandle cloudSetupWait_;
};
