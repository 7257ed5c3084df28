#pragma once
// The trailer helper, made for recording trailers: switches that the live game reads on every
// enemy creation, attack, hit and death (hand-steered enemies, attack shouts, hurt and death
// voices, music), and a few scripted trailer beats a developer sets off on the running scene
// (dojo --script's dev): the villain's close-up with its laugh, the farm backdrop with words on
// the beat, and outfit changes of the player. Nothing in the game's own flow sets a switch; the
// helper itself only clears the triggers it carries out.
//
// The switches start at their ordinary-play values: enemies fight on their own, music, shouts
// and voices are on, no trigger is set. A scene without the helper reads as those values. A
// missing jukebox, player, UI or combat screen is skipped, and so is a beat's missing picture,
// sprite, text or sound.
#include <array>
#include <string>

#include "combat/TrailerEnemies.h"
#include "kit/TrailerSwitches.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Singleton.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/Transform.h"

class Hair;

class TrailerHelper : public engine::Singleton<TrailerHelper>, public TrailerEnemies, public TrailerSwitches {
public:
    enum class OutfitChange { NO_CHANGE = 0, ONE = 1, TWO = 2, THREE = 3, FOUR = 4, FIVE = 5, SIX = 6 };

    // `instance` is the scene's trailer helper.

    // New enemies are steered by hand from the keypad (off in ordinary play).
    bool usePlayerControlledEnemies = false;
    // While set: no music, no player, no UI and no level, every frame.
    bool killAnnoyingStuff = false;
    // While clear, music is stopped every frame.
    bool enableMusic = true;
    // The voice switches (enableAttackHaSounds, enableHurtSounds, enableDeathSounds) are the
    // helper's own fields from TrailerSwitches, which the fighters read.
    // The beats' triggers, cleared when the beat starts.
    bool doReruvizuCloseup = false;
    bool doFarmBackground = false;
    // The outfit change's trigger, back to NO_CHANGE when applied.
    OutfitChange outfitChange = OutfitChange::NO_CHANGE;

    // The beats' scene references and values.
    float reruvizuStartX = 0, reruvizuEndX = 0;
    engine::Ref<engine::SpriteRenderer> rerUvizuCloseup;
    engine::Ref<engine::SpriteRenderer> rerUvizuSmall;
    engine::AudioClipPtr reruvizuLaugh;
    engine::SpritePtr reruvizuFrameOne, reruvizuFrameTwo;
    engine::SpritePtr reruvizuSmallFrameOne, reruvizuSmallFrameTwo;
    // The farm backdrop that slides.
    engine::Ref<engine::Object> farmBackground;
    float farmStartX = 0, farmEndX = 0;
    // The words shown on the beat, inactive until shown.
    engine::Ref<engine::Text> you, had, many, llamas, he, burned, them, down;

    // How long the slides take.
    static constexpr float CLOSEUP_SLIDE_SECONDS = 1.27f;
    static constexpr float FARM_SLIDE_SECONDS = 13.5984f;
    static constexpr float WORD_BEAT = 0.6f;
    // The laugh's frame changes: after each wait the other frame shows.
    static constexpr std::array<float, 6> LAUGH_WAITS = {0.2f, 0.14f, 0.139f, 0.14f, 0.081f, 0.14f};

    bool UsePlayerControlledEnemies() const override { return usePlayerControlledEnemies; }
    Enemy* AddTrailerEnemy(engine::Object& object) const override;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    // Takes off everything the player wears, raises his worn capacity to 10, then gives him the
    // outfit's skin tint, underwear and hair.
    void ChangeOutfit();
    void AddHair(Hair* hair, engine::Color color);
    // The trailer outfits wear no items: these do nothing.
    void AddEquipment(const std::string&, unsigned char, unsigned char, unsigned char) {}
    void AddEquipment(const std::string&, unsigned char, unsigned char, unsigned char, int) {}
    // Plays the hit once on the audio, shows the text and shakes the screen for half a beat.
    void EnableWord(engine::AudioSource* audio, float beat, engine::Text* text, engine::AudioClipPtr hitSound);
    // The same with the helper's own audio, one beat and the second hit sound.
    void EnableWord(engine::Text* text);

    // The beats; each runs on the helper, on game time.
    engine::Routine MoveReruvizu();
    engine::Routine DoReruvizuLaugh();
    engine::Routine DoSmallReruvizuLaugh();
    engine::Routine DoFarmBackground();
    engine::Routine DoWordsAndAudio();
    engine::Routine DoWordBeat(engine::AudioSource* audio, float beat, engine::Text* text, engine::AudioClipPtr hitSound);

private:
    engine::AudioSource* Audio();
    // Moves the transform to startX, then slides it towards endX over seconds; it stops on the
    // first frame at or after the end without a last placement, just short of endX.
    static engine::Routine Slide(engine::Ref<engine::Object> target, float startX, float endX, float seconds);
    engine::Routine Laugh(engine::Ref<engine::SpriteRenderer> renderer, engine::SpritePtr one, engine::SpritePtr two);
};
