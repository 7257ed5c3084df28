/*
 * Runs a session in which the player draws shadows in, and moves each shadow through pull, merge
 * or snap, and return. The session routine seats the player, switches the shadows on, sets their
 * difficulties and then turns each frame's input into BeginPull and EndPull calls. Each shadow's
 * own Update moves it, spends stamina and pays ticks for a merge; the merge that completes the set
 * raises a flag the session loop tests. The shadows share static counts, so state changes must go
 * through ChangeState. Reset must run between sessions, as it clears the flags that end the loop.
 */
#include "training/ShadowTraining.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/Camera.h"
#include "engine/Collider2D.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Physics2D.h"
#include "engine/Scene.h"
#include "engine/SceneStatics.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "fighters/Animation.h"
#include "fighters/Hair.h"
#include "fighters/Player.h"
#include "kit/TapHandler.h"
#include "shell/FlashAllSprites.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"
#include "shell/Shake.h"
#include "training/GymSensei.h"

namespace {

// The constant exists for its initialiser, which registers the reset during static initialisation;
// its value is not read.
[[maybe_unused]] const bool COUNTERS_RESET = engine::SceneStatics::Register([] {
    ShadowAspect::pullCount = 0;
    ShadowAspect::mergedCount = 0;
    ShadowAspect::highestDifficulty = 0;
});

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Leaves z out, as MoveAndGetDistance does: a shadow keeps its own depth, and a gap in depth must
// not count as way still to go.
float PlaneDistance(engine::Vec3 a, engine::Vec3 b) { return engine::Vec2::Distance({a.x, a.y}, {b.x, b.y}); }

void SetActive(const engine::Ref<engine::Object>& o, bool active) {
    if (o) o->SetActive(active);
}

}  // namespace

// ===== One shadow ==================================================================================================

void ShadowAspect::ChangeState(State newState) {
    if (newState == state) return;
    if (newState == State::PULLING) {
        ++pullCount;
        engine::Log::Info("ShadowAspect: " + object().name() + " pulled");
    } else {
        // The counts follow the edges: leaving PULLING for whatever state lowers pullCount, and
        // further down leaving MERGED lowers mergedCount, also when OnDisable forces IDLE in the
        // middle of a session.
        if (state == State::PULLING) --pullCount;
        if (newState == State::MERGED) ++mergedCount;
    }
    bool recolour = true;
    if (newState != State::MERGED) {
        if (state == State::MERGED) --mergedCount;
        if (newState == State::SNAPPED || newState == State::IMMUNE || newState == State::MERGE_RETURN) {
            ChangeColor(immuneColor);
            recolour = false;
        }
    }
    if (recolour) {
        if (state == State::IMMUNE || state == State::MERGE_RETURN) ChangeColor(normalColor);
        if (newState == State::MERGED) {
            // The shake may have left the body off centre, so a merged shadow gets its offset
            // cleared and its shake switched off.
            if (engine::SpriteRenderer* body = sprite.get()) body->transform().SetLocalPosition({0, 0, 0});
            if (Shake* jitter = shake.get()) {
                jitter->shakeDuration = 0;
                jitter->SetEnabled(false);
            }
        }
    }
    state = newState;
    lastStateChangeTime = engine::Time::time();
}

void ShadowAspect::ChangeColor(engine::Color32 colour) {
    const engine::Color c = colour.ToColor();
    if (engine::SpriteRenderer* body = sprite.get()) body->color = c;
    if (Hair* h = hair.get()) {
        if (h->mainHair) h->mainHair->color = c;
        if (h->superHair) h->superHair->color = c;
    }
}

// The last step lands exactly on the destination and returns a plain 0, which is why callers may
// compare the result with == 0. With 3 units to go and a moveAmount of 1 it moves a third of the
// gap and returns 2.
float ShadowAspect::MoveAndGetDistance(engine::Vec3 destination, float moveAmount) {
    engine::Vec3 at = transform().position();
    const engine::Vec2 gap{destination.x - at.x, destination.y - at.y};
    const float distance = gap.Magnitude();
    if (moveAmount >= distance) {
        transform().SetPosition({destination.x, destination.y, at.z});
        return 0;
    }
    if (distance <= 0.00001f) return distance;
    const engine::Vec2 step = gap / distance * moveAmount;
    at.x += step.x;
    at.y += step.y;
    transform().SetPosition(at);
    return distance - moveAmount;
}

