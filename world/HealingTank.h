#pragma once
// The hub's healing chamber. The player docks in it (its A button, or brought there after a
// death) and heals 13 % of his health and ki every 3 s while he floats in it in his underwear.
// After a death the sensei may come in: on the very first visit he introduces himself, opens the
// account-linking panel and the new fighter is welcomed in the world chat; later visits tell the
// next story line, then random ones. A docked player cannot open the menu.
#include <string>
#include <vector>

#include "engine/AssetCatalog.h"
#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "items/Equipment.h"
#include "kit/SaveFile.h"
#include "records/Story.h"
#include "shell/Interactive.h"

class Sensei;

class HealingTank : public engine::Component {
public:
    static constexpr float HEAL_SHARE = 0.13f;
    static constexpr float HEAL_INTERVAL = 3;
    static constexpr float SOUND_VOLUME = 3;
    static constexpr float SCENE_CHANGE_PAUSE = 0.2f;
    static constexpr float LINKING_PANEL_DELAY = 1.2f;
    static constexpr int SCREEN_SORTING_ORDER = 25;
    static inline const std::string ENTER_LABEL = "Enter";
    static inline const std::string EXIT_LABEL = "Exit";
    static inline const std::string EMPTY_HEALTH = "--";
    static inline const std::string WELCOME_CLOSING = "; say hi and make them feel welcome!";
    // The one name so many fighters pick that it has welcome lines of its own.
    static inline const std::string POPULAR_NAME = "zenko";
    // The welcome lines: "[suffixes]" then "[popular]", one line each.
    static constexpr const char* WELCOME_FILE = "text/welcome_messages.txt";

    // The hub's tank; empty while none exists in the scene.
    static inline HealingTank* instance = nullptr;

    // --- Scene-set.
    engine::Ref<engine::Object> exitAnchor;
    engine::Ref<engine::Object> bodyAnchor;
    engine::Ref<engine::Text> healthLabel;
    engine::Ref<engine::SpriteRenderer> screen;
    engine::Ref<engine::ParticleSystem> bubbles;
    engine::Ref<engine::Object> senseiSpawnAnchor;
    engine::Ref<engine::Object> senseiLeaveAnchor;
    engine::AudioClipPtr enterAndExitSound;
    // Makes the visiting sensei; the registry's sensei when empty, and a bare one without either.
    engine::Template senseiTemplate;

    // --- Run time.
    engine::Ref<Interactive> interactive;
    bool isDocked = false;
    bool isSenseiInChamber = false;
    engine::Ref<Sensei> visitingSensei;
    // What the player wore when he docked, in wearing order.
    std::vector<engine::Ref<Equipment>> equipment;
    // How many story lines the sensei has told (saved).
    int senseiStoryHeard = 0;
    // How the player was last docked.
    bool lastBroughtAfterDeath = false;

    // The welcome tables, read once from WELCOME_FILE.
    static const std::vector<std::string>& WelcomeMessages();
    static const std::vector<std::string>& PopularNameWelcomeMessages();
    // The chat's welcome line for a new fighter of that name; empty when there is none to give.
    static std::string WelcomeLine(const std::string& playerName);
    // The sensei's lines for a visit in that state: every intro line before they have met, else
    // the next story line, then a random one (none without random lines).
    std::vector<std::string> SenseiVisitKeys(SenseiState state);

    // True when the hub's tank exists and the player is docked in it.
    static bool IsDocked() { return instance && instance->isDocked; }

    // The chamber's A button: a manual dock (or an undock when docked).
    void Dock();
    // Docks the player, or undocks one already docked.
    void Dock(bool broughtAfterDeath, bool requireSceneChange);
    void Undock();
    // Before they have met the chamber's button is off until the sensei's first visit ends.
    void LoadSenseiState(SenseiState state);
    // The player left the chamber's area: leaving a sensei who still walks out is a race won.
    void PlayerExitedChamber();

    // While the screen is dark: the player floats in the tank in his underwear and heals.
    void PostDock(bool waitForSensei);
    engine::Routine DoHeal();
    engine::Routine DoSenseiStuff(std::vector<std::string> messageKeys);
    engine::Routine DoSenseiLeavesArea(engine::Ref<Sensei> sensei);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void SetA(const std::string& label, bool enabled);
    void EnableA();
    void OnSave(SaveFile::Data& record, bool isLoading);
    Sensei* MakeSensei();

    engine::Event<bool&>::Id menuListener_ = 0;
    engine::RoutineHandle enableAfterChange_;
};
