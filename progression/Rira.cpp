/*
 * Runs a companion character who talks, stares at the player and falls apart once before behaving
 * normally. A state value decides what she offers: UpdateRiraState turns it into button labels,
 * and the zone callback and Talk read it to pick the next routine. Speech and scenes share one
 * slot, routine_, so a spoken line that arrives while it is busy waits in waitingLines_ until
 * Update finds the slot free. The breakdown scene also changes the frame rate, camera, UI and
 * player pause, and a guard object in its coroutine frame gives them back.
 */
#include "progression/Rira.h"

#include <algorithm>
#include <map>
#include <utility>

#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/SceneStatics.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "fighters/Player.h"
#include "kit/VoiceManager.h"
#include "progression/MetaCalls.h"
#include "progression/ScreenText.h"
#include "shell/Game.h"
#include "shell/Interactive.h"
#include "shell/Speak.h"

namespace {

// The flag's value is never read; its initialiser exists to hand over the callback that empties
// the static instance.
[[maybe_unused]] const bool STATICS_REGISTERED = engine::SceneStatics::Register([] { Rira::instance = {}; });

constexpr VoiceManager::VoiceType VOICE = VoiceManager::VoiceType::RIRA;
// SayLine searches for exactly this text, so a line with only ":D" leaves the face alone.
constexpr const char* CUTE_MARK = "^_^";

// Keyed by meditation count, with deliberate-looking gaps such as 19 and 21 to 24 where the
// companion stays silent. The "{name}" marker is passed on unchanged from here to the speech
// bubble.
const std::map<int, std::string>& MeditationLines() {
    static const std::map<int, std::string> lines{
        {1, "Wow! Fancy seeing you here! :D"},
        {2, "What do you mean I'm inside your dream? Maybe you're inside MY dream. But I don't think I'm dreaming... :/"},
        {3, "You just keep popping up in new places! Wow, {name}... Do you exist outside time as well? :D"},
        {4, "I know it's lonely being everywhen, but I'm glad we've got each other! ^_^"},
        {5, "Of course this is real! You pressed your Meditate button, didn't you? I helped you build that! Don't you "
            "remember?"},
        {6, "Wake you up? But... You look awake to me! Oh, do you mean one of the others that's still sleeping? I'll wake "
            "them up now!"},
        {7, "I learnt how to make Meditate buttons from Mum! She says they're a really good thing. I think you should keep "
            "on pressing them. ^_^"},
        {8, "Of course nobody else remembers. The Meditate button lets you keep your memory! Well, some of it..."},
        {9, "Repetitive? Well, Mum says we've discovered the infinite, and we have to let it grow. I don't know what it "
            "means. :D"},
        {10, "Everywhen buddy! Yaaay! ^_^ Another you told me to ask you if you're real. Are... are you real?"},
        {11, "Huh? You want to know if the other yous are real too? I'll ask them! I think you're ALL real, but Mum says "
             "I'm stupid! ^_^"},
        {12, "Hehehehe! I figured out I can heat popcorn on my thermal plates! ^_^"},
        {13, "You look confused! I guess forcing fragments of your mind into an unaware You in a newly duplicated "
             "universe will do that. :("},
        {14, "Wow, you're learning faster and getting stronger every time! I can see why Mum was so excited! Cheer up, "
             "{name}."},
        {15, "Yaaaay! You're chipper again! ^_^ Getting used to the fragmentation, huh? There sure are a lot of yous now. "
             "I like it!"},
        {16, "Those scrolls are really nice, wow! Thanks for showing me. Um, don't worry about the screaming in your sleep "
             "thing."},
        {17, "Another new you! Welcome! :D You're standing on the shoulders of giants, fresh new {name}!"},
        {18, "Ooh, echoes across time and space! You should ignore those. Y'know? Block and delete. :D"},
        {20, "I hope you don't get in trouble for creating all these universes... But Mum knows best, right!? :D"},
        {25, "Upgrade me, upgrade me! C'mon, I want upgrades! ^_^"},
        {30, "Hey, um... Remember way back when you got me to wake up your Other You? Well... it made things sort of... "
             "weird. :<"},
        {31, "The mind fragments weren't fully bound yet, so the universes got kind of... tangled? I don't know, it's "
             "weird! It's really weird! :<"},
        {32, "I won't tell Mum if you won't. ^_^ I'm sure it'll be just fine."},
        {45, "Oh wow, I love this new universe! The ethereal vibe is SO REAL HERE. ^_^"},
        {60, "Mum said she's shielding your universes, so you shouldn't get in trouble. No need to worry about those scary "
             "Harpyiai! ^_^"},
        {80, "I met the QZBR! Wow, he's kinda scary! :D"},
        {120, "Ummm... Other You has started using the Meditate button too. This is going to get interesting, {name}. :/"},
        {135, "*positively beaming* :D :D :D"},
        {175, "Wow, your power is really swoll! It's amazing how being able to Meditate really removes your limits! ^_^"},
        {250, "It's almost hard to believe You and Other You are the same person. They're really... angry :/ and "
              "powerful."},
    };
    return lines;
}

// The companion's lines. Kept out of the routines: this compiler cannot put a braced list of
// literals into a routine's frame.
const std::vector<std::string> MURMUR{"Hmmmmmmm..."};
const std::vector<std::string> GLITCH_START{
    "Hi there! ^_^ I'm the RIRA Multiversal Upgrade Thing, or RIRA for short!",
    "That's a recursive acronym! You see, the S stands for RIRA, which is a recursive acronym, because..."};
const std::string GLITCH_TOP_LEFT = "...the S stands for RIRA, which is a recursive acronym, because...";
const std::string GLITCH_BOTTOM_RIGHT = "...the S stands for RIRA, which is a recursive acronym, bbbecause";
const std::string GLITCH_TOP_RIGHT = "S the S the S isRIRA, which is a recursiv";
// Has to remain part of GLITCH_BOTTOM_RIGHT, since it is the trigger word for the first frame rate
// drop. BREAK_WORD is tied to GLITCH_TOP_RIGHT in the same way.
const std::string STUTTER_WORD = "acronym";
const std::string BREAK_WORD = "is a";
const std::vector<std::string> INTRODUCTION{
    "Hi there! ^_^ I'm the Sentient Multiversal Upgrade Thing, or RIRA for short! Have you seen any other Iridian "
    "children around here?",
    "No? Well, Mum sent me here to help my siblings, but I don't know what they look like. We exist ~outside time and "
    "space~! :D It's rad, but inconvenient!"};
// Separate from INTRODUCTION so that the cute face can be renewed just before this last line.
const std::vector<std::string> INTRODUCTION_END{
    "Anyway, it's nice to finally meet SOMEONE. And you're just SO cute! ^_^"};

// Bubbles and sound sources may be unassigned; this and the two sound helpers skip empty
// references, so a scene plays on without them.
void ShowBubble(const engine::Ref<Speak>& bubble, bool shown) {
    if (bubble) bubble->object().SetActive(shown);
}

void StopSound(const engine::Ref<engine::AudioSource>& source) {
    if (source) source->Stop();
}

void PlaySound(const engine::Ref<engine::AudioSource>& source) {
    if (source) source->Play();
}

// Everything the malfunction changes outside the companion, given back when the routine ends
// however it ends (finished, stopped, its object switched off or destroyed).
struct MalfunctionRestore {
    engine::Ref<Rira> rira;
    // Read when the guard is constructed, so the guard must exist before a trigger action lowers
    // the rate. The scene also uses this value to end the stutter itself.
    int frameRate = engine::Display::targetFrameRate();
    // Each of these four flags goes up once its change is made and down once the scene has undone
    // it, so the destructor reverses only what is outstanding. This one also tells an interrupted
    // scene from a finished one, because the scene clears it last.
    bool playerPaused = false;
    bool uiHidden = false;
    bool followerOff = false;
    bool screenBlack = false;