bool ShadowAspect::InStateFor(float duration) const { return engine::Time::time() - lastStateChangeTime >= duration; }

void ShadowAspect::SetDifficulty(float value) {
    difficulty = value;
    highestDifficulty = std::max(highestDifficulty, value);
}

void ShadowAspect::BeginPull() {
    if (state == State::IDLE || state == State::RETURNING) ChangeState(State::PULLING);
}

// Pays nothing unless more than a quarter of the way and more than half of the pull time are done.
// Beyond that the way scales the pay from 1 to 3 and the time from 0.5 to 1. With f = 0.625 and r
// = 0.75 that is 0.3 * 2 * 0.75 = 0.45 ticks; the most is 0.9.
engine::Decimal ShadowAspect::ReleaseTicks(float f, float r) {
    if (!(f > 0.25f && r > 0.5f)) return engine::Decimal();
    const float far = 1 + 2 * Clamp01((f - 0.25f) / 0.75f);
    const float lasting = 0.5f + 0.5f * Clamp01((r - 0.5f) * 2);
    return engine::Decimal(0.3) * engine::Decimal(far * lasting);
}

void ShadowAspect::EndPull() {
    if (state != State::PULLING) return;
    const float covered = PlaneDistance(transform().position(), startPos);
    const float f = totalDistance > 0 ? covered / totalDistance : 1;
    const float r = static_cast<float>(engine::Time::time() - lastStateChangeTime) / MAX_PULL_TIME;
    const engine::Decimal ticks = ReleaseTicks(f, r);
    if (ticks > engine::Decimal()) {
        if (Player* player = Player::instance) player->AddTrainingTicks(ticks);
    }
    // Has to come after r is worked out, because ChangeState restarts the clock that r is read
    // from.
    ChangeState(State::IMMUNE);
}

engine::Vec3 ShadowAspect::PlayerPosition() const {
    const Player* player = Player::instance;
    return player ? player->transform().position() : transform().position();
}

void ShadowAspect::CopyPlayerHair() {
    if (hair) {
        hair->object().SetActive(false);
        scene().Destroy(&hair->object());
        hair = engine::Ref<Hair>();
    }
    const Player* player = Player::instance;
    engine::SpriteRenderer* body = sprite.get();
    if (!player || !body) return;
    const Hair* own = player->hair.get();
    Hair* copy = Hair::Generate(own ? own->hairName : "");
    if (!copy) return;
    // Parented to the body sprite rather than to the shadow, so the hair moves with the jitter.
    copy->transform().SetParent(&body->transform(), false);
    copy->transform().SetLocalPosition({0, 0, 0});
    if (own && !own->isShowingNormal) copy->ShowSuper();
    copy->Play(Animation::MEDITATING);
    hair = engine::Ref<Hair>(copy);
    // Needs the hair reference set just before, or the new copy would miss the shadow's colour.
    ChangeColor(normalColor);
    copy->SetSortOrder(body->sortingOrder + 1);
    for (auto* r : copy->object().GetComponentsInChildren<engine::SpriteRenderer>(true)) {
        r->maskInteraction = engine::SpriteRenderer::MaskInteraction::VISIBLE_OUTSIDE_MASK;
    }
}

void ShadowAspect::OnEnable() {
    // Home and distance are taken once, at the first enable. The sprite has to be found before
    // CopyPlayerHair, which gives up without it.
    if (!initialised_) {
        initialised_ = true;
        startPos = transform().position();
        totalDistance = PlaneDistance(startPos, PlayerPosition());
        if (Shake* jitter = shake.get()) sprite = jitter->object().GetComponent<engine::SpriteRenderer>();
    }
    CopyPlayerHair();
}

