/*
 * Carries out test commands on the running game: loading the enemies one by one, changing the
 * hair, showing chat lines and speech, bringing the player close to death, and measuring
 * experience and gold gains. The short commands act at once and do nothing when the player or
 * screen they need is absent. The loading check and the two recorders are routines that give
 * control back each frame and look the player up again afterwards. The recorders run while
 * TapHandler's recording switch is on and log their summary once it goes off.
 */
#include "tools/InputTestHooks.h"

#include <charconv>
#include <exception>

#include "combat/CombatScreen.h"
#include "combat/Enemy.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "fighters/Hair.h"
#include "fighters/Player.h"
#include "kit/Lang.h"
#include "kit/TapHandler.h"
#include "records/Enemies.h"
#include "server/CloudHelper.h"
#include "shell/Speak.h"
#include "social/SocialButton.h"
#include "social/VorrelChatHelper.h"
#include "social/WorldChatScreen.h"
#include "tools/GainRecording.h"

namespace {

float Now() { return static_cast<float>(engine::Time::time()); }

// The gap between the gold recorder's progress lines, and the experience recorder's.
constexpr float GOLD_LOG_INTERVAL = 5;
constexpr float EXP_LOG_INTERVAL = 10;
// More experience than this in one frame means the gym's gains were not set to 1.
constexpr double UNUSUAL_EXP_IN_A_FRAME = 10;

// The recorders run while the input handler's recording switch holds.
bool Recording() { return TapHandler::instance && TapHandler::instance->recording; }

// A number in its shortest exact form, whatever the machine's locale.
template <typename T>
std::string Text(T value) {
    // The shortest form of a double takes at most 24 characters, so 32 leaves room. No terminator
    // is written, so the string is built from the returned end.
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    return std::string(buf, end);
}

}  // namespace

const std::string InputTestHooks::TEST_PLAYER_NAME = "TestDojo";
const std::string InputTestHooks::SHORT_CHAT = "Has anyone beaten the boss of the second zone";
const std::string InputTestHooks::LONG_CHAT =
    "This is a long test line for the world chat, written to fill every one of the hundred and forty "
    "characters that a single chat line may hold.";
const std::string InputTestHooks::SHORT_EMOTE = "was knocked out by a wild monster";
const std::string InputTestHooks::LONG_EMOTE =
    "was knocked out cold by a very angry monster in the alley behind the noodle shop, and is now "
    "asking all of you for two bandages.";

// Tries one enemy type per frame, so the game keeps running during the pass. A type counts as
// loaded only if it gives an enemy without throwing; that enemy is destroyed again straight away.
// A null result or an exception is logged and the pass goes on to the next type.
engine::Routine InputTestHooks::TestLoadingAllEnemies() {
    for (const Enemy::Type type : AllEnemyTypes()) {
        bool loaded = false;
        try {
            if (Enemy* enemy = Enemy::GetEnemy(type)) {
                scene().Destroy(&enemy->object());
                loaded = true;
            }
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("InputTestHooks: ") + e.what());
        }
        // An exception has already logged its own message by now. This second line names the type,
        // which the exception's text may not do.
        if (!loaded) {
            const std::string name = Enemy::TypeName(type);
            engine::Log::Error("Error, unable to load enemy prefab " + name + " (" + name + ")... ");
        }
        co_await engine::NextFrame();
    }
}

void InputTestHooks::UpdateHair() {
    Player* player = Player::instance;
    if (!player) return;
    // The index is only read here, so running the command again gives the same hair until
    // currentHair is changed. It counts from 0 while the log counts from 1: index 0 shows as 1.
    const std::string name = ALL_HAIRS[static_cast<std::size_t>(currentHair)];
    Hair* hair = Hair::Generate(name);
    if (!hair) return;
    // The new hair takes the present colour before SetHair replaces the old one, as that is the
    // last moment it can be read from the player. A player without hair gets the new hair in the
    // colour it was generated with.
    if (const Hair* present = player->hair.get()) hair->SetColor(present->GetColor().ToColor());
    engine::Log::Info("UpdateHair: Generated hair " + std::to_string(currentHair + 1) + "/" +
                      std::to_string(ALL_HAIRS.size()) + ": " + name);
    player->SetHair(hair);
}

