#pragma once
// A scene for the account operations: the server client, a loaded save file, the shared alert,
// the scene utility (for the waits between retries) and an analytics recorder.
#include <memory>
#include <string>

#include "engine/Text.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsRecorder.h"
#include "server/CloudHelper.h"
#include "kit/SaveFile.h"
#include "kit/AlertMessage.h"
#include "shell/Game.h"
#include "tests/support/CloudFixture.h"
#include "tests/support/TempFolder.h"

class AccountsTest : public testsupport::CloudTest {
protected:
    AccountsTest() {
        platform::Analytics::SetDefault(analytics);
        Make("Game")->AddComponent<Game>();
        alert = MakeAlert<AlertMessage>();
        saveFile = Make("SaveFile")->AddComponent<SaveFile>();
        RunFrames(1);
    }
    ~AccountsTest() override {
        platform::Analytics::SetDefault(nullptr);
        engine::Time::SetTimeScale(1);
    }

    // The open alert as "text|button", or empty.
    std::string Shown() const { return alert->IsOpen() ? alert->message->text + "|" + alert->buttonLabel->text : ""; }
    // Presses the alert's button.
    void PressAlertButton() { alert->Close(); }
    std::size_t LoginEvents() const { return analytics->Named(platform::Analytics::LOGIN_EVENT).size(); }
    bool LogMentions(const std::string& secret) const {
        for (const auto& line : log.Lines())
            if (line.text.find(secret) != std::string::npos) return true;
        return false;
    }

    testsupport::TempFolder folder{true};
    std::shared_ptr<platform::AnalyticsRecorder> analytics = std::make_shared<platform::AnalyticsRecorder>();
    AlertMessage* alert = nullptr;
    SaveFile* saveFile = nullptr;
};
