/*
 * Runs the dream's intro: it builds the level, restores saved progress and offers the steps that
 * scripted routines are made of. Start builds and subscribes to the save file, but the story waits
 * for a load, which fills the purse and checkpoint and then starts the routines. Steps change the
 * shared switches, and Update applies the panel switches each frame. Steps that wait are
 * coroutines; those here that use the controller after waiting hold a Ref to it, as it may be
 * destroyed meanwhile. EnableBurningFarm and DisableBurningFarm form a pair, linked by the ambient
 * colour the first returns.
 */
#include "world/SpaceDreamController.h"

#include "combat/CombatScreen.h"
#include "engine/AmbientLight.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SceneStatics.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "fighters/Animation.h"
#include "fighters/Paperdoll.h"
#include "fighters/Player.h"
#include "kit/Lang.h"
#include "kit/TapHandler.h"
#include "shell/Game.h"
#include "shell/Parallax.h"
#include "shell/TipCanvas.h"
#include "world/DreamLines.h"
#include "world/DreamSphere.h"
#include "world/SceneLighting.h"
#include "combat/DreamscapeSpirit.h"
#include "world/SpaceDreamQZBR.h"

namespace {

[[maybe_unused]] const bool STATICS_REGISTERED =
    engine::SceneStatics::Register([] { SpaceDreamController::instance = nullptr; });

}  // namespace

// ===== Queries ======================================================================================

bool SpaceDreamController::ShouldPlayerBeInvincible() {
    return CombatScreen::instance && instance && CombatScreen::instance->IsZone(CombatScreen::Zone::INTRO) &&
           !instance->shared.allowPlayerDeath;
}

// ===== Lifecycle ====================================================================================

engine::Component* SpaceDreamController::CopyTo(engine::Object& target) const {
    // Only the builder is carried over. The copy's own Start runs it, so purse, scenery and
    // progress begin anew.
    auto* copy = target.AddComponent<SpaceDreamController>();
    copy->buildLevel = buildLevel;
    return copy;
}

void SpaceDreamController::Awake() { instance = this; }

void SpaceDreamController::Start() {
    instance = this;
    if (buildLevel) buildLevel(*this);
    shared.allowResumeGameOverridePlayerData = false;
    shared.allowPlayerDeath = false;
    shared.allowPlayerAura = false;
    purse_.RememberLabelColours();
    SaveFile::Subscribe(SaveFile::Drink(this, &SpaceDreamController::OnSaveOrLoad));
    purse_.UpdatePanel();
}

void SpaceDreamController::OnDestroy() {
    if (instance == this) instance = nullptr;
    SaveFile::Unsubscribe(SaveFile::Drink(this, &SpaceDreamController::OnSaveOrLoad));
    // The UI pieces a copy built for itself go with it.
    if (buildLevel) {
        if (engine::Object* panel = purse_.panel().dreamUI.get()) scene().Destroy(panel);
        if (scenery.goRight) scene().Destroy(scenery.goRight.get());
        if (engine::Object* flash = finale_.pieces().whiteFlash.get()) scene().Destroy(flash);
    }
}

void SpaceDreamController::Update() {
    Game* game = Game::instance;
    if (game && game->socialButton) game->socialButton->SetActive(false);
    const Player* player = Player::instance;
    // A super-fast flight overrides both switches without changing them: stats hidden, dream panel
    // shown, and the panels follow the switches again once it ends.
    const bool superDashing = player && player->intendedAnimation == Animation::FLY_SUPER_FAST;
    const bool showStats = superDashing ? false : shared.enableStatsPanel;
    const bool showDreamUi = superDashing ? true : shared.enableDreamUi;
    if (game && game->statsPanel && game->statsPanel->activeSelf() != showStats) game->statsPanel->SetActive(showStats);
    purse_.ShowPanel(showDreamUi);
}