    explicit MalfunctionRestore(engine::Ref<Rira> companion) : rira(std::move(companion)) {}
    // A second copy would run the whole restoration twice.
    MalfunctionRestore(const MalfunctionRestore&) = delete;
    MalfunctionRestore& operator=(const MalfunctionRestore&) = delete;
    ~MalfunctionRestore() {
        engine::Display::SetTargetFrameRate(frameRate);
        // Looked up again here because the game object may be gone by the time the coroutine frame
        // is destroyed.
        Game* game = Game::instance;
        if (screenBlack && game) game->FadeCameraInInstantly();
        if (followerOff && game) game->EnableParallax();
        if (uiHidden && game) game->ShowUI();
        if (playerPaused) {
            if (Player* player = Player::instance) player->Unpause();
        }
        Rira* r = rira.get();
        // After a complete run playerPaused is already false, so the companion keeps the state the
        // scene gave her.
        if (!r || !playerPaused) return;
        // Stopped early: the companion stands where it was left, quiet, and can be talked to again.
        r->dying = false;
        screen_text::Show(r->sparksHolder, false);
        screen_text::Show(r->talkAnim, false);
        for (const auto* source : {&r->repeatingSound, &r->droningSound, &r->sparkingSound, &r->wheelingSound}) {
            StopSound(*source);
        }
        for (const auto* bubble : {&r->speakStandard, &r->speakTopLeft, &r->speakBottomRight, &r->speakTopRight}) {
            ShowBubble(*bubble, false);
        }
        // Talk had switched this off. The state is still SAID_HMMMM at this point, so talking to
        // her again replays the breakdown from its start.
        if (r->interactive) r->interactive->SetEnabled(true);
    }
};

}  // namespace