void ShadowAspect::OnDisable() {
    transform().SetPosition(startPos);
    ChangeState(State::IDLE);
    // Set outright, because ChangeState does not bring the normal colour back when SNAPPED goes
    // straight to IDLE.
    ChangeColor(normalColor);
}

void ShadowAspect::Update() {
    // Cleared before the state runs; UpdatePulling sets it again, so the jitter ends with the
    // pull.
    if (Shake* jitter = shake.get()) jitter->shakeDuration = 0;
    const float dt = engine::Time::deltaTime();
    switch (state) {
        case State::IDLE: break;
        case State::PULLING: UpdatePulling(); break;
        // After a snap the shadow drifts home for 1.5 s and then 0.5 s more as IMMUNE, so it can
        // be grabbed again after 2 s. One that is let go by hand starts at IMMUNE and waits only
        // 0.5 s.
        case State::SNAPPED:
            MoveAndGetDistance(startPos, RETURN_SPEED * dt);
            if (InStateFor(SNAPPED_SECONDS)) ChangeState(State::IMMUNE);
            break;
        case State::IMMUNE:
            MoveAndGetDistance(startPos, RETURN_SPEED * dt);
            if (InStateFor(IMMUNE_SECONDS)) ChangeState(State::RETURNING);
            break;
        case State::RETURNING:
            if (MoveAndGetDistance(startPos, RETURN_SPEED * dt) == 0) ChangeState(State::IDLE);
            break;
        // Leaving this state takes the shadow out of mergedCount, so to win, the other four have
        // to arrive within 3 s of the first.
        case State::MERGED:
            if (InStateFor(MERGED_SECONDS)) ChangeState(State::MERGE_RETURN);
            break;
        case State::MERGE_RETURN:
            if (MoveAndGetDistance(startPos, MERGE_RETURN_SPEED_FACTOR * RETURN_SPEED * dt) == 0) {
                ChangeState(State::IDLE);
            }
            break;
    }
}

void ShadowAspect::UpdatePulling() {
    Player* player = Player::instance;
    const float dt = engine::Time::deltaTime();
    const float p = std::max(player ? static_cast<float>(player->GetPowerProgressForGym().ToDouble()) : 0.0f, 0.05f);
    const float d = PlaneDistance(transform().position(), startPos);
    float reach = 0;
    float staminaRate = STAMINA_PER_SECOND;
    // The reach sets the pull's speed. Below 1.5 times highestDifficulty it is the player's power
    // over this shadow's own difficulty, capped at 1.5 times the way; from there on every shadow
    // gets the same share, up to 8.5. With difficulties from 0.1 to 0.78 the change comes at p =
    // 1.17, where both branches give 1.5.
    if (p < PULLS_TO_REACH_ACHIEVABLE_DISTANCE * highestDifficulty) {
        reach = totalDistance * std::max(p / difficulty, 0.035f);
        reach = std::min(reach, PULLS_TO_REACH_ACHIEVABLE_DISTANCE * totalDistance);
    } else {
        reach = std::min(totalDistance * p / highestDifficulty, 8.5f * totalDistance);
        if (totalDistance > 0) staminaRate = STAMINA_PER_SECOND * (1 + 0.15f * (reach / totalDistance - 1));
    }
    // A fifth of the reach a second, slowed by a quarter for every quarter of the reach covered.
    float speed = 0;
    if (reach > 0) {
        // At this pace the first three quarters of the reach take 1.25, 1.67 and 2.22 s. Five
        // seconds from home therefore cover about 0.73 of it, and a single pull merges only if the
        // reach is about 1.36 times totalDistance or more.
        speed = std::pow(0.75f, std::floor(4 * d / reach)) * reach * 0.375f /
                (MAX_PULL_TIME * PULLS_TO_REACH_ACHIEVABLE_DISTANCE * 0.25f);
    }
    const float left = MoveAndGetDistance(PlayerPosition(), speed * dt);
    if (player) player->ReduceStamina(staminaRate * dt, 0);

    // Arrival is tested before the time limit, so a shadow that gets there on its last frame
    // merges instead of snapping.
    if (left == 0) {
        ChangeState(State::MERGED);
        if (player) {
            // ChangeState has already counted this shadow: the first one merged pays 0.75 ticks,
            // the fifth 1.35.
            player->AddTrainingTicks(engine::Decimal(0.6) + engine::Decimal(0.15) * engine::Decimal(mergedCount));
        }
        engine::Log::Info("ShadowAspect: " + object().name() + " merged (" + std::to_string(mergedCount) + " merged)");
        if (mergedCount == SHADOWS_TO_WIN) {
            if (ShadowTraining* training = trainingMethod.get()) training->AllMerged();
        }
        if (player) {
            if (engine::AudioSource* source = player->audioSource.get()) source->Stop();
            if (Prefabs* prefabs = Prefabs::instance) player->PlaySound(prefabs->shadowKickSound, mergeVolume, 1);
        }
        return;
    }

    const float s = static_cast<float>(engine::Time::time() - lastStateChangeTime);
    if (Shake* jitter = shake.get()) {
        const float x = Clamp01(s / MAX_PULL_TIME);
        jitter->shakeMagnitude = MAX_JITTER * (3 * x * x - 2 * x * x * x);
        jitter->shakeDuration = 1;
        jitter->SetEnabled(true);
    }
    if (s >= MAX_PULL_TIME) {
        // One jump back, then the slow way home.
        MoveAndGetDistance(startPos, RETURN_SPEED);
        ChangeState(State::SNAPPED);
        if (engine::SpriteRenderer* body = sprite.get()) body->object().AddComponent<FlashAllSprites>();
        if (player) {
            if (Prefabs* prefabs = Prefabs::instance) player->PlaySound(prefabs->waveFistSlapSound, snapVolume, 1);
        }
        return;
    }
    // Each pulled shadow hisses on its own clock, so the volume is shared out: with five pulled,
    // each plays at 0.45 / 5 = 0.09. The pitch climbs with the way covered.
    if (engine::Time::time() - lastHissSoundTime >= timeBetweenHisses && player) {
        const float share = totalDistance > 0 ? Clamp01(d / totalDistance) : 1;
        player->PlaySound(breathHissSound, hissVolume / static_cast<float>(std::max(pullCount, 1)),
                          hissMinPitch + (hissMaxPitch - hissMinPitch) * share);
        lastHissSoundTime = engine::Time::time();
    }
}

