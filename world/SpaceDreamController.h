#pragma once
// The dream level: the tutorial every new fighter walks through first. A copy of the dream's
// scenery carries this controller for as long as the stage lasts. It holds the level's state, each
// piece with the step that owns it (the script's scenery, the spheres' purse with its own
// operations, the lessons' and the finale's pieces) and what they all share in one small record
// (the checkpoint, the HUD's flags, the flags the fighters and the server client ask about); its
// routines, the pieces' included, run on the controller and end with it. It saves the checkpoint
// and the purse in the save record, starts the script, the sphere spawning and the stamina tip once
// the record is loaded, keeps the HUD in its dream shape, and offers the operations the script is
// built from: walks, enemy spawning, placing things just off screen, tips, the barrier behind the
// player and the burning farm.
//
// The dream body it gives the player (power, health, ki, skills) never reaches the server: its
// stage reports claim no power, and the waking replaces the whole player with the server's.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combat/Enemy.h"
#include "engine/Audio.h"
#include "engine/Decimal.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/SpriteRenderer.h"
#include "engine/Component.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "kit/SaveFile.h"
#include "world/SpaceDreamFinale.h"
#include "world/SpaceDreamLessons.h"
#include "world/SpaceDreamPurse.h"

class DreamSphere;
class SpaceDreamQZBR;
class SpaceDreamPunchingBag;
class SpaceDreamSensei;
class Speak;

class SpaceDreamController : public engine::Component {
public:
    // At PRETEXT the dream level fades the camera in itself.
    enum class Checkpoint { PRETEXT = 0, BEGINNING = 1, AFTER_FIRE = 2, POWERED_UP = 3 };

    static inline const engine::Decimal POWER_AFTER_POWERING_UP = engine::Decimal(8000000);
    // The dream body before the power-up, and its spirits' (a little below it).
    static inline const engine::Decimal DREAM_POWER = engine::Decimal(1600000);
    static inline const engine::Decimal SPIRIT_POWER = engine::Decimal(1280000);
    static constexpr float DREAM_HEALTH = 150;
    static constexpr float DREAM_KI = 200;
    // The staminaBonusPercent the dream gives from the second spirit on.
    static constexpr float DREAM_STAMINA_BONUS = 50;

    // The scene's dream level; empty while none runs. A new copy of the level takes over at once
    // (the old copy goes at the end of the frame the combat screen cleans it up in).
    static inline SpaceDreamController* instance = nullptr;

    // --- What every step of the dream shares: where the player is in it, what the HUD shows, and
    // what the fighters and the server client may do.
    struct Shared {
        Checkpoint currentCheckpoint = Checkpoint::PRETEXT;
        bool enableDreamUi = true;
        bool enableStatsPanel = false;
        // The player may die (only in the training llama's fight).
        bool allowPlayerDeath = false;
        // The aura toggle works without the usual power-up level.
        bool allowPlayerAura = false;
        // The server's player may replace the dream's temporary one (set by the waking).
        bool allowResumeGameOverridePlayerData = false;
        // The wake-up has been paid for.
        bool pressedWakeUp = false;
    };
    Shared shared;
    bool awaitingLoad = true;

    // --- The script's own: the scenery its scenes show and the sounds they play. (Any piece may
    // be missing in a bare test.)
    struct Scenery {
        engine::Ref<SpaceDreamQZBR> qzbr;
        engine::Ref<engine::Object> reruvizuIdle, reruvizuLaughing;
        engine::Ref<engine::Object> burningFarm;
        engine::Ref<engine::Object> dontGoLeftObstacle;
        engine::Ref<engine::Object> goRight;
        engine::Ref<engine::Object> spaceDust;
        engine::Ref<engine::AudioSource> singSongAudio;
        engine::Ref<engine::AudioSource> staticAudio;
        engine::AudioClipPtr scaryBassSound, qzbrShockwaveSound, reruvizuLaughSound;
        engine::RoutineHandle flashGoRight;
    };
    Scenery scenery;