// Hands a made-up line straight to the receiving side, as if it had just arrived. The social
// button gets it along with the channel, the chat screen without it.
void InputTestHooks::DeliverTestLine(char type, const std::string& playerId, const std::string& playerName,
                                     const std::string& text) {
    const char world = static_cast<char>(VorrelChatHelper::ChatChannel::WORLD);
    if (SocialButton* button = SocialButton::instance) button->ReceiveMessage(world, type, false, playerId, playerName, text);
    for (WorldChatScreen* screen : scene().FindComponents<WorldChatScreen>()) {
        // Screens that are switched off are passed over, and the first active one takes the line.
        // The break keeps it from appearing on a second screen.
        if (!screen->isActiveAndEnabled()) continue;
        screen->ReceiveMessage(type, "1234", false, playerId, playerName, text);
        break;
    }
}

void InputTestHooks::SendTestShortChat() {
    DeliverTestLine(static_cast<char>(VorrelChatHelper::MessageType::CHAT), TEST_PLAYER_NAME, TEST_PLAYER_NAME,
                    SHORT_CHAT);
}
// This line carries the id in CloudHelper::accountId, while the short one uses the test name as
// its id. Between them they show a line from this account and one from somebody else; the emotes
// are paired the same way.
void InputTestHooks::SendTestLongChat() {
    DeliverTestLine(static_cast<char>(VorrelChatHelper::MessageType::CHAT), CloudHelper::accountId, "Test Fighter",
                    LONG_CHAT);
}
void InputTestHooks::SendTestShortEmote() {
    DeliverTestLine(static_cast<char>(VorrelChatHelper::MessageType::EMOTE), TEST_PLAYER_NAME, TEST_PLAYER_NAME,
                    SHORT_EMOTE);
}
void InputTestHooks::SendTestLongEmote() {
    DeliverTestLine(static_cast<char>(VorrelChatHelper::MessageType::EMOTE), CloudHelper::accountId, "DojoDevs",
                    LONG_EMOTE);
}

void InputTestHooks::TestPlayerSpeech() {
    Player* player = Player::instance;
    if (!player) return;
    const std::string text = Lang::GetInstance().GetString(Lang::File::INTRO, "CANT_GO_LEFT");
    // The bubble is checked as well as the player, so nothing is said when none could be made.
    if (Speak* bubble = Speak::Instantiate(*player)) bubble->InstantSpeak(text, true, player->voiceType);
}

void InputTestHooks::SetPlayerUpForDeath() {
    CombatScreen* screen = CombatScreen::instance;
    Player* player = Player::instance;
    if (!screen || !player) return;
    // Outside a fight the command only sets the stage up, so it has to be run a second time once
    // the fight is active to lower the health.
    if (!screen->IsCombatScreenCurrentlyActive()) {
        screen->SetUpStage();
        return;
    }
    // Health is assigned directly, so the player's look is brought up to date by hand in the next
    // call.
    player->health = 1;
    player->UpdateBloodiness();
    if (Enemy* enemy = screen->GetCurrentEnemy()) {
        // The enemy is placed 20 to the player's right at the same height and depth, so the fight
        // can go on at once.
        enemy->transform().SetPosition(player->transform().position() + engine::Vec3{20, 0, 0});
    }
}

// Gives the gain since startGold as a rate: 300 gold in 30 seconds is 0.5 minutes, so 600 a
// minute.
BigNumber InputTestHooks::CalcGoldPerMinute(const BigNumber& startGold, float startTime) {
    const Player* player = Player::instance;
    const float minutes = (Now() - startTime) / 60;
    // A recording that has only just begun has no length to divide by, so it gives 0. Written as a
    // negated test, the condition also catches a time that is not a number.
    if (!player || !(minutes > 0)) return BigNumber(0.0);
    return (player->gold - startGold) / BigNumber(static_cast<double>(minutes));
}

