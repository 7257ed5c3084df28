/*
 * Shows the head by switching sprite renderers on and off, and moves it by routines that measure
 * from the player's x. Twitching fills the silences: Start and ShutUp begin it, DoSpeak and
 * ZoomBackToPlayer stop it. The entrance routines are awaited by their caller, while FollowPlayer
 * and SoarAheadAndDie start routines of their own. Those routines hold a Ref to the head, since it
 * may be destroyed while they wait.
 */
#include "world/SpaceDreamQZBR.h"

#include <algorithm>
#include <cmath>

#include "engine/Scene.h"
#include "engine/Time.h"
#include "shell/Game.h"
#include "world/DreamLines.h"
#include "world/SceneEffects.h"
#include "world/SceneryRandom.h"

namespace {

using dreamlines::PlayerX;

void Show(const engine::Ref<engine::SpriteRenderer>& sprite, bool shown) {
    if (sprite) sprite->SetEnabled(shown);
}

}  // namespace

void SpaceDreamQZBR::Start() {
    levitate = engine::Ref<ItemLevitate>(GetComponent<ItemLevitate>());
    startY = transform().position().y;
    StartTwitching();
}

void SpaceDreamQZBR::Update() {
    if (!levitate) return;
    const Game* game = Game::instance;
    const bool statsShown = game && game->statsPanel && game->statsPanel->activeInHierarchy();
    // The offset is taken from the height saved in Start, not from the levitation's current value,
    // so the drop does not add up frame after frame. A missing Game counts as a hidden panel.
    levitate->startY = statsShown ? startY - STATS_PANEL_DROP : startY;
}

void SpaceDreamQZBR::UpdateSpeakPosition() {
    Speak* bubble = currentSpeak.get();
    if (!bubble) return;
    bubble->transform().SetLocalPosition(DREAM_SPEAK_POSITION);
    bubble->SwitchSprite(bubble->fromTopLeftSprite);
}

void SpaceDreamQZBR::ShutUp() {
    BaseQZBR::ShutUp();
    StartTwitching();
    if (gurgling) gurgling->Play();
}

void SpaceDreamQZBR::CopyFacing() {
    // The other looks take the idle sprite's scale, so the head keeps its facing when they are
    // swapped in. This has to follow the base class's turn.
    if (!idle) return;
    const engine::Vec3 scale = idle->transform().localScale();
    for (const engine::Ref<engine::SpriteRenderer>* look : {&talk, &soar, &twitch}) {
        if (*look) (*look)->transform().SetLocalScale(scale);
    }
}

void SpaceDreamQZBR::FaceLeft() {
    BaseQZBR::FaceLeft();
    CopyFacing();
    if (bloodDrool && bloodDroolAnchorLeft) {
        bloodDrool->transform().SetParent(&bloodDroolAnchorLeft->transform(), false);
        // A zero local position puts the drool exactly on its new anchor.
        bloodDrool->transform().SetLocalPosition({0, 0, 0});
    }
}

void SpaceDreamQZBR::FaceRight() {
    BaseQZBR::FaceRight();
    CopyFacing();
    if (bloodDrool && bloodDroolAnchorRight) {
        bloodDrool->transform().SetParent(&bloodDroolAnchorRight->transform(), false);
        bloodDrool->transform().SetLocalPosition({0, 0, 0});
    }
}

engine::Routine SpaceDreamQZBR::DoSpeak(std::vector<std::string> msgs) {
    if (gurgling) gurgling->Stop();
    StopTwitching();
    co_await BaseQZBR::DoSpeak(std::move(msgs));
}

void SpaceDreamQZBR::SetSilhouetteMode(bool enable) {
    // The colour is saved at each enabling, so a second one without a disabling between would save
    // black. The idle sprite's colour is the one given back to all four looks.
    if (enable && idle) originalColor = idle->color;
    const engine::Color colour = enable ? engine::Color::Black() : originalColor;
    for (const engine::Ref<engine::SpriteRenderer>* look : {&twitch, &soar, &talk, &idle}) {
        if (*look) (*look)->color = colour;
    }
}

int SpaceDreamQZBR::DrawLook() { return SceneryRandom(Scenery::HEAD).Range(0, 3); }

int SpaceDreamQZBR::NextLook(int draw) {
    // A repeated draw moves on to the next look: after look 2, a draw of 2 gives 3 % 3, which is
    // 0.
    const int look = draw == lastLook ? (draw + 1) % 3 : draw;
    lastLook = look;
    return look;
}

void SpaceDreamQZBR::StartTwitching() {
    // The old routine is stopped first, so that two never switch the sprites against each other.
    // An inactive head is left still.
    twitchRoutine_.Stop();
    if (isActiveAndEnabled()) twitchRoutine_ = StartRoutine(DoTwitching());
}

