/*
 * Shows what was earned while idle and lets the player claim one of up to three rewards. Show
 * stores the records, fills the screen and waits frame by frame until Close clears isOpen. A click
 * on an open panel reaches ChooseMode, which passes the choice to OfflineClaim::current and starts
 * a time limit. Success, failure and the limit all end in EndClaim, and the claiming flag together
 * with the claim_ number decides which of them still counts.
 */
#include "progression/OfflineProgressScreen.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/RichText.h"
#include "engine/SceneStatics.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "kit/AlertMessage.h"
#include "kit/Extensions.h"
#include "progression/AchievementHelper.h"
#include "progression/ScreenText.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"

namespace {

// Hands SceneStatics a reset for the claimer pointer. ChooseMode treats null as having nobody to
// claim from.
[[maybe_unused]] const bool STATICS_REGISTERED = engine::SceneStatics::Register([] { OfflineClaim::current = nullptr; });

constexpr const char* PARAGRAPH = "\r\n\r\n";

// A reference that is not set counts as inactive, so a missing lock object does not block a panel
// by itself.
bool IsActive(const engine::Ref<engine::Object>& o) { return o && o->activeSelf(); }

}  // namespace

// Each entry finishes the question that Fill begins with "doing while you were...", and Fill adds
// the question mark, so entries leave it out. The draw takes its bound from the list's size, so
// added entries join in without further changes. TypeJoke cuts the text by bytes, so a non-ASCII
// character could be shown half finished while it is being typed.
const std::vector<std::string> OfflineProgressScreen::AWAY_MESSAGES{
    "petting kittens",
    "baking biscuits",
    "washing up",
    "enduring wage slavery",
    "shaking down local shops",
    "gettin' your nails did",
    "re-assessing life choices",
    "dreaming about Sensei",
    "watching S.M.U.T",
    "slurping ramen",
    "cleaning eyeballs",
    "drinking heavily",
    "sassing children",
    "exploring graveyards",
    "vigorously napping",
    "educating numpties",
    "ranting about politics",
    "harassing neighbours",
    "gilding lilies",
    "binge-watching baking shows",
    "stroking chair legs",
    "sniffing snails",
    "wandering the Dreamscape",
    "stuffing sausages",
    "skinning teeth to make tooth leather",
    "inventing revolutionary appliances like the Toast Untoaster, or Breader",
    "catastrophising trivial events",
    "irritating the cat",
    "ignoring text messages",
    "riding a penny farthing",
    "sky-diving into volcanoes",
    "spinning in circles",
    "creating organic ear wax sculptures",
    "playing a roaring jig on the fiddle",
    "pretending to shoot laser beams",
    "reading embarrassing fanfiction",
    "obsessing over compact vertical storage solutions",
    "drying babies",
    "upcycling expired vegetables into face paints",
    "knitting a hat for your bandicoot",
    "weaving the tapestry of your own fate and stuff",
    "playing water polo with Janice",
    "having a nice, cold pint and waiting for all this to blow over",
    "making hypo-allergenic pie-free pie",
    "removing the gluten from grains of sand",
    "smashing your high score in Pants Simulator",
    "waiting for that overdue sequel to release",
    "enjoying a soothing bubble bath with your trusty rubber ducky",
    "crossing the known reaches of space",
    "venturing hesitantly into the vegetable drawer",
    "plundering the seven seas",
    "floating in a giant bowl of cereal",
    "walking on eggshells to find out what all the fuss is about",
    "screaming at low-flying aircraft",
    "waxing your best friend's nose",
    "regretting your QZBR tattoo",
    "looking for love in all the odd places",
    "nattering on and on on the telephone",
    "just watching a spot of tele",
    "obscuring street signs",
    "attempting to hide where thou ought not hide",
    "squeezing into small, comfortable spaces",
    "watering your garden (too late, by the way, it's dead)",
    "uncontrollably procrastinating",
    "surveying the lands for a place to build thy castle",
    "scurrying about like a mouse",
    "extrapolating with reckless abandon",
    "performing the ancient ritual of Cheese Creation",
    "sacrificing the odd peasant or two",
    "making pocket money to spend in the Emporium",
    "lambasting the local fruiterer",
    "throwing hands with fishmongers",
    "petitioning to legalise ownership of socks",
    "attempting a sideways shoe dance",
    "invoking the God of Haloumi (and similar amply salted dairy products)",
    "gleefully swinging on a clothesline",
    "wrecking Christmas for everybody",
    "sullying your family's good name",
    "weaseling about everyone's private affairs",
    "forgoing soup for the sake of honour",
    "forgetting to use your indicator when turning",
    "maliciously consuming someone else's cheesecake",
    "terrifying the Ealdorman's uppity caterpillar collection",
    "slow cooking a fresh side of llama",
    "using walkie talkies all by yourself",
    "entering an unholy union with the dead",
    "partaking of a few scrumptious mortals I mean morsels",
    "washing your hair with caviar like the rich people do",
    "sidling up to strangers at the bus stop",
    "talking loudly on the train",
    "surpassing your parent's tainted legacy",
    "squeezing the juice out of soft little fingers",
    "calibrating the dog's antenna or tail or whatever it is",
    "off eating gravy in Hawaii with your best mate Larry and his tame galah"
};

