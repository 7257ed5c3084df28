/*
 * Types messages into a speech bubble letter by letter, with voice blips, and reports when each is
 * finished. InstantSpeak loads a message and resets the typing state; Update then adds the
 * letters, runs the wait after the last one and sets done. The DoSpeak routines only watch that
 * flag, so they depend on Update running. A skip press first completes the text and then cuts the
 * wait short.
 */
#include "shell/Speak.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/RichText.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Slots.h"
#include "shell/Parallax.h"
#include "shell/Prefabs.h"
#include "shell/ShellPlayer.h"

namespace {

// Below this a blip's pitch counts as this, so its length stays finite.
constexpr float MIN_BLIP_PITCH = 0.01f;
// Added to the letter delay, so rounding in the clock sums cannot let a letter out a frame early.
constexpr double CLOCK_EPSILON = 1e-9;

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again: "x" to "xx" in "axb" gives "axxb" and goes on at index 3. The searched text
// must not be empty.
std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
    return text;
}

}  // namespace

// Gives null, after logging an error, when there is no registry, template, scene or Speak on the
// built object; callers have to check.
Speak* Speak::Instantiate() {
    Prefabs* prefabs = Prefabs::instance;
    engine::Scene* scene = engine::Scene::Current();
    if (!prefabs || !prefabs->speak || !scene) {
        engine::Log::Error("Speak: the asset registry has no speech bubble");
        return nullptr;
    }
    engine::Object* o = prefabs->speak(*scene, nullptr);
    Speak* bubble = o ? o->GetComponent<Speak>() : nullptr;
    if (!bubble) engine::Log::Error("Speak: the speech bubble template has no Speak");
    return bubble;
}

Speak* Speak::Instantiate(Speaker& character, bool fromLeft) {
    Speak* bubble = Instantiate();
    if (!bubble) return nullptr;
    engine::Object& speakerObject = character.SpeakerComponent().object();
    // The sideways offset is mirrored for a bubble from the right; height and depth stay the same.
    const engine::Vec3 offset{fromLeft ? SPEAKER_OFFSET.x : -SPEAKER_OFFSET.x, SPEAKER_OFFSET.y, SPEAKER_OFFSET.z};
    bubble->transform().SetPosition(speakerObject.transform().position() + offset);
    bubble->transform().SetRotation(0);
    bubble->SetSource(&character);
    auto* follower = bubble->object().AddComponent<Parallax>();
    follower->parallaxTarget = &speakerObject;
    follower->maintainY = true;
    if (!fromLeft) bubble->SwitchSprite(bubble->fromRightSprite);
    return bubble;
}

void Speak::SetSource(Speaker* speaker) {
    source_ = speaker;
    sourceOwner_ = speaker ? &speaker->SpeakerComponent() : nullptr;
    // Remembers that there was a speaker, so Update can tell a bubble whose speaker vanished from
    // one that never had one.
    hadSource_ = speaker != nullptr;
}

double Speak::Now() const { return scene().clock().time; }

// Runs once, from Start or the first InstantSpeak, whichever comes first; a second run would lift
// the bubble again. The position after the lift is the middle of the floating movement.
void Speak::Initialise() {
    if (initialised) return;
    initialised = true;
    transform().SetLocalPosition(transform().localPosition() + engine::Vec3{0, INITIAL_LIFT, 0});
    myStartPos = transform().localPosition();
    if (engine::Text* t = text.get()) textStartPos = t->transform().localPosition();
}

void Speak::SwitchSprite(const engine::SpritePtr& sprite) {
    if (engine::SpriteRenderer* r = bubbleSpriteRenderer.get()) r->sprite = sprite;
}

void Speak::InstantSpeak(const std::string& message, bool thenDie, VoiceManager::VoiceType type) {
    Initialise();
    std::string name;
    // The name is escaped before it goes into the message, so markup characters in it show as
    // plain text. Without a player the placeholder becomes empty.
    if (ShellPlayer* player = ShellPlayer::current) name = engine::RichText::Escape(player->PlayerName());
    const std::string full = ReplaceAll(message, NAME_PLACEHOLDER, name);
    if (engine::Text* t = text.get()) {
        t->transform().SetLocalPosition(textStartPos);
        t->text.clear();
    }
    speechText = engine::RichText::SplitCharacters(full);
    letterIndex = 0;
    // With both times at zero, the first letter and its blip need not wait for anything left over
    // from the previous message.
    lastLetterTime = 0;
    nextSpeechSound = 0;
    done = false;
    // Blips left over from the previous message may belong to another voice.
    clipsRemaining.clear();
    voiceType = type;
    dieAfter = thenDie;
    // An emote left open ends with its message, so it cannot silence the next one.
    insideEmote = false;
    // Nothing to type: the message is done on the next frame, so callers waiting on it go on.
    doneTime = speechText.empty() ? std::optional<double>(Now()) : std::nullopt;
}