// ===== The session ==================================================================================================

void ShadowTraining::DeactivateShadows() {
    for (const auto& shadow : shadowAspects) {
        if (shadow) shadow->object().SetActive(false);
    }
}

void ShadowTraining::Reset() {
    DeactivateShadows();
    if (Player* player = Player::instance) player->transform().SetParent(nullptr, true);
    if (Game* game = Game::instance) game->ShowControls();
    // Train does not clear these itself; a flag left set would end the next session before its
    // first frame.
    allMerged = false;
    stopped = false;
    SetActive(stopButton, false);
}

void ShadowTraining::Stop() {
    stopped = true;
    Game::PlayButtonClickSound();
    SetActive(stopButton, false);
}

void ShadowTraining::Update() {
    if (Player* player = Player::instance) player->DisableAura();
}

void ShadowTraining::HoldTheScene() {
    if (Player* player = Player::instance) player->Pause(true);
    Game* game = Game::instance;
    if (!game) return;
    // Hiding the controls lets go of every control, so they are hidden again only when something
    // has shown them: hiding them every frame would never let A count as held.
    const auto shown = [](const engine::Ref<engine::Object>& o) { return o && o->activeSelf(); };
    if (shown(game->controllerDpad) || shown(game->controllerButtons) || shown(game->controllerMenuButton)) {
        game->HideControls();
    }
    SetActive(game->socialButton, true);
    game->ShowAdButtons();
}

