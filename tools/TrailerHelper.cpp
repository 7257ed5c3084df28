/*
 * Turns switches set from outside into actions on the running scene. Update polls them every
 * frame: held switches act again each time, while triggers are cleared and start routines or an
 * outfit change. The farm beat is two routines side by side, a backdrop slide and a word timeline,
 * and the timeline starts the small laugh itself. Slide and Laugh are the shared building blocks
 * of both beats. Awake registers the helper under the two interfaces through which other code
 * finds it, and OnDestroy takes it out again.
 */
#include "tools/TrailerHelper.h"

#include <algorithm>
#include <vector>

#include "combat/CombatScreen.h"
#include "engine/Color32.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "fighters/Hair.h"
#include "fighters/Player.h"
#include "items/Equipment.h"
#include "kit/Jukebox.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"
#include "tools/TrailerEnemy.h"

namespace {

float Now() { return static_cast<float>(engine::Time::time()); }

void StopMusic() {
    if (Jukebox::instance) Jukebox::instance->Stop();
}

void Show(const engine::Ref<engine::Text>& text, bool shown) {
    if (text) text->object().SetActive(shown);
}

// Takes a member pointer, so a caller can name a clip even when there is no Prefabs instance; the
// null clip then just leaves the word silent.
engine::AudioClipPtr PrefabClip(engine::AudioClipPtr Prefabs::*clip) {
    return Prefabs::instance ? Prefabs::instance->*clip : nullptr;
}

engine::Color FromBytes(unsigned char r, unsigned char g, unsigned char b) {
    return engine::Color32{r, g, b, 255}.ToColor();
}

}  // namespace

Enemy* TrailerHelper::AddTrailerEnemy(engine::Object& object) const { return object.AddComponent<TrailerEnemy>(); }

void TrailerHelper::Awake() {
    TrailerEnemies::current = this;
    TrailerSwitches::current = this;
}

void TrailerHelper::OnDestroy() {
    // Cleared only while it still points here, so a helper that has since registered in this one's
    // place keeps its registration.
    if (TrailerEnemies::current == this) TrailerEnemies::current = nullptr;
    if (TrailerSwitches::current == this) TrailerSwitches::current = nullptr;
}

void TrailerHelper::Update() {
    if (outfitChange != OutfitChange::NO_CHANGE) {
        ChangeOutfit();
        // Reset after the call, because ChangeOutfit reads this field to choose the look. With no
        // player the request is dropped as well.
        outfitChange = OutfitChange::NO_CHANGE;
    }
    if (!enableMusic) StopMusic();
    if (killAnnoyingStuff) {
        StopMusic();
        // Clearing the switch later does not undo this: nothing in the helper makes the player
        // active again.
        if (Player::instance) Player::instance->object().SetActive(false);
        if (Game::instance) Game::instance->HideUI();
        if (CombatScreen::instance) CombatScreen::instance->CleanUpLevel();
    }
    if (doReruvizuCloseup) {
        // Cleared before the routines start, so one setting gives one run. The slide and the laugh
        // then go on side by side.
        doReruvizuCloseup = false;
        StartRoutine(MoveReruvizu());
        StartRoutine(DoReruvizuLaugh());
    }
    if (doFarmBackground) {
        doFarmBackground = false;
        if (rerUvizuSmall) {
            // A scale of -1 mirrors the sprite; the word timeline turns it back at 9.6 s.
            rerUvizuSmall->transform().SetLocalScale({-1, 1, 1});
            rerUvizuSmall->sprite = reruvizuSmallFrameOne;
        }
        StartRoutine(DoFarmBackground());
        StartRoutine(DoWordsAndAudio());
    }
}

// ===== Outfits ==================================================================================

