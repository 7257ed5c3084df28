// The experience buffer's server call.
#include <chrono>
#include <string>

#include "platform/SecureRandom.h"
#include "server/CloudHelper.h"
#include "server/ExperienceRecords.h"
#include "server/PlayerRecords.h"
#include "server/RecordReading.h"

namespace {

using platform::Json;
using server::ExperienceReply;

// FIELDS pairs each JSON key with its member, so a new member needs an entry there too.
// AddPlayerExperience fills the struct by position, which ties the order of the members to the
// order in that call.
struct AddPlayerExperienceParams {
    double expGained = 0;
    std::string requestId;
    static constexpr auto FIELDS = std::tuple{platform::JsonField{"expGained", &AddPlayerExperienceParams::expGained},
                                              platform::JsonField{"requestId", &AddPlayerExperienceParams::requestId}};
};

// The player record is read whatever success says, so an unsuccessful reply must carry playerData
// as well. The rank is required only on success and otherwise keeps its default.
ExperienceReply ReadExperienceReply(const Json& reply) {
    ExperienceReply r;
    r.player = server::JsonToPlayerData(server::reading::ObjectAt(reply, "playerData", "AddPlayerExperience"));
    r.success = CloudHelper::ParseJsonBool(reply, "success");
    // The rank is read with the rest, so a reply without it changes nothing.
    if (r.success) r.rank = CloudHelper::ParseJsonInt(reply, "rank");
    return r;
}

}  // namespace

// Gives a UUID, or "t" followed by the steady clock's tick count when none can be made: a count of
// 123456 gives "t123456". The two forms cannot be confused, since a UUID's hexadecimal digits
// never include a t.
std::string CloudHelper::NewRequestId() {
    std::optional<std::string> id = platform::SecureRandom::NewUuid();
    if (id) return *id;
    // The system's source does not fail in practice; a clock-made id is still unique enough.
    return "t" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

// The caller supplies the id, so it can send the same gain again under the same id. The success
// flag is not tested here: a callback should look at reply.success before it uses the rank. The
// one onError fills both failure parameters, while onRefused is passed separately.
void CloudHelper::AddPlayerExperience(double expGained, std::string requestId,
                                      std::function<void(const ExperienceReply&)> then, Callback onError,
                                      Callback onRefused) {
    DoCheckedCloudscriptCall(
        "AddPlayerExperience", platform::ToJson(AddPlayerExperienceParams{expGained, std::move(requestId)}),
        ReadExperienceReply,
        [then = std::move(then)](ExperienceReply& reply) {
            ShowDevMessage(reply.player);
            if (then) then(reply);
        },
        onError, onError, std::move(onRefused));
}

// Makes a new id on each call and does not hand it back. A caller that must repeat a request under
// one id needs the longer overload.
void CloudHelper::AddPlayerExperience(double expGained, std::function<void(const ExperienceReply&)> then,
                                      Callback onError) {
    AddPlayerExperience(expGained, NewRequestId(), std::move(then), std::move(onError));
}
