/*
 * Runs the hall's cat and the developer who talks about it. The cat wanders in a routine of its
 * own while Update changes its mood on a timer; the developer reads that mood when asked about the
 * cat. What he says goes through DoSpeak, which switches his options off while a bubble is up and
 * on again afterwards. Both subscribe to the save file, which restores moods, line positions and
 * the rated state, and both unsubscribe when destroyed.
 */
#include "world/PoorDeveloper.h"

#include <algorithm>
#include <string>

#include "combat/CombatScreen.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "kit/Lang.h"
#include "progression/AchievementHelper.h"
#include "records/Achievements.h"
#include "server/CloudHelper.h"
#include "shell/AchievementEvents.h"
#include "shell/Game.h"
#include "shell/MenuTabs.h"
#include "world/MagicTrashCan.h"
#include "world/SceneryRandom.h"

// ===== The cat ======================================================================================

std::string Vurozod::MoodName(Mood mood) {
    // Indexed by the enum's value, so the names must stay in the enum's order and number
    // MOOD_COUNT. A value outside the range comes back as its number in text.
    static constexpr const char* NAMES[] = {"SLEEPY", "PLAYFUL",  "PONDEROUS",  "RAMBUNCTIOUS",
                                            "NASTY",  "ENDLESS_SCREAMING", "SURLY", "ANTISOCIAL",
                                            "DEMANDING", "IMPERIOUS", "KILL_INSECTS", "GROOM_INCESSANTLY"};
    const int value = static_cast<int>(mood);
    if (value < 0 || value >= MOOD_COUNT) return std::to_string(value);
    return NAMES[value];
}

void Vurozod::UpdateMood() {
    mood = static_cast<Mood>(SceneryRandom(Scenery::CAT).Range(0, MOOD_COUNT));
    nextMoodUpdate =
        engine::Time::realtimeSinceStartup() + SceneryRandom(Scenery::CAT).Range(MIN_MOOD_SECONDS, MAX_MOOD_SECONDS);
}

void Vurozod::SetSoaring(bool soaring) {
    if (engine::Object* w = walk.get()) w->SetActive(soaring);
    if (engine::Object* s = stand.get()) s->SetActive(!soaring);
}

engine::Routine Vurozod::SoarTime(float time) {
    const engine::Ref<Vurozod> self(this);
    SetSoaring(true);
    co_await engine::Seconds(time);
    // The cat may have been destroyed during the wait, so it is reached through the reference.
    if (self) self->SetSoaring(false);
}

engine::Routine Vurozod::DoCatStuff() {
    const engine::Ref<Vurozod> self(this);
    while (self && self->isActiveAndEnabled()) {
        SetSoaring(false);
        co_await engine::Seconds(SceneryRandom(Scenery::CAT).Range(1.0f, 5.0f));
        if (SceneryChance(Scenery::CAT, HOP_CHANCE)) {
            // Hops on the spot: the figures alternate but the position does not change.
            for (int hop = 0; hop < HOPS; ++hop) {
                co_await SoarTime(soaringTime);
                co_await engine::Seconds(steppingTime);
            }
        }
        // Measured from the starting place and not from where the cat stands now, so its walks do
        // not drift away over time.
        const float destination = startX + SceneryRandom(Scenery::CAT).Range(-maxWanderDistance, maxWanderDistance);
        const bool right = destination > transform().position().x;
        const engine::Vec3 scale = transform().localScale();
        // Turns the cat by the sign of its x scale; the size of that scale becomes 1, while y and
        // z are kept.
        transform().SetLocalScale({right ? 1.0f : -1.0f, scale.y, scale.z});
        auto step = [this, right] {
            engine::Vec3 p = transform().position();
            p.x += right ? 1.0f : -1.0f;
            transform().SetPosition(p);
        };
        auto notThere = [this, right, destination] {
            const float x = transform().position().x;
            return right ? x < destination : x > destination;
        };
        // Each round moves 2 units, one before the soaring and one after, and the goal is tested
        // only between rounds. From 0 towards 2.5 the cat stands at 2, then at 4, and stops there,
        // so it can pass the goal by less than 2.
        while (notThere()) {
            step();
            co_await SoarTime(soaringTime);
            step();
            co_await engine::Seconds(steppingTime);
        }
    }
}