void TrailerHelper::ChangeOutfit() {
    Player* player = Player::instance;
    if (!player) return;
    // Walks a copy, because EquipItem on a worn piece takes it off and so changes the player's own
    // list during the loop.
    const std::vector<engine::Ref<Equipment>> worn = player->equipped;
    for (const engine::Ref<Equipment>& piece : worn) {
        if (piece) player->EquipItem(piece.get());
    }
    player->maxEquipped = 10;

    struct Look {
        engine::Color skin;
        int undies;
        const char* hair;  // none keeps the hair
        engine::Color hairColour;
    };
    const auto look = [&]() -> std::optional<Look> {
        switch (outfitChange) {
            case OutfitChange::TWO: return Look{FromBytes(103, 82, 63), 2, "Elegant", FromBytes(35, 35, 35)};
            case OutfitChange::THREE: return Look{FromBytes(140, 102, 46), 0, "Flarecrest", FromBytes(80, 35, 35)};
            case OutfitChange::FIVE: return Look{FromBytes(173, 137, 63), 2, "LongFull", FromBytes(147, 226, 146)};
            case OutfitChange::SIX: return Look{FromBytes(195, 161, 106), 2, nullptr, {}};
            // ONE and FOUR end here with no look: the player is undressed and his capacity raised,
            // but his skin, underwear and hair stay.
            default: return std::nullopt;
        }
    }();
    if (!look) return;
    if (player->Sprite) player->Sprite->color = look->skin;
    player->SetUndies(look->undies);
    if (look->hair) AddHair(Hair::Generate(look->hair), look->hairColour);
}

void TrailerHelper::AddHair(Hair* hair, engine::Color color) {
    if (!hair || !Player::instance) return;
    hair->SetColor(color);
    Player::instance->SetHair(hair);
}

// ===== Beats ====================================================================================

engine::AudioSource* TrailerHelper::Audio() { return object().GetComponent<engine::AudioSource>(); }

void TrailerHelper::EnableWord(engine::AudioSource* audio, float beat, engine::Text* text,
                               engine::AudioClipPtr hitSound) {
    if (audio && hitSound) audio->PlayOneShot(std::move(hitSound));
    if (text) text->object().SetActive(true);
    // A beat of 0.6 gives a shake of 0.3 s.
    if (Game::instance) Game::instance->Screenshake(beat * 0.5f, 0.7f);
}

void TrailerHelper::EnableWord(engine::Text* text) {
    EnableWord(Audio(), WORD_BEAT, text, PrefabClip(&Prefabs::hitSound2));
}

engine::Routine TrailerHelper::Slide(engine::Ref<engine::Object> target, float startX, float endX, float seconds) {
    if (!target) co_return;
    // The height and depth are read once and written back every frame, so only x moves, and other
    // changes to the position during the slide are overwritten.
    const engine::Vec3 start = target->transform().position();
    target->transform().SetPosition({startX, start.y, start.z});
    const float began = Now();
    co_await engine::NextFrame();
    // The target is checked again each frame because it may be destroyed while the routine waits.
    // A duration of 0 never enters the loop, so the division below is not reached.
    while (target && Now() - began < seconds) {
        // Progress is linear: 6.7992 s into a slide of 13.5984 s, t is 0.5 and the target is
        // halfway.
        const float t = std::clamp((Now() - began) / seconds, 0.0f, 1.0f);
        target->transform().SetPosition({startX + (endX - startX) * t, start.y, start.z});
        co_await engine::NextFrame();
    }
}

engine::Routine TrailerHelper::MoveReruvizu() {
    // Named first: a temporary in a co_await expression is not safe with every compiler.
    engine::Ref<engine::Object> closeup;
    if (rerUvizuCloseup) closeup = &rerUvizuCloseup->object();
    co_await Slide(closeup, reruvizuStartX, reruvizuEndX, CLOSEUP_SLIDE_SECONDS);
}