    // Builds the level's pieces under a fresh copy of the level and gives them to the scenery
    // above, the purse, the lessons and the finale. The dream's place gives the template one; a
    // copy of the controller keeps it.
    std::function<void(SpaceDreamController&)> buildLevel;

    // --- The queries the fighters and the server client ask at any time.
    // True while the combat screen stands in the dream zone, a dream level runs and it does not
    // let the player die.
    static bool ShouldPlayerBeInvincible();
    // True while a dream level runs and allows the player's aura.
    static bool ShouldPlayerHaveAura() { return instance && instance->shared.allowPlayerAura; }
    // True without a dream level, or once the waking lets the server's player back.
    static bool ShouldAllowResumeGame() { return !instance || instance->shared.allowResumeGameOverridePlayerData; }

    // --- Lifecycle.
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    engine::Component* CopyTo(engine::Object& target) const override;
    void OnSaveOrLoad(SaveFile::Data& data, bool isLoading);

    // --- Tips.
    // Shows the tip with time and controls as the caller left them; the spirits on screen are
    // paused until it closes (the ones still alive then are let go).
    void ShowTip(engine::Object* tip);
    engine::Routine WaitForAppropriateTimeToShowStaminaTip();
    bool staminaTipShown = false;

    // --- Shared operations.
    void RestorePlayerCondition();
    // The enemy made at the player and moved 25 past the right edge; none (logged) when its
    // template is missing.
    Enemy* SpawnEnemyOffScreen(Enemy::Type enemyType, const engine::Decimal& power);
    static void MoveThingOffRightScreen(engine::Transform& thing, float distancePastEdge);
    static void MoveThingOffLeftScreen(engine::Transform& thing, float distancePastEdge);
    void EnableDontGoLeftObstacle(float howFarBack = 8);
    // Shows the farm x right of the player and returns the ambient light it replaced with black.
    engine::Color EnableBurningFarm(float x);
    void DisableBurningFarm(engine::Color oldAmbientLightColor);
    void StartFlashingGoRight();
    void StopFlashingGoRight();
    engine::Routine DoFlashGoRight();
    engine::Routine WaitForPlayerToMoveRight(float howFar);
    engine::Routine WaitForSingSongTime(float time);
    engine::Routine WaitForSingSongLoop();
    engine::Routine WaitForQZBRSpeech(std::string msgKey);
    // Destroys the object of every active T in the scene.
    template <typename T>
    void DestroyAll() {
        for (T* t : scene().FindComponents<T>()) scene().Destroy(&t->object());
    }

    // --- Spheres and lucidity.
    // The purse: the spheres held, the lucidity bought and the panel that shows them.
    SpaceDreamPurse& purse() { return purse_; }
    const SpaceDreamPurse& purse() const { return purse_; }
    // The wake-up button: once the purse has paid its price, the waking may begin.
    void OnWakeUpClicked();
    engine::Routine SpawnDreamSpheres();
    void SpawnDeadEnemyDreamSpheres(engine::Vec3 enemyPos);
    DreamSphere* CreateDreamSphereAt(std::vector<engine::Ref<DreamSphere>>& list, engine::Vec3 pos);
    // Every sphere under the level, the inactive ones included, but not the template.
    std::vector<DreamSphere*> AllSpheres() const;

    // --- The script.
    engine::Routine TheWholeShabang();
    engine::Routine FightDreamscapeSpiritWithTip(engine::Object* tip);
    engine::Routine FightStandardDreamscapeSpirit();
    engine::Routine MoveQZBRIntoPosition();
    engine::Routine FlashFarmFire(std::string qzbrSpeech);
    engine::Routine DoReruvizuCreepyStuff();

