// What the gym master says: reactions picked from his text file by key (a lesson's own lines used
// up once, then generic lines that cycle), at most one generic reaction every 20 s, reactions held
// back while he is off screen, the greeting, the lesson welcome, the exhaustion warning and the
// vomiting gag.
#include <cmath>
#include <string>
#include <utility>

#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "server/CloudHelper.h"
#include "shell/AchievementEvents.h"
#include "shell/Prefabs.h"
#include "training/GymSensei.h"

namespace {

constexpr Lang::File TEXTS = Lang::File::SENSEI_TRAINING;
constexpr float WELCOMED_WITHIN_Y = 50;
constexpr float WELCOMED_WITHIN_X = 150;
constexpr float DEFEATED_FINISH_PAUSE = 3;
constexpr const char* VOMIT_WORD = "vomit";
constexpr float PUKE_VOLUME = 0.3f;
constexpr double PUDDLE_SECONDS = 180;
constexpr double PUKE_SECONDS = 4;
constexpr int PUDDLE_ORDER = 4;

// The enumerator's integer value becomes the first part of a lesson's text keys, so renumbering
// TrainingMode would make lessons look up each other's lines.
std::string LessonNumber(TrainingMode mode) { return std::to_string(static_cast<int>(mode)); }

// SENSEI has no case here and would give an empty name; SmartSpeech tests for him first, so that
// he gets no stray underscore in his key.
const char* MasterName(GymSensei::MasterMode mode) {
    switch (mode) {
        case GymSensei::MasterMode::WAVE: return "WAVE";
        case GymSensei::MasterMode::FANG: return "FANG";
        case GymSensei::MasterMode::GUT: return "GUT";
        case GymSensei::MasterMode::SHADOW: return "SHADOW";
        default: return "";
    }
}

// Without a player the first boxing bag lesson stands in, so callers can build a key without a
// null check.
TrainingMode CurrentLesson() {
    return Player::instance ? Player::instance->trainingMode : TrainingMode::BOXING_BAG_1;
}

}  // namespace

std::vector<std::string> GymSensei::Keys(const std::string& prefix) const {
    return Lang::GetInstance().GetKeys(TEXTS, prefix);
}

// Returns the line at index among the keys found for the prefix and passes index + 1 to the
// setter, so the caller's counter names the line to use next. With three keys, index 2 returns the
// third and stores 3. The next call then finds nothing if looping is off; if it is on, it returns
// the first and stores 1. When nothing is returned the setter does not run and the counter stays
// as it was.
std::optional<std::string> GymSensei::GetNextMessage(const std::string& key, int index, const IndexSetter& indexSetter,
                                                     bool allowLooping) const {
    const std::vector<std::string> keys = Keys(key);
    if (keys.empty()) return std::nullopt;
    if (index < 0) index = 0;
    if (static_cast<std::size_t>(index) >= keys.size()) {
        if (!allowLooping) return std::nullopt;
        index = 0;
    }
    if (indexSetter) indexSetter(index + 1);
    return keys[static_cast<std::size_t>(index)];
}

// Tries three pools in order: the lesson's own lines, the lesson's generic lines, then the generic
// lines of the current master. The first pool to yield a line wins, and only that pool's setter
// runs.
void GymSensei::SmartSpeech(const std::string& key, int specificIndex, IndexSetter specificIndexSetter,
                            int genericIndex, IndexSetter genericIndexSetter) {
    const double now = engine::Time::time();
    // A request inside the gap is dropped, not queued, and no counter moves, so no line is used up
    // unheard. A time of 0 means nothing has been said yet, which lets the first reaction through
    // at once.
    if (lastGenericSpeechTime > 0 && now < lastGenericSpeechTime + GENERIC_SPEECH_GAP) return;
    const std::string lesson = LessonNumber(CurrentLesson());
    std::optional<std::string> msg;
    // The lesson's own lines need a setter to record progress; without one they are skipped, which
    // is how GenericSpeech goes straight to the generic pools.
    if (specificIndexSetter) msg = GetNextMessage(lesson + "_" + key, specificIndex, specificIndexSetter, false);
    // Both generic pools share one counter. If it is past the end of the pool at hand, for example
    // 5 with three lines, it wraps to the first line.
    if (!msg) msg = GetNextMessage(lesson + "_GENERIC_" + key, genericIndex, genericIndexSetter, true);
    if (!msg) {
        // For key GREETING the FANG master looks up FANG_GENERIC_GREETING, while SENSEI looks up
        // plain GENERIC_GREETING.
        const std::string master = masterMode == MasterMode::SENSEI ? "" : std::string(MasterName(masterMode)) + "_";
        msg = GetNextMessage(master + "GENERIC_" + key, genericIndex, genericIndexSetter, true);
    }
    if (!msg) {
        engine::Log::Info("No remaining specific dialogue, and no generic dialogue at all for message key " + key);
        return;
    }
    StartRoutine(DoGenericSpeech(*msg));
    // The gap runs from the start of a speech, and only a found line starts it; a key without any
    // lines does not block the next reaction.
    lastGenericSpeechTime = now;
}

