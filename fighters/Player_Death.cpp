// The player's damage and death: the dream level's floor of health, the death line in the world
// chat, and the death routine from the fall to the healing tank.
#include <cmath>
#include <string>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "fighters/FighterWorld.h"
#include "fighters/Player.h"
#include "kit/Jukebox.h"
#include "records/Story.h"
#include "server/CloudHelper.h"
#include "shell/Game.h"
#include "shell/Menu.h"
#include "shell/Parallax.h"

// DeathLine sets one of these between "was" and "by", so an entry has to read well there. The
// declared size must match the list: a surplus word does not compile, while a missing one leaves
// an empty view at the end that AnyOf can still draw.
const std::array<std::string_view, 135> Player::DEATH_WORDS{
    "killed", "emulsified", "evaporated", "squashed", "consumed", "pillaged", "made a mockery of",
    "embarrassed", "smoked", "taken to account", "crumped", "sent away", "fed gravel", "put to rest",
    "acknowledged", "borked", "stroked", "roasted", "broiled", "chewed", "canned", "ended", "sacrificed",
    "defamed", "misunderstood", "shunned", "pickled", "potatoed", "savaged", "educated", "reimbursed",
    "floated", "glazed", "nipple-twisted", "plonked", "braised", "planted", "pruned", "sheared", "potted",
    "played", "completed", "frozen", "sold", "absorbed", "amputated", "captured", "stretched", "dismantled",
    "dangled", "exploded", "oppressed", "plopped", "ripped", "yanked", "strained", "smote", "smitten",
    "swollen", "inflated", "scorched", "gripped", "asphyxiated", "mauled", "climbed", "shoed", "ignored",
    "quieted", "flapped", "patronised", "blocked", "unfollowed", "dubbed", "stupefied", "liquified", "spooled",
    "anthropomorphised", "frustrated", "frankfurted", "sympathised", "infantilised", "crumbed", "shelled",
    "cracked", "juiced", "synthesised", "wed", "tabled", "triaged", "operated", "cancelled", "excluded",
    "bullied", "robbed", "chastised", "strangled", "muted", "crisped", "crimped", "starched", "ironed",
    "washed", "dehydrated", "bleached", "scrubbed", "disinfected", "pranced", "discriminated", "documented",
    "dissected", "desecrated", "desanctified", "dehumidified", "rolled", "drugged", "dunked", "elevated",
    "demoted", "bodied", "debased", "wormed", "wimpled", "wiggled", "warped", "freestyled", "deboned",
    "degloved", "bruised", "denormalised", "judged", "incarcerated", "reassembled", "lengthened", "gilded",
    "caffeinated"
};

// Used just for heavy blows, in front of a death word and joined to it by one space, so entries
// carry no spaces at their ends.
const std::array<std::string_view, 58> Player::DEATH_DESCRIPTORS{
    "vigorously", "utterly", "entirely", "largely", "gently", "posthumously", "wetly", "bitterly", "lovingly",
    "selfishly", "rudely", "easily", "verily", "tenderly", "unkindly", "secretly", "brazenly", "grudgingly",
    "happily", "rampantly", "catastrophically", "royally", "orally", "disgracefully", "uncomfortably",
    "unconsentingly", "hesitantly", "remorsefully", "astrologically", "potentially", "lexically",
    "zoologically", "extradimensionally", "furtively", "sympathetically", "frustratingly", "nasally",
    "perpetually", "horizontally", "bidirectionally", "organically", "synthetically", "chemically",
    "audaciously", "surreptitiously", "unfairly", "unsanctimoniously", "disturbingly", "equitably",
    "righteously", "generally", "enchantingly", "disproportionately", "quietly", "weirdly", "shockingly",
    "certainly", "attractively"
};

namespace {

// The game as it stands now; routines ask again after every wait.
FighterWorld* World() { return FighterWorld::current; }

// False also when there is no current world, so a caller that negates the answer has to test
// World() itself, as Die does.
bool IsZone(CombatZone zone) { return World() && World()->IsZone(zone); }

bool OnFirstAlleywayStage() {
    return World() && World()->IsStage(CombatZone::MASH_CITY, Player::ALLEYWAY_AREA, 0);
}

void StopMusic() {
    if (Jukebox::instance) Jukebox::instance->Stop();
}

Parallax* CameraFollower() { return Game::instance ? Game::instance->GetParallax() : nullptr; }

// N is deduced from the table, so one picker serves both word lists and follows their sizes.
template <std::size_t N>
std::string_view AnyOf(const std::array<std::string_view, N>& words) {
    // This relies on the integer Range leaving out its upper bound: for 58 words the index runs
    // from 0 to 57.
    return words[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(N)))];
}

}  // namespace

void Player::TakeAbsoluteDamage(Character* damageSource, float damage) {
    // The dream level is a tutorial: a blow there leaves the player exactly the floor.
    if (World() && World()->ShouldPlayerBeInvincible()) {
        // Health is raised before the blow lands instead of the damage being cut. With health 30,
        // damage 50 and a floor of 1, the excess is 21, health becomes 51, and taking off 50
        // leaves 1. With damage 10 the excess is -19 and health stays as it was.
        const float excess = damage - health + DREAM_HEALTH_FLOOR;
        if (excess > 0) health += excess;
    }
    Character::TakeAbsoluteDamage(damageSource, damage);
    Menu::CloseMenu();
}