// The record holds the seconds left, not the moment itself, because the clock starts anew with
// each run. A change due at 160 and saved at 100 is kept as 60; loaded at 5, it falls due at 65.
// An overdue change is saved as 0, and an unknown mood is clamped into the enum's range.
void Vurozod::OnSave(SaveFile::Data& record, bool isLoading) {
    const double now = engine::Time::realtimeSinceStartup();
    if (isLoading) {
        mood = static_cast<Mood>(std::clamp(record.vurozodMood, 0, MOOD_COUNT - 1));
        nextMoodUpdate = now + record.secondsUntilVurozodMoodChange;
    } else {
        record.vurozodMood = static_cast<int>(mood);
        record.secondsUntilVurozodMoodChange = static_cast<float>(std::max(0.0, nextMoodUpdate - now));
    }
}

void Vurozod::Awake() {
    SaveFile::Subscribe(SaveFile::Drink(this, &Vurozod::OnSave));
    startX = transform().position().x;
}

void Vurozod::Start() { StartRoutine(DoCatStuff()); }

void Vurozod::Update() {
    if (engine::Time::realtimeSinceStartup() > nextMoodUpdate) UpdateMood();
}

void Vurozod::OnDestroy() { SaveFile::Unsubscribe(SaveFile::Drink(this, &Vurozod::OnSave)); }

// ===== The developer ================================================================================

std::string PoorDeveloper::NextLine(const std::vector<std::string>& lines, int& index) {
    if (lines.empty()) return {};
    const int count = static_cast<int>(lines.size());
    // A saved index from a longer list starts the list over.
    if (index < 0 || index >= count) index = 0;
    std::string line = lines[static_cast<std::size_t>(index)];
    index = (index + 1) % count;
    return line;
}

// Replaces the time already set, so a short silence can also end a longer one early. It holds back
// the walk-past remarks alone; rating and cat talk do not look at it.
void PoorDeveloper::ShutUpForSeconds(float seconds) {
    nextGeneralSpeak = engine::Time::realtimeSinceStartup() + seconds;
}

void PoorDeveloper::OnPlayerWalkPast() {
    const double now = engine::Time::realtimeSinceStartup();
    if (now < nextGeneralSpeak || IsSpeaking()) return;
    if (generalMessages.empty()) return;
    // The silence counts from the start of the remark, not from its end.
    nextGeneralSpeak = now + WALK_PAST_SILENCE;
    StartRoutine(DoSpeak(NextLine(generalMessages, generalMessageIndex)));
}

void PoorDeveloper::UpdateSnacks() {
    if (engine::Object* c = coffee.get()) c->SetActive(hasRatedGame);
    if (engine::Object* b = burger.get()) b->SetActive(hasRatedGame);
}

void PoorDeveloper::UpdateInteractiveOptions(bool enabled) {
    Interactive* own = interactive.get();
    if (!own) return;
    // A stays off for good once the game is rated, even when the other options come back.
    own->AEnabled = enabled && !hasRatedGame;
    own->BEnabled = enabled;
    own->XEnabled = enabled;
    own->Reset();
}

// The text is taken by value because the routine outlives the call that started it. If no bubble
// can be made, the line is skipped and the options come straight back.
engine::Routine PoorDeveloper::DoSpeak(std::string msg) {
    speakingNow_ = true;
    UpdateInteractiveOptions(false);
    Speak* bubble = Speak::Instantiate();
    currentSpeak = bubble;
    if (bubble) {
        bubble->transform().SetPosition(transform().position() + SPEAK_OFFSET);
        const engine::Ref<Speak> speaking(bubble);
        bubble->InstantSpeak(msg, true, VoiceManager::VoiceType::POOR_DEVELOPER);
        // Also ends when the bubble is destroyed before it is done; otherwise the developer would
        // stay busy for ever.
        co_await engine::Until([s = &speaking] { return !*s || (*s)->IsDone(); });
    }
    currentSpeak = nullptr;
    speakingNow_ = false;
    UpdateInteractiveOptions(true);
}

