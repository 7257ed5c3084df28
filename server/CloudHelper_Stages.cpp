// The player's movement through the world: zones, their areas and stages, going to a stage and
// reporting progress on it. The replies are read here and handed on; the game applies them
// (combat/StageCalls).
#include <memory>

#include "engine/Log.h"
#include "kit/AlertMessage.h"
#include "server/CloudHelper.h"
#include "server/PlayerRecords.h"
#include "server/RecordReading.h"
#include "server/RelicRecords.h"
#include "server/StageRecords.h"
#include "server/ZoneRecords.h"

namespace {

using platform::Json;

struct GetZoneDetailsParams {
    int zoneId = 0;
    static constexpr auto FIELDS = std::tuple{platform::JsonField{"zoneId", &GetZoneDetailsParams::zoneId}};
};

CloudHelper::Area JsonToArea(const Json& value) {
    if (!value.is_object()) throw CloudHelper::ReadError("an area is an object");
    CloudHelper::Area area;
    area.id = CloudHelper::ParseJsonInt(value, "id");
    area.name = CloudHelper::ParseJsonString(value, "name").value_or("");
    area.stageCount = CloudHelper::ParseJsonInt(value, "stageCount");
    area.allowUpTo = CloudHelper::ParseJsonInt(value, "allowUpTo");
    return area;
}

}  // namespace

CloudHelper::Zone CloudHelper::JsonToZone(const Json& reply) {
    Zone zone;
    zone.id = ParseJsonInt(reply, "id");
    zone.name = ParseJsonString(reply, "name").value_or("");
    zone.areas = ParseJsonList<Area>(reply, "areas", JsonToArea);
    return zone;
}

void CloudHelper::GetZoneDetails(int zoneId, std::function<void(const Zone& zone)> then, Callback onError) {
    DoCheckedCloudscriptCall(
        "GetZoneDetails", platform::ToJson(GetZoneDetailsParams{zoneId}), JsonToZone,
        [then = std::move(then)](Zone& zone) {
            if (then) then(zone);
        },
        std::move(onError));
}

// ----- Going to a stage and reporting progress -----

namespace {

struct GoToStageParams {
    int zoneId = 0;
    int areaId = 0;
    int stageId = 0;
    static constexpr auto FIELDS = std::tuple{
        platform::JsonField{"zoneId", &GoToStageParams::zoneId},
        platform::JsonField{"areaId", &GoToStageParams::areaId},
        platform::JsonField{"stageId", &GoToStageParams::stageId},
    };
};

struct StageProgressParams {
    double goldGained = 0;
    int enemiesKilledSoFar = 0;
    double playerPower = 0;
    double bossPower = 0;
    bool collectNextDrop = false;
    bool advanceToNextStage = false;
    static constexpr auto FIELDS = std::tuple{
        platform::JsonField{"goldGained", &StageProgressParams::goldGained},
        platform::JsonField{"enemiesKilledSoFar", &StageProgressParams::enemiesKilledSoFar},
        platform::JsonField{"playerPower", &StageProgressParams::playerPower},
        platform::JsonField{"bossPower", &StageProgressParams::bossPower},
        platform::JsonField{"collectNextDrop", &StageProgressParams::collectNextDrop},
        platform::JsonField{"advanceToNextStage", &StageProgressParams::advanceToNextStage},
    };
};

using server::AdvanceStageResults;
using server::CollectDropResults;
using server::GoToStageReply;
using server::StageProgressReply;

GoToStageReply ReadGoToStageReply(const Json& reply) {
    GoToStageReply r;
    r.player = server::JsonToPlayerData(server::reading::ObjectAt(reply, "playerData", "GoToStage"));
    r.goldAdRewardAmount = CloudHelper::ParseJsonDouble(reply, "goldAdRewardAmount");
    r.adjustedGearGoldBonusForStage = CloudHelper::ParseJsonDouble(reply, "adjustedGearGoldBonusForStage");
    auto stage = server::JsonToStage(server::reading::ObjectAt(reply, "stage", "GoToStage"));
    r.stage = *stage;
    return r;
}

StageProgressReply ReadStageProgressReply(const Json& reply) {
    StageProgressReply r;
    r.player = server::JsonToPlayerData(server::reading::ObjectAt(reply, "playerData", "StageProgress"));
    if (server::reading::Has(reply, "collectDropResults")) {
        const Json& results = server::reading::ObjectAt(reply, "collectDropResults", "StageProgress");
        CollectDropResults drop;
        drop.success = CloudHelper::ParseJsonBool(results, "success");
        if (drop.success) {
            drop.equipmentTypeCollected = static_cast<EquipmentType>(CloudHelper::ParseJsonInt(results, "equipmentTypeCollected"));
            drop.collectionCompleted = CloudHelper::ParseJsonBool(results, "collectionCompleted");
            if (drop.collectionCompleted) {
                drop.collectionAreaName = CloudHelper::ParseJsonString(results, "collectionAreaName").value_or("");
            }
        }
        r.collectDrop = drop;
    }
    if (server::reading::Has(reply, "advanceStageResults")) {
        const Json& results = server::reading::ObjectAt(reply, "advanceStageResults", "StageProgress");
        AdvanceStageResults advance;
        auto next = results.find("nextStage");
        if (next == results.end()) throw CloudHelper::ReadError("StageProgress: advanceStageResults has no nextStage");
        advance.nextStage = server::JsonToStage(*next);
        advance.storyState = static_cast<CloudHelper::StoryState>(CloudHelper::ParseJsonInt(results, "storyState"));
        advance.idealNextZoneId = CloudHelper::ParseJsonInt(results, "idealNextZoneId");
        advance.idealNextAreaId = CloudHelper::ParseJsonInt(results, "idealNextAreaId");
        advance.idealNextStageId = CloudHelper::ParseJsonInt(results, "idealNextStageId");
        advance.adjustedGearGoldBonusForStage = CloudHelper::ParseJsonDouble(results, "adjustedGearGoldBonusForStage");
        advance.goldAdRewardAmount = CloudHelper::ParseJsonDouble(results, "goldAdRewardAmount");
        advance.bonusData =
            server::JsonToRelicBonusData(server::reading::ObjectAt(results, "bonusData", "StageProgress"));
        r.advance = advance;
    }
    return r;
}

// One GoToStage, kept until a request succeeds.
struct StageRequest : std::enable_shared_from_this<StageRequest> {
    GoToStageParams ids;
    std::function<void(const GoToStageReply&)> then;
    int tries = 0;

