#pragma once
// The offline-progress screen the check-in opens after a long absence: what idle gold, idle
// training and idle patrol would have earned, and a claim of exactly one, which is a second
// check-in naming the choice. Game time stands still while it is open; the check-in waits for it.
//
// A panel whose record the check-in did not bring is locked and its button does nothing (the
// gold panel too); a claim not answered within CLAIM_TIME_LIMIT seconds of real time counts as
// failed. Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Singleton.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "records/OfflineProgress.h"

namespace engine {
class Object;
}

// Who claims offline progress for the screen: the check-in, which runs it again with the choice.
class OfflineClaim {
public:
    virtual ~OfflineClaim() = default;
    virtual void ClaimOfflineProgress(OfflineProgressChoice choice, std::function<void()> then,
                                      std::function<void()> onFailure) = 0;
    static inline OfflineClaim* current = nullptr;
};

class OfflineProgressScreen : public engine::Singleton<OfflineProgressScreen> {
public:
    // `instance` is the scene's screen; empty while none exists.
    static constexpr int IDLE_ACHIEVEMENT_MINUTES = 480;
    static constexpr double CLAIM_TIME_LIMIT = 30;
    static constexpr double TYPING_STEP_SECONDS = 0.09;
    static constexpr int TYPING_STEP_CHARACTERS = 2;
    static constexpr const char* CLAIM_FAILED = "Unable to claim your offline time. Try reopening the game.";
    static const std::vector<std::string> AWAY_MESSAGES;

    // --- Scene references (each may be missing).
    engine::Ref<engine::Object> ui;
    engine::Ref<engine::Text> youWereIdleFor, whatWereYouDoingTop, whatWereYouDoingBottom;
    engine::Ref<engine::Object> loadingCover;
    engine::Ref<engine::Text> goldStage, goldKills, goldGained;
    engine::Ref<engine::Object> goldLock;
    engine::Ref<engine::Text> expLessons, expGold, expPower;
    engine::Ref<engine::Object> expLock;
    engine::Ref<engine::Text> ppStages, ppKills, ppWisdom;
    engine::Ref<engine::Object> ppLock;
    engine::Ref<engine::Object> helpPanel;
    engine::Ref<engine::Text> helpTitle, helpBody;

    // What the open screen offers.
    int minutes = 0;
    std::optional<OfflineGoldProgress> gold;
    std::optional<OfflineTrainingProgress> training;
    std::optional<OfflinePlanetPatrolProgress> planetPatrol;
    bool isOpen = false;
    bool claiming = false;

    // Opens the screen (game time stands still) and waits frame by frame while it is open. Without
    // a screen it ends at once.
    static engine::Routine Show(int minutes, std::optional<OfflineGoldProgress> gold,
                                std::optional<OfflineTrainingProgress> training,
                                std::optional<OfflinePlanetPatrolProgress> planetPatrol);
    // Closes the screen without a claim; game time runs again unless something else holds it.
    void Close();

    void OnClickOfflineGold();
    void OnClickOfflineTraining();
    void OnClickOfflinePlanetPatrol();
    void OnClickGoldHelp();
    void OnClickTrainingHelp();
    void OnClickPlanetPatrolHelp();
    void CloseHelp();

    // The help (title, body) of each panel.
    static std::pair<std::string, std::string> HelpText(OfflineProgressChoice panel);

private:
    void Fill();
    void ChooseMode(OfflineProgressChoice choice);
    void EndClaim(bool failed);
    void ShowHelp(OfflineProgressChoice panel);
    engine::Routine TypeJoke(std::string full);
    engine::Routine ClaimTimeLimit(int claim);

    // Held while open; let go with the screen too.
    engine::TimePause pause_;
    engine::RoutineHandle typing_;
    engine::RoutineHandle limit_;
    int claim_ = 0;
};
