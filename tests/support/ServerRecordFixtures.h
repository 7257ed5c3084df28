#pragma once
// Whole server records as a server writes them (numbers in the forms the readers expect), with
// values that differ from the defaults, so a test can see that each key reached its field.
#include <cstdint>

#include "platform/Json.h"

namespace testsupport {

// The value as it arrives from a server: written as text and read back, so whole numbers without
// a sign are unsigned.
platform::Json Wire(const platform::Json& value);

platform::Json EquipmentJson(std::int64_t id = 11);
platform::Json ConsumableJson();
platform::Json WarningJson();
platform::Json StageJson();
platform::Json ShopJson();
platform::Json SimplePlayerJson();
platform::Json RelicJson();
platform::Json RelicBonusJson();
platform::Json GymMetaJson();
// A whole check-in reply around the player record, with the client's version.
platform::Json CheckInReplyJson(platform::Json player);
// A player record with the given items (none by default) and worn ids.
platform::Json PlayerJson(platform::Json inventory = platform::Json::array(),
                          platform::Json equipped = platform::Json::array());

}  // namespace testsupport
