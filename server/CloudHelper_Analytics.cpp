/*
 * Reports game events to the backend and to platform analytics. The event methods collect their
 * properties and pass them to SubmitEvent, which sends them to the backend merged with a standard
 * set about the player and the game, then sends the event's own properties as text to analytics.
 * Game values are read from AnalyticsContext::current at the moment of the call, with fixed
 * fallbacks when there is no game. Sending is one-way: a backend failure is only logged and the
 * caller does not hear of it.
 */
#include <charconv>
#include <functional>
#include <utility>

#include "engine/Assert.h"
#include "engine/Log.h"
#include "platform/Analytics.h"
#include "platform/Memory.h"
#include "server/AnalyticsContext.h"
#include "server/CloudHelper.h"

namespace {

using Json = platform::Json;

// A double in its default text: up to 15 significant digits, "." as the point.
std::string DoubleText(double value) {
    // Borrows BigNumber's formatting, so plain doubles and big numbers look the same in event
    // texts.
    BigNumber plain;
    plain.core = value;  // unrounded: only the text is wanted
    return plain.ToString();
}

// A float property as the double of its shortest text, so 0.1f goes out as 0.1.
double FloatValue(float value) {
    // A direct conversion to double would turn 0.1f into 0.10000000149011612. to_chars writes the
    // shortest text that reads back as the same float, "0.1", and from_chars reads that as a
    // double. The buffer has room for the shortest text of any float, and no terminator is needed
    // because `end` marks where it stops.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    double out = 0;
    std::from_chars(text, end, out);
    return out;
}

// Null while there is no game, so each use checks it and supplies a fallback.
const AnalyticsContext* Game() { return AnalyticsContext::current; }

// Without a game there is no enemy: the first of none.
std::string EnemyPosition() { return Game() ? Game()->EnemyPosition() : "1/0"; }

// The part that the bought, upgraded and collected item events have in common, so their property
// names stay equal. Only the purchase adds a cost.
Json ItemProperties(const AnalyticsContext::Item& item) {
    Json properties = Json::object();
    properties["ItemId"] = item.data.id;
    properties["ItemName"] = item.name;
    properties["ItemQuality"] = EquipmentQualityName(item.data.quality);
    properties["ItemGoldBonus"] = item.data.flatGold.core;
    properties["ItemExpBonus"] = item.data.flatExp;
    return properties;
}

// Gives the out-of-sync events one shape. Both arguments are doubles, so swapping them would go
// unnoticed by the compiler.
Json ExpectedAndActual(double expected, double actual) {
    Json properties = Json::object();
    properties["Expected"] = expected;
    properties["Actual"] = actual;
    return properties;
}

}  // namespace

// ----- Submission ----------------------------------------------------------------------------

CloudHelper::EventProperties CloudHelper::GetStandardAnalyticsData() {
    // Fills in the same names with or without a game, so backend events keep one shape and the
    // clash check in SubmitEvent does not depend on whether a game is running.
    const AnalyticsContext* game = Game();
    EventProperties properties = EventProperties::object();
    properties["Name"] = game ? game->PlayerName() : std::string();
    properties["TrainingMode"] = game ? game->TrainingModeName() : std::string("Unknown");
    // Comes from the save file and so needs no game.
    properties["MinutesPlayed"] = SaveFile::GetMinutesPlayed();
    properties["BasePower"] = game ? game->BasePower() : 0.0;
    properties["Stage"] = game ? game->StageName() : std::string("N/A");
    properties["Equ Bonuses"] = "Gold: " + (game ? game->GoldFlatBonus() : BigNumber()).ToString() +
                                ", Exp: " + DoubleText(game ? game->ExpFlatBonus() : 0.0);
    return properties;
}

