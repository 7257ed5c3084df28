#pragma once
// The world as the server describes it: the zones, the stage record and the layout of a zone's
// areas. The combat screen names them CombatScreen::Zone, CombatScreen::LevelType and
// CombatScreen::Stage; the server client names the layout CloudHelper::Zone and CloudHelper::Area.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Decimal.h"
#include "kit/BigNumber.h"
#include "kit/Jukebox.h"
#include "records/Enemies.h"
#include "records/Skills.h"

// The world's zones, from the world map (-1) and the dream level (0) to the endless patrol (6).
enum class CombatZone {
    WORLD_MAP = -1,
    INTRO = 0,
    MASH_CITY = 1,
    TROPICS = 2,
    MOUNTAINS = 3,
    MEDITERRANEA = 4,
    DEEP_CAVES = 5,
    PLANET_PATROL = 6,
};

enum class CombatLevelType {
    SPACE_DREAM = 0,
    PLAINS = 1,
    ALLEYWAY = 2,
    SEWERS = 3,
    FOREST = 4,
    BEACH_TOWN = 5,
    JUNGLE = 6,
    SNOWY_PLAINS = 7,
    TOMATO_FIELDS = 8,
    CAVES = 9,
};

// One stage as the server describes it.
struct CombatStage {
    CombatLevelType levelType = CombatLevelType::SPACE_DREAM;
    std::string displayName;
    Jukebox::Song song = Jukebox::Song::NONE;
    bool isFinalStage = false;
    BigNumber goldLevel;
    int enemyCount = 0;
    std::vector<EnemyType> enemyTypes;
    std::vector<engine::Decimal> enemyPowers;
    EnemyType bossType = EnemyType::LLAMA_1;
    engine::Decimal bossPower;
    double unrealisedWisdomDrop = 0;
    EnemyAiType bossAi = EnemyAiType::DUMB;
    EnemyReactionSpeed bossReactionSpeed = EnemyReactionSpeed::LIGHTNING;
    std::vector<CharacterSkill> enemySkills;
    std::vector<CharacterSkill> bossSkills;
    // Not the server's: which reply the record was read from (1 up; 0 for one the game made). The
    // server sends a stage afresh in every reply, so a stage entered again is another record,
    // however alike its fields; copies of one record share the number.
    std::uint64_t recordNumber = 0;
};

// One area of a zone.
struct WorldArea {
    int id = 0;
    std::string name;
    int stageCount = 0;
    int allowUpTo = -1;  // the highest stage index the player may pick; -1 when none
};

// One zone and its areas in order.
struct WorldZone {
    int id = 0;
    std::string name;
    std::vector<WorldArea> areas;
};
