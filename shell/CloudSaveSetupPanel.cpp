/*
 * Checks the typed e-mail and password and asks the server to link them to the account. Save
 * validates, swaps the buttons for the loading sign and starts the request; one of two callbacks
 * later brings the buttons back. Success also stores the e-mail and hides the panel, which ends
 * the wait of whoever polls IsOpen, while failure leaves it open for another try.
 */
#include "shell/CloudSaveSetupPanel.h"

#include <cctype>

#include "engine/Log.h"
#include "engine/RichText.h"
#include "server/CloudHelper.h"
#include "shell/Prefabs.h"
#include "shell/ShellPlayer.h"
#include "kit/AlertMessage.h"
#include "kit/Lang.h"
#include "kit/SaveFile.h"

namespace {

// The start screen's click, from the player.
void PlayClickSound() {
    if (ShellPlayer::current && Prefabs::instance) {
        ShellPlayer::current->PlayPlayerSound(Prefabs::instance->selectItemSound, 1, 1);
    }
}

// True for empty text as well. The cast matters because isspace is undefined for negative values,
// which bytes of non-ASCII text can be where char is signed.
bool IsBlank(const std::string& text) {
    for (const char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

// Counts through SplitCharacters because size() would count bytes, making a short non-ASCII
// password look long enough.
std::size_t Characters(const std::string& text) { return engine::RichText::SplitCharacters(text).size(); }

void Alert(const std::string& text) {
    if (AlertMessage::instance) {
        AlertMessage::instance->ShowMessage(text, AlertMessage::DEFAULT_BUTTON_LABEL);
    } else {
        engine::Log::Error("CloudSaveSetupPanel: No alert to show: " + text);
    }
}

}  // namespace

std::string CloudSaveSetupPanel::Validate(const std::string& email, const std::string& confirmEmail,
                                          const std::string& password, const std::string& confirmPassword) {
    const std::size_t at = email.find('@');
    // Only a rough check: "a@b" passes with three characters, while "@ab" fails because nothing
    // stands before the sign.
    if (IsBlank(email) || at == std::string::npos || at == 0 || Characters(email) < MIN_EMAIL_LENGTH)
        return INVALID_EMAIL_MESSAGE;
    // Six spaces are long enough but still fail as blank.
    if (IsBlank(password) || Characters(password) < MIN_PASSWORD_LENGTH) return SHORT_PASSWORD_MESSAGE;
    // Compared only after the first entries pass, so a bad address is reported before a mismatch.
    if (email != confirmEmail) return EMAILS_DIFFER_MESSAGE;
    if (password != confirmPassword) return PASSWORDS_DIFFER_MESSAGE;
    return {};
}

void CloudSaveSetupPanel::Open() {
    PlayClickSound();
    if (!instance || !instance->panel) {
        engine::Log::Error("CloudSaveSetupPanel: No panel to open");
        return;
    }
    instance->panel->SetActive(true);
}

bool CloudSaveSetupPanel::IsOpen() { return instance && instance->panel && instance->panel->activeSelf(); }

void CloudSaveSetupPanel::Close() {
    PlayClickSound();
    if (instance && instance->panel) instance->panel->SetActive(false);
}

std::string CloudSaveSetupPanel::TextOf(const engine::Ref<engine::InputField>& field) {
    return field ? field->text() : std::string();
}

void CloudSaveSetupPanel::Busy(bool busy) {
    // Hiding the buttons keeps a second save or a cancel from being clicked while the request
    // runs.
    if (saveButton) saveButton->object().SetActive(!busy);
    if (cancelButton) cancelButton->object().SetActive(!busy);
    if (loading) loading->SetActive(busy);
}

void CloudSaveSetupPanel::Save() {
    PlayClickSound();
    const std::string email = TextOf(emailInput);
    const std::string password = TextOf(passwordInput);
    const std::string problem = Validate(email, TextOf(confirmEmailInput), password, TextOf(confirmPasswordInput));
    if (!problem.empty()) {
        Alert(problem);
        return;
    }
    Busy(true);
    // The reply may come after the panel is destroyed, so the callbacks hold a Ref and test it
    // before use.
    const engine::Ref<CloudSaveSetupPanel> self(this);
    CloudHelper::AddUsernameAndPasswordToAccount(
        email, password,
        [self, email] {
            if (!self) return;
            self->Busy(false);
            SaveFile::SetEmail(email, true);
            // Escaped so that markup characters in the address appear as typed.
            Alert("Email '" + engine::RichText::Escape(email) + "' successfully linked to account.");
            PlayClickSound();
            if (self->panel) self->panel->SetActive(false);
        },
        [self](const std::string& message) {
            // The player hears of the failure even if the panel is gone; only the buttons depend
            // on it.
            Alert(message);
            if (self) self->Busy(false);
        });
}

void CloudSaveSetupPanel::ToggleShowHidePassword() {
    // The first password field decides for both, so the two end up in the same mode even if they
    // differed.
    const bool hidden = passwordInput && passwordInput->contentType == engine::InputField::ContentType::PASSWORD;
    const auto type = hidden ? engine::InputField::ContentType::STANDARD : engine::InputField::ContentType::PASSWORD;
    for (const auto& field : {passwordInput, confirmPasswordInput}) {
        if (!field) continue;
        field->contentType = type;
        field->ForceLabelUpdate();
    }
    // The label names what the next click does: once the text is revealed it offers HIDE.
    if (showHidePasswordLabel)
        showHidePasswordLabel->text = Lang::GetInstance().GetString(Lang::File::INTRO, hidden ? "HIDE" : "SHOW");
}
