// The experience buffer's server call.
#include "server/CloudHelper.h"
#include "server/ExperienceRecords.h"
#include "server/PlayerRecords.h"
#include "server/RecordReading.h"

namespace {

using platform::Json;
using server::ExperienceReply;

struct AddPlayerExperienceParams {
    double expGained = 0;
    static constexpr auto FIELDS = std::tuple{platform::JsonField{"expGained", &AddPlayerExperienceParams::expGained}};
};

ExperienceReply ReadExperienceReply(const Json& reply) {
    ExperienceReply r;
    r.player = server::JsonToPlayerData(server::reading::ObjectAt(reply, "playerData", "AddPlayerExperience"));
    r.success = CloudHelper::ParseJsonBool(reply, "success");
    // The rank is read with the rest, so a reply without it changes nothing.
    if (r.success) r.rank = CloudHelper::ParseJsonInt(reply, "rank");
    return r;
}

}  // namespace

void CloudHelper::AddPlayerExperience(double expGained, std::function<void(const ExperienceReply&)> then,
                                      Callback onError) {
    DoCheckedCloudscriptCall(
        "AddPlayerExperience", platform::ToJson(AddPlayerExperienceParams{expGained}), ReadExperienceReply,
        [then = std::move(then)](ExperienceReply& reply) {
            ShowDevMessage(reply.player);
            if (then) then(reply);
        },
        std::move(onError));
}