void GymSensei::GenericSpeech(const std::string& key, int genericIndex, IndexSetter genericIndexSetter) {
    SmartSpeech(key, -1, nullptr, genericIndex, std::move(genericIndexSetter));
}

// The message is taken by value because the routine lives on across frames, after the caller's
// string has gone. ReZoneIfInside has to wait until isTalking falls.
engine::Routine GymSensei::DoGenericSpeech(std::string msg) {
    Talk(TEXTS, false, true, {std::move(msg)});
    while (isTalking) co_await engine::NextFrame();
    ReZoneIfInside();
}

// ===== Fixed speeches =========================================================================================

engine::Routine GymSensei::DoGreetingOnEnterGym() {
    if (currentSenseiState == SenseiState::NECROMANCER_DEFEATED) ToggleAdvanceGymOption(false);
    co_await engine::Seconds(GREETING_DELAY);
    const Mode mode = loadedTrainingMode;
    const bool welcomeLesson = mode == Mode::BOXING_BAG_1 || mode == Mode::SLAPPING_WATER ||
                               mode == Mode::BREAKING_METAL_PLANKS || mode == Mode::NAPPING ||
                               mode == Mode::BALANCING_2;
    Player* player = Player::instance;
    // The lesson welcome is for a player whose level is still the one he started training at;
    // otherwise the greeting falls through to the branches below.
    if (welcomeLesson && !hasGivenInitialWelcomeSpeech && player && player->level == player->startedTrainingAtLevel) {
        co_await GiveTrainingWelcomeSpeech();
        // The player is fetched again because the speech spans many frames and the earlier pointer
        // may no longer be valid.
        if ((player = Player::instance)) {
            const engine::Vec3 d = player->transform().position() - transform().position();
            // The welcome counts as given only if the player is near when it ends. At 100 across
            // and 60 up he is too far off vertically, so the flag stays false and a later greeting
            // can repeat the welcome.
            if (std::fabs(d.y) < WELCOMED_WITHIN_Y && std::fabs(d.x) < WELCOMED_WITHIN_X) {
                hasGivenInitialWelcomeSpeech = true;
            }
        }
        co_return;
    }
    if (currentSenseiState == SenseiState::NECROMANCER_DEFEATED) {
        ChooseSenseiState(SenseiState::STANDARD);
        CloudHelper::UpdateSenseiState(SenseiState::STANDARD);
        // Started rather than awaited, so the pause below runs alongside the speech and the
        // advance option returns after that pause, whether or not he is still talking.
        StartRoutine(GiveTrainingFinishedSpeech(false));
        co_await engine::Seconds(DEFEATED_FINISH_PAUSE);
        ToggleAdvanceGymOption(true);
        co_return;
    }
    GenericSpeech("GREETING", genericGreetingIndex, [this](int i) { genericGreetingIndex = i; });
}

engine::Routine GymSensei::GiveTrainingWelcomeSpeech() {
    CancelTalking();
    co_await DoTalk(TEXTS, true, Keys(LessonNumber(loadedTrainingMode) + "_WELCOME"));
    // Stamped only once the speech is over, because ExhaustionWarning counts its delay from this
    // moment and stays silent until it is set.
    welcomeSpeechEndedAt = engine::Time::time();
}

