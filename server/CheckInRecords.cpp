/*
 * Turns the check-in's JSON objects into plain records, one function per record. Each function
 * first requires an object, passing its own name along, and then reads the fields by key through
 * CloudHelper's parsers. The record is built locally and returned by value, so an exception on the
 * way leaves the caller with no half-filled record.
 */
#include "server/CheckInRecords.h"

#include "server/CloudHelper.h"
#include "server/RecordReading.h"

namespace server {

PurchaseCosts JsonToPurchaseCosts(const platform::Json& object) {
    // The shape is checked before the first key is looked up, so the parsers below work on an
    // object.
    reading::RequireObject(object, "JsonToPurchaseCosts");
    PurchaseCosts costs;
    costs.overcharge = CloudHelper::ParseJsonInt(object, "overcharge");
    costs.relicSlot = CloudHelper::ParseJsonInt(object, "relicSlot");
    costs.salvageRelic = CloudHelper::ParseJsonInt(object, "salvageRelic");
    return costs;
}

OfflineGoldProgress JsonToOfflineGoldProgress(const platform::Json& object) {
    reading::RequireObject(object, "JsonToOfflineGoldProgress");
    OfflineGoldProgress progress;
    // The parser returns an optional; when it holds no text, the record gets an empty name.
    progress.stageName = CloudHelper::ParseJsonString(object, "stageName").value_or("");
    progress.kills = CloudHelper::ParseJsonInt(object, "kills");
    progress.goldGained = CloudHelper::ParseJsonDouble(object, "goldGained");
    return progress;
}

OfflineTrainingProgress JsonToOfflineTrainingProgress(const platform::Json& object) {
    reading::RequireObject(object, "JsonToOfflineTrainingProgress");
    OfflineTrainingProgress progress;
    progress.expGained = CloudHelper::ParseJsonDouble(object, "expGained");
    // Base power is read as a Decimal, unlike the experience and gold around it, which are
    // doubles.
    progress.basePowerGained = CloudHelper::ParseJsonDecimal(object, "basePowerGained");
    progress.goldSpent = CloudHelper::ParseJsonDouble(object, "goldSpent");
    progress.lessonAdvances = CloudHelper::ParseJsonInt(object, "lessonAdvances");
    return progress;
}

OfflinePlanetPatrolProgress JsonToOfflinePlanetPatrolProgress(const platform::Json& object) {
    reading::RequireObject(object, "JsonToOfflinePlanetPatrolProgress");
    OfflinePlanetPatrolProgress progress;
    progress.kills = CloudHelper::ParseJsonInt(object, "kills");
    progress.stageAdvances = CloudHelper::ParseJsonInt(object, "stageAdvances");
    progress.wisdomGained = CloudHelper::ParseJsonDouble(object, "wisdomGained");
    return progress;
}

}  // namespace server
