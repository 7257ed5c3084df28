#pragma once
// The gym master. He owns the gym's furniture and rebuilds it for the player's lesson: which
// exercise is live, who stands there and where, and whether his overlay offers "Next Lesson" (A)
// and "Leave" (B). He comments on the training, finishes a lesson on the server when an exercise
// succeeds at its target (belts, skill, power-up limit) and sells the next lesson for gold.
//
// How an exercise plugs in: it is a TrainingMethod held in one of the slots below (the place
// builder fills them); the gym master puts it on the mat for its lesson. After each session or hit
// it reports the outcome with TrainingSuccess or TrainingFail on GymSensei::instance. The master
// decides whether the success passes the lesson (level at the lesson's target, or
// finishOnFirstSuccess) and what is said.
#include <functional>
#include <optional>
#include <string>

#include "engine/AssetCatalog.h"
#include "engine/Collider2D.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Singleton.h"
#include "engine/Text.h"
#include "kit/BigNumber.h"
#include "kit/SaveFile.h"
#include "records/Skills.h"
#include "records/Story.h"
#include "shell/Door.h"
#include "shell/TriggerZone.h"
#include "training/BeginTrainingZone.h"
#include "training/Sensei.h"
#include "training/TrainingMethod.h"

class Character;
class PunchingBag;
class BreakBricksTraining;

class GymSensei : public engine::Singleton<GymSensei, engine::SingletonClaim::ON_WAKE, Sensei> {
public:
    enum class MasterMode { SENSEI = 0, WAVE = 1, FANG = 2, GUT = 3, SHADOW = 4 };
    enum class DelayedSpeech { NONE = 0, SUCCESS = 1, FAILURE = 2 };
    using Mode = TrainingMethod::Mode;

    static constexpr const char* NEXT_LESSON_LABEL = "Next Lesson";
    static constexpr const char* LEAVE_LABEL = "Leave";
    // Generic reactions are at most one per this many seconds of game time.
    static constexpr float GENERIC_SPEECH_GAP = 20;
    static constexpr float BAG_POWER_SHARE = 0.8f;
    static constexpr float GREETING_DELAY = 1.8f;
    static constexpr float EARLY_FINISH_SECONDS = 18;
    static constexpr float CAUGHT_ON_THE_WAY_OUT_SECONDS = 250;
    static constexpr int AUTOMATIC_COMPLETION_RETRIES = 3;
    static constexpr float COMPLETION_RETRY_DELAY = 0.3f;
    static constexpr const char* COMPLETION_ERROR =
        "Error completing training. Please check your Internet connection and restart game if issue persists.";
    static constexpr const char* TRY_AGAIN_LABEL = "Try Again";
    static constexpr engine::Vec2 UNDERWATER_COLLIDER_OFFSET{22, -26};
    static constexpr float EXHAUSTION_STAMINA = 10;
    static constexpr float EXHAUSTION_AFTER_WELCOME = 30;
    static constexpr float NOT_MAX_POWER_SHARE = 0.95f;

    // --- Scene: the way out, the area gyms and where he stands in each.
    engine::Ref<Door> gymExitDoor;
    engine::Ref<engine::Object> beachGym, snowGym, tomatoFieldsGym, caveGym;
    engine::Ref<engine::Object> beachGymSenseiAnchor, snowGymSenseiAnchor, tomatoFieldsGymSenseiAnchor,
        caveGymSenseiAnchor;
    // --- Scene: the furniture and the exercises (empty slots are skipped).
    engine::Ref<PunchingBag> pBag;
    engine::Ref<Character> boulder;
    engine::Ref<BeginTrainingZone> trainingMat, slapWaterTrainingZone;
    engine::Ref<TrainingMethod> rubberBallTraining, blastTraining, powerUpTraining, liftKarlTraining,
        balancingTraining, energyBeamTraining, slappingWaterTraining, napTraining;
    engine::Ref<BreakBricksTraining> planksTraining;
    // The figures of the masters who stand in for him in later lessons.
    engine::Ref<engine::Object> waveFistMaster, gutBlenderMaster, gutBlenderMasterSnow, thousandFangMaster,
        shadowKickMaster, shadowKickMasterCave;
    // The price tag beside "Next Lesson", and the lesson's progress display.
    engine::Ref<engine::Object> cost;
    engine::Ref<engine::Text> buildCostLabel;
    engine::Ref<engine::Object> gymProgressPanel;
    engine::Ref<engine::Text> gymProgressText;
    // The speech bubble he talks in; the registry's tall bubble (or its ordinary one) when empty.
    engine::Template bubbleTemplate;
    engine::SpritePtr pukeSprite;
    engine::AudioClipPtr pukeSound;

