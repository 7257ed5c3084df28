// The gym on the server's side: the hall sensei's story state, finishing the current lesson (only
// once its level is reached) and buying the next one, in order, for gold.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/LocalBackend.h"
#include "platform/LocalBackendInternal.h"
#include "platform/LocalBackendPlayer.h"
#include "platform/LocalBackendRules.h"

namespace platform::local_backend {

namespace {

using BadRequest = LocalBackend::BadRequest;

constexpr int SENSEI_STATES = 7;

const LessonRule& Lesson(int mode) {
    const auto index = static_cast<std::size_t>(std::clamp(mode, 1, static_cast<int>(PROGRESS_RULES.lessons.size())) - 1);
    return PROGRESS_RULES.lessons[index];
}

double LessonCost(int mode) {
    if (mode == PROGRESS_RULES.freeAdvanceFromLesson) return 0;
    return std::round(PROGRESS_RULES.lessonBaseCost * std::pow(PROGRESS_RULES.lessonCostGrowth, mode - 1));
}

// The lessons passed: the ones before the current lesson, and the current one once finished.
int LessonsPassed(const Json& record) {
    const int mode = record.value("trainingMode", RULES.startingTrainingMode);
    return mode - 1 + (record.value("currentTrainingCompleted", false) ? 1 : 0);
}

bool GiAndBeltWorn(SqliteDatabase& store, const std::string& account) {
    bool gi = false, belt = false;
    for (const ItemRow& item : LoadItems(store, account)) {
        if (item.wornSlot < 0) continue;
        gi = gi || item.id == STARTING_GI_ID;
        belt = belt || item.id == STARTING_BELT_ID;
    }
    return gi && belt;
}

}  // namespace

Json GymMetaJson(int mode) {
    const LessonRule& lesson = Lesson(mode);
    const double startPower = LevelMetaJson(std::max(lesson.successLevel - 1, 1))["basePower"].get<double>();
    const double targetPower = LevelMetaJson(lesson.successLevel)["basePower"].get<double>();
    return {{"advanceCost", LessonCost(mode)},
            {"startingPowerLevel", startPower},
            {"startingPowerLevelMax", startPower},
            {"successPowerLevel", targetPower},
            {"successPowerLevelMax", targetPower},
            {"finishOnFirstSuccess", false},
            {"expTick", PROGRESS_RULES.lessonBaseExpTick * std::pow(PROGRESS_RULES.lessonExpTickGrowth, mode - 1)},
            {"learnSkillOnSuccess", lesson.skill != nullptr},
            {"successLevel", lesson.successLevel},
            {"newPowerUpLimitOnSuccess", lesson.powerUpLimit},
            {"skill", lesson.skill ? Json(lesson.skill) : Json(nullptr)}};
}

// Only the sensei's next step in the story (or his state as it is) is taken, once what the step
// follows has happened as far as the server can tell: the time his speech and walk take since the
// step before, and the gear worn or the lesson passed that the step follows.
Json UpdateSenseiState(LocalBackend::FunctionContext& context) {
    const auto state = static_cast<int>(context.IntParameter("newState", 0, SENSEI_STATES - 1));
    SqliteDatabase& store = context.store();
    const std::string& account = context.accountId();
    GrowthRow progress = LoadGrowth(store, account);
    const int now = progress.record.value("senseiState", 0);
    if (state == now) return nullptr;
    const auto& steps = WORLD_RULES.senseiSteps;
    const bool legal = std::any_of(steps.begin(), steps.end(), [&](const SenseiStep& step) {
        return step.from == now && step.to == state;
    });
    const std::string step = "from state " + std::to_string(now) + " to " + std::to_string(state);
    if (!legal) throw BadRequest("UpdateSenseiState: the sensei does not go " + step);
    const auto& needs = CLAIM_RULES.senseiStepNeeds;
    const auto need = std::find_if(needs.begin(), needs.end(), [&](const SenseiStepNeed& n) {
        return n.from == now && n.to == state;
    });
    const std::int64_t nowMs = ServerNowMs();
    if (need != needs.end()) {
        const std::int64_t last = progress.hidden.value("senseiStepMs", std::int64_t{0});
        if (static_cast<double>(nowMs - last) < need->seconds * 1000) {
            throw BadRequest("UpdateSenseiState: the sensei cannot go " + step + " this soon");
        }
        if (need->giAndBeltWorn && !GiAndBeltWorn(store, account)) {
            throw BadRequest("UpdateSenseiState: the sensei goes " + step + " once the gi and belt are worn");
        }
        if (need->lessonPassed > 0 && LessonsPassed(progress.record) < need->lessonPassed) {
            throw BadRequest("UpdateSenseiState: the sensei goes " + step + " once lesson " +
                             std::to_string(need->lessonPassed) + " is passed");
        }
    }
    progress.record["senseiState"] = state;
    progress.hidden["senseiStepMs"] = nowMs;
    SaveGrowth(store, account, progress);
    return nullptr;
}

Json CompleteTraining(LocalBackend::FunctionContext& context) {
    SqliteDatabase& store = context.store();
    const std::string& account = context.accountId();
    GrowthRow progress = LoadGrowth(store, account);
    Json& r = progress.record;
    const int mode = r.value("trainingMode", RULES.startingTrainingMode);
    const LessonRule& lesson = Lesson(mode);
    const auto answer = [&](int storyState) {
        return Json{{"newSkill", lesson.skill ? Json(lesson.skill) : Json(nullptr)},
                    {"powerUpLimit", r.value("powerUpLimit", 0)},
                    {"flags", r["flags"]},
                    {"storyState", storyState}};
    };
    // A repeat (the game asking again after its first answer went missing) changes nothing and
    // answers as the first did, so the lesson is finished once however often it is asked.
    if (r.value("currentTrainingCompleted", false)) return answer(LoadProgress(store, account).storyState);
    if (r.value("level", RULES.startingLevel) < lesson.successLevel) {
        throw BadRequest("CompleteTraining: the lesson asks for level " + std::to_string(lesson.successLevel));
    }
    r["currentTrainingCompleted"] = true;
    if (lesson.skill) {
        Json& skills = r["skills"];
        if (std::find(skills.begin(), skills.end(), Json(lesson.skill)) == skills.end()) skills.push_back(lesson.skill);
    }
    r["powerUpLimit"] = std::max(r.value("powerUpLimit", 0), lesson.powerUpLimit);
    SaveGrowth(store, account, progress);
    // The story state is the world's (the check-in and the stages keep it); a lesson only moves it on.
    ProgressRow world = LoadProgress(store, account);
    world.storyState = std::max(world.storyState, lesson.storyState);
    if (world.exists) SaveProgress(store, account, world);
    return answer(world.storyState);
}

Json UpgradeGym(LocalBackend::FunctionContext& context) {
    SqliteDatabase& store = context.store();
    const std::string& account = context.accountId();
    GrowthRow progress = LoadGrowth(store, account);
    Json& r = progress.record;
    const int mode = r.value("trainingMode", RULES.startingTrainingMode);
    if (!r.value("currentTrainingCompleted", false)) throw BadRequest("UpgradeGym: the current lesson is not finished");
    if (mode >= static_cast<int>(PROGRESS_RULES.lessons.size())) throw BadRequest("UpgradeGym: there is no further lesson");
    PlayerRow player = LoadPlayer(store, account);
    const double cost = LessonCost(mode);
    if (player.gold < cost) throw BadRequest("UpgradeGym: not enough gold");
    player.gold -= cost;
    r["trainingMode"] = mode + 1;
    r["currentTrainingCompleted"] = false;
    r["startedTrainingAtLevel"] = r["level"];
    r["highestTrainingModeStarted"] = std::max(r.value("highestTrainingModeStarted", 0), mode + 1);
    SavePlayer(store, account, player);
    SaveGrowth(store, account, progress);
    return {{"playerData", PlayerRecordJson(store, account)}, {"gymMeta", GymMetaJson(mode + 1)}};
}

}  // namespace platform::local_backend