engine::Routine GymSensei::GiveUpgradeFailedSpeech() {
    CancelTalking();
    co_await DoTalk(TEXTS, true, Keys("ADVANCE_FAILED"));
}

// The lesson comes from the player's trainingMode, not from loadedTrainingMode as in the welcome,
// so the two can name different lessons. Lesson 3 gives 3_FINISHED, or 3_EARLY_FINISH for an early
// end.
engine::Routine GymSensei::GiveTrainingFinishedSpeech(bool isEarlyFinish) {
    const std::string lesson = LessonNumber(CurrentLesson());
    co_await DoTalk(TEXTS, true, Keys(lesson + (isEarlyFinish ? "_EARLY_FINISH" : "_FINISHED")));
}

// ===== Every frame ==========================================================================================

void GymSensei::ExhaustionWarning() {
    if (hasWarnedAboutExhaustion || loadedTrainingMode != Mode::BOXING_BAG_1 || isTalking) return;
    const Player* player = Player::instance;
    // Both the gym's loaded lesson and the player's own must be the first bag lesson, and his
    // stamina must be under the threshold.
    if (!player || player->trainingMode != Mode::BOXING_BAG_1 || player->stamina >= EXHAUSTION_STAMINA) return;
    if (!(welcomeSpeechEndedAt > 0) || engine::Time::time() <= welcomeSpeechEndedAt + EXHAUSTION_AFTER_WELCOME) return;
    hasWarnedAboutExhaustion = true;
    Talk(TEXTS, false, Keys("EXHAUSTED"));
}

void GymSensei::ReleaseDelayedSpeech() {
    if (delayedSpeech == DelayedSpeech::NONE || !IsRendered()) return;
    // The held reaction is cleared before it is replayed, so anything stored in delayedSpeech
    // during the call below is kept for a later frame.
    const DelayedSpeech held = delayedSpeech;
    delayedSpeech = DelayedSpeech::NONE;
    if (held == DelayedSpeech::FAILURE) {
        TrainingFail();
    } else {
        TrainingSuccess();
    }
}

// Only a viewport x below 0 counts as off screen; height and large x values are not tested.
// Without a camera he counts as visible, so held reactions are not stuck.
bool GymSensei::IsRendered() const {
    const engine::Camera* camera = engine::Camera::main();
    if (!camera) return true;
    return camera->WorldToViewportPoint(transform().position()).x >= 0;
}

// ===== The bubble, the voice, facing ==================================================================================

Speak* GymSensei::CreateSpeak(bool skippable) {
    Speak* bubble = nullptr;
    Prefabs* prefabs = Prefabs::instance;
    // A tall bubble, except at the beach, where he talks in an ordinary one.
    if (loadedTrainingMode != Mode::UNDERWATER_1 && prefabs && prefabs->speakTall) {
        if (engine::Object* o = prefabs->speakTall(scene(), nullptr)) bubble = o->GetComponent<Speak>();
    }
    // Reached for the beach lesson, and also when the tall prefab is missing, creates nothing or
    // has no Speak component.
    if (!bubble) bubble = Speak::Instantiate();
    if (!bubble) return nullptr;
    bubble->transform().SetParent(&transform(), false);
    bubble->SetSource(this);
    bubble->allowSkip = skippable;
    if (loadedTrainingMode == Mode::SHADOW_TRAINING && bubble->fromLeftSprite) {
        bubble->SwitchSprite(bubble->fromLeftSprite);
    } else if (loadedTrainingMode == Mode::UNDERWATER_1) {
        if (bubble->fromTopLeftSprite) bubble->SwitchSprite(bubble->fromTopLeftSprite);
        if (engine::SpriteRenderer* r = bubble->bubbleSpriteRenderer.get()) r->sortingOrder += 1;
    }
    // Must be set before the next call, which positions whatever bubble currentSpeak refers to.
    currentSpeak = bubble;
    UpdateSpeakPosition();
    return bubble;
}