    // --- The llama fights and the dash.
    // Their pieces: the bag, the sensei's ghost, the tears, the front-facing head.
    SpaceDreamLessons& lessons() { return lessons_; }
    const SpaceDreamLessons& lessons() const { return lessons_; }
    // A llama of that power 25 past the right edge, the combat screen's enemy; none (logged)
    // without its template.
    Enemy* SpawnLlama(const engine::Decimal& power);
    engine::Routine WaitForLlamaIntro(engine::Ref<Enemy> llama, std::string introKey);
    engine::Routine WaitForLlamaDeath(engine::Ref<Enemy> llama, std::string deathKey);
    engine::Routine FightStandardLlama(engine::Decimal power, std::string introKey, std::string deathKey);
    engine::Routine DoGutBlenderLlama();
    engine::Routine DoItBurnsLlamaFight();
    engine::Routine DoTrainingLlamaFight(engine::Decimal llamaPower);
    engine::Routine DoPowerUpLlamaFight(engine::Decimal llamaPower);
    engine::Routine DoDashThroughEnemies();
    engine::Routine WaitForPlayerToMoveRightWithCallback(float distance, engine::Callback<void()> callback);

    // The round of the spawning that lays the hint sphere (where and how far apart the rows lie is
    // the dream's layout, shell/WorldLayout.h).
    static constexpr int FIRST_SKY_ONE_AT = 5;

    // --- The waking.
    // The finale's pieces and the count of the check-in's alerts.
    SpaceDreamFinale& finale() { return finale_; }
    const SpaceDreamFinale& finale() const { return finale_; }
    // The check-in of the waking: the first retry waits half a second, each later one twice as
    // long as the last, up to 8 s; the alert shows every 7 s of waiting.
    static constexpr float FIRST_RESUME_RETRY_DELAY = 0.5f;
    static constexpr float MOST_RESUME_RETRY_DELAY = 8;
    static constexpr float RESUME_ALERT_INTERVAL = 7;
    static inline const std::string RESUME_ALERT =
        "We're having difficulties contacting the server. Please check your Internet connection, and be patient "
        "while we continue retrying in the background.";
    static inline const std::string RESUME_ALERT_STRONG =
        "PLEASE CHECK YOUR INTERNET CONNECTION/PHONE RECEPTION. If you're sure your Internet connection is working, "
        "try restarting the game.";
    // The transformation the script ends with, and the waking behind its white.
    engine::Routine DoTransformation();
    // Checks in again until it succeeds (a declined check-in counts as failed), then onDone.
    void ResumeGame(std::function<void()> onDone);
    static float NextResumeRetryDelay(float lastDelay);
    // A white flash of a quarter second with the action at its peak.
    engine::Routine DoWhiteFlash(engine::Callback<void()> peakAction);
    // Fades the white image's colour; it ends exactly on `to`.
    engine::Routine DoFlashFade(float duration, engine::Color from, engine::Color to);
    // The blend the fade shows at t, on 8-bit channels.
    static engine::Color FlashFadeColour(engine::Color from, engine::Color to, float t);
    // The waking's last step: the player at the stage's start, the stage the server named set up
    // (which removes the dream), the camera fading in.
    static void WakeInTheNextStage();
    // The front-facing head flies off to the left for 3 s and goes.
    engine::Routine SoarFakeQZBRAway();

protected:
    // The draws of the spawning, a test's to script: an integer in [0, 100), a float in [lo, hi]
    // and the 60 % chance of a road row.
    virtual int Roll();
    virtual float RandomRange(float lo, float hi);
    virtual bool ChanceOf(float percent);

private:
    void ResumeGame(std::function<void()> onDone, float lastDelay);
    engine::Routine SpiritFight(engine::Object* tip);
    // Gives the bubble its trigger word; the action runs once, at the word or when the line ends.
    void ArmTrigger(Speak& bubble, std::string word, std::function<void()> action);
    engine::Routine FireTriggerWhenDone(engine::Ref<Speak> bubble, std::shared_ptr<bool> fired,
                                        engine::Callback<void()> action);
    SpaceDreamPurse purse_{*this};
    SpaceDreamLessons lessons_;
    SpaceDreamFinale finale_;
};
