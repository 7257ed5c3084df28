/*
 * Turns the loaded save record into an account state, and that state into the log-in that fits it.
 * The log-ins begun by ContinuePressed and ConfirmCloudDetails come together in CheckIn, then
 * OnCheckedIn, then GoIntoWorld, which places the player and destroys the screen. Since the server
 * calls answer later, their callbacks carry a Ref to the screen and test it before using its
 * members. SetUpButtons restores the resting view from accountState, and paths that are cancelled
 * or fail lead back to it or to the e-mail panel.
 */
#include "startup/SplashScreen.h"

#include <cctype>

#include "combat/CombatScreen.h"
#include "engine/Log.h"
#include "engine/RichText.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "fighters/Player.h"
#include "platform/Preferences.h"
#include "platform/Quit.h"
#include "server/CloudHelper.h"
#include "startup/CheckInCalls.h"
#include "shell/CloudSaveSetupPanel.h"
#include "kit/AlertMessage.h"
#include "kit/Jukebox.h"
#include "kit/Lang.h"
#include "kit/LogSafe.h"
#include "shell/CameraBoundaryPoint.h"
#include "shell/ConfirmationPopup.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"
#include "social/VorrelChatHelper.h"
#include "world/HallSensei.h"
#include "world/HealingTank.h"

