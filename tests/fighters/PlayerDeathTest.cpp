/*
 * Follows the player's death from the fatal blow to his return at the tank's exit, by running
 * frames of a test scene. A fake world supplies the stage position and switches, and collects chat
 * lines in emotes and the routine's steps in a journal. Tests strike through Kill, advance game
 * time, then check the order and times of the journal entries together with the player's flags.
 * Loops that kill the same player again must first stop his routines, unpause him, clear isDead
 * and give him health, or the previous death would reach into the next case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "fighters/Character.h"
#include "fighters/Player.h"
#include "server/CloudHelper.h"
#include "shell/AchievementEvents.h"
#include "shell/Menu.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/TestFighterWorld.h"

namespace {

using Position = FighterWorld::StagePosition;

// The one who dealt the blow.
class Brawler : public Character {
public:
    bool IsEnemy() const override { return true; }
};

// The fall counts as 2 seconds in all; the wait of three seconds and the check for the feat are
// both timed from its end.
constexpr float KNOCK_OVER_SECONDS = 1.5f + 0.5f;

class PlayerDeathTest : public shelltest::ShellTest {
protected:
    PlayerDeathTest() {
        // The chat tests expect lines that begin with this name, and the brawler's object name
        // below has to match the killer they look for.
        player->name = "Kai";
        brawlerObject = Make("Street Brawler");
        brawler = engine::Ref<Brawler>(brawlerObject->AddComponent<Brawler>());
        world.tankExit = engine::Vec3{-300, 20, 0};
        // The default is an ordinary stage, neither the dream level nor the alleyway's first
        // stage, so a test that needs a special one sets it itself.
        world.combatPosition = Position{static_cast<int>(CombatZone::MASH_CITY), 2, 3};
        // This frame has to pass before the death cry is assigned, because the player's start
        // would overwrite an earlier value.
        RunFrames(1);
        // The voice is taken from the voice registry as the player starts.
        player->voice.death.variants = {deathCry};
        player->transform().SetPosition({0, 0, 0});
        // Ten units apart is well inside the 120 within which the routine waits for the winner to
        // leave.
        brawler->transform().SetPosition({10, 0, 0});
    }

    // A blow from the brawler, or from nowhere once he is gone.
    void Kill(float damage = 200) { player->TakeAbsoluteDamage(brawler.get(), damage); }
    // Runs frames until the journal holds that entry, noting the game time of each entry's arrival.
    bool RunUntilJournal(const std::string& entry, double maxSeconds = 30) {
        // The limit is in game time; running out of it returns false, so callers assert the result
        // before they read arrivals.
        const double until = Now() + maxSeconds;
        while (Now() < until) {
            // The size of arrivals serves as the index of the first entry not yet seen. That holds
            // while journal entries differ from one another, and it means that a test which clears
            // the journal must clear arrivals too.
            for (std::size_t i = arrivals.size(); i < world.journal.size(); ++i) {
                arrivals[world.journal[i]] = Now();
            }
            if (arrivals.count(entry)) return true;
            RunFrames(1);
        }
        return false;
    }
    std::map<std::string, double> arrivals;
    // As the only variant of the death cry, this is the clip that CountOf has to find, whatever
    // way the player picks one.
    engine::AudioClipPtr deathCry = engine::MakeAudioClip("death cry", 1);
    testsupport::TestFighterWorld world;
    engine::Object* brawlerObject = nullptr;
    // Held as a Ref because some tests destroy the brawler's object and Kill still calls get()
    // afterwards.
    engine::Ref<Brawler> brawler;
};

// Marks the end of the routine: once this entry is in, the player is alive and stands at the
// tank's exit.
const std::string DOCK = "Dock after death with a scene change";

TEST_F(PlayerDeathTest, TheDreamLevelLeavesTheFloorOfHealthAndSaysNothing) {
    world.playerInvincible = true;
    world.combatPosition = Position{static_cast<int>(CombatZone::INTRO), 0, 0};
    struct Case {
        float health, damage, after;
    };
    // The floor is 15: 40 hit for 100 stops there. It also lifts a player who is already below it,
    // so 5 hit for 1 ends at 15 and not at 4.
    for (const Case& c : {Case{100, 10, 90}, Case{40, 100, 15}, Case{16, 1, 15}, Case{15, 500, 15}, Case{5, 1, 15}}) {
        SCOPED_TRACE(std::to_string(c.health) + " hit for " + std::to_string(c.damage));
        player->health = c.health;
        Kill(c.damage);
        EXPECT_FLOAT_EQ(player->health, c.after);
        EXPECT_FALSE(player->isDead);
    }
    EXPECT_TRUE(world.emotes.empty());
}

TEST_F(PlayerDeathTest, TheDeathLineNamesTheBlowAndWhoDealtIt) {
    struct Case {
        float fatalDamage;
        bool withSource;
        bool adverb;
        std::string killer;
    };
    // Damage of 35 still gives a plain word and 35.5 adds an adverb, so the limit lies just above
    // 35. The last two cases show that the adverb does not depend on there being a source.
    for (const Case& c : {Case{35, true, false, "Street Brawler"}, Case{35.5f, true, true, "Street Brawler"},
                          Case{10, false, false, std::string(Player::UNKNOWN_KILLER)},
                          Case{80, false, true, std::string(Player::UNKNOWN_KILLER)}}) {
        SCOPED_TRACE(std::to_string(c.fatalDamage));
        // The words are drawn at random, so the same seed is set before both calls to make the
        // second line equal the first.
        engine::Random::Seed(7);
        const std::string line = player->DeathLine(c.withSource ? brawler.get() : nullptr, c.fatalDamage);
        engine::Random::Seed(7);
        EXPECT_EQ(player->DeathLine(c.withSource ? brawler.get() : nullptr, c.fatalDamage), line) << "seeded, it repeats";

        const std::string head = "Kai was ", tail = " by " + c.killer;
        ASSERT_EQ(line.rfind(head, 0), 0u) << line;
        // Being strictly longer leaves at least one character for the phrase and keeps the
        // unsigned subtractions below from wrapping. For the brawler the head takes 8 characters
        // and the tail 18.
        ASSERT_GT(line.size(), head.size() + tail.size()) << line;
        ASSERT_EQ(line.substr(line.size() - tail.size()), tail) << line;
        const std::string phrase = line.substr(head.size(), line.size() - head.size() - tail.size());
        std::string word = phrase;
        if (c.adverb) {
            // The split is at the first space, so a descriptor must be a single word, while the
            // death word after it may contain spaces.
            const std::size_t space = phrase.find(' ');
            ASSERT_NE(space, std::string::npos) << phrase;
            const std::string adverb = phrase.substr(0, space);
            EXPECT_NE(std::find(Player::DEATH_DESCRIPTORS.begin(), Player::DEATH_DESCRIPTORS.end(), adverb),
                      Player::DEATH_DESCRIPTORS.end())
                << adverb;
            word = phrase.substr(space + 1);
        }
        EXPECT_NE(std::find(Player::DEATH_WORDS.begin(), Player::DEATH_WORDS.end(), word), Player::DEATH_WORDS.end())
            << word;
    }
}

TEST_F(PlayerDeathTest, TheLineGoesToTheWorldChatOutsideTheStorysStages) {
    struct Case {
        std::string name;
        std::optional<Position> at;
        bool sent;
    };
    const int mash = static_cast<int>(CombatZone::MASH_CITY);
    // The two silent places are the dream level and stage 0 of the alleyway; stage 1 of the same
    // area does send the line, and so does a missing position.
    const std::vector<Case> cases = {
        {"a stage", Position{mash, 2, 3}, true},
        {"the alleyway's second stage", Position{mash, Player::ALLEYWAY_AREA, 1}, true},
        {"the alleyway's first stage", Position{mash, Player::ALLEYWAY_AREA, 0}, false},
        {"the dream level", Position{static_cast<int>(CombatZone::INTRO), 0, 0}, false},
        {"no combat screen", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.emotes.clear();
        world.combatPosition = c.at;
        // Stopping the routines comes first so that the last death cannot go on to clean up or
        // dock during this case. isDead must be cleared as well, since a blow on a dead player
        // starts no new death.
        player->StopAllRoutines();
        player->Unpause();
        player->isDead = false;
        player->health = 10;
        Kill();
        ASSERT_TRUE(player->isDead);
        EXPECT_EQ(world.emotes.size(), c.sent ? 1u : 0u);
        if (c.sent && !world.emotes.empty()) {
            EXPECT_EQ(world.emotes[0].rfind("Kai was ", 0), 0u) << world.emotes[0];
        }
    }
}

TEST_F(PlayerDeathTest, TheRoutineWaitsForTheWinnerToLeaveThenFadesAndDocksInTheTank) {
    const double diedAt = Now();
    Kill();
    EXPECT_TRUE(player->isDead);
    EXPECT_TRUE(player->isPaused) << "the fall pauses him";
    // The winner lingers near the body for ten seconds, then walks off.
    RunSeconds(10);
    EXPECT_TRUE(world.journal.empty()) << "nothing goes while the winner stands within 120";
    EXPECT_TRUE(player->isDead);
    // One unit past the limit of 120, measured from where the fall left the player. The ten
    // seconds before this exceed the fall and the three-second wait together, so it was the
    // winner's presence that held the routine.
    brawler->transform().SetPosition({player->transform().position().x + 121, 0, 0});
    const double leftAt = Now();
    ASSERT_TRUE(RunUntilJournal("CleanUpLevel"));
    // The fade (the camera's fade and its hold), then the stage goes.
    EXPECT_GE(arrivals["CleanUpLevel"] - leftAt, fin->FadeTime);
    EXPECT_LE(arrivals["CleanUpLevel"] - leftAt, fin->FadeTime + 0.15);
    EXPECT_TRUE(player->isDead);
    ASSERT_TRUE(RunUntilJournal(DOCK));
    // Docking follows the clean-up by 1.4 seconds, with two and a half frames at 60 per second
    // allowed for rounding to whole frames.
    EXPECT_NEAR(arrivals[DOCK] - arrivals["CleanUpLevel"], 1.2 + 0.2, 2.5 / 60);
    EXPECT_FALSE(player->isDead) << "alive again once docked";
    EXPECT_EQ(player->transform().position().x, -300) << "at the tank's exit";
    EXPECT_EQ(world.journal.front().rfind("UndoCameraYOffset", 0), 0u) << ::testing::PrintToString(world.journal);
    EXPECT_EQ(world.journal.back(), DOCK);
    EXPECT_GT(arrivals[DOCK] - diedAt, 10);
}

TEST_F(PlayerDeathTest, WithNoEnemyOrOneThatIsGoneTheFadeComesThreeSecondsAfterTheFall) {
    // The order matters: the first pass needs the brawler alive and destroys him, which leaves the
    // second pass with no enemy.
    for (bool destroyedWhileWaited : {true, false}) {
        SCOPED_TRACE(destroyedWhileWaited ? "the winner is removed while waited for" : "no enemy at all");
        world.journal.clear();
        arrivals.clear();
        player->StopAllRoutines();
        player->Unpause();
        player->isDead = false;
        player->health = 10;
        RunFrames(1);
        const double diedAt = Now();
        Kill();
        if (destroyedWhileWaited) {
            // Six seconds is one more than the fall and the wait need, so an empty journal here
            // shows that the brawler nearby still holds the routine back.
            RunSeconds(KNOCK_OVER_SECONDS + 3 + 1);
            ASSERT_TRUE(world.journal.empty());
            scene.Destroy(brawlerObject);
        }
        // If the winner vanishes after the three seconds are over, the fade starts at once and is
        // timed from now. With no enemy it is timed from 5 seconds after the blow.
        const double waitedFrom = destroyedWhileWaited ? Now() : diedAt + KNOCK_OVER_SECONDS + 3;
        ASSERT_TRUE(RunUntilJournal("CleanUpLevel"));
        EXPECT_GE(arrivals["CleanUpLevel"] - waitedFrom, fin->FadeTime);
        EXPECT_LE(arrivals["CleanUpLevel"] - waitedFrom, fin->FadeTime + 0.15);
        ASSERT_TRUE(RunUntilJournal(DOCK));
        EXPECT_FALSE(player->isDead);
    }
}

TEST_F(PlayerDeathTest, OnTheAlleywaysFirstStageTheOpeningRunsBeforeTheFade) {
    world.combatPosition = Position{static_cast<int>(CombatZone::MASH_CITY), Player::ALLEYWAY_AREA, 0};
    bool openingOver = false;
    world.alleywayContinuation = [&openingOver] {
        // The flag is passed as a parameter because a coroutine copies its parameters into its own
        // frame. A capture would live in the temporary lambda, which is gone by the time the
        // routine resumes after two seconds.
        return [](bool* over) -> engine::Routine {
            co_await engine::Seconds(2);
            *over = true;
        }(&openingOver);
    };
    scene.Destroy(brawlerObject);
    Kill();
    ASSERT_TRUE(RunUntilJournal(DOCK));
    EXPECT_TRUE(openingOver);
    ASSERT_GE(world.journal.size(), 3u);
    EXPECT_EQ(world.journal.front(), "ContinueAfterPlayerDeath");
    // The opening's two seconds must pass before the fade begins; one frame is taken off because
    // arrivals are only noted between frames.
    EXPECT_GE(arrivals["CleanUpLevel"] - arrivals["ContinueAfterPlayerDeath"], 2 + fin->FadeTime - 1.0 / 60);
    EXPECT_TRUE(world.emotes.empty());
}

TEST_F(PlayerDeathTest, InTheDreamLevelTheRoutineLeavesThePlayerToTheStoryAfterTheFall) {
    world.combatPosition = Position{static_cast<int>(CombatZone::INTRO), 0, 0};
    world.playerInvincible = false;  // the dream's story lets him fall
    // With invincibility off the floor of 15 does not apply and the blow kills. Twenty seconds
    // later there is still no clean-up and no docking, only the log line.
    Kill();
    ASSERT_TRUE(player->isDead);
    RunSeconds(20);
    EXPECT_TRUE(world.journal.empty()) << ::testing::PrintToString(world.journal);
    EXPECT_TRUE(player->isDead);
    EXPECT_TRUE(log.Contains(engine::LogLevel::INFO, "Player killed in Dreamscape Intro"));
}

TEST_F(PlayerDeathTest, ANonFatalHitClosesTheMenuAndTheDeathCryIsHeardOnceOrNotAtAll) {
    engine::Object* menuObject = Make("Menu");
    menuObject->AddComponent<Menu>();
    RunFrames(1);
    ASSERT_TRUE(Menu::IsOpen());
    // Five damage leaves the player alive, so it is the hit itself that closes the menu and not
    // the death.
    player->TakeAbsoluteDamage(brawler.get(), 5);
    EXPECT_FALSE(player->isDead);
    EXPECT_FALSE(Menu::IsOpen());

    for (bool deathSounds : {true, false}) {
        SCOPED_TRACE(deathSounds ? "death sounds on" : "death sounds off");
        world.switches.enableDeathSounds = deathSounds;
        player->sounds.clear();
        player->StopAllRoutines();
        player->Unpause();
        player->isDead = false;
        player->health = 10;
        Kill();
        Kill();  // a second blow on the body is no second death
        RunFrames(2);
        EXPECT_EQ(player->CountOf(deathCry), deathSounds ? 1 : 0);
    }
}

TEST_F(PlayerDeathTest, FallingInTheDeepCavesTooEarlyIsAFeat) {
    std::vector<Player::Achievement> earned;
    // The listener refers to the local vector while the event belongs to no single test, so it has
    // to be removed before the vector goes out of scope.
    const auto listener = AchievementEvents::onEarned.Add([&earned](Player::Achievement a) { earned.push_back(a); });
    world.combatPosition = Position{static_cast<int>(CombatZone::DEEP_CAVES), 0, 2};
    scene.Destroy(brawlerObject);
    struct Case {
        CloudHelper::StoryState story;
        bool feat;
    };
    // Only the story state differs between the two deaths in the same caves, so it alone decides
    // whether the feat is earned.
    for (const Case& c :
         {Case{CloudHelper::StoryState::WAVE_FIST, true}, Case{CloudHelper::StoryState::GUT_BLENDER, false}}) {
        SCOPED_TRACE(static_cast<int>(c.story));
        earned.clear();
        CloudHelper::storyState = c.story;
        player->StopAllRoutines();
        player->Unpause();
        player->isDead = false;
        player->health = 10;
        Kill();
        // The feat has to be in by 0.2 seconds after the fall ends.
        RunSeconds(KNOCK_OVER_SECONDS + 0.2);
        EXPECT_EQ(std::count(earned.begin(), earned.end(), Player::Achievement::WRONG_AREA), c.feat ? 1 : 0);
    }
    AchievementEvents::onEarned.Remove(listener);
}

}  // namespace