// Sends one event to both destinations. The standard properties are put in first and the event's
// own are added to them; a value that is not a JSON object, such as null, adds nothing.
void CloudHelper::SubmitEvent(const std::string& eventName, const EventProperties& properties) {
    EventProperties body = GetStandardAnalyticsData();
    if (properties.is_object()) {
        for (const auto& [name, value] : properties.items()) {
            // Without this check an event property called "Stage", for instance, would silently
            // replace the standard one in the body.
            engine::Check(!body.contains(name), "CloudHelper::SubmitEvent: the property " + name + " of " + eventName +
                                                    " clashes with a standard property; rename it");
            body[name] = value;
        }
    }
    if (backend) {
        platform::WritePlayerEventRequest request;
        request.eventName = eventName;
        // The body can be moved away because the analytics call below works from `properties`, not
        // from the merged body.
        request.body = std::move(body);
        backend->WritePlayerEvent(
            request, [](const platform::NoResult&) {},
            [](const platform::BackendError& error) { engine::Log::Error(error.Report()); });
    } else {
        engine::Log::Warning("CloudHelper: No backend client; the event " + eventName + " is not sent");
    }
    // Runs even when there is no backend client. It gets only the event's own properties, so the
    // player's name and the other standard values go to the backend alone.
    SubmitEventAnalyticsOnly(eventName, properties);
}

void CloudHelper::SubmitEvent(const std::string& eventName, const std::string& propertyName, const Json& value) {
    EventProperties properties = EventProperties::object();
    properties[propertyName] = value;
    SubmitEvent(eventName, properties);
}

// Turns a JSON value into the text that analytics receives: true becomes "True", null an empty
// string, 2.5 "2.5", and arrays and objects their JSON text.
std::string CloudHelper::AnalyticsValueText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
    // Unsigned is tested before the signed case, so a value above the signed 64-bit maximum, such
    // as 9223372036854775808, keeps its digits instead of turning negative.
    if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    if (value.is_number_float()) return DoubleText(value.get<double>());
    return platform::JsonText(value);
}

// Sends to platform analytics only and skips the backend. An event without properties still
// carries the memory figure, which is added last.
void CloudHelper::SubmitEventAnalyticsOnly(const std::string& eventName, const EventProperties& properties) {
    std::vector<platform::AnalyticsParameter> parameters;
    if (properties.is_object())
        for (const auto& [name, value] : properties.items()) parameters.push_back({name, AnalyticsValueText(value)});
    parameters.push_back({"MemoryUsed", platform::HeapBytesInUse()});
    platform::Analytics::Default().LogEvent(eventName, parameters);
}

void CloudHelper::SubmitEventAnalyticsOnly(const std::string& eventName, const std::string& propertyName,
                                           const Json& value) {
    EventProperties properties = EventProperties::object();
    properties[propertyName] = value;
    SubmitEventAnalyticsOnly(eventName, properties);
}

// ----- The events ----------------------------------------------------------------------------

void CloudHelper::OnSenseiChitChat() { SubmitEvent("Sensei_ChitChat"); }
void CloudHelper::OnShopKeeperChitChat() { SubmitEvent("Shopkeeper_ChitChat"); }

// LevelNow is the level at the moment of the call, or 0 without a game, so the new level must
// already be in place when this is called.
void CloudHelper::OnLevelUp(int levelsGained) {
    EventProperties properties = EventProperties::object();
    properties["LevelsGained"] = levelsGained;
    properties["LevelNow"] = Game() ? Game()->PlayerLevel() : 0;
    SubmitEvent("Level_Up", properties);
}

void CloudHelper::OnPlayerDied() { SubmitEvent("Player_Died", "KilledBy", EnemyPosition()); }

void CloudHelper::OnBossDefeated(const engine::Decimal& bossPower) {
    SubmitEvent("Boss_Defeated", "BossPower", bossPower.ToDouble());
}

void CloudHelper::OnTrainingCompleted() { SubmitEvent("Training_Completed"); }
// "Yes" is the property's name and the sentence its value; the new gym itself shows up in the
// standard TrainingMode property.
void CloudHelper::OnUpgradeGym() { SubmitEvent("Upgrade_Gym", "Yes", "TrainingMode is the new gym ;)"); }
void CloudHelper::OnCheckedIAPs() { SubmitEvent("Checked_IAPs"); }
void CloudHelper::OnCheckLeaderboard() { SubmitEvent("Checked_Leaderboard"); }
void CloudHelper::OnSelectIAP(const std::string& name) { SubmitEvent("Selected_IAP", "Selected_IAP", name); }