namespace {

using AccountState = SplashScreen::AccountState;

std::string Intro(const char* key) { return Lang::GetInstance().GetString(Lang::File::INTRO, key); }

// Empty text counts as blank. The cast is needed because std::isspace is undefined for negative
// values, which a plain char can hold for bytes above 127.
bool IsBlank(const std::string& text) {
    for (const char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

// Cuts at both ends and leaves inner spaces: two spaces, "a b" and a tab give "a b". Text made of
// nothing but whitespace has no first character to keep, so it returns empty before the
// subtraction.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(first, last - first + 1);
}

// Counts what SplitCharacters yields instead of size(), which would count bytes and make accented
// letters weigh more than plain ones.
std::size_t Characters(const std::string& text) { return engine::RichText::SplitCharacters(text).size(); }

// The callback is handed to the alert and belongs to its closing. With no AlertMessage the text
// goes to the log and afterClose is not run.
void Alert(const std::string& text, const std::string& button, std::function<void()> afterClose = {}) {
    if (AlertMessage::instance) {
        AlertMessage::instance->ShowMessage(text, button, std::move(afterClose));
    } else {
        engine::Log::Error("SplashScreen: No alert to show: " + text);
    }
}

void SetShown(const engine::Ref<engine::Object>& o, bool shown) {
    if (o) o->SetActive(shown);
}

// For a Ref to a component: it switches the whole object the component sits on, so a button
// disappears together with its label if that is a child.
template <typename C>
void SetShown(const engine::Ref<C>& c, bool shown) {
    if (c) c->object().SetActive(shown);
}

}  // namespace

// The order of the tests sets the priority. A new save file wins over everything, and a stored
// legacy password wins even over a verified id. An id counts only once verified: a blank password
// with an id whose guidVerified is false gives EXISTING_SSAID, so that player logs in by device id
// again.
SplashScreen::AccountState SplashScreen::DecideAccountState(bool isNewSaveFile, const std::string& legacyPassword,
                                                            const std::optional<std::string>& guid,
                                                            bool guidVerified) {
    if (isNewSaveFile) return AccountState::NEW;
    if (!IsBlank(legacyPassword)) return AccountState::EXISTING_CLOUD;
    if (!guid || IsBlank(*guid)) return AccountState::EXISTING_SSAID;
    if (guidVerified) return AccountState::EXISTING_GUID;
    return AccountState::EXISTING_SSAID;
}

std::string SplashScreen::StateName(AccountState state) {
    switch (state) {
        case AccountState::NOT_LOADED: return "NOT_LOADED";
        case AccountState::NEW: return "NEW";
        case AccountState::EXISTING_SSAID: return "EXISTING_SSAID";
        case AccountState::EXISTING_GUID: return "EXISTING_GUID";
        case AccountState::EXISTING_CLOUD: return "EXISTING_CLOUD";
    }
    return std::to_string(static_cast<int>(state));
}

// Used when a log-in by custom id finds no account. The two answers part for good: no quits the
// game, yes creates an account and then runs the caller's continuation, so a caller needs no code
// for a refusal.
void SplashScreen::AskToReplaceMissingAccount(std::function<void()> then) {
    ConfirmationPopup::Show(CloudHelper::MISSING_ACCOUNT_QUESTION, 0, [then = std::move(then)](bool yes) {
        if (!yes) {
            engine::Log::Info("SplashScreen: No new account in place of the missing one; the game quits");
            platform::Quit::Request();
            return;
        }
        engine::Log::Info("SplashScreen: A new account in place of the missing one, as the player asked");
        CloudHelper::CreateAccountWithGuid(then);
    });
}

void SplashScreen::PlayClickSound() {
    // The sound is played through the player, so a scene without one stays silent and the press
    // still works.
    if (Player::instance && Prefabs::instance) Player::instance->PlaySound(Prefabs::instance->selectItemSound, 1, 1);
}

void SplashScreen::Start() {
    engine::Log::Info("SplashScreen: Starting up.");
    // No fighter is in the world yet: the HUD waits until this screen hands one over.
    if (Game::instance) Game::instance->HideUI();
    // The boundaries are measured from the player; a scene without one has none to measure.
    if (Player::instance) CameraBoundaryPoint::SetUpBoundaries();
    // The screen outlives whatever activated it.
    if (transform().parent()) transform().SetParent(nullptr, true);
    // Everything the screen shows about the account waits for this subscriber; until a record is
    // loaded, accountState is not decided.
    SaveFile::Subscribe(SaveFile::Drink(this, &SplashScreen::OnLoadSaveFile));
}

void SplashScreen::OnDestroy() { SaveFile::Unsubscribe(SaveFile::Drink(this, &SplashScreen::OnLoadSaveFile)); }

void SplashScreen::OnLoadSaveFile(SaveFile::Data& record, bool isLoading) {
    if (!isLoading) return;
    // Taken ahead of the guard below, so every later load refreshes the checkpoint that
    // GoIntoWorld reads.
    introCheckpoint = static_cast<SpaceDreamController::Checkpoint>(record.dreamIntroCheckpoint);
    // The account part is decided once. A record loaded again during a log-in must not change the
    // state, the id or the buttons under the running calls.
    if (alreadyLoadedSaveFile) return;
    password = SaveFile::GetLegacyPassword();
    accountState = DecideAccountState(SaveFile::IsNewSaveFile(), password, record.guid, record.guidVerified);
    guid = record.guid.value_or("");
    email = record.emailAddress.value_or("");
    engine::Log::Info("SplashScreen: Initial load from save file. Account state is " + StateName(accountState));
    SetUpButtons();
    alreadyLoadedSaveFile = true;
}

// ----- Buttons and caption -------------------------------------------------------------------

void SplashScreen::SetUpButtons() {
    const bool isNew = accountState == AccountState::NEW;
    if (continueButtonLabel) continueButtonLabel->text = Intro(isNew ? "NEW_ACCOUNT" : "CONTINUE_GAME");
    if (logInAndOutButtonLabel) logInAndOutButtonLabel->text = Intro(isNew ? "LOG_IN" : "LOG_OUT");
    SetShown(continueButton, true);
    // The second button serves two purposes: a new save file gets LOG_IN, an EXISTING_GUID account
    // gets LOG_OUT. The device-id and stored-password states get no second button, as their move
    // to a custom id happens through Continue.
    SetShown(logInAndOutButton, isNew || accountState == AccountState::EXISTING_GUID);
    HideCaption();
}

void SplashScreen::ShowButtons(bool shown) {
    SetShown(continueButton, shown);
    SetShown(logInAndOutButton, shown);
}

void SplashScreen::ShowCaption(const char* key) {
    if (!loggingInText) return;
    loggingInText->text = Intro(key);
    loggingInText->object().SetActive(true);
}

void SplashScreen::HideCaption() { SetShown(loggingInText, false); }

void SplashScreen::ShowPanel(bool shown) { SetShown(loadFromCloudPanel, shown); }

// ----- Logging in ----------------------------------------------------------------------------

void SplashScreen::ContinuePressed() {
    PlayClickSound();
    // The buttons go before the call is made, so a second press cannot start another log-in while
    // this one is pending.
    ShowButtons(false);
    ShowCaption("LOGGING_IN");
    const engine::Ref<SplashScreen> self = Self();
    switch (accountState) {
        case AccountState::NEW:
            CloudHelper::CreateAccountWithGuid([self] {
                if (self) self->CheckIn();
            });
            break;
        case AccountState::EXISTING_SSAID:
            // Two calls in sequence: the device id opens the old account, and only then is a
            // custom id added to it. Both must succeed before CheckIn.
            CloudHelper::LogInWithAndroidDeviceId([self] {
                CloudHelper::AddGuidToExistingAccount([self](const std::string& newGuid) {
                    if (!self) return;
                    self->guid = newGuid;
                    self->CheckIn();
                });
            });
            break;
        case AccountState::EXISTING_GUID:
            // The second callback is the missing-account case. It asks first, because a new
            // account would take the place of the one the save file names; on yes the path joins
            // the normal one at CheckIn.
            CloudHelper::LogInWithCustomId(
                guid,
                [self] {
                    if (self) self->CheckIn();
                },
                [self] {
                    AskToReplaceMissingAccount([self] {
                        if (self) self->CheckIn();
                    });
                });
            break;
        case AccountState::EXISTING_CLOUD:
            CloudHelper::LogInWithEmail(
                email, password,
                [self, mail = email](const std::optional<std::string>& linkedGuid) {
                    if (self) self->AfterEmailLogIn(mail, linkedGuid);
                },
                [self] {
                    if (!self) return;
                    // From here the screen acts as for a new player. That is what makes
                    // LogInOrOutPressed, run when the alert closes, open the e-mail panel instead
                    // of asking about logging out.
                    self->accountState = AccountState::NEW;
                    Alert("Unable to log in with " + engine::RichText::Escape(self->email) +
                              "; the stored password was not correct. Please try again.",
                          "OK", [self] {
                              if (self) self->LogInOrOutPressed();
                          });
                    // The address must reach the input field before it is cleared on the next
                    // line, so the player has only the password to type again.
                    if (self->emailInput) self->emailInput->SetText(self->email);
                    self->email.clear();
                    self->password.clear();
                    self->SetUpButtons();
                });
            break;
        case AccountState::NOT_LOADED:
            engine::Log::Error("SplashScreen: Continue pressed before the save file was loaded");
            SetUpButtons();
            break;
    }
}

// Both e-mail log-ins end here. If the account already has a custom id, that one is stored and
// used; if not, one is added first, and the check-in waits for it.
void SplashScreen::AfterEmailLogIn(const std::string& mail, const std::optional<std::string>& linkedGuid) {
    if (linkedGuid && !linkedGuid->empty()) {
        SaveFile::SetEmailAndGuid(mail, *linkedGuid);
        guid = *linkedGuid;
        CheckIn();
        return;
    }
    // An e-mail account always ends up with a custom id, so later starts log in by it.
    const engine::Ref<SplashScreen> self = Self();
    CloudHelper::AddGuidToExistingAccount([self, mail](const std::string& newGuid) {
        // Stored before the screen is tested: the account has its new id by now, and the save file
        // must learn of it even if the screen has gone.
        SaveFile::SetEmailAndGuid(mail, newGuid);
        if (!self) return;
        self->guid = newGuid;
        self->CheckIn();
    });
}

void SplashScreen::CheckIn() {
    // Safe to mark only here, because each path into CheckIn has just completed a log-in.
    // DecideAccountState asks for this mark before it chooses the log-in by id.
    SaveFile::MarkGuidVerified();
    engine::Log::Info("SplashScreen: About to CheckIn");
    // Read before the request goes out and carried along in the callback, because OnCheckedIn
    // moves the last active time forward.
    const int minutesOffline = SaveFile::GetMinutesOffline();
    const engine::Ref<SplashScreen> self = Self();
    CheckInCalls::CheckIn(
        [self, minutesOffline](const server::CheckInResponseData& response) {
            if (self) self->OnCheckedIn(response, minutesOffline);
        },
        CloudHelper::OfflineProgressChoice::NONE);
}

void SplashScreen::OnCheckedIn(const server::CheckInResponseData& response, int minutesOffline) {
    engine::Log::Info("SplashScreen: CheckIn complete.");
    engine::Log::Info("SplashScreen: Checked in to account " + LogSafe::Prefix(CloudHelper::accountId));
    // The argument is in seconds: 90 minutes offline become 5400. It runs before the active time
    // is updated, so the gain belongs to the time away.
    SaveFile::RegenerateOfflineKi(static_cast<float>(minutesOffline) * 60);
    SaveFile::UpdateMostRecentActiveTime();
    StartRoutine(GoIntoWorld(Self()));
    // A player without a name still has to go through the character creator, so the chat is not
    // connected for him here.
    if (Player::instance && !Player::instance->name.empty() && VorrelChatHelper::instance)
        VorrelChatHelper::instance->Connect(response.chatToken, response.chatTokenValiditySeconds);
}

// ----- Into the world ------------------------------------------------------------------------

engine::Routine SplashScreen::GoIntoWorld(engine::Ref<SplashScreen> self) {
    // The account is settled, so later loads must no longer reach this screen while it moves the
    // player into the world.
    SaveFile::Unsubscribe(SaveFile::Drink(self.get(), &SplashScreen::OnLoadSaveFile));
    if (Game::instance) co_await Game::instance->FadeCameraOut();
    co_await engine::Seconds(WORLD_WAIT);
    // Removed behind the faded-out camera, so the change to the world is not seen.
    if (self->splashScreen) self->scene().Destroy(self->splashScreen.get());
    bool fadeIn = true;
    Player* player = Player::instance;
    // A missing or nameless player is taken as new. That branch skips the stage set-up and goes
    // straight to the final fade in.
    if (!player || player->name.empty()) {
        engine::Log::Info("SplashScreen: A new player: off to the character creator.");
        SaveFile::HydrateTheBoys();
        SetShown(self->enableOnStartIfNewGame, true);
    } else {
        SetShown(self->enableOnStartIfExsitingGame, true);
        if (Game::instance) Game::instance->ShowUI();
        co_await engine::Seconds(WORLD_WAIT);
        // Looked up again after the wait: other code has run meanwhile, and the pointer read
        // earlier may no longer be the current player.
        player = Player::instance;
        if (player) HallSensei::LoadState(player->senseiState);
        CombatScreen* combat = CombatScreen::instance;
        const int zone = combat ? combat->zoneNumber : 0;
        const int area = combat ? combat->areaNumber : 0;
        const int stage = combat ? combat->stageNumber : 0;
        const bool inDream = zone == static_cast<int>(CombatScreen::Zone::INTRO);
        const bool firstAlleyStage = zone == Player::ALLEYWAY_ZONE && area == Player::ALLEYWAY_AREA && stage == 0;
        // Decides between the normal stage and the healing tank. At stage 2 of the alleyway,
        // outside the dream, the first three tests are false and HasNotStartedTraining alone
        // decides. The null test stands first, which lets the last test and the whole else branch
        // use the player without checking again.
        if (!player || inDream || firstAlleyStage || !player->HasNotStartedTraining(zone, area, stage)) {
            if (combat) {
                combat->SetUpStage();
            } else {
                engine::Log::Error("SplashScreen: No combat screen to set the stage up on");
            }
            // The dream level fades itself in from its first checkpoint.
            if (inDream && self->introCheckpoint == SpaceDreamController::Checkpoint::PRETEXT) fadeIn = false;
        } else {
            // Not yet training, beyond the first alleyway stage: wake at the healing tank.
            if (Jukebox::instance) Jukebox::instance->Stop();
            HealingTank* tank = HealingTank::instance;
            if (!tank) {
                engine::Log::Error("SplashScreen: No healing tank to wake the player at");
            } else {
                if (tank->exitAnchor) player->transform().SetPosition(tank->exitAnchor->transform().position());
                // A senseiState of 0 puts the player into the tank; any other value leaves him
                // standing at the exit anchor set just above.
                if (player->senseiState == 0) {
                    co_await engine::NextFrame();
                    // The tank is fetched anew because a frame has passed since the check above.
                    if (HealingTank::instance) HealingTank::instance->Dock(true, false);
                } else {
                    // Out of the tank already: he walks the hub.
                    player->CreateMovementOnlyStateMachine();
                }
            }
        }
    }
    // Skipped only for the dream's PRETEXT checkpoint, where a second fade here would compete with
    // the level's own.
    if (fadeIn && Game::instance) co_await Game::instance->FadeCameraIn();
    // Comes last, since this routine runs on the very object it destroys.
    self->scene().Destroy(&self->object(), DESTROY_DELAY);
}

// ----- Logging in by e-mail, linking and logging out -----------------------------------------

void SplashScreen::LogInOrOutPressed() {
    PlayClickSound();
    ShowButtons(false);
    const engine::Ref<SplashScreen> self = Self();
    // The shared way back for a refusal in either question below: it brings back the buttons
    // hidden at the top.
    const auto buttonsBack = [self] {
        if (self) self->SetUpButtons();
    };
    if (accountState == AccountState::NEW) {
        ShowPanel(true);
        return;
    }
    // Logging out wipes the local data, so it is offered only when an e-mail address is registered
    // to return with. Otherwise the player is asked to add one first.
    if (SaveFile::IsEmailRegistered()) {
        ConfirmationPopup::Show("Do you want to log out of this account? You can log in again any time with your "
                                "email: " +
                                    engine::RichText::Escape(SaveFile::GetEmail().value_or("")),
                                0, [self, buttonsBack](bool yes) {
                                    if (!yes) return buttonsBack();
                                    if (self) self->LogOutAndQuit();
                                });
        return;
    }
    ConfirmationPopup::Show(
        "You must first add an EMAIL ADDRESS to your current account (or you would lose it forever). Add email now?",
        0, [self, buttonsBack](bool yes) {
            if (!yes) return buttonsBack();
            if (!self) return;
            self->ShowCaption("LOADING");
            CloudHelper::LogInWithCustomId(self->guid, [self] {
                if (!self) return;
                self->HideCaption();
                CloudSaveSetupPanel::Open();
                // Started after Open, because the routine waits for the panel to be closed and
                // would finish at once if it ran before.
                self->StartRoutine(WaitForLinkingPanel(self));
            });
        });
}

engine::Routine SplashScreen::WaitForLinkingPanel(engine::Ref<SplashScreen> self) {
    // Waits on the panel's closing, not on its result: the buttons come back whether or not an
    // address was added.
    co_await engine::Until([] { return !CloudSaveSetupPanel::IsOpen(); });
    if (self) self->SetUpButtons();
}

void SplashScreen::LogOutAndQuit() {
    engine::Log::Info("SplashScreen: Logging out.");
    // This device's own data only: the preferences (the custom-id backup with them) and this data
    // folder's save file. The accounts themselves stay where they are kept.
    auto& prefs = platform::Preferences::Shared();
    // The wipe reaches the disk through the Save below. A failed write is logged and does not stop
    // the log-out: the save file is deleted all the same.
    prefs.DeleteAll();
    std::string error;
    if (!prefs.Save(&error)) engine::Log::Error("SplashScreen: Could not write the wiped preferences: " + error);
    SaveFile::Delete();
    // Quitting hangs on the alert's closing, so the player gets to read that a restart is needed.
    Alert("Logged out. Please RESTART the game!", "Ok", [] {
        engine::Log::Info("SplashScreen: Logged out; the app quits.");
        platform::Quit::Request();
    });
}

void SplashScreen::ConfirmCloudDetails() {
    PlayClickSound();
    const std::string mail = Trimmed(emailInput ? emailInput->text() : std::string());
    // Passed on exactly as typed, unlike the address: spaces can be part of a password.
    const std::string typed = passwordInput ? passwordInput->text() : std::string();
    // A test of length alone; whether the address exists is left to the server. It runs before the
    // panel is hidden, so the player can correct the entry in place.
    if (Characters(mail) < MIN_EMAIL_LENGTH) {
        Alert("Please enter a valid email address.", AlertMessage::DEFAULT_BUTTON_LABEL);
        return;
    }
    ShowPanel(false);
    ShowCaption("LOGGING_IN");
    const engine::Ref<SplashScreen> self = Self();
    CloudHelper::LogInWithEmail(
        mail, typed,
        [self, mail](const std::optional<std::string>& linkedGuid) {
            if (self) self->AfterEmailLogIn(mail, linkedGuid);
        },
        [self] {
            // The panel returns only after the alert is closed. The input fields are not cleared
            // here, so a typing mistake can be mended.
            Alert("Invalid email and password combination. Unable to log in.", "OK", [self] {
                if (!self) return;
                self->ShowPanel(true);
                self->HideCaption();
            });
        });
}

void SplashScreen::SendPasswordResetEmail() {
    PlayClickSound();
    const std::string mail = Trimmed(emailInput ? emailInput->text() : std::string());
    if (Characters(mail) < MIN_EMAIL_LENGTH) {
        Alert("Please enter a valid email address first.", AlertMessage::DEFAULT_BUTTON_LABEL);
        return;
    }
    ShowPanel(false);
    ShowCaption("LOADING");
    const engine::Ref<SplashScreen> self = Self();
    // Used for success and failure alike: once the alert is closed, the player is back at the
    // panel and can log in or try again.
    const auto back = [self] {
        if (!self) return;
        self->HideCaption();
        self->ShowPanel(true);
    };
    CloudHelper::SendPasswordResetEmail(
        mail,
        [mail, back] {
            Alert(std::string(GAME_SERVICES_PROVIDER) + " account recovery email has been sent to " +
                      engine::RichText::Escape(mail) +
                      ". Please allow a few minutes for it to arrive, and be sure to check your spam/junk folder in "
                      "case it gets filtered.",
                  "OK", back);
        },
        [back](bool emailNotUsable) {
            Alert(emailNotUsable ? "Invalid email address."
                                 : "Unable to send recovery email. Please check your network connection.",
                  "OK", back);
        });
}

void SplashScreen::ToggleShowHidePassword() {
    PlayClickSound();
    if (!passwordInput) return;
    // Read before the switch and used for both changes below. The label names what the next press
    // will do: a hidden password becomes visible and the label turns to HIDE.
    const bool hidden = passwordInput->contentType == engine::InputField::ContentType::PASSWORD;
    passwordInput->contentType =
        hidden ? engine::InputField::ContentType::STANDARD : engine::InputField::ContentType::PASSWORD;
    if (showHidePasswordLabel) showHidePasswordLabel->text = Intro(hidden ? "HIDE" : "SHOW");
    passwordInput->ForceLabelUpdate();
}

void SplashScreen::CancelLoadFromCloud() {
    PlayClickSound();
    ShowPanel(false);
    // Brings the buttons back to match accountState, which opening the panel did not change.
    SetUpButtons();
}
