// The player's movement through the world: zones, their areas and stages, going to a stage and
// reporting progress on it. The replies are read here and handed on; the game applies them
// (combat/StageCalls).
#include <memory>

#include "engine/Log.h"
#include "engine/SceneStatics.h"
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
    std::string requestId;
    double goldGained = 0;
    int enemiesKilledSoFar = 0;
    double playerPower = 0;
    double bossPower = 0;
    bool collectNextDrop = false;
    bool advanceToNextStage = false;
    static constexpr auto FIELDS = std::tuple{
        platform::JsonField{"requestId", &StageProgressParams::requestId},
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

namespace {

// One stage report as sent: its parameters (with its request id) and what applies its reply to
// the game (the caller's, kept with the report so a repeat is applied as the report it repeats).
struct StageReport {
    StageProgressParams params;
    CloudHelper::ApplyStageReport apply;
};

// The report no answer came for (it timed out, or its request failed on the way): the server may
// have applied it, so it goes again, unchanged, before any later report; the server applies a
// request id once and answers a repeat with its first answer.
std::optional<StageReport> unconfirmedReport;
[[maybe_unused]] const bool STAGE_STATICS_REGISTERED =
    engine::SceneStatics::Register([] { unconfirmedReport.reset(); });

using Next = std::optional<CombatStage>;
using Answered = std::function<void(const CloudHelper::StageProgressReply& reply, const Next& next)>;

// Applies a report's reply: the server client's own values, then the report's own game part.
// Gives the next stage when the stage advanced.
Next ApplyReport(const StageReport& report, const CloudHelper::StageProgressReply& reply) {
    CloudHelper::ShowDevMessage(reply.player);
    CloudHelper::nextDrop = reply.player.nextDrop;
    Next next;
    if (reply.advance) {
        const server::AdvanceStageResults& advance = *reply.advance;
        next = advance.nextStage;
        CloudHelper::UpdateStoryState(advance.storyState);
        CloudHelper::idealNextZoneId = advance.idealNextZoneId;
        CloudHelper::idealNextAreaId = advance.idealNextAreaId;
        CloudHelper::idealNextStageId = advance.idealNextStageId;
        CloudHelper::adjustedGearGoldBonusForStage = advance.adjustedGearGoldBonusForStage;
        CloudHelper::goldAdRewardAmount = advance.goldAdRewardAmount;
    }
    if (report.apply) report.apply(reply);
    return next;
}

// Sends one report. `answered` runs once its reply is applied; `refused` when the server refused
// it (nothing of it was applied); `unanswered` when no answer came, and it is then kept to go
// again. A reply that came but cannot be read was applied on the server: it is not sent again.
void SendReport(StageReport report, Answered answered, CloudHelper::Callback refused, CloudHelper::Callback unanswered) {
    auto replyCame = std::make_shared<bool>(false);
    auto failed = [report, replyCame, unanswered] {
        if (!*replyCame) unconfirmedReport = report;
        if (unanswered) unanswered();
    };
    // The time-out ends the call: the combat screen puts the gold back for its next report, so a
    // late reply must not be applied as well (the queue drops it).
    CloudHelper::DoCheckedCloudscriptCall(
        "StageProgress", platform::ToJson(report.params),
        [replyCame](const Json& reply) {
            *replyCame = true;
            return ReadStageProgressReply(reply);
        },
        [report, answered = std::move(answered)](CloudHelper::StageProgressReply& reply) {
            unconfirmedReport.reset();
            const Next next = ApplyReport(report, reply);
            if (answered) answered(reply, next);
        },
        failed, failed,
        [refused = std::move(refused)] {
            unconfirmedReport.reset();
            if (refused) refused();
        });
}

// What a report adds to the unconfirmed one sent before it. The caller put that one's gold back
// into its own; its drop and its advance count once it was applied.
StageReport Remainder(const StageReport& later, const StageReport& first, bool firstApplied, bool firstAdvanced) {
    StageReport rest = later;
    rest.params.requestId = CloudHelper::NewRequestId();
    rest.params.goldGained = std::max(later.params.goldGained - first.params.goldGained, 0.0);
    if (firstApplied && first.params.collectNextDrop) rest.params.collectNextDrop = false;
    if (firstAdvanced) {
        // The stage the kills were made on is over; the next one has none yet.
        rest.params.enemiesKilledSoFar = 0;
        rest.params.advanceToNextStage = false;
    }
    return rest;
}

bool AddsNothing(const StageReport& rest, const StageReport& first, bool firstAdvanced) {
    return rest.params.goldGained == 0 && !rest.params.collectNextDrop && !rest.params.advanceToNextStage &&
           (firstAdvanced || rest.params.enemiesKilledSoFar == first.params.enemiesKilledSoFar);
}

}  // namespace

void CloudHelper::StageProgress(const BigNumber& addGold, int enemiesKilledSoFar, const engine::Decimal& playerPower,
                                const engine::Decimal& bossPower, bool collectNextDrop, bool advanceToNextStage,
                                ApplyStageReport apply, StageProgressThen then, Callback onErrorAndTimeout,
                                Callback onRefused) {
    if (!onRefused) onRefused = onErrorAndTimeout;
    StageReport report;
    report.params.requestId = NewRequestId();
    report.params.goldGained = static_cast<double>(addGold);
    report.params.enemiesKilledSoFar = enemiesKilledSoFar;
    report.params.playerPower = playerPower.ToDouble();
    report.params.bossPower = bossPower.ToDouble();
    report.params.collectNextDrop = collectNextDrop;
    report.params.advanceToNextStage = advanceToNextStage;
    report.apply = std::move(apply);
    // The drop is used up at once; the reply names the next one.
    if (collectNextDrop) nextDrop.reset();
    auto finish = [then = std::move(then)](const StageProgressReply& reply, const Next& next) {
        if (then) then(reply, next);
    };
    if (!unconfirmedReport) {
        SendReport(std::move(report), finish, onRefused, onErrorAndTimeout);
        return;
    }

    // The report no answer came for goes first; what this one adds follows once it is answered.
    const StageReport first = *unconfirmedReport;
    auto sendRest = [first, report, finish, onErrorAndTimeout, onRefused](bool firstApplied, bool firstAdvanced,
                                                               const StageProgressReply* firstReply,
                                                               const Next& firstNext) {
        StageReport rest = Remainder(report, first, firstApplied, firstAdvanced);
        if (firstReply && AddsNothing(rest, first, firstAdvanced)) {
            finish(*firstReply, firstNext);
            return;
        }
        SendReport(
            std::move(rest),
            [finish, firstAdvanced, firstNext](const StageProgressReply& reply, const Next& next) {
                finish(reply, firstAdvanced ? firstNext : next);
            },
            onRefused, onErrorAndTimeout);
    };
    SendReport(
        first,
        [sendRest](const StageProgressReply& reply, const Next& next) {
            sendRest(true, reply.advance.has_value(), &reply, next);
        },
        // Refused, it gave nothing: its gold is given up, the rest goes as this report says.
        [sendRest] { sendRest(false, false, nullptr, std::nullopt); }, onErrorAndTimeout);
}

void CloudHelper::CheckForRankUp(const Json& json, const std::function<void(int rank)>& then) {
    const int rank = ParseJsonInt(json, "rank");
    if (then) then(rank);
}
