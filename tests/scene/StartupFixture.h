/*
 * Starts the built scene at a chosen screen, with a scripted backend, a recording analytics sink
 * and a folder for the save file. The constructor scripts the check-in reply before a test does
 * anything. A test then writes its save record and scripts the policy texts it needs, and calls
 * StartAt, which builds the scene and runs its first frames, so whatever the screens read on
 * starting has to be in place by then. After that the test finds objects by name to press, tick
 * and read them.
 */
#pragma once
// The built scene on a scripted backend with a data folder of its own, started at one of the
// start-up screens with a save record written beforehand.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/Button.h"
#include "engine/InputField.h"
#include "engine/Toggle.h"
#include "engine/Time.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsRecorder.h"
#include "platform/Quit.h"
#include "scene/SceneBuilder.h"
#include "server/CloudHelper.h"
#include "startup/PolicyScreen.h"
#include "startup/SplashScreen.h"
#include "kit/AlertMessage.h"
#include "kit/SaveFile.h"
#include "shell/ConfirmationPopup.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/ScriptedBackend.h"
#include "tests/support/ServerRecordFixtures.h"
#include "tests/support/TempFolder.h"

class StartupTest : public testsupport::SceneTest {
protected:
    using ScriptedBackend = testsupport::ScriptedBackend;

    // Members are initialised before this body runs, so analytics and backend already exist here
    // although they are declared at the end of the class.
    StartupTest() {
        platform::Analytics::SetDefault(analytics);
        // A new account: the server's record has no name yet.
        platform::Json newcomer = testsupport::PlayerJson();
        newcomer["name"] = nullptr;
        backend->Answer("CheckIn", ScriptedBackend::Reply(testsupport::CheckInReplyJson(newcomer)));
    }
    ~StartupTest() override {
        // The default recorder and the time scale are static state that outlives the fixture;
        // without this the next test would inherit them.
        platform::Analytics::SetDefault(nullptr);
        engine::Time::SetTimeScale(1);
    }

    void WriteRecord(const SaveFile::Data& record) {
        // The unnamed stream is destroyed at the end of the statement, so the record is flushed
        // and closed before a scene can read it.
        std::ofstream(folder / SaveFile::SAVE_FILE_NAME, std::ios::binary) << SaveFile::WriteRecord(record);
    }
    void Policies(int privacyVersion, int termsVersion, const std::string& privacy = "Privacy",
                  const std::string& terms = "Terms") {
        platform::TitleDataResult data;
        data.data = {{"privacyPolicy", privacy},
                     {"privacyVersion", std::to_string(privacyVersion)},
                     {"termsPolicy", terms},
                     {"termsVersion", std::to_string(termsVersion)}};
        backend->AnswerOperation("GetTitleData", ScriptedBackend::Succeeds(data));
    }
    // Builds the scene and starts it at the named screen (the ones before it are gone), on the
    // scripted backend unless another is given.
    void StartAt(const char* screen, std::shared_ptr<platform::BackendClient> other = nullptr) {
        SceneOptions options;
        options.backend = other ? other : backend;
        BuildScene(scene, options);
        // Switched off before the first frame runs, so the normal start-up sequence does not
        // compete with the screen the test asks for.
        scene.FindObject("Logo screen")->SetActive(false);
        CloseBuild();
        RunFrames(1);
        scene.FindObject(screen)->SetActive(true);
        RunFrames(2);
    }
    // Gives null when the object or the component is missing. Tick, Press and Text use the result
    // directly, so their names must exist in the scene with that component.
    template <typename T>
    T* Named(const char* name) const {
        engine::Object* o = scene.FindObject(name);
        return o ? o->GetComponent<T>() : nullptr;
    }
    bool Shown(const char* name) const {
        engine::Object* o = scene.FindObject(name);
        return o && o->activeInHierarchy();
    }
    void Tick(const char* name, bool on = true) { Named<engine::Toggle>(name)->SetIsOn(on); }
    void Press(const char* name) {
        // A failed ASSERT leaves this helper but not the test that called it. It also keeps a
        // missing object from being dereferenced on the next line.
        ASSERT_TRUE(Shown(name)) << name << " is not shown";
        Named<engine::Button>(name)->Click();
        RunFrames(2);
    }
    std::string AlertText() const {
        // A closed alert reads as empty text, just like a missing one.
        return AlertMessage::instance && AlertMessage::instance->IsOpen() ? AlertMessage::instance->message->text : "";
    }
    void CloseAlert() {
        AlertMessage::instance->Close();
        RunFrames(2);
    }
    PolicyScreen* Gate() const { return Named<PolicyScreen>("Consent gate"); }
    SplashScreen* Start() const { return Named<SplashScreen>("Start screen"); }
    std::string Text(const char* name) const { return Named<engine::Text>(name)->text; }
    std::size_t Requests(const std::string& operation) { return backend->operationRequests(operation).size(); }
    bool Logged(const std::string& text) const {
        for (const auto& line : log.Lines())
            if (line.text.find(text) != std::string::npos) return true;
        return false;
    }

    testsupport::TempFolder folder{true};
    std::shared_ptr<ScriptedBackend> backend = std::make_shared<ScriptedBackend>();
    std::shared_ptr<platform::AnalyticsRecorder> analytics = std::make_shared<platform::AnalyticsRecorder>();
};
