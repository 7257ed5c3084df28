/*
 * Builds a warning or a public profile out of one reply object. Each reader first insists on an
 * object, then reads key by key in the order the header lists, so the earliest bad key is the one
 * that stops it and no half-filled record is returned.
 */
#include "server/ProfileRecords.h"

#include "server/CloudHelper.h"
#include "server/ItemRecords.h"
#include "server/RecordReading.h"

namespace server {

Warning JsonToWarning(const platform::Json& object) {
    reading::RequireObject(object, "JsonToWarning");
    Warning warning;
    // Assigned without a fallback, so a null text stays distinct from an empty one.
    warning.discordMessageId = CloudHelper::ParseJsonString(object, "discordMessageId");
    warning.messageText = CloudHelper::ParseJsonString(object, "messageText");
    warning.warningReason = CloudHelper::ParseJsonString(object, "warningReason");
    warning.isRead = CloudHelper::ParseJsonBool(object, "read");
    return warning;
}

SimplePlayerData JsonToSimplePlayerData(const platform::Json& object) {
    reading::RequireObject(object, "JsonToSimplePlayerData");
    SimplePlayerData player;
    player.name = CloudHelper::ParseJsonString(object, "name").value_or("");
    player.level = CloudHelper::ParseJsonInt(object, "level");
    // The power shown in a profile is read from "highestBasePower", although the field has another
    // name.
    player.basePowerLevel = CloudHelper::ParseJsonDecimal(object, "highestBasePower");
    player.planetPatrolRecord = CloudHelper::ParseJsonInt(object, "planetPatrolRecord");
    player.hairName = CloudHelper::ParseJsonString(object, "hairName").value_or("");
    player.underwearType = CloudHelper::ParseJsonInt(object, "underwearType");
    player.skinColour = CloudHelper::ParseJsonColour(object, "skinColour").ToColor();
    player.hairColour = CloudHelper::ParseJsonColour(object, "hairColour").ToColor();
    player.equipped = CloudHelper::ParseJsonList<EquipmentData>(object, "equipped", JsonToEquipmentData);
    return player;
}

}  // namespace server
