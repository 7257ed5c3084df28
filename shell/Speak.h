#pragma once
// The speech bubble every talking character uses: a message is typed into its text letter by
// letter (one letter on the first frame more than LETTER_DELAY seconds of game time after the
// last) while voice blips play, the bubble bobs and follows its speaker sideways, the player may
// skip, a trigger word can fire an action once, and the bubble removes itself a while after the
// message ends. A bubble can also play several messages one after another.
//
// Typing, waiting and bobbing run on game time, so they stand still while the clock is stopped.
// The bubble goes when its speaker falls (health below 1) or is destroyed. Text between two
// asterisks is an emote: shown, but silent; an asterisk left open silences only the rest of its
// own message. The player's name put in for "{name}" is escaped, so it cannot open markup;
// callers escape any other outside text (RichText::Escape) before they pass it.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "shell/Speaker.h"
#include "kit/VoiceManager.h"

class Speak : public engine::Component {
public:
    static constexpr float FLOAT_SPEED = 0.5f;
    static constexpr float MAX_FLOAT = 0.4f;
    static constexpr engine::KeyCode SKIP_KEY = engine::KeyCode::SPACE;
    static constexpr float LETTER_DELAY = 0.05f;
    // How long a message shown whole by a skip stays.
    static constexpr float SKIPPED_MESSAGE_TIME = 12;
    static constexpr float INITIAL_LIFT = 5;
    // Where a bubble sits from its speaker (x mirrored for a speaker on the right).
    static constexpr engine::Vec3 SPEAKER_OFFSET{39.2f, 18.6f, 0};
    // How long a blip's copy of the audio source outlives the blip.
    static constexpr float BLIP_COPY_GRACE = 0.3f;
    static constexpr const char* NAME_PLACEHOLDER = "{name}";

    // --- Set by the template.
    engine::Ref<engine::AudioSource> audioSource;
    engine::SpritePtr fromLeftSprite, fromRightSprite, fromTopLeftSprite;
    engine::Ref<engine::SpriteRenderer> bubbleSpriteRenderer;
    engine::Ref<engine::Text> text;

    // --- State.
    engine::Vec3 myStartPos;
    engine::Vec3 textStartPos;
    bool goingUp = true;
    bool dieAfter = true;
    bool initialised = false;
    // The message being typed, one entry per character.
    std::vector<std::string> speechText;
    double lastLetterTime = 0;
    int letterIndex = 0;
    // When the message counts as done; none while typing.
    std::optional<double> doneTime;
    bool done = false;
    bool isInMiddleOfMultipleMessages = false;
    float standardDelayAfterText = 6;
    // The blips not played since the bag was last refilled.
    std::vector<engine::AudioClipPtr> clipsRemaining;
    double nextSpeechSound = 0;
    VoiceManager::VoiceType voiceType = VoiceManager::VoiceType::NONE;
    bool isLaughter = false;
    bool allowSkip = true;
    bool doRaiseAndLower = true;
    std::string triggerWord;
    std::function<void()> triggerAction;
    bool hasFiredTriggerAction = false;
    // Told each blip's playing time, so a talking sprite can open its mouth that long.
    std::function<void(float)> mouthOpenAction;
    bool insideEmote = false;

    // A bubble from the registry's template beside the character, following him sideways.
    static Speak* Instantiate(Speaker& character, bool fromLeft = true);
    // A plain copy of the template.
    static Speak* Instantiate();

    // The speaker, or none (also once he is destroyed).
    Speaker* source() const { return sourceOwner_ ? source_ : nullptr; }
    void SetSource(Speaker* speaker);

    // Starts typing the message at once.
    void InstantSpeak(const std::string& message, bool thenDie, VoiceManager::VoiceType type);
    // Starts the sequence on the bubble.
    void InstantSpeak(std::vector<std::string> messages, bool thenDie, VoiceManager::VoiceType type);
    // Unstarted routines: the one message until it is done, or the messages in order (only the
    // last one takes thenDie). They end early if the bubble goes.
    engine::Routine DoSpeak(std::string message, bool thenDie, VoiceManager::VoiceType type);
    engine::Routine DoSpeak(std::vector<std::string> messages, bool thenDie, VoiceManager::VoiceType type);
    // The message is done and no sequence runs.
    bool IsDone() const { return done && !isInMiddleOfMultipleMessages; }
    // While typing shows the whole message (staying SKIPPED_MESSAGE_TIME); while waiting ends it.
    // Refused while the player struggles or skipping is not allowed. True when it did something.
    bool Skip();
    void OnClick() { Skip(); }
    void SwitchSprite(const engine::SpritePtr& sprite);
    // Once: lifts the bubble by INITIAL_LIFT and notes where it and its text sit.
    void Initialise();

    void Start() override;
    void Update() override;
    void ListSlots(engine::SlotList& slots) const override;

private:
    void TypeLetter(double now);
    void PlayVoiceSound();
    void CheckTriggerWord();
    double Now() const;
    static engine::Routine SpeakOne(engine::Ref<Speak> self, std::string message, bool thenDie,
                                    VoiceManager::VoiceType type);
    static engine::Routine SpeakMany(engine::Ref<Speak> self, std::vector<std::string> messages, bool thenDie,
                                     VoiceManager::VoiceType type);

    engine::Ref<engine::Component> sourceOwner_;
    Speaker* source_ = nullptr;
    bool hadSource_ = false;
};
