/*
 * Drives a trainer's body: he faces the player while standing, walks by stepping through sprite
 * frames, and speaks his lines one after another in a bubble. Walking and talking each run as a
 * routine, and isWalking and isTalking tell the rest of the class what he is busy with. Whoever
 * changes one of these flags calls UpdateTalkOption afterwards, which offers the talk option only
 * when both are clear. Starting a new walk or an important talk replaces the running one.
 */
#include "training/Sensei.h"

#include <cmath>

#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "shell/Prefabs.h"

void Sensei::OnEnable() {
    // A missing child leaves both references as they were, so the other methods check them before
    // use.
    if (engine::Transform* child = transform().Find(SPRITE_CHILD)) {
        sprite = child->object().GetComponent<engine::SpriteRenderer>();
        anim = child->object().GetComponent<engine::Animator>();
    }
    if (Prefabs* prefabs = Prefabs::instance) allSprites = prefabs->senseiSprites;
    interactive = GetComponent<Interactive>();
    audioSource = GetComponent<engine::AudioSource>();
}

void Sensei::Update() {
    // The walk takes its direction from the sprite's facing, so turning to the player on the way
    // would send him backwards.
    if (!isWalking) FacePlayer();
}

void Sensei::SetFacing(float xScale) {
    if (engine::SpriteRenderer* s = sprite.get()) {
        const engine::Vec3 scale = s->transform().localScale();
        s->transform().SetLocalScale({xScale, scale.y, scale.z});
    }
}

void Sensei::FacePlayer() {
    Player* player = Player::instance;
    // With no player, or one at exactly the same x, he faces right.
    const bool left = player && player->transform().position().x < transform().position().x;
    SetFacing(left ? -1.0f : 1.0f);
}

bool Sensei::IsFacingLeft() const {
    const engine::SpriteRenderer* s = sprite.get();
    // SetFacing is given 1 or -1 here, so anything below 1 is the mirrored sprite.
    return s && s->transform().localScale().x < 1;
}

void Sensei::PlayAnim(const char* state) {
    if (engine::Animator* a = anim.get()) a->Play(state);
}

void Sensei::UpdateTalkOption() {
    Interactive* own = interactive.get();
    if (!own) return;
    own->AEnabled = !isTalking && !isWalking;
    own->Reset();
}

// ===== Walking ======================================================================================

void Sensei::WalkTo(float xPosition) {
    // The old walk is cut off without its StopWalking; the new one sets the same state again and
    // cleans up at its own end.
    walkRoutine_.Stop();
    walkRoutine_ = StartRoutine(DoWalkTo(xPosition));
}

engine::Routine Sensei::DoWalkTo(float targetX) {
    float distance = std::abs(transform().position().x - targetX);
    // One before the first walk frame, since the loop advances before it draws.
    int frame = FIRST_WALK_FRAME - 1;
    // The animator would otherwise write its own sprites over the walk frames.
    if (engine::Animator* a = anim.get()) a->SetEnabled(false);
    isWalking = true;
    UpdateTalkOption();
    SetFacing(targetX > transform().position().x ? 1.0f : -1.0f);
    // Steps are timed from the walk's start, so frame boundaries do not slow the walk down.
    double nextStep = engine::Time::time();
    while (true) {
        // A step is one unit and so is the tolerance, so he cannot step over the target and back.
        // Clearing isWalking from outside also ends the walk here, at the next frame.
        if (distance <= ARRIVED_DISTANCE || !isWalking) {
            StopWalking();
            co_return;
        }
        frame = frame >= LAST_WALK_FRAME ? FIRST_WALK_FRAME : frame + 1;
        engine::SpriteRenderer* body = sprite.get();
        if (body && frame < static_cast<int>(allSprites.size())) body->sprite = allSprites[frame];
        // Frames 4 to 6 stand still and 7 to 9 move. A target 5 away takes ten frames, about 0.7
        // s: three steps in the first round, and one in the second that brings him within reach.
        if (frame >= 7) {
            // One unit a frame toward the target, the way the sprite faces.
            const float step = body ? body->transform().localScale().x : 1.0f;
            transform().Translate({step, 0, 0});
            distance = std::abs(transform().position().x - targetX);
        }
        Prefabs* prefabs = Prefabs::instance;
        engine::AudioSource* source = audioSource.get();
        if (prefabs && source) {
            if (frame == 6) source->PlayOneShot(prefabs->senseiWalkingStickSound, WALKING_STICK_VOLUME);
            if (frame == 8) source->PlayOneShot(prefabs->senseiDragFootSound, 1);
        }
        // If a frame due at 10.07 wakes at 10.09, the next is still due at 10.14 and waits only
        // 0.05.
        nextStep += WALK_FRAME_TIME;
        co_await engine::Seconds(nextStep - engine::Time::time());
    }
}