void SpaceDreamController::OnSaveOrLoad(SaveFile::Data& data, bool isLoading) {
    if (!isLoading) {
        data.dreamIntroCheckpoint = static_cast<int>(shared.currentCheckpoint);
        data.dreamIntroLucidtyUpgradesPurchased = purse_.timesUpgraded();
        data.dreamIntroSpheres = purse_.spheres();
        return;
    }
    // Only a load that is awaited counts. Any later one would start the three routines a second
    // time beside the running ones.
    if (!awaitingLoad) return;
    awaitingLoad = false;
    purse_.Restore(data.dreamIntroSpheres, data.dreamIntroLucidtyUpgradesPurchased);
    // Keeps a stored number within 0 to 3, so 7 becomes 3 and -1 becomes 0. It is set before the
    // routines start, so they see the restored checkpoint.
    shared.currentCheckpoint = static_cast<Checkpoint>(std::clamp(data.dreamIntroCheckpoint, 0, 3));
    purse_.UpdatePanel();
    StartRoutine(SpawnDreamSpheres());
    StartRoutine(TheWholeShabang());
    StartRoutine(WaitForAppropriateTimeToShowStaminaTip());
}

// ===== Tips =========================================================================================

void SpaceDreamController::ShowTip(engine::Object* tip) {
    if (Player* player = Player::instance) player->movement = Character::Move::NONE;
    if (TapHandler* taps = TapHandler::instance) taps->ReleaseAllButtons();
    std::vector<engine::Ref<Enemy>> spirits;
    for (DreamscapeSpirit* spirit : scene().FindComponents<DreamscapeSpirit>()) {
        if (Enemy* enemy = spirit->enemy.get()) spirits.emplace_back(enemy);
    }
    if (TipCanvas* tips = TipCanvas::instance) {
        // A spirit destroyed while the tip was up is skipped.
        tips->ShowTip(tip, [spirits] {
            for (const engine::Ref<Enemy>& enemy : spirits) {
                if (enemy) enemy->Unpause();
            }
        });
    }
    for (const engine::Ref<Enemy>& enemy : spirits) {
        if (enemy) enemy->Pause();
    }
}

engine::Routine SpaceDreamController::WaitForAppropriateTimeToShowStaminaTip() {
    const engine::Ref<SpaceDreamController> self(this);
    auto exhaustedAndHealthy = [] {
        const Player* p = Player::instance;
        return p && p->IsExhausted() && p->health > 25;
    };
    // The tip needs a player who is exhausted, engaged and above 25 health. He is checked again
    // after four seconds and any struggle: if he has recovered or dropped to 25 by then, the loop
    // waits for the next occasion.
    while (self && !self->staminaTipShown) {
        co_await engine::Until([&exhaustedAndHealthy] {
            const Player* p = Player::instance;
            return p && p->IsEngagedWithEnemy() && exhaustedAndHealthy();
        });
        co_await engine::Seconds(4);
        while (Player::instance && Player::instance->IsStruggling()) {
            co_await engine::Seconds(1);
        }
        if (!exhaustedAndHealthy()) continue;
        Game* game = Game::instance;
        TipCanvas* tips = TipCanvas::instance;
        if (game) game->HideControls();
        engine::Time::SetTimeScale(0);
        self->staminaTipShown = true;
        if (tips) {
            self->ShowTip(tips->staminaTip.get());
            // The lambda keeps the address of a local, which stays valid because locals live in
            // the coroutine's frame while it is suspended. A vanished canvas also ends the wait,
            // so time and controls are restored below in that case too.
            co_await engine::Until([t = &tips] { return !TipCanvas::instance || !(*t)->IsActive(); });
        }
        engine::Time::SetTimeScale(1);
        if (Game::instance) Game::instance->ShowControls();
        co_return;
    }
}

// ===== Shared operations ============================================================================

void SpaceDreamController::RestorePlayerCondition() {
    Player* p = Player::instance;
    if (!p) return;
    p->health = p->maxHealth;
    p->SetStamina(p->maxStamina);
    p->ki = p->maxKi;
    p->blastCooldownEndTime = 0;
    p->beamCooldownEndTime = 0;
    p->waveCooldownEndTime = 0;
    p->waveFistCooldownEndTime = 0;
    p->gutBlenderCooldownEndTime = 0;
    p->thousandFangCooldownEndTime = 0;
    p->shadowKickCooldownEndTime = 0;
}