engine::Routine TrailerHelper::Laugh(engine::Ref<engine::SpriteRenderer> renderer, engine::SpritePtr one,
                                     engine::SpritePtr two) {
    if (engine::AudioSource* audio = Audio(); audio && reruvizuLaugh) audio->PlayOneShot(reruvizuLaugh);
    if (renderer) renderer->sprite = one;
    // Frame one is already showing, so the first change goes to frame two. The six waits give two,
    // one, two, one, two, one, which leaves frame one on screen after 0.84 s.
    bool second = true;
    for (float wait : LAUGH_WAITS) {
        co_await engine::Seconds(wait);
        if (renderer) renderer->sprite = second ? two : one;
        second = !second;
    }
}

engine::Routine TrailerHelper::DoReruvizuLaugh() {
    StopMusic();
    co_await Laugh(rerUvizuCloseup, reruvizuFrameOne, reruvizuFrameTwo);
}

engine::Routine TrailerHelper::DoSmallReruvizuLaugh() {
    co_await Laugh(rerUvizuSmall, reruvizuSmallFrameOne, reruvizuSmallFrameTwo);
}

engine::Routine TrailerHelper::DoFarmBackground() {
    co_await Slide(farmBackground, farmStartX, farmEndX, FARM_SLIDE_SECONDS);
}

engine::Routine TrailerHelper::DoWordBeat(engine::AudioSource* audio, float beat, engine::Text* text,
                                          engine::AudioClipPtr hitSound) {
    // The pointers are used before the wait and not after it, so the text or audio may go away
    // during the beat.
    EnableWord(audio, beat, text, std::move(hitSound));
    co_await engine::Seconds(beat);
}

engine::Routine TrailerHelper::DoWordsAndAudio() {
    const float beat = WORD_BEAT;
    engine::AudioSource* audio = Audio();
    // Every step waits for its time from the start, so the frames' rounding never adds up and the
    // words stay on the music.
    const double start = engine::Time::time();
    // Each wait carries its own end time, so a word that comes late at 1.81 does not push the next
    // one past 2.4. The small allowance lets a frame count when rounding puts its time a hair
    // below the mark, where it would otherwise cost one more frame.
    const auto at = [start](double seconds) {
        return engine::Until([until = start + seconds - 1e-6] { return engine::Time::time() >= until; });
    };
    // Each word is DoWordBeat's step, on its place in the timeline.
    const auto word = [&](const engine::Ref<engine::Text>& text, engine::AudioClipPtr Prefabs::*clip) {
        EnableWord(audio, beat, text.get(), PrefabClip(clip));
    };
    // The marks are whole beats of 0.6 s from the start: 1.8 is beat 3, 3.6 is beat 6 and 9.6 is
    // beat 16. A change to WORD_BEAT does not move them, as they are written out as seconds.
    co_await at(1.8);
    word(you, &Prefabs::hitHardSound2);
    co_await at(2.4);
    word(had, &Prefabs::hitHardSound2);
    co_await at(3.0);
    word(many, &Prefabs::hitHardSound2);
    co_await at(3.6);
    word(llamas, &Prefabs::hitHardSound1);
    co_await at(4.8);
    // The first four words leave together, so the screen is free of them before the second group
    // begins at 6.6.
    for (const auto* text : {&you, &had, &many, &llamas}) Show(*text, false);
    co_await at(6.6);
    word(he, &Prefabs::hitSound1);
    co_await at(7.2);
    word(burned, &Prefabs::hitSound2);
    co_await at(7.8);
    word(them, &Prefabs::hitHardSound1);
    co_await at(8.4);
    // Started and not awaited, so that the word on the same mark is not held back. The laugh takes
    // 0.84 s and is over at about 9.24, before the sprite is turned at 9.6.
    StartRoutine(DoSmallReruvizuLaugh());
    word(down, &Prefabs::hitHardSound2);
    co_await at(9.6);
    if (rerUvizuSmall) rerUvizuSmall->transform().SetLocalScale({1, 1, 1});
    // The backdrop's own routine is still sliding at this point and goes on for about 4 s more.
    for (const auto* text : {&he, &burned, &them, &down}) Show(*text, false);
}
