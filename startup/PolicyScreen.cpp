/*
 * Leads the player through consent views by comparing three agreed version numbers with three
 * current ones. The save-file subscriber sets it going: OnSaveOrLoad either shows the offline view
 * or goes to the log-in, and the server's answer leads on to MaybeShowPolicies. LoadState fills a
 * view, the toggles feed CanContinue, and ContinuePressed records the agreed version and picks the
 * next view. A failed load is tried again through ShowLoadError and RetryAfter. MaybeShowPolicies
 * and ContinuePressed both finish in HandOver, which acts once.
 */
#include "startup/PolicyScreen.h"

#include <array>

#include "engine/Log.h"
#include "engine/RichText.h"
#include "shell/Game.h"
#include "engine/Scene.h"
#include "platform/Quit.h"
#include "server/CloudHelper.h"
#include "startup/EnableTheseOnStart.h"
#include "kit/AlertMessage.h"
#include "kit/Jukebox.h"

namespace {

constexpr std::array<const char*, 4> CAPTIONS = {"LOADING", "LOADING.", "LOADING..", "LOADING..."};

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (text) text->text = value;
}

}  // namespace

std::string PolicyScreen::StateName(State s) {
    switch (s) {
        case State::NONE: return "NONE";
        case State::OFFLINE_PRIVACY: return "OFFLINE_PRIVACY";
        case State::PRIVACY: return "PRIVACY";
        case State::TERMS: return "TERMS";
        case State::RULES: return "RULES";
    }
    // Reached only by a number outside the enum, which is then logged as that number.
    return std::to_string(static_cast<int>(s));
}

// One pass over the text: the four characters a, backslash, n, b come out as three, with a line
// break in the middle. The bound on i + 1 keeps a backslash at the very end as it is, and one
// before any other character is copied unchanged.
std::string PolicyScreen::WithLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

void PolicyScreen::SetActive(const engine::Ref<engine::Object>& o, bool active) {
    if (o) o->SetActive(active);
}

void PolicyScreen::Awake() {
    engine::Log::Info("PolicyScreen: We're awake.");
    // The consent comes before any fighter: no HUD under it.
    if (Game::instance) Game::instance->HideUI();
    SetText(loadingText, "");
    if (quitButton) {
        // The handler is kept by the button, not by the gate, so it holds a Ref and tests it
        // before the call.
        quitButton->onClick.Add([self = engine::Ref<PolicyScreen>(this)] {
            if (self) self->QuitPressed();
        });
        quitButton->object().SetActive(false);
    }
    // A copy: adding the two checkboxes to allRules itself would make CanContinue ask for them in
    // the rules view too.
    std::vector<engine::Ref<engine::Toggle>> boxes = allRules;
    boxes.push_back(checkboxOne);
    boxes.push_back(checkboxTwo);
    for (const engine::Ref<engine::Toggle>& box : boxes) {
        if (box) box->onValueChanged.Add([self = engine::Ref<PolicyScreen>(this)](bool) {
            if (self) self->RefreshContinueButtons();
        });
    }
    // The listeners above react to changes only, so the first setting is made by hand. The state
    // is still NONE here, which turns both continue buttons off.
    RefreshContinueButtons();
    StartRoutine(LoadingCaption(this));
    SaveFile::Subscribe(SaveFile::Drink(this, &PolicyScreen::OnSaveOrLoad));
    if (Jukebox::instance) Jukebox::instance->Play(Jukebox::Song::STREET_SCUFFLE, false);
}

void PolicyScreen::RefreshContinueButtons() {
    const bool can = CanContinue();
    if (continueButton) continueButton->interactable = can;
    if (rulesContinueButton) rulesContinueButton->interactable = can;
}

// HandOverRoutine unsubscribes as well; this call covers a gate that is destroyed before it gets
// that far. The Drink is built from the same object and method as in Awake, which is how the entry
// is matched.
void PolicyScreen::OnDestroy() { SaveFile::Unsubscribe(SaveFile::Drink(this, &PolicyScreen::OnSaveOrLoad)); }

