#pragma once
// The combat-stage controller. This is the least form the shell needs so far: the stage position,
// the stage record and the zone and level enumerations. The combat code fills in stage set-up,
// enemies, rewards and gold synchronisation.
#include <optional>
#include <string>
#include <vector>

#include "combat/Enemy.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "fighters/Character.h"
#include "shell/Jukebox.h"

class CombatScreen : public engine::Component {
public:
    enum class Zone {
        WORLD_MAP = -1,
        INTRO = 0,
        MASH_CITY = 1,
        TROPICS = 2,
        MOUNTAINS = 3,
        MEDITERRANEA = 4,
        DEEP_CAVES = 5,
        PLANET_PATROL = 6,
    };

    enum class LevelType {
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

    // One stage as the server describes it. The gold level and the powers join when the
    // number types they are written in arrive.
    struct Stage {
        LevelType levelType = LevelType::SPACE_DREAM;
        std::string displayName;
        Jukebox::Song song = Jukebox::Song::NONE;
        bool isFinalStage = false;
        int enemyCount = 0;
        std::vector<Enemy::Type> enemyTypes;
        Enemy::Type bossType = Enemy::Type::LLAMA_1;
        double unrealisedWisdomDrop = 0;
        Enemy::AiType bossAi = Enemy::AiType::DUMB;
        Enemy::ReactionSpeed bossReactionSpeed = Enemy::ReactionSpeed::LIGHTNING;
        std::vector<Character::Skill> enemySkills;
        std::vector<Character::Skill> bossSkills;
    };

    // The scene's combat screen; empty outside a scene that has one.
    static inline CombatScreen* instance = nullptr;

    // The player's current stage position and its record (empty when none is loaded).
    int zoneNumber = 0;
    int areaNumber = 0;
    int stageNumber = 0;
    std::optional<Stage> stage;
    // Where the player is put in the gym hall when he comes back from the world map (scene-set).
    engine::Ref<engine::Object> gymSpawnPoint;

    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
};
