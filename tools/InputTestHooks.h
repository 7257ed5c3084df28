#pragma once
// Developer commands for testing, run by hand on the running scene (dojo --script's dev); nothing
// in the game calls them: load every enemy template, try a hair style on the player, feed fake
// world-chat lines to the chat views, make the player speak, set up a near-death fight, and
// measure how fast experience and gold are gained. The input handler cannot reach the enemies or the chat, so
// the commands live on their own component beside it.
#include <array>
#include <string>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/Singleton.h"
#include "kit/BigNumber.h"

class InputTestHooks : public engine::Singleton<InputTestHooks> {
public:
    // The hair styles UpdateHair shows, in order.
    static constexpr std::array<const char*, 17> ALL_HAIRS = {
        "Balding", "SimpleShort", "Bob",     "Swept",    "Quiffard",  "Mohawk",  "SpikyShort", "Afro",    "Afro2",
        "Flarecrest", "Dreads",   "CrewCut", "Manbun",   "SimpleBun", "Elegant", "LongFull",   "LongPixie",
    };
    // The style UpdateHair shows; nothing changes it.
    static inline int currentHair = 0;

    // Creates and destroys one enemy of every kind, one kind a frame; a kind that cannot be made
    // logs an error and the next one follows.
    engine::Routine TestLoadingAllEnemies();
    // The player gets ALL_HAIRS[currentHair] in the colour of his present hair.
    void UpdateHair();
    // Test lines to the social button and the first active chat screen; with neither they go
    // nowhere.
    void SendTestShortChat();
    void SendTestLongChat();
    void SendTestShortEmote();
    void SendTestLongEmote();
    // The player says a line at once in a bubble of his own.
    void TestPlayerSpeech();
    // Outside a stage: sets one up. In one: the player at 1 health and the current enemy, when one
    // lives, 20 to his right.
    void SetPlayerUpForDeath();
    // The recorders measure while the input handler's recording switch (TapHandler::recording)
    // holds, and end on the first frame it is clear.
    // Switches the bonus offers off, then pools the player's experience every frame (his own
    // experience is back at 0 after each), logs the time every 10 s and a summary at the end.
    engine::Routine RecordExpGains();
    // Logs the player's gold gained per minute every 5 s, then a summary.
    engine::Routine RecordGoldGains();
    // (The player's gold - startGold) per minute since startTime; 0 with no player or no time
    // passed.
    static BigNumber CalcGoldPerMinute(const BigNumber& startGold, float startTime);

    // The texts of the fake lines (the long chat line has 140 characters, the long emote 128).
    static const std::string TEST_PLAYER_NAME;
    static const std::string SHORT_CHAT;
    static const std::string LONG_CHAT;
    static const std::string SHORT_EMOTE;
    static const std::string LONG_EMOTE;

private:
    void DeliverTestLine(char type, const std::string& playerId, const std::string& playerName,
                         const std::string& text);
};