void Speak::InstantSpeak(std::vector<std::string> messages, bool thenDie, VoiceManager::VoiceType type) {
    StartRoutine(DoSpeak(std::move(messages), thenDie, type));
}

engine::Routine Speak::DoSpeak(std::string message, bool thenDie, VoiceManager::VoiceType type) {
    return SpeakOne(this, std::move(message), thenDie, type);
}

engine::Routine Speak::DoSpeak(std::vector<std::string> messages, bool thenDie, VoiceManager::VoiceType type) {
    return SpeakMany(this, std::move(messages), thenDie, type);
}

// The message is taken by value because the routine outlives the call, and because InstantSpeak
// clears the bubble's text, which is where Start gets its message.
engine::Routine Speak::SpeakOne(engine::Ref<Speak> self, std::string message, bool thenDie,
                                VoiceManager::VoiceType type) {
    Speak* bubble = self.get();
    if (!bubble) co_return;
    bubble->InstantSpeak(message, thenDie, type);
    while (true) {
        // Looked up again after each wait, as the bubble may have been destroyed in the meantime.
        const Speak* b = self.get();
        if (!b || b->done || b->object().IsBeingDestroyed()) break;
        co_await engine::NextFrame();
    }
}

engine::Routine Speak::SpeakMany(engine::Ref<Speak> self, std::vector<std::string> messages, bool thenDie,
                                 VoiceManager::VoiceType type) {
    self->isInMiddleOfMultipleMessages = true;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const bool last = i + 1 == messages.size();
        // The mark goes as the last message starts: until that one is done the bubble is not
        // done anyway, and a bubble that removes itself after it never resumes this routine.
        if (last) self->isInMiddleOfMultipleMessages = false;
        // Only the last message may remove the bubble: of three messages with thenDie, the first
        // two pass false and the third passes true.
        co_await SpeakOne(self, messages[i], last && thenDie, type);
        if (self->object().IsBeingDestroyed()) co_return;
    }
    // An empty list never enters the loop, so the mark is cleared here.
    self->isInMiddleOfMultipleMessages = false;
}

void Speak::Start() {
    Initialise();
    // Text already in the bubble is typed out as its first message. If InstantSpeak ran before, it
    // has emptied the text, and its message is not started over.
    if (engine::Text* t = text.get(); t && !t->text.empty()) StartRoutine(DoSpeak(t->text, dieAfter, voiceType));
}

void Speak::Update() {
    // A fallen or vanished speaker takes his bubble with him.
    if (hadSource_) {
        Speaker* speaker = source();
        if (!speaker || speaker->SpeakerHealth() < 1) {
            scene().Destroy(&object());
            return;
        }
    }
    const double now = Now();

    if (doRaiseAndLower) {
        engine::Vec3 p = transform().localPosition();
        p.y += (goingUp ? FLOAT_SPEED : -FLOAT_SPEED) * engine::Time::deltaTime();
        transform().SetLocalPosition(p);
        // The direction turns once the limit is reached or passed, so the bubble can overshoot by
        // up to one frame's movement.
        if (p.y >= myStartPos.y + MAX_FLOAT) goingUp = false;
        else if (p.y <= myStartPos.y - MAX_FLOAT) goingUp = true;
    }

    const bool skipPressed = engine::Input::GetKeyDown(SKIP_KEY);
    if (letterIndex < static_cast<int>(speechText.size())) {
        // A press that completes the text ends this update, so the same press cannot also cut the
        // wait. A refused skip lets typing go on.
        if (skipPressed && Skip()) return;
        // At most one letter is typed per frame, so long frames slow the typing down.
        if (now > lastLetterTime + LETTER_DELAY + CLOCK_EPSILON) TypeLetter(now);
    }

    if (doneTime && now < *doneTime && skipPressed && Skip()) return;

    if (doneTime && now > *doneTime) {
        done = true;
        if (dieAfter) scene().Destroy(&object());
    }
}

// An asterisk opens or closes an emote, whose letters are typed without blips. In "*hm* Yes" both
// asterisks and "hm" are silent, and sound can start again at the space.
void Speak::TypeLetter(double now) {
    const std::string& letter = speechText[static_cast<std::size_t>(letterIndex)];
    const bool asterisk = letter == "*";
    if (asterisk) insideEmote = !insideEmote;
    if (engine::Text* t = text.get()) t->text += letter;
    ++letterIndex;
    lastLetterTime = now;
    // The wait counts from the last letter, not from the start of the message.
    if (letterIndex == static_cast<int>(speechText.size())) doneTime = now + standardDelayAfterText;
    if (voiceType != VoiceManager::VoiceType::NONE && now > nextSpeechSound && !insideEmote && !asterisk) {
        PlayVoiceSound();
    }
    CheckTriggerWord();
}

