// The scrolls of wisdom on the server's side: reflection draws an offer for nuggets, writing
// takes one offered scroll into a free slot, upgrades spend nuggets, and the purchases by key
// (a slot, a salvage, the bestiary's overcharge) spend premium tokens at the server's price.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/LocalBackend.h"
#include "platform/LocalBackendInternal.h"
#include "platform/LocalBackendMeta.h"
#include "platform/LocalBackendPlayer.h"
#include "platform/LocalBackendRules.h"

namespace platform {
namespace {

using local_backend::META_RULES;
using local_backend::MetaRow;
using BadRequest = LocalBackend::BadRequest;

// The offer stores bare kinds, so each is shown as a scroll of level 1, the level at which
// ScribeRelic writes it.
Json Offer(const MetaRow& meta) {
    Json list = Json::array();
    for (int type : meta.offer) list.push_back(local_backend::ScrollJson({type, 1}));
    return list;
}

Json Owned(const MetaRow& meta) {
    Json list = Json::array();
    for (const MetaRow::Scroll& s : meta.scrolls) list.push_back(local_backend::ScrollJson(s));
    return list;
}

// Returns null for a scroll not owned. The pointer leads into meta.scrolls, so a change through it
// is a change to meta, and adding or erasing a scroll makes it invalid.
MetaRow::Scroll* Find(MetaRow& meta, std::int64_t type) {
    auto it = std::find_if(meta.scrolls.begin(), meta.scrolls.end(), [type](const MetaRow::Scroll& s) { return s.type == type; });
    return it == meta.scrolls.end() ? nullptr : &*it;
}

// A null price means the step cannot be bought. Infinity keeps it above any balance, and
// UpgradeRelic tests for it to give its own error.
double Cost(const Json& value) { return value.is_null() ? std::numeric_limits<double>::infinity() : value.get<double>(); }

// The gear's flat bonuses and the stage's gear gold bonus, as every answer names them (the
// scrolls' own flat bonuses travel in the bonus record).
void AddFlat(Json& reply, LocalBackend::FunctionContext& context) {
    const local_backend::GearBonuses gear = local_backend::WornGearBonuses(context.store(), context.accountId());
    reply["flatExpBonus"] = gear.flatExp;
    reply["flatGoldBonus"] = gear.flatGold;
    reply["adjustedGearGoldBonusForStage"] = gear.adjustedGoldForStage;
}

}  // namespace

namespace local_backend {

Json GetRelics(LocalBackend::FunctionContext& context) {
    const MetaRow meta = LoadMeta(context.store(), context.accountId());
    return {{"wisdom", meta.wisdom},
            {"nuggets", meta.nuggets},
            {"nextRelicCost", NextReflectionCost(meta)},
            {"nextSalvageCost", static_cast<double>(META_RULES.salvageCost)},
            {"buySlotCost", NextSlotCost(meta)},
            {"relics", Owned(meta)},
            {"nextRelics", Offer(meta)},
            {"bonusData", BonusDataJson(meta)}};
}

// Fills the offer up to the player's number of choices with the first kinds in the rules' order
// that he neither owns nor has on offer.
void FillOffer(MetaRow& meta) {
    // Slots bought beyond the rules' limit add no choices: with 2 starting choices and a limit of
    // 3, a player with 4 slots on record would get 5 choices, not 6.
    const int choices = META_RULES.startingScrollChoices + std::min(meta.relicSlotsBought, META_RULES.maxScrollSlotsBought);
    for (const ScrollKind& kind : META_RULES.scrollKinds) {
        if (static_cast<int>(meta.offer.size()) >= choices) break;
        // Kinds already on offer are skipped and stay where they are, so the function can also
        // widen an open offer. When the kinds run out, the offer stays shorter than the number of
        // choices.
        if (!Find(meta, kind.type) && std::find(meta.offer.begin(), meta.offer.end(), kind.type) == meta.offer.end()) {
            meta.offer.push_back(kind.type);
        }
    }
}

Json RelicReflection(LocalBackend::FunctionContext& context) {
    MetaRow meta = LoadMeta(context.store(), context.accountId());
    const double cost = NextReflectionCost(meta);
    if (meta.nuggets < cost) throw BadRequest("RelicReflection: not enough nuggets");
    meta.nuggets -= cost;
    // FillOffer only adds, so an offer left in place would keep its old kinds and, if full, would
    // not change at all.
    meta.offer.clear();
    FillOffer(meta);
    SaveMeta(context.store(), context.accountId(), meta);
    return {{"remainingNuggets", meta.nuggets},
            {"nextRelicCost", NextReflectionCost(meta)},
            {"nextSalvageCost", static_cast<double>(META_RULES.salvageCost)},
            {"nextRelics", Offer(meta)}};
}

Json ScribeRelic(LocalBackend::FunctionContext& context) {
    MetaRow meta = LoadMeta(context.store(), context.accountId());
    // With 3 scrolls on offer the slot may be 0 to 2. The size is made signed before 1 is taken
    // off, because an unsigned 0 would wrap; the lower bound of 0 keeps the range valid for an
    // empty offer, which the next check then refuses.
    const auto slot = context.IntParameter("slotNumber", 0, std::max<std::int64_t>(0, static_cast<std::int64_t>(meta.offer.size()) - 1));
    if (meta.offer.empty()) throw BadRequest("ScribeRelic: nothing is on offer");
    const MetaRow::Scroll scroll{meta.offer[static_cast<std::size_t>(slot)], 1};
    meta.scrolls.push_back(scroll);
    // Taking one scroll gives up the others. A repeated call finds the offer empty and is refused,
    // so one reflection yields at most one scroll.
    meta.offer.clear();
    SaveMeta(context.store(), context.accountId(), meta);
    const Json bonus = BonusDataJson(meta);
    Json reply = {{"newRelicData", ScrollJson(scroll)}, {"bonusData", bonus}, {"nextRelicCost", NextReflectionCost(meta)}};
    AddFlat(reply, context);
    return reply;
}

Json UpgradeRelic(LocalBackend::FunctionContext& context) {
    MetaRow meta = LoadMeta(context.store(), context.accountId());
    const std::int64_t type = context.IntParameter("relicId", 0, std::numeric_limits<int>::max());
    const int levelUps = static_cast<int>(context.IntParameter("levelUps", 1, 100));
    // The level is raised through this pointer further down, which is sound as long as no scroll
    // is added or erased in between.
    MetaRow::Scroll* scroll = Find(meta, type);
    if (!scroll) throw BadRequest("UpgradeRelic: scroll " + std::to_string(type) + " is not owned");
    // The range check alone would let 37 pass, but prices exist just for steps of 1, 10 and 100.
    if (levelUps != 1 && levelUps != 10 && levelUps != 100) throw BadRequest("UpgradeRelic: levelUps must be 1, 10 or 100");
    const Json before = ScrollJson(*scroll);
    // The price comes from the scroll as it stands before the upgrade: 10 levels cost its
    // upgradeCostTen, read before the level changes.
    const double cost = Cost(before.at(levelUps == 1 ? "upgradeCost" : levelUps == 10 ? "upgradeCostTen" : "upgradeCostHundred"));
    if (std::isinf(cost)) throw BadRequest("UpgradeRelic: beyond the scroll's highest level");
    if (meta.nuggets < cost) throw BadRequest("UpgradeRelic: not enough nuggets");
    meta.nuggets -= cost;
    scroll->level += levelUps;
    // Built after the level is raised, so the client gets the new level together with the prices
    // that follow from it.
    const Json upgraded = ScrollJson(*scroll);
    SaveMeta(context.store(), context.accountId(), meta);
    const Json bonus = BonusDataJson(meta);
    Json reply = {{"remainingNuggets", meta.nuggets},
                  {"nextSalvageCost", static_cast<double>(META_RULES.salvageCost)},
                  {"newRelicData", upgraded},
                  {"bonusData", bonus}};
    AddFlat(reply, context);
    return reply;
}

// Charged once, at the server's price: a different expected price is refused with the price, a
// balance short of it is an error.
Json ApplyPurchase(LocalBackend::FunctionContext& context) {
    const std::string key = context.TextParameter("purchaseKey", 32);
    const std::int64_t expected = context.IntParameter("expectedCost", 0, std::numeric_limits<std::int32_t>::max());
    MetaRow meta = LoadMeta(context.store(), context.accountId());
    // The order is price, comparison, balance, effect, charge. The tokens and scrolls change in a
    // local copy that is saved at the end, so a purchase refused by an exception on the way costs
    // nothing.
    std::int64_t cost = 0;
    if (key == "relicSlot") {
        if (meta.relicSlotsBought >= META_RULES.maxScrollSlotsBought) throw BadRequest("ApplyPurchase: every slot is bought");
        cost = NextSlotCost(meta);
    } else if (key == "salvageRelic") {
        cost = META_RULES.salvageCost;
    } else if (key == "overcharge") {
        cost = META_RULES.overchargeCost;
    } else {
        throw BadRequest("ApplyPurchase: no purchase is named " + key);
    }
    // Nothing is saved here. The client learns the current price and can ask again with it.
    if (expected != cost) {
        return {{"success", false}, {"remainingMorvaneTokens", meta.morvaneTokens}, {"updatedCost", cost}};
    }
    if (meta.morvaneTokens < cost) throw BadRequest("ApplyPurchase: not enough Morvane Tokens");
    Json result;
    if (key == "relicSlot") {
        meta.relicSlotsBought += 1;
        // An open offer gains the new choice at once.
        if (!meta.offer.empty()) FillOffer(meta);
        // The slot count has already gone up, so buySlotCost is the price of the slot after this
        // one.
        result = {{"relicSlotsBought", meta.relicSlotsBought}, {"buySlotCost", NextSlotCost(meta)}, {"nextRelics", Offer(meta)}};
    } else if (key == "salvageRelic") {
        const std::int64_t type = context.ObjectParameter("metadata").IntParameter("relicId", 0, std::numeric_limits<int>::max());
        MetaRow::Scroll* scroll = Find(meta, type);
        if (!scroll) throw BadRequest("ApplyPurchase: scroll " + std::to_string(type) + " is not owned");
        // This must come before the scroll is erased: kills made while its bonus still counted may
        // be reported later, as with a meditation.
        local_backend::KeepGoldLimitsForReport(context.store(), context.accountId());
        meta.nuggets += ScrollJson(*scroll).at("salvageNuggets").get<double>();
        // The distance from the start of the array is the scroll's index, 2 for the third one. Its
        // salvage value is read first, because after the erase the pointer no longer stands for
        // this scroll.
        meta.scrolls.erase(meta.scrolls.begin() + (scroll - meta.scrolls.data()));
        const Json bonus = BonusDataJson(meta);
        result = {{"remainingNuggets", meta.nuggets}, {"nextRelicCost", NextReflectionCost(meta)}, {"bonusData", bonus}};
        AddFlat(result, context);
    } else {
        // The bestiary's bonuses count overchargeFactor times until the end time the record names.
        local_backend::GrowthRow growth = local_backend::LoadGrowth(context.store(), context.accountId());
        // The end time is in milliseconds, so the rules' seconds are multiplied by 1000: 60
        // seconds would add 60000 to the current time.
        const double end = static_cast<double>(local_backend::ServerNowMs()) + META_RULES.overchargeSeconds * 1000;
        growth.record["overchargeEndTime"] = end;
        local_backend::SaveGrowth(context.store(), context.accountId(), growth);
        result = {{"overchargeSeconds", META_RULES.overchargeSeconds}};
    }
    // The charge waits until the chosen branch has gone through. For a slot or a salvage, the one
    // save below stores the charge and its effect together.
    meta.morvaneTokens -= cost;
    SaveMeta(context.store(), context.accountId(), meta);
    return {{"success", true}, {"remainingMorvaneTokens", meta.morvaneTokens}, {"metadata", result}};
}

}  // namespace local_backend
}  // namespace platform
