// The consent gate on the built scene: which view a record's agreed versions get against the
// server's, the continue guards of each view, the retries while the policies cannot be loaded,
// and the server's texts shown as plain text.
#include "engine/RichText.h"
#include "tests/scene/StartupFixture.h"

namespace {

using State = PolicyScreen::State;

// Agreed goes before StartAt in the tests below: the gate compares the saved record with the
// server's answer once the scene runs, so the record has to be on disk by then. Tests of a
// first-time player leave Agreed out.
class ConsentGate : public StartupTest {
protected:
    void Agreed(int privacy, int terms, int rules) {
        SaveFile::Data record;
        record.privacyPolicyAgreed = privacy;
        record.termsAgreed = terms;
        record.rulesAgreed = rules;
        WriteRecord(record);
    }
};

// The first three numbers are what the record holds, the last two what the server reports. There
// is no server number for the rules. The heading and sub-heading are compared for the PRIVACY and
// TERMS rows and stay empty in the others, which show no policy view.
struct DecideRow {
    int agreedPrivacy, agreedTerms, agreedRules, serverPrivacy, serverTerms;
    State shown;  // NONE: handed over to the start screen
    const char* heading;
    const char* subHeading;
};

TEST_F(ConsentGate, AReturningPlayerSeesOnlyWhatIsNewerThanWhatWasAgreed) {
    // Terms 0 against 1 open the terms, and privacy 3 against 4 opens the privacy policy. Rules 0
    // open the rules even though both server versions match. The last row is behind on all three
    // and shows that privacy comes first.
    const DecideRow rows[] = {
        {3, 1, 2, 3, 1, State::NONE, "", ""},
        {3, 0, 2, 3, 1, State::TERMS, "TERMS AND CONDITIONS UPDATED",
         "The Terms and Conditions have changed. You must agree to the policy in order to continue."},
        {3, 1, 0, 3, 1, State::RULES, "", ""},
        {3, 1, 2, 4, 1, State::PRIVACY, "PRIVACY POLICY UPDATES",
         "The Privacy Policy has changed. You must agree to the policy in order to continue."},
        {3, 0, 0, 4, 5, State::PRIVACY, "PRIVACY POLICY UPDATES",
         "The Privacy Policy has changed. You must agree to the policy in order to continue."},
    };
    // Each row gets its own folder, backend, scene and host, so that nothing a previous row agreed
    // to or requested can decide this one. The fixture's backend is switched to the row's before
    // Policies is called, and the same one is given to BuildScene.
    for (const DecideRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.agreedPrivacy << row.agreedTerms << row.agreedRules << " vs "
                                        << row.serverPrivacy << row.serverTerms);
        testsupport::TempFolder rowFolder{true};
        auto rowBackend = std::make_shared<ScriptedBackend>();
        backend = rowBackend;
        backend->Answer("CheckIn", ScriptedBackend::Reply(platform::Json{{"version", 42117}}));
        {
            SaveFile::Data record;
            record.privacyPolicyAgreed = row.agreedPrivacy;
            record.termsAgreed = row.agreedTerms;
            record.rulesAgreed = row.agreedRules;
            // The stream is a temporary, so it is closed and its bytes are written at the end of
            // this statement, before the scene is built.
            std::ofstream(rowFolder / SaveFile::SAVE_FILE_NAME, std::ios::binary) << SaveFile::WriteRecord(record);
        }
        Policies(row.serverPrivacy, row.serverTerms);
        engine::Scene rowScene;
        engine::HeadlessHost rowHost(rowScene);
        SceneOptions options;
        options.backend = backend;
        {
            engine::Scene::BuildScope build(rowScene);
            BuildScene(rowScene, options);
            // Switched off inside the build scope, before the first frame, so that the logo does
            // not lead in to the gate. The test opens the gate itself after one frame.
            rowScene.FindObject("Logo screen")->SetActive(false);
        }
        rowHost.RunFrames(1);
        rowScene.FindObject("Consent gate")->SetActive(true);
        rowHost.RunFrames(10);
        engine::Object* gateObject = rowScene.FindObject("Consent gate");
        // With nothing to agree to, the gate hands over and is removed, so it is looked up again
        // after the extra second. The pointer taken above is not used here, and the continue skips
        // the check that the gate exists.
        if (row.shown == State::NONE) {
            rowHost.RunSeconds(1);
            EXPECT_TRUE(rowScene.FindObject("Start screen")->activeInHierarchy());
            EXPECT_EQ(rowScene.FindObject("Consent gate"), nullptr) << "the gate is gone";
            EXPECT_GE(backend->forgetCount(), 1) << "the visitor log-in is forgotten";
            continue;
        }
        ASSERT_NE(gateObject, nullptr);
        auto* gate = gateObject->GetComponent<PolicyScreen>();
        EXPECT_EQ(gate->state, row.shown);
        EXPECT_FALSE(gate->isNewPlayer);
        if (row.shown == State::RULES) {
            EXPECT_TRUE(rowScene.FindObject("Rules view")->activeInHierarchy());
            EXPECT_FALSE(rowScene.FindObject("Policy view")->activeInHierarchy());
        } else {
            EXPECT_EQ(gate->topText1->text, row.heading);
            EXPECT_EQ(gate->topText2->text, row.subHeading);
            // The second box belongs to the privacy policy; the terms are agreed to with one box.
            EXPECT_EQ(gate->checkboxTwo->object().activeSelf(), row.shown == State::PRIVACY);
        }
        EXPECT_FALSE(rowScene.FindObject("Start screen")->activeInHierarchy());
    }
}