void PoorDeveloper::RateGame() {
    if (IsSpeaking()) return;
    StartRoutine(DoWaitAndRate());
}

engine::Routine PoorDeveloper::DoWaitAndRate() {
    co_await DoSpeak(rateMsg);
    // DoSpeak has just switched the options on again, so they go off once more for the review.
    // Each way out below ends in another DoSpeak, which brings them back.
    UpdateInteractiveOptions(false);
    if (!reviewManager && makeReviewFlow) reviewManager = makeReviewFlow();
    // This copy keeps the flow alive through the waits below.
    const std::shared_ptr<platform::ReviewFlow> flow = reviewManager;
    using Error = platform::ReviewFlow::ErrorCode;
    enum class Step { WAITING, DONE, FAILED };
    // Shared with the callback, which may still answer after this routine and its locals are gone.
    auto requested = std::make_shared<Step>(Step::WAITING);
    auto info = std::make_shared<platform::ReviewFlow::ReviewInfo>();
    if (flow) {
        flow->RequestReviewFlow([requested, info](Error error, const platform::ReviewFlow::ReviewInfo& got) {
            *info = got;
            *requested = error == Error::NO_ERROR ? Step::DONE : Step::FAILED;
        });
    } else {
        *requested = Step::FAILED;
    }
    co_await engine::Until([r = requested.get()] { return *r != Step::WAITING; });
    bool success = false;
    if (*requested == Step::DONE) {
        auto launched = std::make_shared<Step>(Step::WAITING);
        flow->LaunchReviewFlow(*info, [launched](Error error) {
            *launched = error == Error::NO_ERROR ? Step::DONE : Step::FAILED;
        });
        co_await engine::Until([l = launched.get()] { return *l != Step::WAITING; });
        success = *launched == Step::DONE;
    }
    if (!success) {
        engine::Log::Warning("PoorDeveloper: The review flow did not go through");
        co_await DoSpeak(rateErrorMsg);
        co_return;
    }
    // Set before the thanks are spoken, so that the end of DoSpeak leaves A switched off.
    hasRatedGame = true;
    UpdateSnacks();
    co_await DoSpeak(rateThanksMsg);
    AchievementEvents::onEarned.Invoke(Achievement::RATE_GAME);
}

void PoorDeveloper::GiveTip() { StartRoutine(DoOpenEmporium()); }

engine::Routine PoorDeveloper::DoOpenEmporium() {
    Menu* menu = mainMenu ? mainMenu.get() : Menu::instance;
    if (!menu) co_return;
    const engine::Ref<Menu> menuRef(menu);
    menu->Open();
    co_await engine::NextFrame();
    // The menu may have been destroyed during the frame's wait.
    if (!menuRef) co_return;
    if (MenuTabs* tabs = menuRef->menuTabs.get()) tabs->SwitchToEmporium();
}

// In an unchanged mood he just names it, with no achievement count and no chance of a piece:
// KILL_INSECTS is spoken as "KILL INSECTS". A changed mood brings the next cat line. So does index
// 0, before the first line or after the list has wrapped, whatever the mood. Without a cat the
// mood counts as SLEEPY.
void PoorDeveloper::CatEnquiry() {
    if (IsSpeaking()) return;
    const Vurozod* cat = vurozod.get();
    const Vurozod::Mood mood = cat ? cat->mood : Vurozod::Mood::SLEEPY;
    if (mood == lastCatMood && catMessageIndex != 0) {
        std::string name = Vurozod::MoodName(mood);
        std::replace(name.begin(), name.end(), '_', ' ');
        StartRoutine(DoSpeak(catMoodMsg + name));
        return;
    }
    if (catMessages.empty()) return;
    StartRoutine(DoSpeak(NextLine(catMessages, catMessageIndex)));
    lastCatMood = mood;
    if (AchievementHelper* achievements = AchievementHelper::instance) achievements->OnVurozodEnquiry();
    // The roll is made whether or not a can exists. A piece won while another waits is lost, as
    // AddCollectible then returns at once.
    if (Game::Chance(CAT_COLLECTIBLE_CHANCE) && MagicTrashCan::instance) {
        MagicTrashCan::instance->AddCollectible(CollectionType::VUROZOD);
    }
}

