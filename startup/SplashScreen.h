#pragma once
// The start screen, activated by the consent gate. It works out from the save record how this
// device knows its account, offers "continue" and "log in" or "log out", runs the log-in that
// fits, links a fresh custom id to an account that lacks one, checks in, and moves the player
// into the world: a player without a name to the character creator, everyone else to the current
// stage, the dream level or the hub's healing tank. Its e-mail panel logs in to an existing
// account by e-mail and password and asks for password-reset mails.
//
// What the player typed and what the server sent is shown as plain text. The password stays in
// memory only and never reaches a log.
#include <functional>
#include <optional>
#include <string>

#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/InputField.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "server/CheckInRecords.h"
#include "kit/SaveFile.h"
#include "world/SpaceDreamController.h"

class SplashScreen : public engine::Component {
public:
    enum class AccountState { NOT_LOADED = 0, NEW = 1, EXISTING_SSAID = 2, EXISTING_GUID = 3, EXISTING_CLOUD = 4 };

    static constexpr float WORLD_WAIT = 0.1f;
    static constexpr float DESTROY_DELAY = 0.1f;
    // The shortest e-mail the panel sends on.
    static constexpr std::size_t MIN_EMAIL_LENGTH = 3;
    // Named in the recovery-mail alert.
    static inline const char* const GAME_SERVICES_PROVIDER = "A Dojo";

    // --- Scene-set.
    engine::Ref<engine::Object> splashScreen;
    engine::Ref<engine::Object> enableOnStartIfExsitingGame;
    engine::Ref<engine::Object> enableOnStartIfNewGame;
    engine::Ref<engine::Text> loggingInText;
    engine::Ref<engine::Button> continueButton;
    engine::Ref<engine::Text> continueButtonLabel;
    engine::Ref<engine::Button> logInAndOutButton;
    engine::Ref<engine::Text> logInAndOutButtonLabel;
    engine::Ref<engine::Object> loadFromCloudPanel;
    engine::Ref<engine::InputField> emailInput, passwordInput;
    engine::Ref<engine::Text> showHidePasswordLabel;

    // --- State.
    SpaceDreamController::Checkpoint introCheckpoint = SpaceDreamController::Checkpoint::PRETEXT;
    AccountState accountState = AccountState::NOT_LOADED;
    std::string guid, email, password;
    bool alreadyLoadedSaveFile = false;

    void Start() override;
    void OnDestroy() override;

    // --- Bound to the buttons; each first plays the click sound.
    void ContinuePressed();
    void LogInOrOutPressed();
    void ConfirmCloudDetails();
    void SendPasswordResetEmail();
    void ToggleShowHidePassword();
    void CancelLoadFromCloud();

    // The save-file subscriber (reads only).
    void OnLoadSaveFile(SaveFile::Data& record, bool isLoading);

    // How the record knows its account; the legacy password is the stored one (may be empty).
    static AccountState DecideAccountState(bool isNewSaveFile, const std::string& legacyPassword,
                                           const std::optional<std::string>& guid, bool guidVerified);
    static std::string StateName(AccountState state);
    // Character::PlaySound on the player with the registry's selectItemSound; nothing without them.
    static void PlayClickSound();
    // The save file names an account the backend does not hold: asks whether to start a new one
    // (CloudHelper::MISSING_ACCOUNT_QUESTION). Yes makes it and runs `then` once logged in to it;
    // no quits and changes nothing.
    static void AskToReplaceMissingAccount(std::function<void()> then);

private:
    void SetUpButtons();
    void ShowButtons(bool shown);
    void ShowCaption(const char* key);
    void HideCaption();
    void AfterEmailLogIn(const std::string& mail, const std::optional<std::string>& linkedGuid);
    void CheckIn();
    void OnCheckedIn(const server::CheckInResponseData& response, int minutesOffline);
    void LogOutAndQuit();
    void ShowPanel(bool shown);
    static engine::Routine GoIntoWorld(engine::Ref<SplashScreen> self);
    static engine::Routine WaitForLinkingPanel(engine::Ref<SplashScreen> self);
    engine::Ref<SplashScreen> Self() { return engine::Ref<SplashScreen>(this); }
};