engine::Routine ShadowTraining::Train() {
    const engine::Ref<Player> player(Player::instance);
    if (player) {
        player->DisableAura();
        player->CloseMouth();
        player->transform().SetParent(&transform(), false);
        player->transform().SetLocalPosition(MEDITATION_SPOT);
        player->FaceRight();
        player->Play(Animation::MEDITATING);
    }
    if (Game* game = Game::instance) game->HideControls();
    HoldTheScene();
    SetActive(stopButton, true);
    for (std::size_t i = 0; i < shadowAspects.size(); ++i) {
        ShadowAspect* shadow = shadowAspects[i].get();
        if (!shadow) continue;
        // Switching on runs OnEnable, which may measure the distance to the player, so he has to
        // sit on his spot already.
        shadow->object().SetActive(true);
        shadow->SetTrainingMethod(this);
        // In list order this gives 0.1, 0.27, 0.44, 0.61 and 0.78. All are set before the first
        // touch is read, so a pull already sees the final highestDifficulty.
        shadow->SetDifficulty(DIFFICULTY_BASE + DIFFICULTY_STEP * static_cast<float>(i));
    }
    engine::Log::Info("ShadowTraining: session started");
    while (!allMerged && !stopped && player && player->stamina > 0) {
        HandleShadowTouching();
        player->AddNoStaminaRegenTime(3, 3);
        HoldTheScene();
        co_await engine::NextFrame();
    }
    GymSensei* master = GymSensei::instance;
    // The order decides ties: a stop outranks a win in the same frame, and a win outranks stamina
    // that runs out with the last merge.
    if (stopped) {
        engine::Log::Info("ShadowTraining: session stopped");
        if (master) master->TrainingFail();
        if (player) player->Play(Animation::EXHAUSTED);
        DeactivateShadows();
    } else if (allMerged) {
        engine::Log::Info("ShadowTraining: session won, all five shadows merged");
        if (master) master->TrainingSuccess();
    } else {
        engine::Log::Info("ShadowTraining: session lost, out of stamina");
        if (master) master->TrainingFail();
    }
}

void ShadowTraining::HandleShadowTouching() {
    bool centralPullFrame = TapHandler::IsButton(TapHandler::GET_A_STATE, KeyState::DOWN);
    std::set<const ShadowAspect*> touched;
    if (!centralPullFrame) {
        const engine::Camera* camera = engine::Camera::main();
        std::shared_ptr<engine::Physics2D> physics = engine::Physics2D::For(scene());
        engine::ContactFilter2D filter;
        filter.SetLayerMask(engine::LayerMask::GetMask({PULL_LAYER}));
        for (const auto& [position, phase] : TapHandler::GetTouchLocations(true)) {
            if (!camera || phase == engine::TouchPhase::ENDED || phase == engine::TouchPhase::CANCELLED) continue;
            const engine::Vec3 world = camera->ScreenToWorldPoint({position.x, position.y, 0});
            for (engine::Collider2D* hit : physics->OverlapPointAll({world.x, world.y}, filter)) {
                engine::Object& o = hit->object();
                if (auto* shadow = o.GetComponent<ShadowAspect>()) {
                    shadow->BeginPull();
                    touched.insert(shadow);
                } else if (centralPull && &o == centralPull.get()) {
                    centralPullFrame = true;
                    break;
                }
            }
        }
    }
    if (!centralPullFrame) {
        struct Shortcut {
            engine::KeyCode key;
            std::size_t first, last;
        };
        constexpr Shortcut SHORTCUTS[] = {{engine::KeyCode::U, 0, 1}, {engine::KeyCode::I, 2, 3}, {engine::KeyCode::O, 4, 4}};
        for (const Shortcut& s : SHORTCUTS) {
            if (!engine::Input::GetKey(s.key)) continue;
            for (std::size_t i = s.first; i <= s.last && i < shadowAspects.size(); ++i) {
                if (ShadowAspect* shadow = shadowAspects[i].get()) {
                    shadow->BeginPull();
                    touched.insert(shadow);
                }
            }
        }
        // Release is by absence: a pulled shadow that no finger or key held in this frame is let
        // go. Several fingers on one shadow count once.
        for (const auto& shadow : shadowAspects) {
            if (shadow && !touched.contains(shadow.get())) shadow->EndPull();
        }
        return;
    }
    // Nothing is released here. Snapped, immune and merged shadows ignore the call and join in
    // later if the pull goes on.
    for (const auto& shadow : shadowAspects) {
        if (shadow) shadow->BeginPull();
    }
}
