/*
 * Turns a name and a text value into a change on the running scene's developer tools. Run finds
 * the name in one fixed table and hands the raw text to its action, which checks that the tool
 * exists, checks the text, and only then acts. Actions look their tool up at call time, so the
 * table stays valid when scenes come and go. An empty string means done and anything else is the
 * reason it was refused, which the caller can show as it is. Names reads the same table, so the
 * two cannot drift apart.
 */
#include "tools/DevTools.h"

#include <charconv>
#include <functional>
#include <map>
#include <optional>

#include "kit/TapHandler.h"
#include "records/Lessons.h"
#include "tools/InputTestHooks.h"
#include "tools/LevelTableDump.h"
#include "tools/TestGymBalancing.h"
#include "tools/TrailerHelper.h"

namespace {

using Action = std::function<std::string(const std::string& value)>;

// Matches exactly these spellings. "True", "yes" and an empty value give no result, so the caller
// reports them instead of taking them for false.
std::optional<bool> Flag(const std::string& value) {
    if (value == "true" || value == "1" || value == "on") return true;
    if (value == "false" || value == "0" || value == "off") return false;
    return std::nullopt;
}

// Accepts the text only if all of it is one number that fits an int. "12a" stops before the end, a
// value too large sets an error code, and a leading space or plus sign is not accepted. "-3" does
// parse, so callers that need a lower bound check it themselves.
std::optional<int> Whole(const std::string& value) {
    int out = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
    if (value.empty() || ec != std::errc() || end != value.data() + value.size()) return std::nullopt;
    return out;
}

const std::string NO_HELPER = "the scene has no trailer helper";
const std::string NO_HOOKS = "the scene has no test hooks";
const std::string NO_GYM_HOOK = "the scene has no gym balancing hook";

// A switch of the trailer helper.
Action TrailerSwitch(bool TrailerHelper::*field) {
    // Captures which field to set, not the helper itself, so one action serves whichever helper is
    // present when it runs.
    return [field](const std::string& value) -> std::string {
        if (!TrailerHelper::instance) return NO_HELPER;
        const auto flag = Flag(value);
        if (!flag) return "needs true or false, not '" + value + "'";
        TrailerHelper::instance->*field = *flag;
        return "";
    };
}

// A command of the test hooks that takes no value.
Action Hook(std::function<void(InputTestHooks&)> command) {
    return [command = std::move(command)](const std::string& value) -> std::string {
        // A value given to a command is probably meant for another name, so it is refused before
        // anything runs.
        if (!value.empty()) return "takes no value";
        if (!InputTestHooks::instance) return NO_HOOKS;
        command(*InputTestHooks::instance);
        return "";
    };
}

const std::map<std::string, Action>& Actions() {
    // Built once, on the first call, and kept for the life of the program. The map sorts by name,
    // with capitals before small letters, and Names passes that order on.
    static const std::map<std::string, Action> ACTIONS = {
        {"usePlayerControlledEnemies", TrailerSwitch(&TrailerHelper::usePlayerControlledEnemies)},
        {"killAnnoyingStuff", TrailerSwitch(&TrailerHelper::killAnnoyingStuff)},
        {"enableMusic", TrailerSwitch(&TrailerHelper::enableMusic)},
        {"enableAttackHaSounds", TrailerSwitch(&TrailerHelper::enableAttackHaSounds)},
        {"enableHurtSounds", TrailerSwitch(&TrailerHelper::enableHurtSounds)},
        {"enableDeathSounds", TrailerSwitch(&TrailerHelper::enableDeathSounds)},
        {"doReruvizuCloseup", TrailerSwitch(&TrailerHelper::doReruvizuCloseup)},
        {"doFarmBackground", TrailerSwitch(&TrailerHelper::doFarmBackground)},
        {"outfitChange",
         [](const std::string& value) -> std::string {
             if (!TrailerHelper::instance) return NO_HELPER;
             const auto outfit = Whole(value);
             // The range is checked before the cast, because a cast would turn any int into the
             // enum without complaint: 6 passes, while 7 and -1 are refused.
             if (!outfit || *outfit < 0 || *outfit > 6) return "needs an outfit from 0 to 6";
             TrailerHelper::instance->outfitChange = static_cast<TrailerHelper::OutfitChange>(*outfit);
             return "";
         }},
        {"TestLoadingAllEnemies", Hook([](InputTestHooks& h) { h.StartRoutine(h.TestLoadingAllEnemies()); })},
        {"UpdateHair", Hook([](InputTestHooks& h) { h.UpdateHair(); })},
        {"SendTestShortChat", Hook([](InputTestHooks& h) { h.SendTestShortChat(); })},
        {"SendTestLongChat", Hook([](InputTestHooks& h) { h.SendTestLongChat(); })},
        {"SendTestShortEmote", Hook([](InputTestHooks& h) { h.SendTestShortEmote(); })},
        {"SendTestLongEmote", Hook([](InputTestHooks& h) { h.SendTestLongEmote(); })},
        {"TestPlayerSpeech", Hook([](InputTestHooks& h) { h.TestPlayerSpeech(); })},
        {"SetPlayerUpForDeath", Hook([](InputTestHooks& h) { h.SetPlayerUpForDeath(); })},
        {"RecordExpGains", Hook([](InputTestHooks& h) { h.StartRoutine(h.RecordExpGains()); })},
        {"RecordGoldGains", Hook([](InputTestHooks& h) { h.StartRoutine(h.RecordGoldGains()); })},
        {"recording",
         [](const std::string& value) -> std::string {
             // This switch does not start a recording. The two recorders look at it before each
             // frame, so it must be on before RecordExpGains or RecordGoldGains is run, or they
             // finish at once. Turning it off is what ends them and brings their summary.
             if (!TapHandler::instance) return "the scene has no input handler";
             const auto flag = Flag(value);
             if (!flag) return "needs true or false, not '" + value + "'";
             TapHandler::instance->recording = *flag;
             return "";
         }},
        {"progress",
         [](const std::string& value) -> std::string {
             if (!TestGymBalancing::instance) return NO_GYM_HOOK;
             const auto progress = Whole(value);
             // Zero is a valid answer here, so the check looks for a missing number apart from a
             // negative one.
             if (!progress || *progress < 0) return "needs a whole number of levels, 0 or more";
             TestGymBalancing::instance->progress = *progress;
             return "";
         }},
        {"mode",
         [](const std::string& value) -> std::string {
             if (!TestGymBalancing::instance) return NO_GYM_HOOK;
             const auto mode = Whole(value);
             if (!mode || *mode < 1) return "needs a training mode's number";
             TestGymBalancing::instance->mode = static_cast<TrainingMode>(*mode);
             return "";
         }},
        {"reset",
         [](const std::string& value) -> std::string {
             if (!TestGymBalancing::instance) return NO_GYM_HOOK;
             // Reset works as a bare command too: no value counts as true. The message can quote
             // the original text, since an empty one never reaches it.
             const auto flag = Flag(value.empty() ? "true" : value);
             if (!flag) return "needs true or false, not '" + value + "'";
             TestGymBalancing::instance->reset = *flag;
             return "";
         }},
        {"CreateLevelMetaDump",
         [](const std::string& value) -> std::string {
             if (!value.empty()) return "takes no value";
             // Needs no tool in the scene, unlike the others, so the outcome of the write is all
             // there is to report.
             return LevelTableDump::CreateLevelMetaDump() ? "" : "the level table could not be written in full";
         }},
    };
    return ACTIONS;
}

}  // namespace

namespace devtools {

std::string Run(const std::string& name, const std::string& value) {
    const auto& actions = Actions();
    const auto found = actions.find(name);
    // An unknown name is answered with a message, which lets a script with a typing mistake go on
    // and show it.
    if (found == actions.end()) return "no developer tool is named '" + name + "'";
    return found->second(value);
}

std::vector<std::string> Names() {
    std::vector<std::string> names;
    // Only the names are used here; no action is run.
    for (const auto& [name, action] : Actions()) names.push_back(name);
    return names;
}

}  // namespace devtools