// Tests before it waits, so a player already logged in sees the figure without delay. A later
// logout does not hide it again.
engine::Routine PoorDeveloper::ShowWhenLoggedIn() {
    while (!CloudHelper::isLoggedIn) {
        co_await engine::Seconds(LOGIN_CHECK_SECONDS);
    }
    if (engine::Object* figure = clothedDeveloper.get()) figure->SetActive(true);
}

void PoorDeveloper::OnSave(SaveFile::Data& record, bool isLoading) {
    if (isLoading) {
        hasRatedGame = record.hasRatedGame;
        // The two line positions are taken unchecked, since NextLine starts over when one lies
        // outside its list. The mood is clamped because it is cast to the enum.
        generalMessageIndex = record.developerGeneralIndex;
        catMessageIndex = record.developerCatIndex;
        lastCatMood = static_cast<Vurozod::Mood>(std::clamp(record.lastCheckedVurozodMood, 0, Vurozod::MOOD_COUNT - 1));
        UpdateSnacks();
        if (hasRatedGame) {
            if (Interactive* own = interactive.get()) {
                own->AEnabled = false;
                own->Reset();
            }
            // Announced again on each load of a rated record, provided the helper exists.
            if (AchievementHelper::instance) AchievementEvents::onEarned.Invoke(Achievement::RATE_GAME);
        } else if (!reviewManager && makeReviewFlow) {
            // Prepared ahead for a player who has not rated yet; DoWaitAndRate makes one itself if
            // there is still none.
            reviewManager = makeReviewFlow();
        }
    } else {
        record.hasRatedGame = hasRatedGame;
        record.developerGeneralIndex = generalMessageIndex;
        record.developerCatIndex = catMessageIndex;
        record.lastCheckedVurozodMood = static_cast<int>(lastCatMood);
    }
}

void PoorDeveloper::Start() {
    triggerZone = GetComponent<TriggerZone>();
    interactive = GetComponent<Interactive>();
    const Lang& lang = Lang::GetInstance();
    generalMessages = lang.GetStrings(Lang::File::POOR_DEVELOPER, "GENERAL");
    rateMsg = lang.GetString(Lang::File::POOR_DEVELOPER, "RATE_WAIT");
    rateErrorMsg = lang.GetString(Lang::File::POOR_DEVELOPER, "RATE_ERROR");
    rateThanksMsg = lang.GetString(Lang::File::POOR_DEVELOPER, "RATE_THANKS");
    catMoodMsg = lang.GetString(Lang::File::POOR_DEVELOPER, "CAT_MOOD");
    catMessages = lang.GetStrings(Lang::File::POOR_DEVELOPER, "CAT_TALK");
    UpdateSnacks();
    // Subscribed after interactive is fetched, because loading a rated record uses it to switch A
    // off.
    SaveFile::Subscribe(SaveFile::Drink(this, &PoorDeveloper::OnSave));
    const engine::Ref<PoorDeveloper> self(this);
    masterLineListener_ = CombatScreen::onMasterLineSaid.Add([self](float seconds) {
        if (self) self->ShutUpForSeconds(seconds);
    });
    StartRoutine(ShowWhenLoggedIn());
    if (TriggerZone* zone = triggerZone.get()) {
        const engine::Ref<PoorDeveloper> self(this);
        zoneSubscription_ = zone->Subscribe([self](bool entered) {
            if (entered && self) self->OnPlayerWalkPast();
        });
    }
}

void PoorDeveloper::OnDestroy() {
    SaveFile::Unsubscribe(SaveFile::Drink(this, &PoorDeveloper::OnSave));
    CombatScreen::onMasterLineSaid.Remove(masterLineListener_);
    // The zone is a component of its own and may already be gone, hence the test before
    // unsubscribing.
    if (TriggerZone* zone = triggerZone.get()) zone->Unsubscribe(zoneSubscription_);
}
