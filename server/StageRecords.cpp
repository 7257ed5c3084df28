/*
 * Turns a reply's stage object into a CombatStage. Level type, song, boss AI and reaction speed
 * arrive as names and are looked up in the tables below, ignoring case, while enemy types arrive
 * as numbers and skills as names that CloudHelper resolves. An unknown name in a table lookup
 * fails the whole stage instead of falling back to a default.
 */
#include "server/StageRecords.h"

#include <array>

#include "server/CloudHelper.h"
#include "server/RecordReading.h"

namespace server {
namespace {

using platform::Json;
using namespace reading;
using LevelType = CombatLevelType;
using Song = Jukebox::Song;

// The array size must match the entries. Too small does not compile, but too large adds an entry
// with an empty name, which an empty text from the server would then match.
constexpr std::array<Named<LevelType>, 10> LEVEL_TYPES = {{
    {LevelType::SPACE_DREAM, "SPACE_DREAM"}, {LevelType::PLAINS, "PLAINS"},
    {LevelType::ALLEYWAY, "ALLEYWAY"},       {LevelType::SEWERS, "SEWERS"},
    {LevelType::FOREST, "FOREST"},           {LevelType::BEACH_TOWN, "BEACH_TOWN"},
    {LevelType::JUNGLE, "JUNGLE"},           {LevelType::SNOWY_PLAINS, "SNOWY_PLAINS"},
    {LevelType::TOMATO_FIELDS, "TOMATO_FIELDS"}, {LevelType::CAVES, "CAVES"},
}};

// NONE has to be sent by name like any other song; a null or missing "song" fails.
constexpr std::array<Named<Song>, 13> SONGS = {{
    {Song::NONE, "NONE"},
    {Song::STREET_SCUFFLE, "STREET_SCUFFLE"},
    {Song::CUTSCENE_SONG, "CUTSCENE_SONG"},
    {Song::ALLEYWAY_SADS, "ALLEYWAY_SADS"},
    {Song::DARK_FEELINGS, "DARK_FEELINGS"},
    {Song::TARGET_SIGHTED, "TARGET_SIGHTED"},
    {Song::FOREST, "FOREST"},
    {Song::DRAMATIC_INTERLUDE, "DRAMATIC_INTERLUDE"},
    {Song::VERA_DAZE, "VERA_DAZE"},
    {Song::MT_COLDTIMES, "MT_COLDTIMES"},
    {Song::TOUCH_ME_SWEETLY, "TOUCH_ME_SWEETLY"},
    {Song::RIDING_IN_TRUCK, "RIDING_IN_TRUCK"},
    {Song::IN_THE_SHADOWS, "IN_THE_SHADOWS"},
}};

constexpr std::array<Named<EnemyAiType>, 3> AI_TYPES = {{
    {EnemyAiType::DUMB, "DUMB"}, {EnemyAiType::CUNNING, "CUNNING"}, {EnemyAiType::AGGRESSIVE, "AGGRESSIVE"},
}};

// Lookup is by name alone, so the order of the entries carries no meaning.
constexpr std::array<Named<EnemyReactionSpeed>, 4> REACTION_SPEEDS = {{
    {EnemyReactionSpeed::LIGHTNING, "LIGHTNING"},
    {EnemyReactionSpeed::FAST, "FAST"},
    {EnemyReactionSpeed::SLOW, "SLOW"},
    {EnemyReactionSpeed::SLUG, "SLUG"},
}};

// Gives ParseJsonList a converter for one element of a list of enemy numbers.
EnemyType EnemyTypeOf(const Json& value) { return static_cast<EnemyType>(CloudHelper::ParseInt(value)); }

CharacterSkill Skill(const Json& value) {
    // Checked first because get_ref needs a value that really holds a string. The error is thrown
    // directly, without the log line that Fail writes.
    if (!value.is_string()) throw CloudHelper::ReadError("a skill is written as its name");
    return CloudHelper::ParseJsonSkill(value.get_ref<const std::string&>());
}

}  // namespace

// Null means there is no stage and gives none; any other value that is not an object fails.
std::optional<CombatStage> JsonToStage(const Json& value) {
    if (value.is_null()) return std::nullopt;
    RequireObject(value, "JsonToStage");
    // Main thread only, like every reply.
    static std::uint64_t recordsRead = 0;
    CombatStage stage;
    // Counted before the fields are read, so a failed read still uses up a number. If the second
    // of three reads fails, the stages returned carry 1 and 3. Zero is not handed out, as the
    // count is raised first.
    stage.recordNumber = ++recordsRead;
    stage.displayName = CloudHelper::ParseJsonString(value, "displayName").value_or("");
    // The enumeration is named explicitly because it cannot be deduced from a std::array passed
    // where a span is expected.
    stage.levelType = ParseJsonNamed<LevelType>(value, "levelType", LEVEL_TYPES, Case::IGNORED, "JsonToStage");
    stage.isFinalStage = CloudHelper::ParseJsonBool(value, "isFinalStage");
    stage.song = ParseJsonNamed<Song>(value, "song", SONGS, Case::IGNORED, "JsonToStage");
    stage.goldLevel = CloudHelper::ParseJsonDouble(value, "goldLevel");
    stage.bossPower = CloudHelper::ParseJsonDecimal(value, "bossPower");
    stage.bossType = static_cast<EnemyType>(CloudHelper::ParseJsonInt(value, "bossType"));
    stage.bossAi = ParseJsonNamed<EnemyAiType>(value, "bossAi", AI_TYPES, Case::IGNORED, "JsonToStage");
    stage.bossReactionSpeed = ParseJsonNamed<EnemyReactionSpeed>(value, "bossReactionSpeed", REACTION_SPEEDS,
                                                                   Case::IGNORED, "JsonToStage");
    // Read independently of the lists below; nothing here compares it with their lengths.
    stage.enemyCount = CloudHelper::ParseJsonInt(value, "enemyCount");
    stage.enemyTypes = CloudHelper::ParseJsonList<EnemyType>(value, "enemyTypes", EnemyTypeOf);
    stage.enemyPowers = CloudHelper::ParseJsonList<engine::Decimal>(value, "enemyPowers", CloudHelper::ParseDecimal);
    stage.enemySkills = CloudHelper::ParseJsonList<CharacterSkill>(value, "enemySkills", Skill);
    stage.bossSkills = CloudHelper::ParseJsonList<CharacterSkill>(value, "bossSkills", Skill);
    stage.unrealisedWisdomDrop = CloudHelper::ParseJsonDouble(value, "unrealisedWisdomDrop");
    return stage;
}

}  // namespace server