// The three lessons with their own spot return early and ignore both master and facing. Elsewhere
// the base offset is set first and then adjusted, so repeated calls do not add up. For SENSEI
// facing left, the local x becomes -19.5 - 4.6 = -24.1.
void GymSensei::UpdateSpeakPosition() {
    Speak* bubble = currentSpeak.get();
    if (!bubble) return;
    engine::Transform& t = bubble->transform();
    switch (loadedTrainingMode) {
        case Mode::PICKING_TOMATOES: t.SetLocalPosition({-22.3f, 12.4f, 0}); return;
        case Mode::UNDERWATER_1: t.SetLocalPosition({39.7f, 4.8f, 0}); return;
        case Mode::SHADOW_TRAINING: t.SetLocalPosition({42.8f, 28.8f, 0}); return;
        default: break;
    }
    t.SetLocalPosition({-19.5f, 18.57f, 0});
    if (masterMode != MasterMode::SENSEI) {
        t.SetPosition(t.position() + engine::Vec3{0.5f, 3, 0});
    } else if (IsFacingLeft()) {
        const engine::Vec3 local = t.localPosition();
        t.SetLocalPosition({local.x - 4.6f, local.y, local.z});
    }
}

VoiceManager::VoiceType GymSensei::GetVoiceType() {
    switch (masterMode) {
        case MasterMode::WAVE: return VoiceManager::VoiceType::WAVE_MASTER;
        case MasterMode::FANG: return VoiceManager::VoiceType::FANG_MASTER;
        case MasterMode::GUT: return VoiceManager::VoiceType::GUT_MASTER;
        case MasterMode::SHADOW: return VoiceManager::VoiceType::SHADOW_MASTER;
        default: return VoiceManager::VoiceType::SENSEI;
    }
}

// The match is case-sensitive and finds the word anywhere in the message. The action holds a Ref
// instead of a bare pointer, so it does nothing if he is gone when the word is reached.
void GymSensei::AddSpeakTriggers(Speak& speak, const std::string& msg) {
    if (msg.find(VOMIT_WORD) == std::string::npos) return;
    speak.triggerWord = VOMIT_WORD;
    const engine::Ref<GymSensei> self(this);
    speak.triggerAction = [self] {
        if (self) self->Vomit();
    };
}

void GymSensei::FacePlayer() {
    if (CurrentLesson() == Mode::PICKING_TOMATOES) {
        // In the tomato fields he only turns to a player on his left.
        const Player* player = Player::instance;
        if (player && player->transform().position().x < transform().position().x) SetFacing(-1);
    } else {
        Sensei::FacePlayer();
    }
    engine::SpriteRenderer* own = sprite.get();
    if (!own) return;
    // The whole scale is copied, sign included, so the other masters' figures keep the same size
    // and facing as his own sprite.
    const engine::Vec3 scale = own->transform().localScale();
    for (const engine::Ref<engine::Object>& figure :
         {waveFistMaster, gutBlenderMaster, gutBlenderMasterSnow, thousandFangMaster, shadowKickMaster}) {
        if (figure) figure->transform().SetLocalScale(scale);
    }
}

void GymSensei::Vomit() {
    const engine::Vec3 at = transform().position();
    // The sprite's x scale serves as direction and as a factor for the offsets: at -1 the puddle
    // lands 8.8 to his left, at 1 the same distance to his right. Without a sprite, 1 is used.
    const float facing = sprite ? sprite->transform().localScale().x : 1;
    if (pukeParticlePrefab) {
        if (engine::ParticleSystem* puke = pukeParticlePrefab.Instantiate(scene())) {
            puke->transform().SetPosition(at + engine::Vec3{facing * 5, 3, 0});
            if (sprite) puke->transform().SetLocalScale(sprite->transform().localScale());
            puke->Play();
            scene().Destroy(&puke->object(), PUKE_SECONDS);
        }
    }
    // The puddle is a separate scene object, not his child, so it stays where it fell when he
    // moves, long after the particles are destroyed.
    engine::Object* puddle = scene().CreateObject("PukePuddle");
    puddle->transform().SetPosition(at + engine::Vec3{facing * 8.8f, -10.15f, 0});
    auto* r = puddle->AddComponent<engine::SpriteRenderer>();
    r->sprite = pukeSprite;
    r->sortingOrder = PUDDLE_ORDER;
    scene().Destroy(puddle, PUDDLE_SECONDS);
    if (engine::AudioSource* source = audioSource.get(); source && pukeSound) source->PlayOneShot(pukeSound, PUKE_VOLUME);
}