// Returns the title first and the body second. The figures in these texts are plain prose, not
// read from any constant, so they have to be updated by hand when the rules they describe change.
std::pair<std::string, std::string> OfflineProgressScreen::HelpText(OfflineProgressChoice panel) {
    const std::string p = PARAGRAPH;
    switch (panel) {
        case OfflineProgressChoice::TRAINING:
            return {"HOW DOES IDLE TRAINING WORK?",
                    "Idle training adds experience to your character based on the current gym training session "
                    "you're in, and factoring in all gear and other exp bonuses other than temporary buffs." +
                        p +
                        "Every 5 minutes of offline time, a bulk amount of experience is applied and then you may be "
                        "automatically advanced to the next lesson if you have sufficient gold and Power." +
                        p +
                        "You cannot advance up to a training session you haven't started before, and your gains will "
                        "also be capped at 75% of your highest ever base Power Level." +
                        p + "NOTE: Idle training is still much slower than active play."};
        case OfflineProgressChoice::PLANET_PATROL:
            return {"HOW DOES IDLE PLANET PATROL WORK?",
                    "You will automatically kill 5 PP enemies per minute offline, advancing past stages and collecting "
                    "Unrealised Wisdom as you go. All standard bonuses to Unrealised Wisdom apply to the drops, "
                    "including bonuses based on boss kills, which are counted along the way and permanently reflected "
                    "in your Boss Kills stat for this meditation. Likewise, enemy reduction bonuses speed up offline "
                    "PP just the same." +
                        p +
                        "You can progress past stages automatically as long as it's a stage you've beaten before and "
                        "your maximum sustainable Power Level is at least 15% higher than the boss." +
                        p +
                        "NOTE: Idle Planet Patrol will not be available until you have unlocked the World Map again "
                        "every time you meditate."};
        // Serves GOLD, and also any value without a case of its own, so the function always has a
        // text to return.
        default:
            return {"HOW DOES IDLE GOLD WORK?",
                    "While offline, you will kill enemies on the highest stage you've beaten during this current "
                    "meditation. The seconds to kill an enemy are calculated as '60 / (yourMaxPower / "
                    "averageEnemyPower)', capping at a minimum of 12 seconds per kill. Ergo, when you are twice as "
                    "strong as the average enemy for that stage, you will kill twice as many enemies while offline." +
                        p +
                        "Gold drops take into account all of your regular bonuses EXCEPT for temporary buffs. All "
                        "enemies killed are regular enemies and do not count toward your Boss Kills stat OR your "
                        "achievements." +
                        p +
                        "NOTE: Idle gold is CAPPED at 8 hours, so being offline longer than that is not beneficial, and "
                        "you must also be idle a minimum of 5 minutes."};
    }
}

// The caller can await this to go on only after the screen has closed. The records are taken by
// value and moved into the screen, which needs them for as long as the panels can be clicked.
engine::Routine OfflineProgressScreen::Show(int minutes, std::optional<OfflineGoldProgress> gold,
                                            std::optional<OfflineTrainingProgress> training,
                                            std::optional<OfflinePlanetPatrolProgress> planetPatrol) {
    // A Ref, because the screen may be destroyed while this routine waits; the loop at the end
    // then stops as it does on a normal close.
    engine::Ref<OfflineProgressScreen> screen(instance);
    // With no screen there is nothing to wait for, so the caller goes on at once and the records
    // are dropped.
    if (!screen) co_return;
    screen->minutes = minutes;
    screen->gold = std::move(gold);
    screen->training = std::move(training);
    screen->planetPatrol = std::move(planetPatrol);
    screen->isOpen = true;
    // claim_ is deliberately not reset with it: its count has to go on across openings to tell old
    // replies from new ones.
    screen->claiming = false;
    // Released again in Close. Waits that must go on while the screen is up therefore use real
    // seconds.
    screen->pause_.Hold();
    screen->Fill();
    while (screen && screen->isOpen) co_await engine::NextFrame{};
}