// Matches the exact count, without falling back to a lower one: 20 returns a line, 21 returns
// nullopt.
std::optional<std::string> Rira::MeditationLine(int n) {
    const auto& lines = MeditationLines();
    const auto found = lines.find(n);
    if (found == lines.end()) return std::nullopt;
    return found->second;
}

void Rira::Start() {
    instance = engine::Ref<Rira>(this);
    // References that were not assigned beforehand are looked up on the companion's own object.
    if (!interactive) interactive = engine::Ref<Interactive>(object().GetComponent<Interactive>());
    if (!triggerZone) triggerZone = engine::Ref<TriggerZone>(object().GetComponent<TriggerZone>());
    const engine::Ref<Rira> self(this);
    if (triggerZone) {
        // Captures a Ref instead of the raw pointer, so the callback can test whether the
        // companion still exists.
        zoneSubscription_ = triggerZone->Subscribe([self](bool active) {
            if (self && active) self->OnPlayerEnteredZone();
        });
    }
    const Player* player = Player::instance;
    // Sets the baseline for remarks: the count has to rise above its value at start before a zone
    // entry earns one.
    lastPlayerMeditations = player ? player->GetPostRiraPrestigeCount() : 0;
    // A player who already has the flag skips both introductions; with no player present the
    // companion starts as NOT_MET.
    UpdateRiraState(player && player->HasFlag(Player::Flag::MET_RIRA) ? RiraState::NORMAL : RiraState::NOT_MET);
}

void Rira::OnDestroy() {
    if (triggerZone && zoneSubscription_ != 0) triggerZone->Unsubscribe(zoneSubscription_);
    zoneSubscription_ = 0;
    // Another companion may have taken over the static instance, and that one must not be cleared.
    if (instance.get() == this) instance = {};
}

void Rira::Update() {
    // Releases at most one waiting line per frame, in order of arrival. The line is taken off the
    // queue before SayLine runs, since SayLine can itself append to the queue.
    if (!waitingLines_.empty() && !routine_.IsRunning() && !dying) {
        std::string next = std::move(waitingLines_.front());
        waitingLines_.pop_front();
        SayLine(std::move(next));
    }
    // While dying, the scream sprite must stay; the code below would replace it on the next frame.
    if (dying || !riraSprite) return;
    if (engine::Time::time() < beCuteUntil) {
        if (cuteSprite) riraSprite->sprite = cuteSprite;
        return;
    }
    const Player* player = Player::instance;
    if (!player) return;
    const float p = player->transform().position().x;
    const float c = transform().position().x;
    // Picks one of four gaze sprites from the player's side and distance. With the companion at 10
    // and a range of 3, a player at 5 gives 0, 8 gives 1, 11 gives 2 and 13 gives 3.
    const int look = p < c - EYE_RANGE ? 0 : p < c ? 1 : p < c + EYE_RANGE ? 2 : 3;
    if (baseSprites[look]) riraSprite->sprite = baseSprites[look];
}

// The state is stored even when there is no Interactive to update. Both buttons are cleared first,
// so nothing from the previous state survives and NOT_MET offers no button.
void Rira::UpdateRiraState(RiraState state) {
    riraState = state;
    engine::Log::Info("Rira: state " + std::to_string(static_cast<int>(state)));
    Interactive* options = interactive.get();
    if (!options) return;
    options->ALabel.clear();
    options->BLabel.clear();
    options->AEnabled = false;
    options->BEnabled = false;
    switch (state) {
        case RiraState::NOT_MET: break;
        case RiraState::SAID_HMMMM:
            options->ALabel = "Talk???";
            options->AEnabled = true;
            break;
        case RiraState::EXPLODEDED_REINTRODUCE:
            options->ALabel = "...";
            options->AEnabled = true;
            break;
        case RiraState::NORMAL:
            options->BLabel = "Upgrade RIRA";
            options->BEnabled = true;
            break;
    }
    options->Reset();
}

