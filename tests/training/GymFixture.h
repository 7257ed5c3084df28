/*
 * Rebuilds a complete gym for each test and offers helpers to script it and to read back what
 * happened. The constructor works in a fixed order: backend, texts and player values first, then
 * the scene objects, then the master, whose fields are pointed at the objects made before him. A
 * test then scripts server answers on the backend, picks a lesson, lets game time run and reads
 * the results from the master's recorded lines, the backend's calls and the player. The asset
 * texts and the Lang instance outlive a fixture, so the destructor resets both.
 */
#pragma once
// The gym hall as the gym master runs it: the master (who writes down every line he starts and
// whose visibility the test sets), the bag, the mat with one recording exercise per slot, the
// exit door, an alert box, the master's text file as the test writes it, and the server client on
// a scripted backend.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Assets.h"
#include "engine/Text.h"
#include "kit/AlertMessage.h"
#include "kit/Lang.h"
#include "server/CloudHelper.h"
#include "shell/Speak.h"
#include "tests/support/ScriptedBackend.h"
#include "tests/support/ServerRecordFixtures.h"
#include "tests/training/TrainingFixture.h"
#include "training/GymPlace.h"
#include "training/GymSensei.h"
#include "training/PracticeTraining.h"
#include "training/TapTraining.h"
#include "training/PunchingBag.h"

namespace trainingtest {

// Overrides just two methods of the real master, so the lesson and speech logic under test stays
// the game's own.
class RecordingGymSensei : public GymSensei {
public:
    std::vector<std::string> said;
    bool rendered = true;
    bool IsRendered() const override { return rendered; }
    // Notes the line before handing it on, so said holds the lines in the order they were started.
    // Cancelling speech takes nothing out of the list; a test that wants a fresh one clears it.
    void AddSpeakTriggers(Speak& speak, const std::string& msg) override {
        said.push_back(msg);
        GymSensei::AddSpeakTriggers(speak, msg);
    }
};

class GymTest : public TrainingTest {
protected:
    // The lines every test can count on; a test adds its own with WithTexts.
    static std::string DefaultTexts() {
        // No two texts are alike, so a recorded line shows which entry was spoken.
        return Entry("1_SUCCESS_1", "one a") + Entry("1_SUCCESS_2", "one b") + Entry("GENERIC_SUCCESS_1", "good") +
               Entry("GENERIC_SUCCESS_2", "fine") + Entry("GENERIC_FAILURE_1", "fail a") +
               Entry("GENERIC_FAILURE_2", "fail b") + Entry("GENERIC_FAILURE_3", "fail c") +
               Entry("GENERIC_MASTERY_1", "mastered") + Entry("GENERIC_GREETING_1", "hello") +
               Entry("1_FINISHED_1", "finished") + Entry("ADVANCE_LESSON", "next lesson") +
               Entry("ADVANCE_FAILED_1", "advance failed") + Entry("NOT_MAX_POWER", "power up") +
               Entry("EXHAUSTED_1", "tired a") + Entry("EXHAUSTED_2", "tired b");
    }
    // Key and text go in unescaped, so neither may hold characters such as & or < that have a
    // meaning in XML.
    static std::string Entry(const std::string& key, const std::string& text) {
        return "<string name=\"" + key + "\">" + text + "</string>";
    }
    // Replaces the whole language file rather than adding to it, so a test that still needs the
    // usual lines passes DefaultTexts() + Entry(...). Lang is reset after the override so that it
    // does not keep the previous texts.
    static void WithTexts(const std::string& entries) {
        engine::Assets::SetText("language/sensei_training.xml", "<texts><English>" + entries + "</English></texts>");
        Lang::ResetInstance();
    }