// Serves both directions: on a save it copies the agreed versions into the record, on a load it
// takes them out and, the first time, chooses where the gate begins.
void PolicyScreen::OnSaveOrLoad(SaveFile::Data& record, bool isLoading) {
    if (!isLoading) {
        record.privacyPolicyAgreed = agreedPrivacyVersion;
        record.termsAgreed = agreedTermsVersion;
        record.rulesAgreed = agreedRulesVersion;
        return;
    }
    engine::Log::Info("PolicyScreen: Loading data from save file.");
    agreedPrivacyVersion = record.privacyPolicyAgreed;
    agreedTermsVersion = record.termsAgreed;
    agreedRulesVersion = record.rulesAgreed;
    // A record read again later (a server copy at log-in) changes the versions, not the view.
    if (state != State::NONE || handingOver_) return;
    // Zero stands for no agreement yet and leads to the offline view. Any other value goes to the
    // log-in first, even an agreed 2 against a built-in 3, because the comparison waits for the
    // server's version.
    if (agreedPrivacyVersion != 0) {
        LogInAndLoadPolicies();
    } else {
        isNewPlayer = true;
        SetActive(loadingDisplay, false);
        LoadState(State::OFFLINE_PRIVACY);
    }
}

void PolicyScreen::LogInAndLoadPolicies() {
    SetActive(loadingDisplay, true);
    // The log-in handles its own failures (the connection alert and "Try Again").
    CloudHelper::TemporaryLogIn([self = engine::Ref<PolicyScreen>(this)] {
        if (self) self->LoadBackendPolicies();
    });
}

void PolicyScreen::LoadBackendPolicies() {
    const engine::Ref<PolicyScreen> self(this);
    CloudHelper::LoadPolicies(
        [self](const std::string& privacy, int privacyVersion, const std::string& terms, int termsVer) {
            if (!self) return;
            self->privacyPolicyText = WithLineBreaks(privacy);
            self->termsText = WithLineBreaks(terms);
            // Replaces the scene's version, so the comparison below is with the server's. A new
            // player who has just agreed to version 3 offline sees the privacy view again if the
            // server answers 4, and skips it if the server answers 3.
            self->privacyPolicyVersion = privacyVersion;
            self->termsVersion = termsVer;
            if (self->quitButton) self->quitButton->object().SetActive(false);
            if (self->errorShown_ && AlertMessage::instance) AlertMessage::instance->Close();
            self->MaybeShowPolicies();
        },
        [self] {
            if (self) self->ShowLoadError();
        });
}

// Called at each failed load. The alert opens once until it is closed, but the quit button and the
// next attempt are set up every time, whether or not an alert could be shown.
void PolicyScreen::ShowLoadError() {
    // One message at a time: the retries would otherwise pile up behind the open one.
    if (!errorShown_ && AlertMessage::instance) {
        errorShown_ = true;
        AlertMessage::instance->ShowMessage(ERROR_MSG, AlertMessage::DEFAULT_BUTTON_LABEL,
                                            [self = engine::Ref<PolicyScreen>(this)] {
                                                if (self) self->errorShown_ = false;
                                            });
    }
    if (quitButton) quitButton->object().SetActive(true);
    // On this screen's own routine, so the retries end when the gate does.
    StopRoutine(retry_);
    // The old handle is stopped first, so at most one attempt is waiting. Closing the alert does
    // not touch this routine: the next try comes after RETRY_SECONDS either way.
    retry_ = StartRoutine(RetryAfter(this, RETRY_SECONDS));
}

// Repeats the policy request alone; the log-in before it is not run again.
engine::Routine PolicyScreen::RetryAfter(engine::Ref<PolicyScreen> self, float seconds) {
    co_await engine::Seconds(seconds);
    if (self) self->LoadBackendPolicies();
}