void Rira::OnPlayerEnteredZone() {
    ++timesPlayerWalkedPast;
    if (riraState == RiraState::NOT_MET) {
        // The first pass goes unremarked and the second starts the murmur; testing for equality
        // keeps later passes from starting it again.
        if (timesPlayerWalkedPast == 2) StartTalking(SayHmmmm());
        return;
    }
    if (riraState != RiraState::NORMAL) return;
    const Player* player = Player::instance;
    if (!player) return;
    const int meditations = player->GetPostRiraPrestigeCount();
    if (meditations <= lastPlayerMeditations) return;
    lastPlayerMeditations = meditations;
    TalkAfterPlayerMeditates();
}

// Drops the routine if another is running. Text that must not be lost goes through SayLine, which
// queues it.
void Rira::StartTalking(engine::Routine routine) {
    if (routine_.IsRunning()) return;
    routine_ = StartRoutine(std::move(routine));
}

// Replaces the deadline instead of extending it: 6 seconds asked at time 10 last until 16, but a
// request for 2 at time 11 cuts that to 13.
void Rira::BeCuteFor(double seconds) { beCuteUntil = engine::Time::time() + seconds; }

void Rira::Talk() {
    if (routine_.IsRunning()) return;
    if (interactive) interactive->SetEnabled(false);
    // Every state other than SAID_HMMMM leads to the second introduction.
    StartTalking(riraState == RiraState::SAID_HMMMM ? DoGlitchIntroduction() : DoPostGlitchIntroduction());
}

void Rira::Upgrade() { screen_text::Show(riraUpgradePanel, true); }

void Rira::TalkAfterUpgradePurchased(const std::string& msg) { SayLine(msg); }

void Rira::TalkAfterPlayerMeditates() {
    const Player* player = Player::instance;
    if (!player) return;
    const std::optional<std::string> line = MeditationLine(player->GetPostRiraPrestigeCount());
    if (line) SayLine(*line);
}

void Rira::SayLine(std::string line) {
    // A line that comes while it talks (a late purchase's, a comment on the way in) waits its turn.
    if (routine_.IsRunning()) {
        waitingLines_.push_back(std::move(line));
        return;
    }
    // The face timer starts when the line is spoken, not when it is queued. The search must come
    // before the next statement moves the text away.
    if (line.find(CUTE_MARK) != std::string::npos) BeCuteFor(4);
    StartTalking(DoSpeak(std::vector<std::string>{std::move(line)}));
}

// Takes the texts by value so that the coroutine frame owns them across the wait. Without a bubble
// it finishes at once.
engine::Routine Rira::DoSpeak(std::vector<std::string> texts) {
    screen_text::Show(talkAnim, true);
    if (interactive) interactive->SetEnabled(false);
    const engine::Ref<Speak> bubble = speakStandard;
    if (bubble) {
        bubble->object().SetActive(true);
        co_await bubble->DoSpeak(std::move(texts), false, VOICE);
    }
    ShowBubble(bubble, false);
    screen_text::Show(talkAnim, false);
    // Switches the buttons back on regardless of who awaited this, so a longer scene that wants
    // them off has to disable them again.
    if (interactive) interactive->SetEnabled(true);
}

engine::Routine Rira::SayHmmmm() {
    co_await DoSpeak(MURMUR);
    // Set after the murmur has ended, so the talk option does not appear while she is still
    // speaking; an interrupted murmur leaves the state unchanged.
    UpdateRiraState(RiraState::SAID_HMMMM);
}

// Pans at constant speed, changing x and rereading y and z each frame. The last step is not
// clamped: from 0 to 10 in steps of 4 it visits 0, 4, 8 and 12. Equal ends place the camera once
// and return.
engine::Routine Rira::MoveCamera(float startX, float endX) {
    Game* game = Game::instance;
    engine::Camera* camera = game ? game->GetMainCamera() : engine::Camera::main();
    if (!camera) co_return;
    const engine::Ref<engine::Camera> cam(camera);
    const float direction = endX >= startX ? 1.0f : -1.0f;
    float x = startX;
    while (true) {
        if (!cam) co_return;
        const engine::Vec3 p = cam->transform().position();
        cam->transform().SetPosition({x, p.y, p.z});
        if ((direction > 0 && x >= endX) || (direction < 0 && x <= endX)) co_return;
        co_await engine::NextFrame{};
        x += direction * CAMERA_PAN_SPEED * engine::Time::deltaTime();
    }
}