    GymTest() {
        // The backend member has an in-class initialiser, which runs before this body, so it
        // already exists here.
        CloudHelper::backend = backend;
        Make("CloudHelper")->AddComponent<CloudHelper>();
        alert = MakeAlert<AlertMessage>();
        WithTexts(DefaultTexts());
        prefabs->speak = SpeechBubble;
        prefabs->smallTrainingVictorySound = victory;

        // The player starts one level short of the target: at level 1 of 2 a success is only
        // praised, and a test sets level 2 to make it finish the lesson.
        player->trainingMode = TrainingMethod::Mode::BOXING_BAG_1;
        player->level = 1;
        player->startedTrainingAtLevel = 1;
        player->gymMeta.targetLevel = 2;
        player->gymMeta.targetPowerLevelMax = engine::Decimal(10);
        player->gymMeta.advanceCost = 50;

        mat = MakeSpot(&matExercise);
        // The names are also the keys for the wiring further down. slots[...] adds a null entry
        // for an unknown key instead of failing, so a name changed here must change there too.
        for (const char* name : {"rubber ball", "blast", "power up", "lift", "balancing", "beam", "slapping", "nap"}) {
            engine::Object* o = Make(name);
            o->SetActive(false);
            slots[name] = o->AddComponent<FakeExercise>();
        }
        // Kept out of slots because this one is a BreakBricksTraining, not a FakeExercise.
        engine::Object* planksObject = Make("Planks");
        planksObject->SetActive(false);
        planks = planksObject->AddComponent<BreakBricksTraining>();

        engine::Object* bagObject = Make("Punching bag");
        bagObject->transform().SetPosition({300, 0, 0});
        for (int i = 0; i < 3; ++i) {
            engine::Object* body = Make("Colour" + std::to_string(i + 1), &bagObject->transform());
            body->AddComponent<engine::Animator>();
            bodies.push_back(body);
        }
        bag = bagObject->AddComponent<PunchingBag>();
        bag->Colour1 = bodies[0];
        bag->Colour2 = bodies[1];
        bag->Colour3 = bodies[2];
        bag->healthBar = Make("Bag health", &bagObject->transform());
        bagObject->SetActive(false);

        engine::Object* exitObject = Make("Gym exit");
        exitObject->transform().SetPosition({-200, 0, 0});
        exitObject->AddComponent<Interactive>();
        exitDoor = exitObject->AddComponent<Door>();

        boulderObject = Make("Boulder");
        boulder = boulderObject->AddComponent<StandInBoulder>();

        masterObject = Make("Gym master");
        masterObject->transform().SetPosition({-50, 0, 0});
        // The sprite, the Interactive and the audio source are put in place before the master
        // component, so they are there whenever it looks for them.
        Make("Sprite", &masterObject->transform())->AddComponent<engine::SpriteRenderer>();
        masterObject->AddComponent<Interactive>();
        masterObject->AddComponent<engine::AudioSource>();
        master = masterObject->AddComponent<RecordingGymSensei>();
        master->trainingMat = mat;
        master->pBag = bag;
        master->boulder = boulder;
        master->gymExitDoor = exitDoor;
        master->rubberBallTraining = slots["rubber ball"];
        master->blastTraining = slots["blast"];
        master->powerUpTraining = slots["power up"];
        master->liftKarlTraining = slots["lift"];
        master->balancingTraining = slots["balancing"];
        master->energyBeamTraining = slots["beam"];
        master->slappingWaterTraining = slots["slapping"];
        master->napTraining = slots["nap"];
        master->planksTraining = planks;
        // The stand-ins as the gym's place builds them; the cave's own comes with the cave.
        gym_place::BuildStandInMasters(scene, *master);
        engine::Object* caveFigure = Make("Shadow master", &masterObject->transform());
        caveFigure->SetActive(false);
        master->shadowKickMasterCave = caveFigure;
        progressPanel = Make("Progress");
        progressPanel->SetActive(false);
        master->gymProgressPanel = progressPanel;
        master->gymProgressText = Make("Progress text", &progressPanel->transform())->AddComponent<engine::Text>();
    }
    ~GymTest() override {
        engine::Assets::ClearOverrides();
        Lang::ResetInstance();
    }

    // A minimal fighter for the boulder's slot.
    class StandInBoulder : public Character {};

    // Rebuilds the gym for the lesson.
    void Lesson(TrainingMethod::Mode mode) {
        // The mode is set first because UpdateState takes no argument. Level, gold and the passed
        // flag are not set here, so a test sets those it depends on itself.
        player->trainingMode = mode;
        master->UpdateState();
    }

    // Copies the bodies in the order in which the backend lists the events. The local vector hides
    // the member of the same name, which holds the bag's figures.
    std::vector<platform::Json> EventsNamed(const std::string& name) const {
        std::vector<platform::Json> bodies;
        for (const auto& e : backend->playerEvents()) {
            if (e.eventName == name) bodies.push_back(e.body);
        }
        return bodies;
    }
    // Counts requests, whether answered or failed, so retries show up: four failed attempts count
    // as 4.
    int CallsOf(const std::string& name) const {
        int n = 0;
        for (const auto& c : backend->functionCalls()) n += c.request.functionName == name ? 1 : 0;
        return n;
    }
    // By default the reply names no skill, as nullptr becomes a JSON null.
    // CompletionReply("BLOCK", 2) names BLOCK and carries a power-up limit of 2.
    static testsupport::ScriptedBackend::Outcome CompletionReply(platform::Json newSkill = nullptr, int limit = 0) {
        return testsupport::ScriptedBackend::Reply(testsupport::Wire(
            {{"newSkill", newSkill}, {"powerUpLimit", limit}, {"flags", platform::Json::array()}, {"storyState", 0}}));
    }

    std::shared_ptr<testsupport::ScriptedBackend> backend = std::make_shared<testsupport::ScriptedBackend>();
    engine::AudioClipPtr victory = engine::MakeAudioClip("victory", 0.2f);
    AlertMessage* alert = nullptr;
    BeginTrainingZone* mat = nullptr;
    FakeExercise* matExercise = nullptr;
    std::map<std::string, FakeExercise*> slots;
    BreakBricksTraining* planks = nullptr;
    std::vector<engine::Object*> bodies;
    PunchingBag* bag = nullptr;
    Door* exitDoor = nullptr;
    engine::Object* boulderObject = nullptr;
    Character* boulder = nullptr;
    engine::Object* masterObject = nullptr;
    RecordingGymSensei* master = nullptr;
    engine::Object* progressPanel = nullptr;
};

}  // namespace trainingtest