    void Retry() {
        ++tries;
        auto self = shared_from_this();
        CloudHelper::DoCheckedCloudscriptCall(
            "GoToStage", platform::ToJson(ids), ReadGoToStageReply,
            [self](GoToStageReply& reply) {
                CloudHelper::ShowDevMessage(reply.player);
                CloudHelper::nextDrop = reply.player.nextDrop;
                CloudHelper::goldAdRewardAmount = reply.goldAdRewardAmount;
                CloudHelper::adjustedGearGoldBonusForStage = reply.adjustedGearGoldBonusForStage;
                if (self->then) self->then(reply);
            },
            [self] {
                if (self->tries < CloudHelper::GO_TO_STAGE_SILENT_RETRIES) {
                    self->Retry();
                } else {
                    self->Prompt();
                }
            },
            [self] { self->Prompt(); });
    }

    void Prompt() {
        static const std::string TEXT =
            "Error loading stage. Please verify your Internet connection. If issue persists, restart game.";
        auto self = shared_from_this();
        if (!AlertMessage::instance) {
            engine::Log::Error("CloudHelper: No alert to show: " + TEXT);
            return;
        }
        AlertMessage::instance->ShowMessage(TEXT, "Try Again", [self] { self->Retry(); });
    }
};

}  // namespace

void CloudHelper::GoToStage(int zoneId, int areaId, int stageId, std::function<void(const GoToStageReply&)> then) {
    auto request = std::make_shared<StageRequest>();
    request->ids = {zoneId, areaId, stageId};
    request->then = std::move(then);
    request->Retry();
}

void CloudHelper::StageProgress(const BigNumber& addGold, int enemiesKilledSoFar, const engine::Decimal& playerPower,
                                const engine::Decimal& bossPower, bool collectNextDrop, bool advanceToNextStage,
                                std::function<void(const StageProgressReply&)> then, Callback onErrorAndTimeout) {
    StageProgressParams params;
    params.goldGained = static_cast<double>(addGold);
    params.enemiesKilledSoFar = enemiesKilledSoFar;
    params.playerPower = playerPower.ToDouble();
    params.bossPower = bossPower.ToDouble();
    params.collectNextDrop = collectNextDrop;
    params.advanceToNextStage = advanceToNextStage;
    // The drop is used up at once; the reply names the next one.
    if (collectNextDrop) nextDrop.reset();

    // The time-out ends the call: the combat screen puts the gold back for its next report, so a
    // late reply must not be applied as well (the queue drops it).
    DoCheckedCloudscriptCall(
        "StageProgress", platform::ToJson(params), ReadStageProgressReply,
        [then = std::move(then)](StageProgressReply& reply) {
            ShowDevMessage(reply.player);
            nextDrop = reply.player.nextDrop;
            if (reply.advance) {
                const AdvanceStageResults& advance = *reply.advance;
                UpdateStoryState(advance.storyState);
                idealNextZoneId = advance.idealNextZoneId;
                idealNextAreaId = advance.idealNextAreaId;
                idealNextStageId = advance.idealNextStageId;
                adjustedGearGoldBonusForStage = advance.adjustedGearGoldBonusForStage;
                goldAdRewardAmount = advance.goldAdRewardAmount;
            }
            if (then) then(reply);
        },
        onErrorAndTimeout, onErrorAndTimeout);
}

void CloudHelper::CheckForRankUp(const Json& json, const std::function<void(int rank)>& then) {
    const int rank = ParseJsonInt(json, "rank");
    if (then) then(rank);
}
