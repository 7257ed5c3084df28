// Meditation (the prestige), power naps and shadowboxing on the meditation rug: the server
// decides, and each reply comes back whole for the game to apply (progression/PrestigeCalls,
// fighters/ShadowboxCalls).
#include <optional>
#include <utility>

#include "engine/Log.h"
#include "server/CloudHelper.h"
#include "server/MetaRecords.h"
#include "server/PlayerRecords.h"
#include "server/RecordReading.h"
#include "server/RelicRecords.h"
#include "server/StageRecords.h"

namespace {

using platform::Json;

// Reads everything into a local reply and leaves CloudHelper's state to Prestige, which stores it
// only after the whole reply has been read.
CloudHelper::PrestigeReply ReadPrestigeReply(const Json& r) {
    CloudHelper::PrestigeReply reply;
    reply.idealNextZoneId = CloudHelper::ParseJsonInt(r, "idealNextZoneId");
    reply.idealNextAreaId = CloudHelper::ParseJsonInt(r, "idealNextAreaId");
    reply.idealNextStageId = CloudHelper::ParseJsonInt(r, "idealNextStageId");
    reply.adjustedGearGoldBonusForStage = CloudHelper::ParseJsonDouble(r, "adjustedGearGoldBonusForStage");
    reply.goldAdRewardAmount = CloudHelper::ParseJsonDouble(r, "goldAdRewardAmount");
    reply.spd = server::JsonToPlayerData(server::reading::ObjectAt(r, "playerData", "Prestige"));
    reply.bonusData = server::JsonToRelicBonusData(server::reading::ObjectAt(r, "relicBonusData", "Prestige"));
    reply.gymMeta = server::JsonToGymMeta(server::reading::ObjectAt(r, "gymMeta", "Prestige"));
    // The key is tested first so that its absence is reported through Fail, with the call's name,
    // and not by at().
    if (!server::reading::Has(r, "currentStage")) server::reading::Fail("Prestige: the reply has no currentStage");
    reply.currentStage = server::JsonToStage(r.at("currentStage"));
    reply.storyState = static_cast<CloudHelper::StoryState>(CloudHelper::ParseJsonInt(r, "storyState"));
    return reply;
}

}  // namespace

// Only submits an event with the count. The server call that performs the prestige is Prestige,
// and neither function calls the other.
void CloudHelper::OnMeditate(int prestiges) { SubmitEvent("Meditate", "Prestiges", prestiges); }

// Asks without parameters, then updates CloudHelper's copies of the next stage, the gold amounts
// and the next drop. The story state is not applied here; it goes to then with the rest of the
// reply.
void CloudHelper::Prestige(std::function<void(const PrestigeReply&)> then, Callback onError) {
    DoCheckedCloudscriptCall(
        "Prestige", std::nullopt, ReadPrestigeReply,
        [then = std::move(then)](const PrestigeReply& reply) {
            // These are set before then runs, so the game code it calls can read the new values
            // from CloudHelper as well as from the reply.
            idealNextZoneId = reply.idealNextZoneId;
            idealNextAreaId = reply.idealNextAreaId;
            idealNextStageId = reply.idealNextStageId;
            adjustedGearGoldBonusForStage = reply.adjustedGearGoldBonusForStage;
            goldAdRewardAmount = reply.goldAdRewardAmount;
            // The next drop comes from inside the player record, not from the top level of the
            // reply as the values above do.
            nextDrop = reply.spd.nextDrop;
            ShowDevMessage(reply.spd);
            if (then) then(reply);
        },
        std::move(onError));
}

// Sends the three measurements as the caller gives them. CloudHelper keeps nothing of the reply,
// so then must store the new invigoration, nap count and waiting time.
void CloudHelper::PowerNap(const PowerNapParams& nap, std::function<void(const PowerNapReply&)> then, Callback onError) {
    Json params = Json::object();
    params["staminaPercent"] = nap.staminaPercent;
    params["kiPercent"] = nap.kiPercent;
    params["secondsSinceLeavingGym"] = nap.secondsSinceLeavingGym;
    DoCheckedCloudscriptCall(
        "PowerNap", params,
        [](const Json& r) {
            // Filled by position. The first two are both read as int, so swapping them would
            // compile and exchange the invigoration with the nap count.
            return PowerNapReply{ParseJsonInt(r, "invigoration"), ParseJsonInt(r, "powerNaps"),
                                 ParseJsonDouble(r, "secondsUntilPowerNap")};
        },
        [then = std::move(then)](const PowerNapReply& r) {
            if (then) then(r);
        },
        std::move(onError));
}

// Changes nothing in CloudHelper. The player record and both counts reach the game only through
// then, which has to apply them.
void CloudHelper::Shadowbox(std::function<void(const ShadowboxReply&)> then, Callback onError) {
    DoCheckedCloudscriptCall(
        "Shadowbox", std::nullopt,
        [](const Json& r) {
            // The two counts are also matched by position, so their order must follow the members
            // of ShadowboxReply.
            return ShadowboxReply{server::JsonToPlayerData(server::reading::ObjectAt(r, "playerData", "Shadowbox")),
                                  ParseJsonInt(r, "levelsAdded"), ParseJsonInt(r, "combosRequired")};
        },
        [then = std::move(then)](const ShadowboxReply& r) {
            if (then) then(r);
        },
        std::move(onError));
}
