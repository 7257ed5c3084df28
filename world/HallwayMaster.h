#pragma once
// The four technique masters of the hall's hallway. Each shows up once the story has reached his
// point, gives counsel on A (the lesson's line, the story's line, a generic line, in turn), and
// when the player has passed the lesson before his own, sells the next lesson for gold on B
// ("Train Me"): he then walks into the gym, stays away 15 s and walks back to his spot.
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "fighters/Paperdoll.h"
#include "kit/SaveFile.h"
#include "kit/VoiceManager.h"
#include "records/Lessons.h"
#include "records/Story.h"
#include "shell/Interactive.h"
#include "shell/Speak.h"
#include "shell/TriggerZone.h"

class ItemLevitate;

class HallwayMaster : public Paperdoll {
public:
    enum class MasterType { WAVE_FIST = 0, GUT_BLENDER = 1, THOUSAND_FANG = 2, SHADOW_KEEPER = 3 };
    static constexpr int IDLE_SORT_ORDER = 3;
    static constexpr int WALKING_BACK_SORT_ORDER = 4;
    static constexpr int WALKING_TO_GYM_SORT_ORDER = 5;
    static constexpr float WALK_SPEED = 20;
    static constexpr float AWAY_SECONDS = 15;
    static constexpr float WFM_COLLECTIBLE_CHANCE = 6;
    static constexpr int MASTER_COUNT = 4;
    static inline const std::string TRAIN_ME_LABEL = "Train Me";

    // The masters in the order they started.
    static inline std::vector<HallwayMaster*> allMasters;

    // --- Scene-set.
    MasterType masterType = MasterType::WAVE_FIST;
    // The first story state in which he is present.
    StoryState appearTime = StoryState::EARLY;
    // His lessons; the first is the one he sells.
    std::vector<TrainingMode> myTrainingModes;
    std::string idleAnimation = "Idle";
    int idleStopFrame = -1;
    engine::Ref<engine::Object> cost;
    engine::Ref<engine::Text> buildCostLabel;
    // The floating effect he switches off while he walks (taken before it detaches itself).
    engine::Ref<ItemLevitate> levitation;

    // --- Run time.
    engine::Ref<Interactive> interactive;
    engine::Ref<TriggerZone> triggerZone;
    bool isStartingUp = true;
    bool isHiding = false;
    bool isWalking = false;
    engine::Vec3 startPos;
    bool faceRightIdle = true;
    engine::Ref<Speak> speak;
    std::string lastSpokenTrainingKey;
    std::string lastSpokenStoryKey;
    bool hasGivenFinalCounselBeforeGeneral = false;
    // The wave-fist master's last lines heard (saved).
    std::string wfmLastTrainingSpeechKey;
    std::string wfmLastStorySpeechKey;

    static const char* MasterTypeName(MasterType type);
    // Every master follows the story state.
    static void UpdateMasters();
    void UpdateState(StoryState storyState);

    // A: counsel. B: "Train Me".
    void SeekCounsel();
    void StartTraining();
    bool ShouldShowTrainMe() const;
    bool ShouldEnableTrainMe() const;
    bool IsTrainingModeActive() const;
    std::string GetCounselKey();
    VoiceManager::VoiceType GetVoice() const;
    void CleanUpSpeak();
    void OnZoneUpdate(bool isZoneActive);

    engine::Routine DoSpeak(std::string keyPrefix);
    engine::Routine DoStartTraining();
    engine::Routine DoWalkFromIdleSpotToGym();
    engine::Routine DoWalkFromGymToIdleSpot();
    engine::Routine DoWalk(engine::Vec3 from, engine::Vec3 to);
    engine::Routine StopAtIdleFrame();

    void Start() override;
    void ListSlots(engine::SlotList& slots) const override;
    void OnDestroy() override;

private:
    void DoIdlePosition();
    void UpdateAllSpriteSortOrdersTo(int sortOrder);
    void MaybeGiveWfmCollectible();
    void SetOverlay(bool on);
    void ShowCost(bool shown);
    engine::Vec3 GymDoorPosition() const;
    void OnSave(SaveFile::Data& record, bool isLoading);
    void StopMasterRoutines();

    engine::RoutineHandle speakRoutine_, trainingRoutine_, walkRoutine_, idleFrameRoutine_;
    TriggerZone::SubscriberId zoneSubscription_ = 0;
};
