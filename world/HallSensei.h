#pragma once
// The hall sensei: the old master of the hall hub, who carries the story's sensei state. The player
// meets him through the healing tank; he introduces himself, has the player put on the starting gi
// and belt (the menu button pulses meanwhile), walks to the gym, and from then on stands in the hall
// with "Hot Gossip" about the area the player should be in and "Hot Tips" about the game.
// LoadState is the one place a state is applied; the tank and the gym door follow it.
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Singleton.h"
#include "kit/SaveFile.h"
#include "records/Story.h"
#include "training/Sensei.h"

class HallSensei : public engine::Singleton<HallSensei, engine::SingletonClaim::ON_WAKE, Sensei> {
public:
    // `instance` is the scene's hall sensei; empty while none exists.

    // His place in the story (records/Story.h).
    using SenseiState = ::SenseiState;
    // What the player wears of the starting gear.
    enum class GearStatus { NONE = 0, GI = 1, BELT = 2, WRONG = 3, GOOD = 4 };

    // Where he waits in the first states, whatever the scene says.
    static constexpr float INTRO_START_X = 405;
    static constexpr double CHIT_CHAT_EVENT_SECONDS = 60;
    static constexpr float GOSSIP_COLLECTIBLE_CHANCE = 0.5f;
    static constexpr float FLASH_SCALE = 1.2f;
    static inline const std::string GOSSIP_LABEL = "Hot Gossip";
    static inline const std::string TIPS_LABEL = "Hot Tips";

    // The state he was last put in (a SenseiState value), and how often he was.
    int state = 0;
    int loads = 0;

    // The next gossip line for the current zone and area, and the next tip (saved).
    int gossipIndex = 0;
    int tipIndex = 0;
    // Scene-set: the HUD's menu button, which pulses while the player is asked to put on the gear.
    engine::Ref<engine::Object> menuButton;
    engine::Vec3 normalStartPosition;
    engine::Vec3 introStartPosition;
    // The key of the line he last began to say.
    std::string lastSaidKey;
    // Real time of the last chit-chat event; none while none was sent.
    std::optional<double> lastChitChatEventTime;

    // The applied state: the hall sensei's, or the player's stored one while there is no sensei.
    static SenseiState State();
    // Applies a state: the tank and the gym door follow it, he moves, shows or hides for it.
    static void LoadState(int senseiState);

    // A: the introduction, the gear check or the gossip, by state.
    void Talk();
    // B: the next tip.
    void HotTip();
    void HotGossip();
    void OnSenseiChitChat();
    GearStatus GetGearStatus() const;
    void UpdateTalkOption() override;

    engine::Routine DoIntroduction();
    engine::Routine DoIntroductionPart2();
    engine::Routine FlashMenuButton();
    // Ends the pulse with the button back at its own size.
    void StopFlashMenuButton();

    // A stage advance moves him on (StageCalls::onSenseiStateLoaded).
    // A meditation starts his lines over and puts him where the new run begins.
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Apply(SenseiState newState);
    void RecordPositions();
    void Say(const std::string& key);
    void SetMenuButtonScale(float scale);
    void OnSave(SaveFile::Data& record, bool isLoading);

    bool positionsRecorded_ = false;
    bool loadedOnce_ = false;
    engine::RoutineHandle flashRoutine_;
    engine::RoutineHandle introRoutine_;
    engine::Event<int>::Id stageListener_ = 0;
    engine::Event<int>::Id meditationListener_ = 0;
    engine::Event<SenseiState>::Id gymListener_ = 0;
    engine::Event<>::Id areaListener_ = 0;
};
