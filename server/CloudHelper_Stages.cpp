// The player's movement through the world: zones, their areas and stages.
#include "server/CloudHelper.h"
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