void OfflineProgressScreen::Fill() {
    screen_text::Show(ui, true);
    screen_text::Show(loadingCover, false);
    // The screen object is reused, so a help panel or loading cover left from the last opening has
    // to be hidden first.
    screen_text::Show(helpPanel, false);
    if (minutes >= IDLE_ACHIEVEMENT_MINUTES) {
        if (AchievementHelper* helper = AchievementHelper::instance) helper->AddAchievement(Player::Achievement::IDLE);
    }
    screen_text::Set(youWereIdleFor, "IDLE FOR " + Extensions::ToStringKzr(minutes) + " MINUTES");
    const Player* player = Player::instance;
    // The player's name and the stage's are texts from outside: shown as written, never as markup.
    screen_text::Set(whatWereYouDoingTop,
            "What was " + engine::RichText::Escape(player ? player->name : std::string()) + " doing while you were...");
    // A joke still being typed from an earlier opening would write into the same label as the new
    // one.
    typing_.Stop();
    typing_ = StartRoutine(TypeJoke(AWAY_MESSAGES[static_cast<std::size_t>(
                                        engine::Random::Range(0, static_cast<int>(AWAY_MESSAGES.size())))] +
                                    "?"));
    // Without its record a panel is locked, the gold one too.
    screen_text::Show(goldLock, !gold);
    // The labels are filled only when there is a record; a locked panel keeps whatever text it
    // had. The other two panels follow the same pattern.
    if (gold) {
        screen_text::Set(goldStage, engine::RichText::Escape(gold->stageName));
        screen_text::Set(goldKills, Extensions::ToStringKzr(gold->kills));
        screen_text::Set(goldGained, gold->goldGained.ToStringKzr());
    }
    screen_text::Show(expLock, !training);
    if (training) {
        screen_text::Set(expLessons, Extensions::ToStringKzr(training->lessonAdvances));
        screen_text::Set(expGold, training->goldSpent.ToStringKzr());
        screen_text::Set(expPower, Extensions::ToStringKzr(training->basePowerGained));
    }
    screen_text::Show(ppLock, !planetPatrol);
    if (planetPatrol) {
        screen_text::Set(ppStages, Extensions::ToStringKzr(planetPatrol->stageAdvances));
        screen_text::Set(ppKills, Extensions::ToStringKzr(planetPatrol->kills));
        screen_text::Set(ppWisdom, Extensions::ToStringKzr(planetPatrol->wisdomGained));
    }
}

// Types the text as a growing prefix. For 10 characters and a step of 3, say, the passes show 0,
// 3, 6 and 9 characters, and the next one, at 12, writes the whole text and ends.
engine::Routine OfflineProgressScreen::TypeJoke(std::string full) {
    screen_text::Set(whatWereYouDoingBottom, "");
    const int length = static_cast<int>(full.size());
    for (int j = 0;; j += TYPING_STEP_CHARACTERS) {
        // Hiding the screen also ends the typing, with the full text put in place. An empty text
        // ends on the first pass without a click sound.
        if (j >= length || (ui && !ui->activeSelf())) {
            screen_text::Set(whatWereYouDoingBottom, full);
            co_return;
        }
        // j is below length here, so a prefix never shows the last character; the full text is
        // left to the ending branch above.
        screen_text::Set(whatWereYouDoingBottom, full.substr(0, static_cast<std::size_t>(std::min(length - 1, j))));
        Player* player = Player::instance;
        if (const Prefabs* prefabs = Prefabs::instance; player && prefabs) {
            // The last argument is drawn anew for each step, so the repeated clicks do not all
            // sound the same.
            player->PlaySound(prefabs->softClickSound, 0.35f, engine::Random::Range(0.9f, 1.1f));
        }
        // Real time, because the screen holds the time pause while it is open.
        co_await engine::RealSeconds(TYPING_STEP_SECONDS);
    }
}