// Looks the item up among the owned ones, so it has to be called after the item was handed over.
// With no game or no such item the purchase is still counted, just without details.
void CloudHelper::OnBoughtItemFromShop(std::int64_t itemId) {
    const std::optional<AnalyticsContext::Item> item = Game() ? Game()->FindOwnedItem(itemId) : std::nullopt;
    if (!item) {
        SubmitEvent("Bought_Item");
        return;
    }
    EventProperties properties = ItemProperties(*item);
    properties["ItemCost"] = item->data.goldCost.core;
    SubmitEvent("Bought_Item", properties);
}

void CloudHelper::OnBoughtConsumableFromShop(Consumable::Type type) {
    SubmitEvent("Bought_Consumable", "ConsumableType", Consumable::TypeName(type));
}

// An enemy is named only during combat; otherwise the event says "NONE", even if the game has a
// current enemy position.
void CloudHelper::OnUsedConsumable(const Consumable& consumable) {
    EventProperties properties = EventProperties::object();
    properties["ConsumableType"] = Consumable::TypeName(consumable.type);
    const bool inCombat = Game() && Game()->IsInCombat();
    properties["CurrentEnemy"] = inCombat ? EnemyPosition() : std::string("NONE");
    SubmitEvent("Used_Consumable", properties);
}

void CloudHelper::OnUpgradeEquipment(const AnalyticsContext::Item& item) {
    SubmitEvent("Upgraded_Item", ItemProperties(item));
}
void CloudHelper::OnPickedUpItem(const AnalyticsContext::Item& item) { SubmitEvent("Collected_Item", ItemProperties(item)); }
void CloudHelper::OnCollectedMorvaneTokens() { SubmitEvent("Collected_Morvane_Tokens"); }
void CloudHelper::OnManuallyDockedInHealingChamber() { SubmitEvent("Manually_Healing"); }
void CloudHelper::OnRevivance() { SubmitEvent("Revivance"); }
// Only the length of the message is reported, not its text.
void CloudHelper::OnSendChatMsg(std::size_t length) {
    SubmitEvent("SendChatMsg", "ChatMessageLength", static_cast<std::int64_t>(length));
}

// The time is a float and goes through FloatValue to avoid stray digits; the experience is a
// double already and is sent as it is.
void CloudHelper::OnExpDenied(double unflushedExp, float timeSpentTraining) {
    EventProperties properties = EventProperties::object();
    properties["TimeSinceExpFlush"] = FloatValue(timeSpentTraining);
    properties["UnflushedExp"] = unflushedExp;
    SubmitEvent("Exp_Denied", properties);
}

void CloudHelper::OnPromptingForReview() { SubmitEvent("Review_Prompt"); }
void CloudHelper::OnRatingGame() { SubmitEvent("Rating_Game"); }

void CloudHelper::OnExpOutOfSync(double expected, double actual) {
    SubmitEvent("Out_Of_Sync_Exp", ExpectedAndActual(expected, actual));
}
void CloudHelper::OnExpRequiredOutOfSync(double expected, double actual) {
    SubmitEvent("Out_Of_Sync_ExpRequired", ExpectedAndActual(expected, actual));
}
// Sends the unformatted core numbers, so that small differences do not disappear in the rounding
// of a display text.
void CloudHelper::OnGoldOutOfSync(const BigNumber& expected, const BigNumber& actual) {
    SubmitEvent("Out_Of_Sync_Gold", ExpectedAndActual(expected.core, actual.core));
}
void CloudHelper::OnPowerOutOfSync(const engine::Decimal& expected, const engine::Decimal& actual) {
    SubmitEvent("Out_Of_Sync_Power", ExpectedAndActual(expected.ToDouble(), actual.ToDouble()));
}

// The player's whole text goes to both the backend and platform analytics.
void CloudHelper::OnLeaveFeedback(const std::string& feedback) { SubmitEvent("LeaveFeedback", "Feedback", feedback); }

void CloudHelper::OnGainExp(double) {}
void CloudHelper::OnGainGold(const BigNumber&) {}
