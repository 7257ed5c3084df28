// Reading a check-in-sized server reply (about 50 KB: a whole player record with a full inventory,
// the gym, scroll bonuses and stage) from its text into typed values with the JSON value readers.
// Beside it, in the same run: the same text read by the reference reader alone (what ParseJson
// leaves to it), and simdjson's own document of the same bytes, which ParseJson's fast reader
// builds the value tree from: the floor of any reading.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <string>
#include <vector>

#include "platform/Json.h"
#include "server/CloudHelper.h"

namespace {

using platform::Json;

// One inventory item made from its index alone, so every run parses the same text. The moduli vary
// the fields out of step with each other: item 5 has et 5, tier 5, quality ELITE and augment 0.
// For i = 200 the colour would be "200-128-120-255", since 1400 % 256 is 120.
Json Item(int i) {
    // The ids need 64 bits, which is why ReadItem takes them with ParseJsonLong. The largest made
    // here, 9007199254000999 for item 999, is still below 2^53, so a double would hold it exactly
    // too.
    return {{"id", 9007199254000000LL + i},
            {"et", i % 9},
            {"goldCost", 1250.5 * (i + 1)},
            {"colour", std::to_string(i % 256) + "-128-" + std::to_string((i * 7) % 256) + "-255"},
            {"tier", i % 12},
            {"basedOnEnemyGold", 310.25 + i},
            {"quality", i % 4 == 0 ? "ROYAL" : "ELITE"},
            {"royalAugmentLevel", i % 5},
            {"flatExp", 0.015 * i},
            {"flatGold", 0.02 * i},
            {"morvaneTokenCost", 25},
            {"subAssetColour", "10-20-30-255"}};
}

// ReadReply takes only enemyPowers and enemyTypes back out of this object. The other fields add to
// the parsing work but not to the reading work.
Json Stage() {
    Json powers = Json::array();
    Json types = Json::array();
    // Twelve rounds, to agree with the enemyCount of 12 below. Powers run from 1.5e9 to 1.8e10;
    // types go 0 to 6 and then 0 to 4.
    for (int i = 0; i < 12; ++i) {
        powers.push_back(1.5e9 * (i + 1));
        types.push_back(i % 7);
    }
    return {{"displayName", "Market Street 3"}, {"levelType", "ALLEYWAY"},  {"isFinalStage", false},
            {"song", "CITY"},                   {"goldLevel", 412.0},        {"bossPower", 9.75e10},
            {"bossType", 4},                    {"bossAi", "AGGRESSIVE"},    {"bossReactionSpeed", "FAST"},
            {"enemyCount", 12},                 {"enemyTypes", types},       {"enemyPowers", powers},
            {"enemySkills", {"DASH", "BLOCK"}}, {"bossSkills", {"KIAI", "WAVE_FIST", "DODGE"}},
            {"unrealisedWisdomDrop", 12.5}};
}

// A reply the size and shape of a check-in of a player some weeks into the game.
std::string CheckInReply() {
    Json inventory = Json::array();
    Json equipped = Json::array();
    // These 200 items make up the bulk of the text, so this count is what mainly sets the reply's
    // size. Changing it shifts every benchmark below.
    for (int i = 0; i < 200; ++i) inventory.push_back(Item(i));
    // The same ids as the first seven inventory items, so the equipped list refers to items that
    // exist.
    for (int i = 0; i < 7; ++i) equipped.push_back(9007199254000000LL + i);
    Json flags = Json::array();
    Json attained = Json::array();
    for (int i = 0; i < 60; ++i) flags.push_back(i * 3);
    for (int i = 0; i < 45; ++i) attained.push_back(i);
    Json warnings = Json::array();
    for (int i = 0; i < 3; ++i) {
        // warningReason is null on purpose of shape: it puts a null in front of the string reader,
        // beside two fields that hold text.
        warnings.push_back({{"discordMessageId", "1180" + std::to_string(i)},
                            {"messageText", "Please keep the chat friendly."},
                            {"warningReason", nullptr},
                            {"read", true}});
    }
    Json enemies = Json::object();
    // The keys are numbers written as strings, "0" to "39", so this is an object to walk by key
    // and not an array.
    for (int i = 0; i < 40; ++i) enemies[std::to_string(i)] = i * 11;
    Json bonus = Json::object();
    for (int i = 0; i < 32; ++i) bonus["bonus" + std::to_string(i)] = 0.125 * i;
    // Numbers come in both written forms. xpUpEndTime is the integer 0 while its neighbour
    // staminaPillsEndTime is a floating-point value, and ReadReply reads both with the double
    // reader.
    Json player = {
        {"name", "Rokuro"},
        {"level", 187},
        {"basePowerLevel", 4.5e11},
        {"exp", 123456.75},
        {"expRequired", 500000.0},
        {"gold", 9.87654321e12},
        {"staminaPillsEndTime", 1712000000000.0},
        {"xpUpEndTime", 0},
        {"currentZone", 2},
        {"currentArea", 1},
        {"currentStage", 3},
        {"skinColour", "230-190-160-255"},
        {"hairColour", "20-20-20-255"},
        {"inventory", inventory},
        {"equipped", equipped},
        {"skills", {"STANDARD_COMBO", "BLOCK", "DASH", "WAVE_FIST", "KIAI"}},
        {"flags", flags},
        {"warnings", warnings},
        {"achievements", {{"attained", attained}, {"availablePoints", 14}}},
        {"beastmaster", {{"enemies", enemies}, {"level", 9}, {"expBonus", 3}, {"goldBonus", 4}, {"wisdomBonus", 1}}},
        {"nextDrop", Item(999)},
    };
    // Returned as text, not as a value, because the benchmarks time the way from bytes; building
    // the tree here happens once per benchmark, before its timed loop.
    return platform::JsonText({{"version", 42117},
                               {"morvaneTokens", 340},
                               {"serverTime", 1711990000000.0},
                               {"playerData", player},
                               {"currentStage", Stage()},
                               {"bonusData", bonus},
                               {"chatToken", "f3a9c1d2e4b5a6978877665544332211"},
                               {"offlineMinutes", 95}});
}

// ReadItem fills this by position, so the field order here and the order of its calls must change
// together. Swapping two neighbours of one type, such as flatExp and flatGold, would still
// compile.
struct ItemValues {
    std::int64_t id;
    int type;
    double goldCost;
    engine::Color32 colour;
    int tier;
    double basedOnEnemyGold;
    // Optional because the string reader can report that there is no value; the numeric fields
    // have no such state.
    std::optional<std::string> quality;
    int augment;
    double flatExp, flatGold;
    int tokenCost;
    engine::Color32 subColour;
};

// Each field is looked up by name, twelve lookups an item, so the 200 inventory items alone cost
// 2400 of them. Colours also have their text split into channels.
ItemValues ReadItem(const Json& o) {
    return {CloudHelper::ParseJsonLong(o, "id"),       CloudHelper::ParseJsonInt(o, "et"),
            CloudHelper::ParseJsonDouble(o, "goldCost"), CloudHelper::ParseJsonColour(o, "colour"),
            CloudHelper::ParseJsonInt(o, "tier"),     CloudHelper::ParseJsonDouble(o, "basedOnEnemyGold"),
            CloudHelper::ParseJsonString(o, "quality"), CloudHelper::ParseJsonInt(o, "royalAugmentLevel"),
            CloudHelper::ParseJsonDouble(o, "flatExp"), CloudHelper::ParseJsonDouble(o, "flatGold"),
            CloudHelper::ParseJsonInt(o, "morvaneTokenCost"), CloudHelper::ParseJsonColour(o, "subAssetColour")};
}

// Everything a check-in handler reads, read into values.
std::size_t ReadReply(const Json& reply) {
    // The sum has no meaning of its own. It ties integers and list sizes to the return value,
    // which the caller passes to DoNotOptimize, so the compiler cannot drop the reads behind them.
    std::size_t read = 0;
    read += static_cast<std::size_t>(CloudHelper::ParseJsonInt(reply, "version"));
    read += CloudHelper::ParseJsonUint(reply, "morvaneTokens");
    // Values that do not go into the sum are handed to DoNotOptimize one by one, for the same
    // reason.
    benchmark::DoNotOptimize(CloudHelper::ParseJsonDouble(reply, "serverTime"));
    // A reference into the reply, so the player's subtree is not copied and no copying is timed.
    // It holds only as long as reply does.
    const Json& player = reply.at("playerData");
    benchmark::DoNotOptimize(CloudHelper::ParseJsonString(player, "name"));
    for (const char* key : {"level", "currentZone", "currentArea", "currentStage"}) {
        read += static_cast<std::size_t>(CloudHelper::ParseJsonInt(player, key));
    }
    benchmark::DoNotOptimize(CloudHelper::ParseJsonDecimal(player, "basePowerLevel"));
    for (const char* key : {"exp", "expRequired", "gold", "staminaPillsEndTime", "xpUpEndTime"}) {
        benchmark::DoNotOptimize(CloudHelper::ParseJsonDouble(player, key));
    }
    benchmark::DoNotOptimize(CloudHelper::ParseJsonColour(player, "skinColour"));
    benchmark::DoNotOptimize(CloudHelper::ParseJsonColour(player, "hairColour"));
    // ParseJsonList calls ReadItem on the elements and builds a list of typed values; only its
    // size is kept, but the whole list is made and freed within the timing.
    read += CloudHelper::ParseJsonList<ItemValues>(player, "inventory", ReadItem).size();
    read += CloudHelper::ParseJsonList<std::int64_t>(player, "equipped",
                                                     [](const Json& v) { return CloudHelper::ParseJsonLong(v); })
                .size();
    // get_ref borrows the string held in the element instead of copying it, and needs that element
    // to be a string.
    read += CloudHelper::ParseJsonList<CharacterSkill>(player, "skills", [](const Json& v) {
                return CloudHelper::ParseJsonSkill(v.get_ref<const std::string&>());
            }).size();
    read += CloudHelper::ParseJsonList<int>(player, "flags", CloudHelper::ParseInt).size();
    // The three strings are read and dropped; the read flag is what becomes the list's element.
    read += CloudHelper::ParseJsonList<bool>(player, "warnings", [](const Json& w) {
                CloudHelper::ParseJsonString(w, "discordMessageId");
                CloudHelper::ParseJsonString(w, "messageText");
                CloudHelper::ParseJsonString(w, "warningReason");
                return CloudHelper::ParseJsonBool(w, "read");
            }).size();
    read += CloudHelper::ParseJsonList<int>(player.at("achievements"), "attained", CloudHelper::ParseInt).size();
    // Adds each count and the length of its key. For the 40 entries that is 11 * 780 = 8580 from
    // the counts and 70 from the keys (ten of one digit, thirty of two).
    for (const auto& [type, count] : player.at("beastmaster").at("enemies").items()) {
        read += static_cast<std::size_t>(CloudHelper::ParseInt(count)) + type.size();
    }
    benchmark::DoNotOptimize(ReadItem(player.at("nextDrop")));
    const Json& stage = reply.at("currentStage");
    read += CloudHelper::ParseJsonList<engine::Decimal>(stage, "enemyPowers", CloudHelper::ParseDecimal).size();
    read += CloudHelper::ParseJsonList<int>(stage, "enemyTypes", CloudHelper::ParseInt).size();
    // Each bonus is fetched again by its key, so the loop times 32 reads by name and not just a
    // walk over the values.
    for (const auto& [key, value] : reply.at("bonusData").items()) {
        benchmark::DoNotOptimize(CloudHelper::ParseJsonDouble(reply.at("bonusData"), key));
        ++read;
    }
    benchmark::DoNotOptimize(CloudHelper::ParseJsonString(reply, "chatToken"));
    return read;
}

// The text is built before the loop and stays untimed. The result is destroyed at the end of each
// round, so releasing it is part of the measured time.
void BM_ParseCheckInText(benchmark::State& state) {
    const std::string text = CheckInReply();
    for (auto _ : state) {
        auto reply = platform::ParseJson(text);
        benchmark::DoNotOptimize(reply);
    }
    // Set after the loop, when the iteration count is final. Bytes per second make this comparable
    // with the other benchmarks, which use the same text.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["replyBytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseCheckInText);

// Differs from BM_ParseCheckInText only in the parse call. Keep the two alike otherwise, or their
// gap no longer shows the difference between the readers.
void BM_ParseCheckInTextByReference(benchmark::State& state) {
    const std::string text = CheckInReply();
    for (auto _ : state) {
        auto reply = platform::ParseJsonByReference(text);
        benchmark::DoNotOptimize(reply);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseCheckInTextByReference);

void BM_SimdjsonDocumentOfTheText(benchmark::State& state) {
    const std::string text = CheckInReply();
    // Made once, outside the loop, so its buffers are reused from round to round and their
    // allocation hardly counts.
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        // root is a light handle into the parser's own document, valid until the next parse. On a
        // failure the return is needed: SkipWithError marks the run but does not leave the loop.
        if (parser.parse(text.data(), text.size()).get(root) != simdjson::SUCCESS) return state.SkipWithError("no document");
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SimdjsonDocumentOfTheText);

// Times parsing and reading together; the time of BM_ParseCheckInText subtracted from this one
// gives roughly the share of ReadReply.
void BM_ReadCheckInIntoValues(benchmark::State& state) {
    const std::string text = CheckInReply();
    for (auto _ : state) {
        auto reply = platform::ParseJson(text);
        // The dereference relies on ParseJson having produced a value for this text.
        benchmark::DoNotOptimize(ReadReply(*reply));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["replyBytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadCheckInIntoValues);

}  // namespace