// The order of the tests is the order of the views, and only the first one behind is shown. With
// agreed versions 3, 0, 2 against 3, 1, 2 the privacy test fails, the terms test holds and the
// terms view opens.
void PolicyScreen::MaybeShowPolicies() {
    SetActive(loadingDisplay, false);
    if (agreedPrivacyVersion < privacyPolicyVersion) {
        LoadState(State::PRIVACY);
    } else if (agreedTermsVersion < termsVersion) {
        LoadState(State::TERMS);
    } else if (agreedRulesVersion < rulesVersion) {
        LoadState(State::RULES);
    } else {
        CloudHelper::LogOut();
        HandOver();
    }
}

void PolicyScreen::LoadState(State newState) {
    engine::Log::Info("PolicyScreen: Loading state " + StateName(newState));
    state = newState;
    SetActive(mainDisplay, true);
    // A tick left from the privacy view would otherwise count as agreement to the terms. Clearing
    // without notifying avoids a refresh halfway through the set-up; the one at the end of this
    // method does the work.
    if (checkboxOne) checkboxOne->SetIsOnWithoutNotify(false);
    if (checkboxTwo) checkboxTwo->SetIsOnWithoutNotify(false);
    if (scrollView) scrollView->SetVerticalNormalizedPosition(1);
    const auto showBoxTwo = [&](bool shown) {
        if (checkboxTwo) checkboxTwo->object().SetActive(shown);
        if (checkboxTwoLabel) checkboxTwoLabel->object().SetActive(shown);
    };
    switch (newState) {
        // The policy text and the upper heading are left alone here: this view runs before any
        // server text exists, so it shows what the scene holds.
        case State::OFFLINE_PRIVACY:
            SetText(topText2, "You must agree to the Privacy Policy in order to continue.");
            SetText(checkboxOneLabel, "I AGREE TO THE PRIVACY POLICY");
            SetText(checkboxTwoLabel, "I AM OVER 13 YEARS OF AGE");
            showBoxTwo(true);
            break;
        case State::PRIVACY:
            // The server's text is shown as written, never as markup.
            SetText(policyText, engine::RichText::Escape(privacyPolicyText));
            SetText(topText1, "PRIVACY POLICY UPDATES");
            SetText(topText2, isNewPlayer ? "A newer Privacy Policy has been found on the server. Very sorry for the "
                                            "double-up."
                                          : "The Privacy Policy has changed. You must agree to the policy in order to "
                                            "continue.");
            SetText(checkboxOneLabel, "I AGREE TO THE PRIVACY POLICY");
            SetText(checkboxTwoLabel, "I AM OVER 13 YEARS OF AGE");
            showBoxTwo(true);
            break;
        case State::TERMS:
            SetText(policyText, engine::RichText::Escape(termsText));
            SetText(topText1, isNewPlayer ? "ALMOST DONE" : "TERMS AND CONDITIONS UPDATED");
            SetText(topText2, isNewPlayer ? "You must agree to the Terms and Conditions in order to continue."
                                          : "The Terms and Conditions have changed. You must agree to the policy in "
                                            "order to continue.");
            SetText(checkboxOneLabel, "I AGREE TO THE TERMS AND CONDITIONS");
            // The terms need a single tick, and CanContinue ignores the second box in this state,
            // so it is hidden with its label.
            showBoxTwo(false);
            break;
        case State::RULES:
            // Undoes the activation at the top of this method: the rules have a display of their
            // own.
            SetActive(mainDisplay, false);
            SetActive(rulesDisplay, true);
            break;
        case State::NONE:
            break;
    }
    RefreshContinueButtons();
}

// Decides from the state which boxes count. A checkbox missing from the scene reads as unticked,
// so a view that needs it cannot be passed.
bool PolicyScreen::CanContinue() const {
    const bool one = checkboxOne && checkboxOne->isOn();
    const bool two = checkboxTwo && checkboxTwo->isOn();
    switch (state) {
        case State::OFFLINE_PRIVACY:
        case State::PRIVACY:
            return one && two;
        case State::TERMS:
            return one;
        case State::RULES:
            // One missing or unticked rule is enough to refuse; an empty list has nothing to tick
            // and passes.
            for (const engine::Ref<engine::Toggle>& rule : allRules)
                if (!rule || !rule->isOn()) return false;
            return true;
        case State::NONE:
            return false;
    }
    return false;
}