// Makes an enemy of the given power level with the player, 25 beyond the right edge of the view,
// and sets it as the combat screen's enemy. Returns null when none could be made, so callers must
// check.
Enemy* SpaceDreamController::SpawnEnemyOffScreen(Enemy::Type enemyType, const engine::Decimal& power) {
    Enemy* enemy = Enemy::GetEnemy(enemyType);
    if (!enemy) {
        engine::Log::Warning("SpaceDreamController: no " + Enemy::TypeName(enemyType) +
                             " could be made; its encounter is skipped");
        return nullptr;
    }
    enemy->powerLevel = power;
    enemy->basePowerLevel = power;
    // The spirits shimmer and are found by this for the tips.
    if (enemyType == Enemy::Type::DREAMSCAPE_SPIRIT && !enemy->GetComponent<DreamscapeSpirit>()) {
        enemy->object().AddComponent<DreamscapeSpirit>();
    }
    // Only y and z last from this: MoveThingOffRightScreen replaces x, so with the right edge at
    // 100 the enemy ends at x 125.
    if (Player* p = Player::instance) enemy->transform().SetPosition(p->transform().position());
    if (CombatScreen* combat = CombatScreen::instance) combat->enemy = engine::Ref<Enemy>(enemy);
    MoveThingOffRightScreen(enemy->transform(), 25);
    return enemy;
}

void SpaceDreamController::MoveThingOffRightScreen(engine::Transform& thing, float distancePastEdge) {
    if (!Game::instance) return;
    const engine::Vec3 at = thing.position();
    thing.SetPosition({Game::instance->GetRightEdgeWorldPoint().x + distancePastEdge, at.y, at.z});
}

void SpaceDreamController::MoveThingOffLeftScreen(engine::Transform& thing, float distancePastEdge) {
    if (!Game::instance) return;
    const engine::Vec3 at = thing.position();
    thing.SetPosition({Game::instance->GetLeftEdgeWorldPoint().x - distancePastEdge, at.y, at.z});
}

void SpaceDreamController::EnableDontGoLeftObstacle(float howFarBack) {
    engine::Object* barrier = scenery.dontGoLeftObstacle.get();
    const Player* p = Player::instance;
    if (!barrier || !p) return;
    const engine::Vec3 at = barrier->transform().position();
    barrier->transform().SetPosition({p->transform().position().x - howFarBack, at.y, at.z});
    barrier->SetActive(true);
}

// Returns the ambient colour found on entry. The caller must keep it and hand it to
// DisableBurningFarm, which has no other record of it.
engine::Color SpaceDreamController::EnableBurningFarm(float x) {
    if (scenery.staticAudio) {
        scenery.staticAudio->object().SetActive(true);
        scenery.staticAudio->Play();
    }
    if (engine::Object* farm = scenery.burningFarm.get()) {
        farm->SetActive(true);
        const engine::Vec3 at = farm->transform().position();
        farm->transform().SetPosition({dreamlines::PlayerX() + x, at.y, at.z});
        if (Parallax* parallax = farm->GetComponent<Parallax>()) parallax->Reset(false);
    }
    EnableDontGoLeftObstacle(8);
    for (DreamSphere* sphere : scene().FindComponents<DreamSphere>()) sphere->object().SetActive(false);
    shared.enableDreamUi = false;
    // Read before the hold below turns the light black, or black would be what is later put back.
    const engine::Color old = engine::AmbientLight::Get();
    // Black holds while the farm burns: an aura coming up meanwhile does not light the scene.
    ChangeAmbientLight::HoldAmbientLight(engine::Color::Black(), *this);
    if (scenery.qzbr) scenery.qzbr->SetSilhouetteMode(true);
    if (scenery.spaceDust) scenery.spaceDust->SetActive(false);
    return old;
}