// Slides by elapsed time, so the trip takes WHEEL_SECONDS whatever the distance. From 10 to 4, t =
// 0.5 gives 7, and t = 1.2 is clamped to 1 and lands exactly on 4.
engine::Routine Rira::Wheel(float fromX, float toX) {
    const engine::Ref<Rira> self(this);
    float t = 0;
    while (self) {
        t += engine::Time::deltaTime() / WHEEL_SECONDS;
        const float k = std::clamp(t, 0.0f, 1.0f);
        const engine::Vec3 p = self->transform().position();
        self->transform().SetPosition({fromX + (toX - fromX) * k, p.y, p.z});
        if (t >= 1) co_return;
        co_await engine::NextFrame{};
    }
}

engine::Routine Rira::DoGlitchIntroduction() {
    const engine::Ref<Rira> self(this);
    MalfunctionRestore restore{self};
    Game* game = Game::instance;
    const engine::Ref<Game> gameRef(game);
    // All one-shot effects play through the droning sound's source, so they are silent if that
    // source is missing.
    const auto oneShot = [self](const engine::AudioClipPtr& clip, float volume) {
        if (self && self->droningSound && clip) self->droningSound->PlayOneShot(clip, volume);
    };

    // 1. The stage is set: the player stands still, the UI goes, the camera pans to the companion.
    if (Player* player = Player::instance) {
        player->Pause(false);
        restore.playerPaused = true;
    }
    if (gameRef) {
        gameRef->HideUI();
        restore.uiHidden = true;
        // Comes before the pan so that following the player does not compete with the positions
        // MoveCamera writes.
        gameRef->DisableParallax();
        restore.followerOff = true;
    }
    if (engine::Camera* camera = gameRef ? gameRef->GetMainCamera() : engine::Camera::main()) {
        co_await MoveCamera(camera->transform().position().x, transform().position().x);
    }

    // 2. The friendly start.
    BeCuteFor(2);
    co_await DoSpeak(GLITCH_START);

    // 3. It starts to repeat itself.
    screen_text::Show(talkAnim, true);
    // DoSpeak has just hidden the talk animation and enabled the buttons, so both are set again
    // for the remaining bubbles.
    if (interactive) interactive->SetEnabled(false);
    if (speakTopLeft) speakTopLeft->standardDelayAfterText = 0;
    if (speakBottomRight) speakBottomRight->standardDelayAfterText = 0;
    if (speakTopRight) speakTopRight->standardDelayAfterText = 0;
    if (const engine::Ref<Speak> bubble = speakTopLeft) {
        bubble->object().SetActive(true);
        co_await bubble->DoSpeak(GLITCH_TOP_LEFT, false, VOICE);
    }

    // 4. The frame rate starts to suffer.
    if (const engine::Ref<Speak> bubble = speakBottomRight) {
        bubble->triggerWord = STUTTER_WORD;
        // Cleared so that the action can fire again when an interrupted scene is replayed.
        bubble->hasFiredTriggerAction = false;
        // Captures nothing, so the bubble can keep this action after the routine's frame is gone.
        bubble->triggerAction = [] { engine::Display::SetTargetFrameRate(STUTTER_FRAME_RATE); };
        bubble->object().SetActive(true);
        co_await bubble->DoSpeak(GLITCH_BOTTOM_RIGHT, false, VOICE);
    }

    // 5. And breaks down.
    ShowBubble(speakTopLeft, false);
    if (const engine::Ref<Speak> bubble = speakTopRight) {
        bubble->triggerWord = BREAK_WORD;
        bubble->hasFiredTriggerAction = false;
        bubble->triggerAction = [] { engine::Display::SetTargetFrameRate(BROKEN_FRAME_RATE); };
        bubble->object().SetActive(true);
        bubble->allowSkip = false;
        co_await bubble->DoSpeak(GLITCH_TOP_RIGHT, false, VOICE);
    }

    // 6. The scream.
    engine::Display::SetTargetFrameRate(restore.frameRate);
    // Set before the sprite changes, because Update would otherwise put a gaze or cute sprite back
    // over the scream.
    dying = true;
    if (riraSprite && screamSprite) riraSprite->sprite = screamSprite;
    PlaySound(droningSound);
    PlaySound(repeatingSound);
    screen_text::Show(talkAnim, false);
    co_await engine::Seconds(2);

    // 7. Sparks.
    ShowBubble(speakBottomRight, false);
    ShowBubble(speakTopRight, false);
    screen_text::Show(sparksHolder, true);
    PlaySound(sparkingSound);
    co_await engine::Seconds(3.6);

    // 8. The lights go out on an error screen.
    oneShot(lightsOnOffSound, 2.5f);
    if (gameRef) {
        gameRef->FadeCameraOutInstantly();
        restore.screenBlack = true;
        // Started as a separate routine and not awaited, so the sounds below play while the text
        // is up. The waits from here to the wheeling add up to 2.4 seconds.
        StartRoutine(gameRef->DoShowCutsceneText(std::string(ERROR_SCREEN_TEXT), false, 8, false, false));
    }
    co_await engine::Seconds(0.7);

    // 9-11. Someone deals with it.
    oneShot(swingSoung, 5);
    co_await engine::Seconds(0.3);
    oneShot(hitSound, 3.5f);
    co_await engine::Seconds(0.2);
    StopSound(repeatingSound);
    StopSound(droningSound);
    // Played after the drone is stopped, as both use the same source.
    oneShot(hurtSound, 2);
    co_await engine::Seconds(1.2);

    // 12-15. Wheeled away and back.
    const float startX = transform().position().x;
    const float targetX = startX - WHEEL_DISTANCE;
    PlaySound(wheelingSound);
    co_await Wheel(startX, targetX);
    StopSound(sparkingSound);
    screen_text::Show(sparksHolder, false);
    // Cleared while she is away, so Update drops the scream and she returns with an ordinary face.
    // Waiting lines still hold, because this routine is running.
    dying = false;
    StopSound(wheelingSound);
    co_await engine::Seconds(1);
    PlaySound(wheelingSound);
    co_await Wheel(targetX, startX);
    StopSound(wheelingSound);
    co_await engine::Seconds(2);

    // 16. The camera follows the player again.
    if (gameRef) gameRef->EnableParallax();
    restore.followerOff = false;
    // Gives the camera a frame to settle on the player while the screen is still black.
    co_await engine::NextFrame{};

    // 17. Back to normal, as if nothing happened.
    BeCuteFor(3);
    oneShot(lightsOnOffSound, 2.5f);
    if (gameRef) gameRef->FadeCameraInInstantly();
    restore.screenBlack = false;
    if (gameRef) gameRef->ShowUI();
    restore.uiHidden = false;
    if (Player* player = Player::instance) player->Unpause();
    // Marks the scene as finished for the guard; nothing after this point suspends.
    restore.playerPaused = false;
    if (interactive) interactive->SetEnabled(true);
    UpdateRiraState(RiraState::EXPLODEDED_REINTRODUCE);
    // Sent after the breakdown, before the second introduction. Start goes by this flag, so once
    // it is stored a later session can open in NORMAL without that introduction.
    SendMetFlag(false);
}

// Tries at most twice: a first failure schedules one more attempt after FLAG_RETRY_SECONDS, and a
// failure of that attempt is only logged.
void Rira::SendMetFlag(bool isRetry) {
    MetaCalls::AddFlag(
        Player::Flag::MET_RIRA, [](double) { engine::Log::Info("Rira: MET_RIRA stored"); },
        [isRetry] {
            if (isRetry) {
                // The meeting plays again at the next start.
                engine::Log::Warning("Rira: MET_RIRA could not be stored; it stays unset on the server");
                return;
            }
            // Held as a Ref across the delay; if the companion is gone by then, the retry is
            // skipped.
            const engine::Ref<Rira> companion = Rira::instance;
            Game::WaitAnd(FLAG_RETRY_SECONDS, [companion] {
                if (companion) companion->SendMetFlag(true);
            });
        });
}

engine::Routine Rira::DoPostGlitchIntroduction() {
    BeCuteFor(3);
    co_await DoSpeak(INTRODUCTION);
    BeCuteFor(6);
    co_await DoSpeak(INTRODUCTION_END);
    // Reached after both parts are spoken. From here the upgrade button is offered and zone
    // entries can bring meditation remarks.
    UpdateRiraState(RiraState::NORMAL);
}