    // --- State.
    bool hasWarnedAboutExhaustion = false;
    // Which line of each list he says next (saved; a meditation starts them all over).
    int genericGreetingIndex = 0;
    int genericSuccessIndex = 0;
    int specificSuccessIndex = 0;
    int genericMasteryIndex = 0;
    int genericFailureIndex = 0;
    int specificFailureIndex = 0;
    double lastGenericSpeechTime = 0;  // game time
    double earlyFinishTime = 0;        // real time since start-up; 0 = none
    MasterMode masterMode = MasterMode::SENSEI;
    double welcomeSpeechEndedAt = 0;  // game time
    bool hasGivenInitialWelcomeSpeech = false;
    engine::Vec3 originalPosition{};
    bool isInMiddleOfTrainingFinishedSpeech = false;
    // The player's level when he entered the gym or his levels were last reported; 0 while he never
    // entered.
    int levelOnEnteringGym = 0;
    engine::Ref<engine::BoxCollider2D> interactiveCollider;
    engine::Vec2 defaultInteractiveColliderOffset{};
    DelayedSpeech delayedSpeech = DelayedSpeech::NONE;
    engine::Ref<TriggerZone> triggerZone;
    SenseiState currentSenseiState = SenseiState::NOT_MET;
    Mode loadedTrainingMode = Mode::BOXING_BAG_1;
    bool isLeavingForNecromancerNap = false;
    // How often the gym was rebuilt.
    int stateUpdates = 0;

    // The gym master moves the hall sensei on in the story (the hub's sensei hears this and
    // loads the state).
    static engine::Event<SenseiState> onSenseiStateChosen;

    // ===== Set-up =================================================================================
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;

    // Rebuilds the gym for the player's lesson.
    void UpdateState();
    void LoadSenseiState(SenseiState state);
    void OnEnterGym();
    // The fifth lesson passed and never advanced (the nap's free advance failed, or the game
    // stopped before it): the master moves the player on now, at the next chance, as he leaves for
    // his nap (or only the advance, when he is away already). Whether it started.
    bool AdvanceMissedNapLesson();
    void OnExitGym();
    void LeaveGym();
    // Reports the levels gained since entering the gym (one event, each level once).
    void FlushLevelUpsEvent();
    void ToggleAdvanceGymOption(bool show);
    bool IsUpgradeEnabled() const;
    void OnZoneUpdate(bool isZoneActive);
    void SwapMasterMode(MasterMode newMode);
    void EnableBoxingBag(int colour);
    void EnableTrainingMat(TrainingMethod* method);
    void EnableSlapWaterTrainingZone(TrainingMethod* method);
    void SetPosition();
    static bool IsAreaGymLesson(Mode mode);

    // ===== Speech =================================================================================
    using IndexSetter = std::function<void(int)>;
    void SmartSpeech(const std::string& key, int specificIndex, IndexSetter specificIndexSetter, int genericIndex,
                     IndexSetter genericIndexSetter);
    void GenericSpeech(const std::string& key, int genericIndex, IndexSetter genericIndexSetter);
    std::optional<std::string> GetNextMessage(const std::string& key, int index, const IndexSetter& indexSetter,
                                              bool allowLooping) const;
    engine::Routine DoGenericSpeech(std::string msg);
    engine::Routine DoGreetingOnEnterGym();
    engine::Routine GiveTrainingWelcomeSpeech();
    engine::Routine GiveUpgradeFailedSpeech();
    engine::Routine GiveTrainingFinishedSpeech(bool isEarlyFinish);
    // The master is on screen (only the left edge counts).
    virtual bool IsRendered() const;
    void UpdateSpeakPosition();
    void Vomit();
    void FacePlayer() override;
    VoiceManager::VoiceType GetVoiceType() override;
    Speak* CreateSpeak(bool skippable) override;
    void AddSpeakTriggers(Speak& speak, const std::string& msg) override;
    // His A is "Next Lesson", not a talk.
    void UpdateTalkOption() override {}
    // The lines of a list in key order.
    std::vector<std::string> Keys(const std::string& prefix) const;

    // ===== Lessons ================================================================================
    void TrainingSuccess();
    void TrainingFail();
    void UpdateEarlyFinishTime(float seconds);
    void AdvanceLesson();
    // 0 to 100: the lesson's progress as shown (a whole number on screen; at most 99 until passed).
    static float GymProgress(bool passed, int level, int startedAtLevel, int targetLevel);
    void UpdateGymProgressText();
    // A completion is being asked of the server (from the first attempt until its reply).
    bool IsCompletionInFlight() const { return completionInFlight_; }
    int completionAttempts() const { return completionTries_; }

private:
    void OnSaveFile(SaveFile::Data& record, bool isLoading);
    bool PassesLesson() const;
    void DoTrainingFinished();
    void TryComplete(int completion);
    void ShowCompletionAlert(int completion);
    engine::Routine OnTrainingFinish(std::optional<CharacterSkill> skill, int powerUpLimit);
    engine::Routine DoLeavingForNecromancerNap();
    engine::Routine DoAdvanceLesson();
    void RefreshCostLabel();
    void ChooseSenseiState(SenseiState state);
    void ReZoneIfInside();
    void PlacePlayerForLesson();
    void ExhaustionWarning();
    void ReleaseDelayedSpeech();
    engine::Vec3 MasterFigureOffset() const;

    engine::Event<>::Id pausedListener_ = 0, focusLostListener_ = 0;
    TriggerZone::SubscriberId zoneSubscription_ = 0;
    engine::RoutineHandle finishRoutine_, napRoutine_, advanceRoutine_, greetingRoutine_;
    // One completion at a time: its number, whether a call of it is out, the attempts made, and
    // whether its reply was applied (a later reply of the same completion changes nothing).
    int completion_ = 0;
    bool completionInFlight_ = false;
    bool completionApplied_ = true;
    int completionTries_ = 0;
};