void SpaceDreamController::DisableBurningFarm(engine::Color oldAmbientLightColor) {
    if (scenery.staticAudio) scenery.staticAudio->object().SetActive(false);
    if (scenery.burningFarm) scenery.burningFarm->SetActive(false);
    // Goes through AllSpheres, which also finds inactive children, because EnableBurningFarm
    // switched the spheres off.
    for (DreamSphere* sphere : AllSpheres()) sphere->object().SetActive(true);
    shared.enableDreamUi = true;
    if (scenery.spaceDust) scenery.spaceDust->SetActive(true);
    if (scenery.qzbr) scenery.qzbr->SetSilhouetteMode(false);
    ChangeAmbientLight::ReleaseAmbientLight();
    engine::AmbientLight::Set(oldAmbientLightColor);
}

std::vector<DreamSphere*> SpaceDreamController::AllSpheres() const {
    std::vector<DreamSphere*> all;
    for (DreamSphere* sphere : object().GetComponentsInChildren<DreamSphere>(true)) {
        // The purse's template is left out, so switching the spheres back on does not wake it as
        // well.
        if (sphere != purse_.sphereTemplate().get()) all.push_back(sphere);
    }
    return all;
}

void SpaceDreamController::StartFlashingGoRight() {
    StopFlashingGoRight();
    scenery.flashGoRight = StartRoutine(DoFlashGoRight());
}

void SpaceDreamController::StopFlashingGoRight() {
    if (!scenery.flashGoRight.IsRunning()) return;
    scenery.flashGoRight.Stop();
    scenery.flashGoRight = {};
    // The routine may be stopped during its lit half second, so the sign is put out here.
    if (scenery.goRight) scenery.goRight->SetActive(false);
}

engine::Routine SpaceDreamController::DoFlashGoRight() {
    const engine::Ref<SpaceDreamController> self(this);
    while (self) {
        if (self->scenery.goRight) self->scenery.goRight->SetActive(true);
        co_await engine::Seconds(0.5f);
        if (self->scenery.goRight) self->scenery.goRight->SetActive(false);
        co_await engine::Seconds(0.5f);
    }
}

engine::Routine SpaceDreamController::WaitForPlayerToMoveRight(float howFar) {
    // The goal is fixed when the routine begins: from x 40 with howFar 25 the wait ends at 65,
    // however he wanders before that. It also ends if the player is gone.
    const float endX = dreamlines::PlayerX() + howFar;
    co_await engine::Until([endX] { return !Player::instance || Player::instance->transform().position().x >= endX; });
}

// Waits until the song's position is below the given time, which for a position already past it
// means the song has started over. A song that is missing or stopped ends the wait, so a script
// does not hang on silence.
engine::Routine SpaceDreamController::WaitForSingSongTime(float time) {
    const engine::Ref<SpaceDreamController> self(this);
    co_await engine::Until([s = &self, time] {
        const engine::AudioSource* song = *s ? (*s)->scenery.singSongAudio.get() : nullptr;
        return !song || !song->isPlaying() || song->time() < time;
    });
}

// At 12.5 seconds into the song this waits; after the loop, a position of 0.03 ends it. The window
// must be wider than a frame for the check to catch it: at 60 frames a second, 0.08 seconds covers
// nearly five.
engine::Routine SpaceDreamController::WaitForSingSongLoop() { co_await WaitForSingSongTime(0.08f); }

engine::Routine SpaceDreamController::WaitForQZBRSpeech(std::string msgKey) {
    const engine::Ref<SpaceDreamQZBR> head = scenery.qzbr;
    if (!head) co_return;
    head->Say(dreamlines::Intro(msgKey));
    // Gives the head a frame to begin, since a check made at once could find it not yet speaking
    // and end the wait early.
    co_await engine::NextFrame();
    co_await engine::Until([h = &head] { return !*h || !(*h)->IsSpeaking(); });
}

// ===== Draws ========================================================================================

int SpaceDreamController::Roll() { return engine::Random::Range(0, 100); }
float SpaceDreamController::RandomRange(float lo, float hi) { return engine::Random::Range(lo, hi); }
bool SpaceDreamController::ChanceOf(float percent) { return Game::Chance(percent); }