// Empties the player's experience into a pool each frame and works out the rate when the recording
// stops. Experience therefore stays near 0, so no level is gained that would change the gains
// halfway through.
engine::Routine InputTestHooks::RecordExpGains() {
    engine::Log::Info("Beginning recording of EXP gains (switch between XP/GOLD recording in TapHandler code)");
    const float startTime = Now();
    double expPool = 0;
    // No bonus offer may change the gains while they are measured.
    if (GainRecording::current) GainRecording::current->SwitchOffBonusOffers();
    if (Player* player = Player::instance) {
        // A trial run: one point is added and must arrive as exactly 1. A multiplier of 2 would
        // leave 2 and log the error, but the recording still goes on. The experience the player
        // had before is overwritten and not restored.
        player->exp = 0;
        player->AddExp(1);
        if (player->exp != 1) {
            engine::Log::Error(
                "It seems like player must have an exp multiplier of some kind that would affect testing. Added 1 exp "
                "but player's exp was set to " +
                Text(player->exp));
        }
        player->exp = 0;
    }
    float lastRecordingMsg = Now();
    while (Recording()) {
        // The player is looked up in each frame, since it may have gone or been replaced while the
        // routine waited.
        if (Player* player = Player::instance) {
            if (player->exp > UNUSUAL_EXP_IN_A_FRAME) {
                engine::Log::Warning(
                    "WARNING: Unusually high exp gains detected! You probably need to use the TestGymBalancing "
                    "component on Area_Gym in inspector. It changes exp gains to 1. :) ");
            }
            // The frame's gains go to the pool; experience never builds up while recording.
            expPool += player->exp;
            player->exp = 0;
        }
        if (Now() > lastRecordingMsg + EXP_LOG_INTERVAL) {
            // Counted from this message and not from the planned time, so a late frame moves the
            // following messages back instead of bunching them.
            lastRecordingMsg = Now();
            engine::Log::Info("RECORDING: " + Text(Now() - startTime) + " seconds passed");
        }
        co_await engine::NextFrame();
    }
    const float seconds = Now() - startTime;
    const Player* player = Player::instance;
    // The player may be gone by the end, so the summary then uses the first bag's mode and level 0
    // instead of failing.
    const TrainingMode mode = player ? player->trainingMode : TrainingMode::BOXING_BAG_1;
    const std::string modeName = GainRecording::current ? GainRecording::current->TrainingModeName(mode)
                                                        : std::to_string(static_cast<int>(mode));
    // A recording stopped in the frame it began has no rate.
    const float perSecond = seconds > 0 ? static_cast<float>(expPool / seconds) : 0.0f;
    // A pool of 90 in 30 seconds reads as 3 per second and 180 per minute. The levels are a fixed
    // 0, because the pool keeps the experience from building up.
    engine::Log::Info(modeName + " (level " + std::to_string(player ? player->level : 0) +
                      ") - Gained 0 levels. The total exp gained was " + Text(expPool) + " in " + Text(seconds) +
                      " seconds. That's " + Text(perSecond * 60) + " per minute, or " + Text(perSecond) +
                      " per second.");
}

// Compares the player's gold with a copy taken at the start. Unlike the experience recorder it
// changes nothing on the player, so gold spent while recording lowers the result.
engine::Routine InputTestHooks::RecordGoldGains() {
    engine::Log::Info("Beginning recording of GOLD gains (switch between XP/GOLD recording in TapHandler code)");
    const float startTime = Now();
    const BigNumber startGold = Player::instance ? Player::instance->gold : BigNumber(0.0);
    float nextLog = startTime + GOLD_LOG_INTERVAL;
    while (Recording()) {
        // The first line comes once more than GOLD_LOG_INTERVAL has passed, so the earliest rate
        // is not taken from a tiny stretch of time.
        if (Now() > nextLog) {
            engine::Log::Info("Gold gains: " + CalcGoldPerMinute(startGold, startTime).ToString() + "/min");
            nextLog = Now() + GOLD_LOG_INTERVAL;
        }
        co_await engine::NextFrame();
    }
    // Without a player at the end, the starting gold stands in for the final amount. The gain is
    // then 0, in line with the 0 that CalcGoldPerMinute gives in that case.
    const BigNumber gained = (Player::instance ? Player::instance->gold : startGold) - startGold;
    engine::Log::Info("Finished recording gold gains. Recorded for " + Text(Now() - startTime) +
                      " seconds and gained " + gained.ToString() + "gold. Total: " +
                      CalcGoldPerMinute(startGold, startTime).ToString() + "/min");
}