void Sensei::StopWalking() {
    // The animator has to be on again before the standing animation is started.
    if (engine::Animator* a = anim.get()) a->SetEnabled(true);
    isWalking = false;
    PlayAnim(TAP_ANIM);
    UpdateTalkOption();
}

// ===== Talking ======================================================================================

Speak* Sensei::CreateSpeak(bool skippable) {
    Speak* bubble = Speak::Instantiate();
    // DoTalk copes with a null bubble: its loop ends at the first line and the talk closes
    // normally.
    if (!bubble) return nullptr;
    bubble->transform().SetParent(&transform(), false);
    // Set after the parent, because the offset is measured from the trainer.
    bubble->transform().SetLocalPosition(SPEAK_OFFSET);
    bubble->SetSource(this);
    bubble->allowSkip = skippable;
    return bubble;
}

void Sensei::RemoveBubble() {
    if (Speak* bubble = currentSpeak.get()) scene().Destroy(&bubble->object());
    currentSpeak = nullptr;
}

void Sensei::CancelTalking() {
    // This handle covers only talks started through Talk; one that a caller awaits through DoTalk
    // is told apart by its generation instead.
    talkingRoutine.Stop();
    RemoveBubble();
    PlayAnim(TAP_ANIM);
    isTalking = false;
    UpdateTalkOption();
}

void Sensei::Talk(Lang::File file, bool isImportant, std::vector<std::string> messageKeys) {
    Talk(file, isImportant, true, std::move(messageKeys));
}

void Sensei::Talk(Lang::File file, bool isImportant, bool skippable, std::vector<std::string> messageKeys) {
    // An ordinary talk is dropped while another runs, not queued.
    if (isTalking && !isImportant) return;
    // The running talk ends here, before the new one is remembered, so it cannot stop its successor.
    if (isTalking) CancelTalking();
    talkingRoutine = StartRoutine(DoTalk(file, skippable, std::move(messageKeys)));
}

engine::Routine Sensei::DoTalk(Lang::File file, std::vector<std::string> messageKeys) {
    // Not a coroutine itself: it passes on the routine of the full version, with skipping allowed.
    return DoTalk(file, true, std::move(messageKeys));
}

// The keys are taken by value because the routine outlives the call that started it and reads them
// between waits.
engine::Routine Sensei::DoTalk(Lang::File file, bool skippable, std::vector<std::string> messageKeys) {
    if (isTalking) CancelTalking();
    // If talk 1 is waiting when talk 2 starts, the counter becomes 2; talk 1 then wakes, sees that
    // it is no longer the latest and leaves without removing the new bubble.
    const int generation = ++talkGeneration_;
    currentSpeak = CreateSpeak(skippable);
    PlayAnim(TALK_ANIM);
    isTalking = true;
    UpdateTalkOption();
    for (const std::string& key : messageKeys) {
        Speak* bubble = currentSpeak.get();
        // The bubble can vanish between lines; the remaining ones are skipped, and the cleanup
        // below still runs.
        if (!bubble) break;
        const std::string text = Lang::GetInstance().GetString(file, key);
        // Must come before the line is spoken, so a trainer's triggers are in place from its
        // start.
        AddSpeakTriggers(*bubble, text);
        co_await bubble->DoSpeak(text, false, GetVoiceType());
        if (generation != talkGeneration_) co_return;
    }
    if (generation != talkGeneration_) co_return;
    RemoveBubble();
    PlayAnim(TAP_ANIM);
    isTalking = false;
    UpdateTalkOption();
}