// The path is built-in policy, server check, terms, rules, start screen. The server's privacy
// version equals the 3 just agreed to, so the PRIVACY view is skipped. With version 4 on the
// server it would come next, as the following test shows.
TEST_F(ConsentGate, AFirstTimePlayerAgreesToTheBuiltInPolicyBeforeAnyServerContact) {
    Policies(3, 1);
    StartAt("Consent gate");
    EXPECT_EQ(Gate()->state, State::OFFLINE_PRIVACY);
    EXPECT_TRUE(Gate()->isNewPlayer);
    EXPECT_EQ(Requests("GetTitleData"), 0u);
    EXPECT_NE(Gate()->policyText->text.find("data folder"), std::string::npos) << "the built-in policy is shown";

    // Only the agreement box: nothing happens.
    Tick("Agree box");
    Press("Agree continue");
    EXPECT_EQ(Gate()->state, State::OFFLINE_PRIVACY);
    EXPECT_EQ(Requests("GetTitleData"), 0u);

    Tick("Age box");
    Press("Agree continue");
    RunFrames(5);
    EXPECT_EQ(Gate()->agreedPrivacyVersion, 3);
    EXPECT_EQ(Gate()->state, State::TERMS) << "the server's version 3 is the one agreed to";
    EXPECT_EQ(Text("Heading"), "ALMOST DONE");
    EXPECT_FALSE(Named<engine::Toggle>("Agree box")->isOn()) << "the boxes start unticked";

    // The terms need box one only; the rules every rule.
    Tick("Agree box");
    Press("Agree continue");
    EXPECT_EQ(Gate()->state, State::RULES);
    Tick("Rule 1");
    Tick("Rule 2");
    Press("Rules continue");
    EXPECT_EQ(Gate()->state, State::RULES) << "one rule unticked";
    Tick("Rule 3");
    Press("Rules continue");
    RunSeconds(1);
    EXPECT_TRUE(Shown("Start screen"));
    // The agreement is read back from the file, which shows that it was saved and not merely held
    // by the gate. Privacy 3 and terms 1 are the numbers given to Policies; the rules version 2
    // does not come from there.
    SaveFile::Data stored;
    std::ifstream in(folder / SaveFile::SAVE_FILE_NAME, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_TRUE(SaveFile::ReadRecord(bytes, stored, nullptr));
    EXPECT_EQ(stored.privacyPolicyAgreed, 3);
    EXPECT_EQ(stored.termsAgreed, 1);
    EXPECT_EQ(stored.rulesAgreed, 2);
}

// Agreeing to the built-in policy counts as version 3, so the server's 4 is newer and has to be
// agreed to as well. The heading is the one a returning player gets, but the sub-heading differs,
// since this player has just agreed to a policy a moment ago.
TEST_F(ConsentGate, ANewerServerPolicyIsShownToTheFirstTimePlayerAsTheNewerOne) {
    Policies(4, 1);
    StartAt("Consent gate");
    Tick("Agree box");
    Tick("Age box");
    Press("Agree continue");
    RunFrames(5);
    EXPECT_EQ(Gate()->state, State::PRIVACY);
    EXPECT_EQ(Text("Heading"), "PRIVACY POLICY UPDATES");
    EXPECT_EQ(Text("Sub-heading"), "A newer Privacy Policy has been found on the server. Very sorry for the double-up.");
    Tick("Agree box");
    Press("Agree continue");
    EXPECT_EQ(Gate()->state, State::PRIVACY) << "the age box is needed too";
    Tick("Agree box");
    Tick("Age box");
    Press("Agree continue");
    EXPECT_EQ(Gate()->agreedPrivacyVersion, 4);
    EXPECT_EQ(Gate()->state, State::TERMS);
}

TEST_F(ConsentGate, ServerTextsShowLineBreaksAndNeverMarkup) {
    Agreed(3, 1, 2);
    // The doubled backslash puts a backslash and the letter n into the server's text, not a line
    // break. The gate has to turn those two characters into a real one, while the tags must come
    // out as readable characters.
    Policies(4, 1, "Line one\\nLine <b>two</b>");
    StartAt("Consent gate");
    RunFrames(5);
    ASSERT_EQ(Gate()->state, State::PRIVACY);
    EXPECT_EQ(Gate()->policyText->VisibleText(), "Line one\nLine " + engine::RichText::Escape("<b>two</b>"));
    // The visible text alone would not show whether the tag took effect, so the runs are checked
    // for bold too.
    for (const auto& run : Gate()->policyText->Runs()) EXPECT_FALSE(run.bold) << run.text;
}

TEST_F(ConsentGate, APolicyLoadErrorRetriesWhileTheGateIsOpenAndOffersAWayOut) {
    Agreed(3, 1, 2);
    backend->AnswerOperation("GetTitleData",
                             ScriptedBackend::HttpFailure(503, "Service Unavailable", "down"));
    StartAt("Consent gate");
    RunFrames(5);
    EXPECT_EQ(AlertText(), PolicyScreen::ERROR_MSG);
    EXPECT_TRUE(Shown("Quit button")) << "a way out while nothing loads";
    EXPECT_EQ(Requests("GetTitleData"), 1u);
    CloseAlert();
    // The two waits lie on either side of the 4 s: after 3.8 s there is still one request, and
    // after 4.2 s there are two. The second failure brings the message back although it had been
    // closed.
    RunSeconds(3.8);
    EXPECT_EQ(Requests("GetTitleData"), 1u) << "the retry waits its 4 s";
    RunSeconds(0.4);
    EXPECT_EQ(Requests("GetTitleData"), 2u);
    EXPECT_EQ(AlertText(), PolicyScreen::ERROR_MSG);

    // Loading at last closes the message and goes on.
    Policies(3, 1);
    CloseAlert();
    RunSeconds(4.2);
    EXPECT_EQ(Requests("GetTitleData"), 3u);
    RunSeconds(1);
    EXPECT_EQ(AlertText(), "");
    EXPECT_TRUE(Shown("Start screen"));
}

TEST_F(ConsentGate, TheRetriesEndWithTheGateAndTheQuitButtonQuits) {
    Agreed(3, 1, 2);
    backend->AnswerOperation("GetTitleData",
                             ScriptedBackend::HttpFailure(503, "Service Unavailable", "down"));
    StartAt("Consent gate");
    RunFrames(5);
    CloseAlert();
    // The quit request is static state that outlives the scene. It is cleared here so that an
    // earlier request cannot pass the check, and again at the end so that this one does not reach
    // a later test.
    platform::Quit::Reset();
    Press("Quit button");
    EXPECT_TRUE(platform::Quit::WasRequested());
    scene.FindObject("Consent gate")->SetActive(false);
    // Ten seconds would hold two more retries at 4 s each, so a count still at one shows that the
    // closed gate has stopped asking.
    RunSeconds(10);
    EXPECT_EQ(Requests("GetTitleData"), 1u);
    platform::Quit::Reset();
}

}  // namespace