void SpaceDreamQZBR::StopTwitching() { twitchRoutine_.Stop(); }

engine::Routine SpaceDreamQZBR::DoTwitching() {
    const engine::Ref<SpaceDreamQZBR> self(this);
    while (self) {
        Show(self->talk, false);
        Show(self->twitch, false);
        // Look 0 shows neither sprite and leaves the idle face, which this routine never hides, to
        // be seen alone.
        const int look = self->NextLook(self->DrawLook());
        if (look == 1) Show(self->talk, true);
        if (look == 2) Show(self->twitch, true);
        co_await engine::Seconds(SceneryRandom(Scenery::HEAD).Range(0.1f, 0.45f));
    }
}

engine::Routine SpaceDreamQZBR::AppearFromRight() {
    const engine::Ref<SpaceDreamQZBR> self(this);
    FaceLeft();
    // The head drifts past the player and stops 120 to his left. His position is read afresh each
    // frame, so walking right ends the drift sooner.
    while (self && self->transform().position().x > PlayerX() - APPEAR_DISTANCE) {
        const engine::Vec3 at = self->transform().position();
        self->transform().SetPosition({at.x - DRIFT_SPEED * engine::Time::deltaTime(), at.y, at.z});
        co_await engine::NextFrame();
    }
}

engine::Routine SpaceDreamQZBR::ZoomBackToPlayer() {
    const engine::Ref<SpaceDreamQZBR> self(this);
    FaceRight();
    // Twitching must end before the sprites are set, or its next step could show a face over the
    // soaring look.
    StopTwitching();
    Show(idle, false);
    Show(talk, false);
    Show(twitch, false);
    Show(soar, true);
    // Runs rightwards only, so the head has to be placed left of its hovering spot beforehand;
    // otherwise the loop ends at once.
    while (self && self->transform().position().x < PlayerX() - IDEAL_DISTANCE) {
        const engine::Vec3 at = self->transform().position();
        self->transform().SetPosition({at.x + ZOOM_SPEED * engine::Time::deltaTime(), at.y, at.z});
        co_await engine::NextFrame();
    }
    Show(self->soar, false);
    Show(self->idle, true);
    self->StartTwitching();
    if (Game::instance) Game::instance->Screenshake(0.35f, 0.7f);
}

void SpaceDreamQZBR::FollowPlayer() {
    followRoutine_.Stop();
    followRoutine_ = StartRoutine(DoFollowPlayer());
}

engine::Routine SpaceDreamQZBR::DoFollowPlayer() {
    const engine::Ref<SpaceDreamQZBR> self(this);
    while (self && self->isActiveAndEnabled()) {
        const float target = PlayerX() - IDEAL_DISTANCE;
        const engine::Vec3 at = self->transform().position();
        if (at.x > target) {
            self->FaceLeft();
            // Ahead of its spot, the head drifts back, and the step is capped so it cannot pass
            // the target. With the player at 100 the target is 70: from 72, a 0.1 second frame
            // brings it to 71, near enough to face right again.
            const float step = std::min(DRIFT_SPEED * engine::Time::deltaTime(), at.x - target);
            const float x = at.x - step;
            self->transform().SetPosition({x, at.y, at.z});
            if (std::fabs(x - target) <= 1) self->FaceRight();
        } else if (at.x < target) {
            self->FaceRight();
            // Behind its spot, it is set there directly, so it keeps pace with the player however
            // fast he runs.
            self->transform().SetPosition({target, at.y, at.z});
        }
        co_await engine::NextFrame();
    }
}

void SpaceDreamQZBR::SoarAheadAndDie() {
    // Ends the twitching and following, which would bring the faces back and pull the head behind
    // the player. The soaring routine is started afterwards, or it would be stopped too.
    StopAllRoutines();
    Show(idle, false);
    Show(talk, false);
    Show(twitch, false);
    Show(soar, true);
    FaceRight();
    soarRoutine_ = StartRoutine(SoarAwayAndDie());
}

engine::Routine SpaceDreamQZBR::SoarAwayAndDie() {
    const engine::Ref<SpaceDreamQZBR> self(this);
    // The distance counts on either side: from 30 behind, the head passes the player and goes on
    // until it is 400 ahead.
    while (self && std::fabs(PlayerX() - self->transform().position().x) < SOAR_DISTANCE) {
        const engine::Vec3 at = self->transform().position();
        self->transform().SetPosition({at.x + ZOOM_SPEED * engine::Time::deltaTime(), at.y, at.z});
        co_await engine::NextFrame();
    }
    if (self) self->scene().Destroy(&self->object());
}
