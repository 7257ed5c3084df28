#pragma once
// The panel in which the player links an e-mail address and a password to the account that is
// logged in, so the account can be reached later from another device. The start screen, the
// settings screen and the healing tank's sensei open it and wait, frame by frame, until it closes.
#include <string>

#include "engine/Button.h"
#include "engine/InputField.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Singleton.h"
#include "engine/Text.h"

class CloudSaveSetupPanel : public engine::Singleton<CloudSaveSetupPanel, engine::SingletonClaim::ON_START> {
public:
    static constexpr std::size_t MIN_EMAIL_LENGTH = 3;
    static constexpr std::size_t MIN_PASSWORD_LENGTH = 6;
    static inline const std::string INVALID_EMAIL_MESSAGE =
        "Enter a valid email address. It's used to recover your account, so it's important. I won't spam you.";
    static inline const std::string SHORT_PASSWORD_MESSAGE = "Password must be at LEAST 6 characters.";
    static inline const std::string EMAILS_DIFFER_MESSAGE = "Email and Confirm Email do not match.";
    static inline const std::string PASSWORDS_DIFFER_MESSAGE = "Password and Confirm Password do not match.";

    // --- Scene-set. The panel counts as open while `panel` is active.
    engine::Ref<engine::Object> panel;
    engine::Ref<engine::InputField> emailInput, confirmEmailInput, passwordInput, confirmPasswordInput;
    engine::Ref<engine::Text> showHidePasswordLabel;
    engine::Ref<engine::Object> loading;
    engine::Ref<engine::Button> saveButton, cancelButton;

    // The scene's panel, when it has one and it has started.
    static void Open();
    static bool IsOpen();
    // Bound to the cancel button.
    static void Close();
    // Bound to the save button: checks the inputs, then links them to the account.
    void Save();
    void ToggleShowHidePassword();

    // The first check the inputs fail, as its message; empty when they pass. The e-mail is taken
    // as typed.
    static std::string Validate(const std::string& email, const std::string& confirmEmail,
                                const std::string& password, const std::string& confirmPassword);

private:
    void Busy(bool busy);
    static std::string TextOf(const engine::Ref<engine::InputField>& field);
};
