#pragma once
// The consent gate: the second screen of every start. It makes sure the player has agreed to the
// current privacy policy (with the age confirmation), the current terms and the current rules.
// A first-time player first agrees to the policy built into the game, before any server contact;
// then (and at every later start) the gate reads the policy texts and versions from the server
// through the shared visitor account and shows only what is newer than what was agreed to. When
// all is agreed it hands over to the start screen through its EnableTheseOnStart.
//
// Texts from the server are shown as plain text. While the policies cannot be loaded it retries
// every RETRY_SECONDS of game time, for as long as the gate is open, and offers a way out (quit).
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/ScrollView.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "kit/SaveFile.h"

class PolicyScreen : public engine::Component {
public:
    enum class State { NONE = 0, OFFLINE_PRIVACY = 1, PRIVACY = 2, TERMS = 3, RULES = 4 };

    static inline const std::string ERROR_MSG =
        "Unable to connect with server. Please check your Internet connection. I will automatically try again in a "
        "few seconds. If the issue persists, try completely closing and restarting the game.";
    static constexpr float RETRY_SECONDS = 4;
    static constexpr float CAPTION_SECONDS = 0.3f;
    static constexpr float HAND_OVER_DELAY = 0.2f;
    static constexpr float DESTROY_DELAY = 0.1f;

    // --- Scene-set.
    engine::Ref<engine::Object> loadingDisplay, mainDisplay, rulesDisplay;
    engine::Ref<engine::Text> topText1, topText2;
    engine::Ref<engine::Text> loadingText;
    engine::Ref<engine::ScrollView> scrollView;
    // Holds the built-in privacy policy until a server text replaces it.
    engine::Ref<engine::Text> policyText;
    engine::Ref<engine::Toggle> checkboxOne, checkboxTwo;
    engine::Ref<engine::Text> checkboxOneLabel, checkboxTwoLabel;
    std::vector<engine::Ref<engine::Toggle>> allRules;
    // The way out while the policies cannot be loaded: shown after the first failure; quits.
    engine::Ref<engine::Button> quitButton;
    // The continue buttons of the policy and rules views: pressable only while what the view
    // asks for is ticked, so they look it. May be empty.
    engine::Ref<engine::Button> continueButton, rulesContinueButton;

    // --- Versions and texts. The scene sets the built-in policy's version and the rules' version.
    std::string privacyPolicyText, termsText;
    int privacyPolicyVersion = 3;
    int termsVersion = 0;
    int rulesVersion = 2;
    // Agreed versions, kept in the save record.
    int agreedPrivacyVersion = 0, agreedTermsVersion = 0, agreedRulesVersion = 0;
    State state = State::NONE;
    // No privacy policy had ever been agreed at this start.
    bool isNewPlayer = false;

    void Awake() override;
    void OnDestroy() override;

    // Bound to the continue buttons of the policy and rules views.
    void ContinuePressed();
    // The view's boxes are ticked as its state asks: continuing would agree.
    bool CanContinue() const;
    // The save-file subscriber.
    void OnSaveOrLoad(SaveFile::Data& record, bool isLoading);
    // Reads the policies (after the visitor log-in); on a failure shows ERROR_MSG and tries again.
    void LoadBackendPolicies();
    // Shows the first view whose agreed version is behind, or hands over when none is.
    void MaybeShowPolicies();
    void LoadState(State newState);
    // Quits the game (the way out while the policies cannot be loaded).
    void QuitPressed();

    static std::string StateName(State s);
    // A server text as it is shown: every two-character "\n" becomes a line break.
    static std::string WithLineBreaks(const std::string& text);

private:
    void LogInAndLoadPolicies();
    void ShowLoadError();
    void HandOver();
    static engine::Routine LoadingCaption(engine::Ref<PolicyScreen> self);
    static engine::Routine RetryAfter(engine::Ref<PolicyScreen> self, float seconds);
    static engine::Routine HandOverRoutine(engine::Ref<PolicyScreen> self);
    void SetActive(const engine::Ref<engine::Object>& o, bool active);
    // The continue buttons follow CanContinue: at every tick and every view shown.
    void RefreshContinueButtons();

    bool errorShown_ = false;
    bool handingOver_ = false;
    engine::RoutineHandle retry_;
};
