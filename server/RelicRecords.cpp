/*
 * Reads one scroll's description and the table of bonus sums. The description is read key by key,
 * with costs and next amounts going through the parser that allows infinity. The bonus sums have
 * no key list here: ForEachField supplies each key with its field, and the field's type picks the
 * parser.
 */
#include "server/RelicRecords.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "server/CloudHelper.h"
#include "server/RecordReading.h"

namespace server {

RelicMetadata JsonToRelicMetadata(const platform::Json& object) {
    reading::RequireObject(object, "JsonToRelicMetadata");
    RelicMetadata relic;
    // The number is cast without a lookup. The enumeration is based on int, so an unlisted number
    // such as 101 is kept as it is, and code that switches on the id needs a default.
    relic.id = static_cast<RelicType>(CloudHelper::ParseJsonInt(object, "id"));
    relic.level = CloudHelper::ParseJsonInt(object, "level");
    relic.maxLevel = CloudHelper::ParseJsonInt(object, "maxLevel");
    relic.modAmount = CloudHelper::ParseJsonDouble(object, "modAmount");
    relic.nextModAmount = CloudHelper::ParseJsonPossiblyInfiniteDouble(object, "nextModAmount");
    relic.nextModAmountTen = CloudHelper::ParseJsonPossiblyInfiniteDouble(object, "nextModAmountTen");
    relic.nextModAmountHundred = CloudHelper::ParseJsonPossiblyInfiniteDouble(object, "nextModAmountHundred");
    relic.modType = CloudHelper::ParseJsonString(object, "modType").value_or("");
    relic.upgradeCost = CloudHelper::ParseJsonPossiblyInfiniteDouble(object, "upgradeCost");
    relic.upgradeCostTen = CloudHelper::ParseJsonPossiblyInfiniteDouble(object, "upgradeCostTen");
    relic.upgradeCostHundred = CloudHelper::ParseJsonPossiblyInfiniteDouble(object, "upgradeCostHundred");
    relic.salvageNuggets = CloudHelper::ParseJsonDouble(object, "salvageNuggets");
    relic.opType = static_cast<RelicMetadata::OpType>(CloudHelper::ParseJsonInt(object, "op"));
    return relic;
}

RelicBonusData JsonToRelicBonusData(const platform::Json& object) {
    reading::RequireObject(object, "JsonToRelicBonusData");
    RelicBonusData data;
    RelicBonusData::ForEachField(data, [&object](const char* key, auto& field) {
        using Field = std::remove_reference_t<decltype(field)>;
        // Decided at compile time for each field type, so a branch has to compile only for the
        // types that reach it.
        if constexpr (std::is_same_v<Field, int>) {
            field = CloudHelper::ParseJsonInt(object, key);
        } else if constexpr (std::is_same_v<Field, float>) {
            // A percentage beyond a float's range is no percentage; narrowing it would be undefined.
            const double value = CloudHelper::ParseJsonDouble(object, key);
            // Infinity and NaN pass because a float can hold both. A finite 1e39 lies above the
            // float maximum of about 3.4e38 and fails.
            if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) {
                reading::Fail("JsonToRelicBonusData: " + std::string(key) + " is beyond a float's range");
            }
            field = static_cast<float>(value);
        } else {
            // Every other field type is built from a double, so a new one must be constructible
            // from it.
            field = Field(CloudHelper::ParseJsonDouble(object, key));
        }
    });
    return data;
}

}  // namespace server