void PolicyScreen::ContinuePressed() {
    // Tested again here, so the agreement does not depend on the button's interactable flag alone.
    if (!CanContinue()) return;
    switch (state) {
        case State::OFFLINE_PRIVACY:
            agreedPrivacyVersion = privacyPolicyVersion;
            SetActive(mainDisplay, false);
            SetActive(loadingDisplay, true);
            // With NONE, CanContinue is false, so a second press while the log-in runs records
            // nothing.
            state = State::NONE;
            RefreshContinueButtons();
            LogInAndLoadPolicies();
            return;
        case State::PRIVACY:
            agreedPrivacyVersion = privacyPolicyVersion;
            engine::Log::Info("PolicyScreen: Agreed Privacy Policy version updated to " +
                              std::to_string(agreedPrivacyVersion));
            break;
        case State::TERMS:
            agreedTermsVersion = termsVersion;
            engine::Log::Info("PolicyScreen: Agreed Terms & Conditions version updated to " +
                              std::to_string(agreedTermsVersion));
            break;
        case State::RULES:
            agreedRulesVersion = rulesVersion;
            engine::Log::Info("PolicyScreen: Agreed Rules version updated to " + std::to_string(agreedRulesVersion));
            break;
        case State::NONE:
            return;
    }
    // Privacy needs no test here: the states that reach this point either have just recorded it or
    // come after it in the order.
    if (agreedTermsVersion < termsVersion) {
        LoadState(State::TERMS);
    } else if (agreedRulesVersion < rulesVersion) {
        LoadState(State::RULES);
    } else {
        // The save must come while OnSaveOrLoad is still subscribed, since that is what puts the
        // agreed versions into the record. HandOverRoutine removes the subscription afterwards.
        SaveFile::SaveNow();
        SetActive(mainDisplay, false);
        SetActive(rulesDisplay, false);
        engine::Log::Info("PolicyScreen: Policy screen finished.");
        HandOver();
    }
}

void PolicyScreen::QuitPressed() {
    engine::Log::Info("PolicyScreen: The player quit while the policies could not be loaded.");
    StopRoutine(retry_);
    platform::Quit::Request();
}

void PolicyScreen::HandOver() {
    if (handingOver_) return;
    // Also read by OnSaveOrLoad: the state goes back to NONE on the next line, and without this
    // flag a record loaded during the delay would start the gate again.
    handingOver_ = true;
    state = State::NONE;
    StartRoutine(HandOverRoutine(this));
}

engine::Routine PolicyScreen::HandOverRoutine(engine::Ref<PolicyScreen> self) {
    co_await engine::Seconds(HAND_OVER_DELAY);
    if (auto* next = self->GetComponent<EnableTheseOnStart>()) {
        next->SetEnabled(true);
    } else {
        engine::Log::Error("PolicyScreen: No EnableTheseOnStart to hand over with");
    }
    // Ahead of the delayed destruction, so that no save or load reaches the gate in its last
    // moments.
    SaveFile::Unsubscribe(SaveFile::Drink(self.get(), &PolicyScreen::OnSaveOrLoad));
    self->scene().Destroy(&self->object(), DESTROY_DELAY);
}

engine::Routine PolicyScreen::LoadingCaption(engine::Ref<PolicyScreen> self) {
    std::size_t next = 0;
    // The routine runs on the gate, so it ends when the gate is switched off or goes.
    while (self) {
        if (self->loadingText) self->loadingText->text = CAPTIONS[next];
        // Wraps from 3 back to 0, so the dots grow and start over every four steps, 1.2 seconds at
        // 0.3 seconds a step.
        next = (next + 1) % CAPTIONS.size();
        co_await engine::Seconds(CAPTION_SECONDS);
    }
}
