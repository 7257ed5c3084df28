#pragma once
// The game's developer, who sits in the hall with his cat. Walking past, the player hears one of
// his general lines (at most every 45 s of real time); A asks the player to rate the game through
// the store's review flow (a coffee and a burger appear on his desk once it went through), B opens
// the menu on the premium store, X asks about the cat, whose mood changes every one to five
// minutes while he wanders and hops about his spot.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Singleton.h"
#include "kit/SaveFile.h"
#include "platform/ReviewFlow.h"
#include "shell/Interactive.h"
#include "shell/Menu.h"
#include "shell/Speak.h"
#include "shell/TriggerZone.h"

class Vurozod : public engine::Component {
public:
    enum class Mood {
        SLEEPY = 0,
        PLAYFUL = 1,
        PONDEROUS = 2,
        RAMBUNCTIOUS = 3,
        NASTY = 4,
        ENDLESS_SCREAMING = 5,
        SURLY = 6,
        ANTISOCIAL = 7,
        DEMANDING = 8,
        IMPERIOUS = 9,
        KILL_INSECTS = 10,
        GROOM_INCESSANTLY = 11,
    };
    static constexpr int MOOD_COUNT = 12;
    static constexpr int MIN_MOOD_SECONDS = 60;
    static constexpr int MAX_MOOD_SECONDS = 300;  // excluded
    static constexpr float HOP_CHANCE = 25;
    static constexpr int HOPS = 3;

    Mood mood = Mood::SLEEPY;
    float soaringTime = 0.25f;
    float steppingTime = 0.5f;
    float maxWanderDistance = 10;
    // The cat's two poses; exactly one shows.
    engine::Ref<engine::Object> stand;
    engine::Ref<engine::Object> walk;
    float startX = 0;
    // Real time of the next mood change.
    double nextMoodUpdate = 0;

    static std::string MoodName(Mood mood);
    void UpdateMood();
    void SetSoaring(bool soaring);

    engine::Routine DoCatStuff();
    engine::Routine SoarTime(float time);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    // The save file's hook: the mood and the seconds left until it changes.
    void OnSave(SaveFile::Data& record, bool isLoading);
};

class PoorDeveloper : public engine::Singleton<PoorDeveloper, engine::SingletonClaim::ON_START> {
public:
    static constexpr double WALK_PAST_SILENCE = 45;
    static constexpr float CAT_COLLECTIBLE_CHANCE = 4;
    static constexpr float LOGIN_CHECK_SECONDS = 0.5f;
    static constexpr engine::Vec3 SPEAK_OFFSET{39, 24, 0};

    // --- Scene-set.
    engine::Ref<engine::Object> clothedDeveloper;
    engine::Ref<engine::Object> coffee;
    engine::Ref<engine::Object> burger;
    engine::Ref<Vurozod> vurozod;
    engine::Ref<Menu> mainMenu;
    // Makes the store's review flow when one is needed.
    std::function<std::shared_ptr<platform::ReviewFlow>()> makeReviewFlow;

    // --- Run time.
    engine::Ref<TriggerZone> triggerZone;
    engine::Ref<Interactive> interactive;
    bool hasRatedGame = false;
    std::shared_ptr<platform::ReviewFlow> reviewManager;
    std::vector<std::string> generalMessages;
    std::string rateMsg, rateErrorMsg, rateThanksMsg, catMoodMsg;
    std::vector<std::string> catMessages;
    int generalMessageIndex = 0;
    int catMessageIndex = 0;
    Vurozod::Mood lastCatMood = Vurozod::Mood::SLEEPY;
    double nextGeneralSpeak = 0;
    engine::Ref<Speak> currentSpeak;

    // No walk-past line for that many seconds of real time (the combat screen asks it while the
    // player says a master's unlock line).
    void ShutUpForSeconds(float seconds);
    void OnPlayerWalkPast();
    bool IsSpeaking() const { return speakingNow_; }
    void RateGame();
    void GiveTip();
    void CatEnquiry();
    void UpdateSnacks();
    void UpdateInteractiveOptions(bool enabled);

    engine::Routine DoWaitAndRate();
    engine::Routine DoOpenEmporium();
    engine::Routine DoSpeak(std::string msg);

    void Start() override;
    void OnDestroy() override;

    // The save file's hook: the rating, the two line indices and the mood at the last cat line.
    void OnSave(SaveFile::Data& record, bool isLoading);

private:
    engine::Routine ShowWhenLoggedIn();
    // The line at the index of the list, which then moves on (and starts over past the end).
    static std::string NextLine(const std::vector<std::string>& lines, int& index);

    bool speakingNow_ = false;
    TriggerZone::SubscriberId zoneSubscription_ = 0;
    // A master's unlock line keeps him quiet (CombatScreen::onMasterLineSaid).
    engine::Event<float>::Id masterLineListener_ = 0;
};