std::string Player::DeathLine(const Character* damageSource, float fatalDamage) const {
    std::string phrase(AnyOf(DEATH_WORDS));
    if (fatalDamage > DEATH_DESCRIPTOR_DAMAGE) phrase = std::string(AnyOf(DEATH_DESCRIPTORS)) + " " + phrase;
    // A null source and a source with an empty name both fall back to UNKNOWN_KILLER, so the line
    // always has something after "by".
    const std::string killer = damageSource && !damageSource->object().name().empty() ? damageSource->object().name()
                                                                                      : std::string(UNKNOWN_KILLER);
    return name + " was " + phrase + " by " + killer;
}

void Player::Die(Character* damageSource, float fatalDamage) {
    // The dream level and the alleyway's opening stage are the story's: nobody hears of them.
    if (World() && !IsZone(CombatZone::INTRO) && !OnFirstAlleywayStage()) {
        World()->SendWorldEmote(DeathLine(damageSource, fatalDamage));
    }
    CloudHelper::OnPlayerDied();
    // The fighter's own death plays the death voice, once, and only while death voices are on.
    Character::Die(damageSource, fatalDamage);
    StopMusic();
    // The routine outlives this call by several waits, so the source goes in as a Ref instead of
    // the raw pointer.
    StartRoutine(DoDie(engine::Ref<Character>(damageSource), fatalDamage));
}

engine::Routine Player::DoPlayerKnockedOver(Character* damageSource, float fatalDamage) {
    Pause(false);
    co_await Character::DoKnockedOver(damageSource, fatalDamage);
}

// Runs in two halves around the fade: the first holds the camera's height and hides the UI, the
// second undoes both and moves the player to the tank. Both parameters are taken by value so that
// they live in the coroutine across its waits.
engine::Routine Player::DoDie(engine::Ref<Character> damageSource, float fatalDamage) {
    if (Parallax* follower = CameraFollower()) follower->maintainY = true;
    if (Game::instance) Game::instance->HideUI();
    CleanUpCurrentState();
    co_await DoPlayerKnockedOver(damageSource.get(), fatalDamage);

    // Read once here and kept, because the stage may have changed by the time the waits below are
    // over.
    const bool diedOnFirstAlleywayStage = OnFirstAlleywayStage();
    // Leaving here skips everything below, so the held camera, the hidden UI and isDead stay as
    // they are for the intro to deal with.
    if (IsZone(CombatZone::INTRO)) {
        engine::Log::Info("Player killed in Dreamscape Intro. Doing nothing; intro will handle things from here.");
        co_return;
    }
    // The comparison depends on the order of StoryState: WAVE_FIST and each value before it count
    // as too early for these caves.
    if (IsZone(CombatZone::DEEP_CAVES) &&
        static_cast<int>(CloudHelper::storyState) <= static_cast<int>(CloudHelper::StoryState::WAVE_FIST)) {
        AwardAchievement(Achievement::WRONG_AREA);
    }

    // The winner walks off before the screen goes dark; one that is gone meanwhile is not waited for.
    engine::Ref<Character> winner;
    // The first enemy found is taken as the winner, whether or not it dealt the fatal blow. With
    // no enemy in the scene the Ref stays empty and the loop below is skipped.
    for (Character* fighter : scene().FindComponents<Character>()) {
        if (fighter->IsEnemy()) {
            winner = engine::Ref<Character>(fighter);
            break;
        }
    }
    co_await engine::Seconds(DEATH_WAIT_SECONDS);
    // The Ref is tested again each frame before it is used, since the enemy can vanish between
    // frames. Only the horizontal distance counts.
    while (winner && std::fabs(winner->transform().position().x - transform().position().x) < WINNER_LEAVES_DISTANCE) {
        co_await engine::NextFrame();
    }

    if (diedOnFirstAlleywayStage && World() && World()->HasAlleywayOpening()) {
        co_await World()->ContinueAfterPlayerDeath();
    }
    // The fade is awaited to its end, so the standing up, the camera reset and the level clean-up
    // come after it.
    if (Game::instance) co_await Game::instance->FadeCameraOut();

    StandUpAfterKnockedOver();
    if (Parallax* follower = CameraFollower()) follower->maintainY = false;
    // Comes after standing up, so the offset is undone with the player's position as it is then.
    if (World()) World()->UndoCameraYOffset(transform().position().y);
    if (Game::instance) Game::instance->ShowUI();
    if (World()) World()->CleanUpLevel();
    StopMusic();
    co_await engine::Seconds(1.2);

    if (World()) {
        // Without an exit the player stays in place, and the docking below still runs.
        if (const auto exit = World()->HealingTankExit()) transform().SetPosition(*exit);
    }
    co_await engine::Seconds(0.2);
    if (World()) World()->DockInHealingTank(true, true);
    // Cleared last, so the player counts as dead through the fade, the move and the start of the
    // docking.
    isDead = false;
}