void OfflineProgressScreen::ChooseMode(OfflineProgressChoice choice) {
    // Turns away clicks after the screen has closed and second clicks while an answer is pending,
    // so one opening has at most one claim under way.
    if (!isOpen || claiming) return;
    // Stops the typing where it is; the joke may stay cut short under the loading cover.
    typing_.Stop();
    Game::PlayButtonClickSound();
    screen_text::Show(loadingCover, true);
    // Raised before the request goes out, because both callbacks ignore an answer that finds it
    // false, even one given during the call itself.
    claiming = true;
    // Each claim gets its own number. If claim 1 ran out of time and claim 2 is pending in a later
    // opening, a late answer to claim 1 finds claiming true but claim_ at 2, and is dropped.
    const int claim = ++claim_;
    const engine::Ref<OfflineProgressScreen> self(this);
    OfflineClaim* claimer = OfflineClaim::current;
    // Having no claimer is handled like a failed claim, with the alert and the closing, so the
    // loading cover cannot stay up.
    if (!claimer) {
        EndClaim(true);
        return;
    }
    // Started before the request, so that an answer given during the call finds a limit to stop.
    limit_ = StartRoutine(ClaimTimeLimit(claim));
    claimer->ClaimOfflineProgress(
        choice,
        [self, claim] {
            // The Ref is tested first, since the answer may outlive the screen. The other two
            // tests let only the first answer to the current claim through.
            if (self && self->claiming && self->claim_ == claim) self->EndClaim(false);
        },
        [self, claim] {
            if (self && self->claiming && self->claim_ == claim) self->EndClaim(true);
        });
}

engine::Routine OfflineProgressScreen::ClaimTimeLimit(int claim) {
    // Counted in real time, as game time is paused while the screen is open.
    co_await engine::RealSeconds(CLAIM_TIME_LIMIT);
    // The same test as in the callbacks: a claim already settled, or replaced by a newer one, must
    // not be failed here.
    if (!claiming || claim_ != claim) co_return;
    engine::Log::Warning("OfflineProgressScreen: no answer to the claim");
    // EndClaim calls Stop on limit_, which is this very routine, so it has to stay the last step.
    EndClaim(true);
}

// The single end of every claim. Success and failure both close the screen; they differ only in
// the alert, so after a failure there is no second try in the same opening.
void OfflineProgressScreen::EndClaim(bool failed) {
    // Lowered first, so that an answer still on its way fails its test and cannot end the claim
    // twice.
    claiming = false;
    limit_.Stop();
    if (failed) {
        if (AlertMessage* alert = AlertMessage::instance) alert->ShowMessage(CLAIM_FAILED);
    }
    screen_text::Show(loadingCover, false);
    Close();
}

void OfflineProgressScreen::Close() {
    // Makes a second call harmless to the pause: each opening's Hold is matched by one Release
    // here.
    if (!isOpen) return;
    // This is what Show's loop watches, so its caller goes on at a following frame check.
    isOpen = false;
    screen_text::Show(ui, false);
    pause_.Release();
}

void OfflineProgressScreen::OnClickOfflineGold() {
    // Both tests are needed: the lock object may be missing, which reads as unlocked, and then the
    // absent record still blocks the claim.
    if (!IsActive(goldLock) && gold) ChooseMode(OfflineProgressChoice::GOLD);
}

void OfflineProgressScreen::OnClickOfflineTraining() {
    if (!IsActive(expLock) && training) ChooseMode(OfflineProgressChoice::TRAINING);
}

void OfflineProgressScreen::OnClickOfflinePlanetPatrol() {
    if (!IsActive(ppLock) && planetPatrol) ChooseMode(OfflineProgressChoice::PLANET_PATROL);
}

// Touches neither isOpen nor claiming, so reading the help leaves the choice open.
void OfflineProgressScreen::ShowHelp(OfflineProgressChoice panel) {
    Game::PlayButtonClickSound();
    screen_text::Show(helpPanel, true);
    // The binding keeps the returned pair alive until both texts have been set.
    const auto [title, body] = HelpText(panel);
    screen_text::Set(helpTitle, title);
    screen_text::Set(helpBody, body);
}

void OfflineProgressScreen::OnClickGoldHelp() { ShowHelp(OfflineProgressChoice::GOLD); }
void OfflineProgressScreen::OnClickTrainingHelp() { ShowHelp(OfflineProgressChoice::TRAINING); }
void OfflineProgressScreen::OnClickPlanetPatrolHelp() { ShowHelp(OfflineProgressChoice::PLANET_PATROL); }

void OfflineProgressScreen::CloseHelp() {
    Game::PlayButtonClickSound();
    // Hides the help panel alone; the screen beneath stays open and game time stays paused.
    screen_text::Show(helpPanel, false);
}