// Returns whether the press had an effect; Update stops for that frame if it did.
bool Speak::Skip() {
    if (ShellPlayer* player = ShellPlayer::current; player && player->IsPlayerStruggling()) return false;
    if (!allowSkip) return false;
    const double now = Now();
    if (letterIndex < static_cast<int>(speechText.size())) {
        std::string whole;
        for (const std::string& letter : speechText) whole += letter;
        if (engine::Text* t = text.get()) t->text = whole;
        letterIndex = static_cast<int>(speechText.size());
        doneTime = now + SKIPPED_MESSAGE_TIME;
        // The trigger word may lie in the part that was just filled in.
        CheckTriggerWord();
        return true;
    }
    if (doneTime && now < *doneTime) {
        // Puts the end in the past, so the next Update finds it passed and marks the message done.
        doneTime = now - 1;
        return true;
    }
    return false;
}

// Searches all the text shown so far, so the action fires with the letter that completes the word.
// It fires once per bubble, since InstantSpeak does not reset the mark.
void Speak::CheckTriggerWord() {
    if (hasFiredTriggerAction || !triggerAction || triggerWord.empty()) return;
    const engine::Text* t = text.get();
    if (!t || t->text.find(triggerWord) == std::string::npos) return;
    // Set before the call, so an action that leads back here cannot fire a second time.
    hasFiredTriggerAction = true;
    // A copy: the action may replace it.
    const std::function<void()> action = triggerAction;
    action();
}

void Speak::PlayVoiceSound() {
    const Voice* voice = VoiceManager::GetVoice(voiceType);
    if (!voice) return;
    const Voice::Sound& sound =
        isLaughter && !voice->laughter.variants.empty() ? voice->laughter : voice->talk;
    if (sound.variants.empty()) return;  // a voice without blips types silently
    // Clips are drawn without putting them back: each variant comes up once before the list is
    // refilled.
    if (clipsRemaining.empty()) clipsRemaining = sound.variants;
    const int pick = engine::Random::Range(0, static_cast<int>(clipsRemaining.size()));
    const engine::AudioClipPtr clip = clipsRemaining[static_cast<std::size_t>(pick)];
    clipsRemaining.erase(clipsRemaining.begin() + pick);
    // An empty clip uses up its turn but leaves nextSpeechSound alone, so the next voiced letter
    // can try again.
    if (!clip) return;

    const float pitch = voice->GetPitch(sound);
    // Pitch changes the playing speed: a 0.2 second clip at pitch 2 lasts 0.1 seconds. The sign is
    // dropped, so a negative pitch still gives a positive length.
    const float playingTime = clip->length / std::max(std::fabs(pitch), MIN_BLIP_PITCH);
    engine::AudioSource* copy = nullptr;
    if (const engine::AudioSource* original = audioSource.get()) {
        // Each blip gets its own source, so setting its pitch and volume does not alter one that
        // is still sounding.
        copy = original->CopyUnder(transform(), playingTime + BLIP_COPY_GRACE);
    } else {
        engine::Object* o = scene().CreateObject("Voice blip", &transform());
        copy = o->AddComponent<engine::AudioSource>();
        scene().Destroy(o, playingTime + BLIP_COPY_GRACE);
    }
    copy->SetPitch(pitch);
    copy->volume = sound.volume;
    copy->PlayOneShot(clip);

    if (mouthOpenAction) {
        const std::function<void(float)> mouth = mouthOpenAction;
        mouth(playingTime);
    }
    // Letters typed before this time are silent. It is a random share of the clip's unpitched
    // length: 0.2 seconds with a factor of 0.5 allows the next blip after 0.1 seconds.
    nextSpeechSound = Now() + clip->length * engine::Random::Range(voice->talkingCutOffMin, voice->talkingCutOffMax);
}

void Speak::ListSlots(engine::SlotList& slots) const {
    slots.Owner("Speak");
    slots.Add("audioSource", audioSource);
    slots.Add("fromLeftSprite", fromLeftSprite);
    slots.Add("fromRightSprite", fromRightSprite);
    slots.Add("fromTopLeftSprite", fromTopLeftSprite);
    slots.Add("bubbleSpriteRenderer", bubbleSpriteRenderer);
    slots.Add("text", text);
}
