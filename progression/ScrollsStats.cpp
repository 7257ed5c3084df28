// The scrolls screen's stats page: the player's standing figures and how the experience, gold and
// unrealised-wisdom factors and drops are made up, rebuilt from the current values at each press.
#include <cmath>
#include <cstdio>

#include "combat/CombatScreen.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "kit/Extensions.h"
#include "kit/SaveFile.h"
#include "progression/AchievementHelper.h"
#include "progression/AdHolder.h"
#include "progression/BeastmasterHelper.h"
#include "progression/ScrollsScreen.h"
#include "server/CloudHelper.h"
#include "shell/Game.h"

namespace {

using Row = ScrollsScreen::StatRow;
using Kind = Row::Kind;

// The overloads pick the formatter by argument type. An argument must match one of them clearly:
// an unsigned size, for instance, converts equally well to double and int, so the call would be
// ambiguous.
std::string Display(double v) { return Extensions::ToStringKzr(v); }
std::string Display(int v) { return Extensions::ToStringKzr(v); }
std::string Display(const BigNumber& v) { return v.ToStringKzr(); }
std::string Power(const engine::Decimal& v) { return Extensions::ToStringPower(v); }

// A float as its shortest text ("1.5", "2").
std::string FloatText(float v) {
    // With %g's default of six significant digits, even a signed value with an exponent, such as
    // -1.17549e-38, fits easily in 32 characters.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
    return buffer;
}

// A scroll bonus factor: its display when above 0, else "1".
std::string ScrollFactor(const BigNumber& factor) { return factor > BigNumber(0) ? factor.ToStringKzr() : "1"; }

// Collects the page as plain data in call order, which is also the display order. Nothing here
// touches the scene; AddStatRow later turns each entry into an object.
struct Rows {
    std::vector<Row> rows;
    void Heading(std::string text) { rows.push_back({Kind::HEADING, std::move(text), ""}); }
    void Stat(std::string name, std::string value) { rows.push_back({Kind::STAT, std::move(name), std::move(value)}); }
    void PowerStat(std::string name, std::string value) {
        rows.push_back({Kind::POWER, std::move(name), std::move(value)});
    }
    void Description(std::string text) { rows.push_back({Kind::DESCRIPTION, std::move(text), ""}); }
    // Spacing is an ordinary STAT row with empty texts, so a gap is as high as a stat row and
    // needs no template of its own.
    void Blank() { Stat("", ""); }
    void Divider() { rows.push_back({Kind::DIVIDER, "", ""}); }
};

// Rounds up, so 61 seconds count as 2 minutes. The argument must be on the same clock as
// realtimeSinceStartup; the caller filters out a zero time, which would otherwise yield the whole
// time since startup.
int MinutesSince(float realTime) {
    return static_cast<int>(std::ceil((engine::Time::realtimeSinceStartup() - static_cast<double>(realTime)) / 60));
}

}  // namespace

// Up to and including 240 the minutes are shown as they are; above that the division drops the
// remainder, so 241 and 299 both read "4 hours" and 300 reads "5 hours".
std::string ScrollsScreen::MinutesToTimeString(int minutes) {
    if (minutes <= 240) return std::to_string(minutes) + " mins";
    return std::to_string(minutes / 60) + " hours";
}

// The first 50 kills count in full. Each kill above 50 is weighted by 0.69 once per doubling of (k
// + 50) / 50: at 150 kills that ratio is 4, two doublings, so the result is 50 + 100 * 0.69^2,
// about 97.6. At 50 the excess is zero, so the two branches meet without a jump.
double ScrollsScreen::EffectiveBossKills(int bossKills) {
    if (bossKills <= 50) return bossKills;
    // Converted before the arithmetic so that (k + 50) / 50 below is not an integer division,
    // which would make the curve move in steps.
    const double k = bossKills;
    // The decay is a single-precision constant.
    const double decay = static_cast<double>(0.69f);
    return 50 + (k - 50) * std::pow(decay, std::log2((k + 50) / 50));
}

// Reads the live objects once and lists every row in display order. The totals x, g and w are
// taken at the top and reused, so the glance section and the "=" rows further down agree. The
// bestiary, tracker and combat screen may each be absent; their rows then fall back to neutral
// values.
std::vector<ScrollsScreen::StatRow> ScrollsScreen::BuildStatRows() {
    Rows r;
    const Player* player = Player::instance;
    // Without a player there is nothing to show, and the empty list leaves the page blank.
    if (!player) return r.rows;
    const Player& p = *player;
    const double x = p.GetTotalExpMulti();
    const BigNumber g(p.GetBaseGoldMulti());
    const double w = p.GetTotalUnrealisedWisdomMulti(false);
    const BeastmasterHelper* bestiary = BeastmasterHelper::instance;
    const AchievementHelper* tracker = AchievementHelper::instance;
    const CombatScreen* combat = CombatScreen::instance;
    const double now = engine::Time::realtimeSinceStartup();
    using BT = BeastmasterHelper::BonusType;
    // A missing bestiary gives "1", the factor that changes nothing, because these rows are read
    // as parts of a product.
    const auto bestiaryMulti = [bestiary](BT type) {
        return bestiary ? bestiary->GetMultiplier(type, 0).ToStringKzr() : std::string("1");
    };
    const auto completed = [bestiary](BT type, bool filter) {
        return Display(bestiary ? bestiary->GetEntriesCompleted(type, filter) : 0);
    };

    r.Heading("AT A GLANCE");
    r.Stat("XP Multi", Display(x));
    r.Stat("Gold Multi", Display(g));
    r.Stat("Wisdom Multi", Display(w));
    r.Blank();
    r.Divider();

    r.Heading("General Stats");
    r.PowerStat("Base Power", Power(p.basePowerLevel));
    r.Stat("Special Power Gains", Display(p.revivance.bonus));
    // Level 1 is the starting point, so a level 1 player shows 0 gains.
    r.Stat("Total Power Gains", Display(p.level - 1));
    r.Stat("Current XP", Display(p.exp));
    r.Stat("XP Required", Display(p.expRequired));
    r.Stat("Original XP Req.",
           Display(Extensions::Round(p.revivance.meta.expRequired * AdHolder::EXP_MULTI.ToDouble(), 2)));
    r.Blank();
    r.Stat("Tomes of Experience", Display(p.expBooksBought));
    r.Stat("Tomes of Wisdom", Display(p.wisBooksBought));
    r.Stat("Collectibles Bought", Display(p.collections ? p.collections->purchased : 0));
    r.Blank();
    r.PowerStat("Base Power Record", Power(p.highestBasePower));
    r.Stat("PP Record", Display(p.planetPatrolRecord));
    r.Stat("Days Active", Display(p.daysActive));
    r.Stat("Meditations", Display(p.prestiges));
    r.Stat("Boss Kills", Display(p.bossKills));
    r.Stat("Boss Kills Effective", Display(EffectiveBossKills(p.bossKills)));
    r.Stat("Revivances Used", Display(p.revivance.used));
    r.PowerStat("Previous Revivance Power", Power(p.revivance.last));
    r.Stat("Power Naps Used", Display(p.powerNaps));
    // A player who never napped has no time since his last nap.
    r.Stat("Since Power Nap", p.lastPowerNapTime > 0 ? MinutesToTimeString(MinutesSince(p.lastPowerNapTime)) : "-");
    r.Description("Power Naps, Boss Kills and Revivances reset on meditation.");
    r.Stat("Items Looted", Display(tracker ? tracker->ItemsLooted() : 0));
    r.Stat("Items Sold", Display(tracker ? tracker->ItemsSold() : 0));
    r.Stat("Total Kills", Display(tracker ? tracker->EnemyKills() : 0));
    // The cast selects the int overload of Display; the container's size type would not resolve to
    // one.
    r.Stat("Total Achievements", Display(static_cast<int>(p.achievements.attained.size())));
    r.Stat("Seconds Spent Puffing", Extensions::ToStringKzr(tracker ? tracker->TimeSpentPuffing() : 0.0f));
    r.Blank();
    // The empty value makes this row a caption for the four counts below it.
    r.Stat("Beastmaster Entries", "");
    r.Stat("XP Completed", completed(BT::EXP, true));
    r.Stat("Gold Completed", completed(BT::GOLD, true));
    r.Stat("Wisdom Completed", completed(BT::WISDOM, true));
    r.Stat("Total Completed", completed(BT::EXP, false));
    r.Blank();
    r.Stat("Avail. MT Drops", Display(p.morvaneTokenDropsRemaining));
    r.Stat("Avail. MT Ad Rewards", Display(p.morvaneTokenAdRewardsRemaining));
    r.Description("Total MT ad rewards you can watch. Resets on daily reward.");
    r.Blank();
    r.Stat("Gameplay Time", MinutesToTimeString(SaveFile::GetMinutesPlayed()));
    r.Stat("Since Med. (Active)", MinutesToTimeString(tracker ? tracker->GetActiveMinutesThisMeditation() : 0));
    // Without a tracker this is 0 and the row reads "0 mins". The longest time shown is 60000
    // minutes, as "1000 hours"; from 60001 on the row shows a dash.
    const int sinceMeditation = tracker ? tracker->GetMinutesThisMeditation() : 0;
    r.Stat("Since Med. (Real)", sinceMeditation >= 60001 ? "-" : MinutesToTimeString(sinceMeditation));
    r.Blank();
    r.Divider();

    r.Heading("XP Multipliers");
    // This section lists the factors one by one, but its "=" row shows the player's own total, not
    // a product computed here. A factor added to GetTotalExpMulti needs a row here too, or the
    // list will no longer explain the total.
    r.Stat("Ad Bonus", AdHolder::EXP_MULTI.ToString());
    // The boost counts while its end time is still ahead of now on the real-time clock; once it
    // has passed, the row falls back to the neutral "1".
    r.Stat("x Neuropills", static_cast<double>(p.neuroPillEndTime) > now ? FloatText(Player::NEURO_PILL_MODIFIER) : "1");
    r.Stat("x Erble Supplement", static_cast<double>(p.xpUpEndTime) > now ? "2" : "1");
    r.Stat("x Tomes", Display(p.GetSkillBookMulti(p.expBooksBought)));
    r.Stat("x Scrolls", ScrollFactor(p.bonusData.expPercent));
    r.Stat("x Beastmaster 5000", bestiaryMulti(BT::EXP));
    r.Stat("x Collections", Display(p.GetCollectionsExpMulti()));
    r.Stat("x AP", Display(static_cast<double>(p.GetAchievementMultiplier(p.achievements.expPoints))));
    r.Stat("=", Display(x));
    r.Blank();

    r.Heading("XP Tick Calculation");
    const double tick = p.gymMeta.expTick;
    r.Stat("Training Tick", Display(tick));
    r.Stat("+ Gear Bonus", Display(p.expFlatBonus));
    r.Stat("=", Display(p.GetTotalFlatExpBonus() + tick));
    r.Stat("x XP Multi", Display(x));
    // The flat bonus joins the tick before the multiplier applies: a tick of 10, a bonus of 5 and
    // a multiplier of 3 give 45, not 35.
    r.Stat("=", Display(x * (p.GetTotalFlatExpBonus() + tick)));
    r.Description(
        "A training tick corresponds very roughly to a unit of time spent training. Depending on the frequency with "
        "which a given training type gives exp, you may receive multiple partial ticks, full tick, or even multiplied "
        "ticks. Flat XP bonuses (eg from gear) are added to the full tick before it is divided or multiplied.");
    r.Divider();

    r.Heading("Gold Multipliers");
    r.Stat("Ad Bonus", FloatText(AdHolder::GOLD_MULTI));
    r.Stat("x Scrolls", ScrollFactor(p.bonusData.goldPercent));
    r.Stat("x Beastmaster 5000", bestiaryMulti(BT::GOLD));
    r.Stat("x Collections", Display(p.GetCollectionsGoldMulti()));
    r.Stat("x AP", Display(static_cast<double>(p.GetAchievementMultiplier(p.achievements.goldPoints))));
    r.Stat("=", Display(g));
    r.Blank();

    r.Heading("Gold Drop Calculation");
    // Without a combat screen the gold level is taken as 1, so the sums below still have a stage
    // drop to work from.
    const BigNumber goldLevel = combat ? combat->GetCurrentGoldLevel() : BigNumber(1);
    const BigNumber flat = goldLevel + p.GetTotalFlatGoldBonus(true);
    r.Stat("Stage Drop", Display(goldLevel));
    r.Stat("+ Gear Bonus*", Display(BigNumber(CloudHelper::adjustedGearGoldBonusForStage)));
    r.Stat("=", Display(flat));
    r.Stat("x Gold Multi", Display(g));
    r.Stat("=", Display(flat * g));
    r.Blank();
    r.Stat("x Enemy", ScrollFactor(p.bonusData.enemyGoldPercent));
    // The enemy and boss results come from CombatScreen's own calculation, given the gold level
    // rather than the subtotal above. An ordinary enemy passes a multiplier of 1 and false, a boss
    // BOSS_GOLD_MULTI and true.
    r.Stat("= ", Display(CombatScreen::CalculateGoldDropBasedOnGoldLevel(goldLevel, BigNumber(1), false)));
    r.Blank();
    r.Stat("x Boss", ScrollFactor(p.bonusData.bossGoldPercent));
    r.Stat("x Standard Boss Multi", Display(CombatScreen::BOSS_GOLD_MULTI));
    r.Stat("= ", Display(CombatScreen::CalculateGoldDropBasedOnGoldLevel(goldLevel, CombatScreen::BOSS_GOLD_MULTI, true)));
    r.Description(
        "*Gear Bonus may be reduced if gear from a later stage is used on an earlier stage. Eg a ROYAL from Stage 3, "
        "worn on Stage 2, would be nerfed to its Stage 2 equivalent bonus.");
    r.Divider();

    r.Heading("Unrealised Wisdom Multipliers");
    r.Stat("Tomes", Display(p.GetSkillBookMulti(p.wisBooksBought)));
    r.Stat("x Scrolls", ScrollFactor(p.bonusData.nuggetsPercent));
    r.Stat("x Beastmaster 5000", bestiaryMulti(BT::WISDOM));
    r.Stat("x AP", Display(static_cast<double>(p.GetAchievementMultiplier(p.achievements.unrealisedWisdomPoints))));
    r.Stat("=", Display(w));
    r.Blank();

    r.Heading("Unrealised Wisdom Drop Calculation");
    const bool rainbow = combat && combat->IsRainbowBossStage();
    // The drop stays 0 when there is no combat screen or no stage, which also avoids reading
    // through a null stage.
    const double drop = combat && combat->stage && !rainbow ? combat->stage->unrealisedWisdomDrop : 0;
    r.Stat("Stage Drop", rainbow ? "???" : Display(drop));
    r.Stat("x Wisdom Multi", Display(w));
    // The flat bonus is added first and the product is rounded down last: a multiplier of 1.5, a
    // drop of 3 and a flat bonus of 2 give 7.5, shown as 7.
    r.Stat("=", rainbow ? "???" : Display(std::floor(w * (drop + p.bonusData.nuggetsFlat))));
    r.Blank();
    r.Blank();
    return r.rows;
}

// Turns one row into a scene object under the list by copying the template for its kind. A
// template or copy that is missing skips the row without stopping the rest.
void ScrollsScreen::AddStatRow(const StatRow& row) {
    engine::Transform* list = statsScrollViewContents ? &statsScrollViewContents->transform() : nullptr;
    // Each copy is switched on whatever state its template was in, and its local scale is set to 1
    // so that it does not keep another scale from the template or from being parented.
    const auto place = [](engine::Object& o) {
        o.SetActive(true);
        o.transform().SetLocalScale({1, 1, 1});
    };
    switch (row.kind) {
        case Kind::HEADING:
        case Kind::DESCRIPTION: {
            // Both templates produce a Text directly, so only the row's name is used and its value
            // is ignored.
            const auto& t = row.kind == Kind::HEADING ? statsHeadingTemplate : statsDescriptionTemplate;
            if (engine::Text* text = t.Instantiate(scene(), list)) {
                place(text->object());
                text->text = row.name;
            }
            return;
        }
        case Kind::DIVIDER:
            if (statsDividerTemplate) {
                if (engine::Object* o = statsDividerTemplate(scene(), list)) place(*o);
            }
            return;
        case Kind::STAT:
        case Kind::POWER: {
            // The two kinds differ only in their template; the texts are filled in the same way
            // below.
            const engine::Template& t = row.kind == Kind::POWER ? statsPowerRowTemplate : statsRowTemplate;
            if (!t) return;
            engine::Object* o = t(scene(), list);
            if (!o) return;
            place(*o);
            // Gives null when the child does not exist or has no Text, so a row template with
            // fewer parts still appears, without that text.
            const auto childText = [o](int i) -> engine::Text* {
                if (o->transform().childCount() <= i) return nullptr;
                return o->transform().GetChild(i)->object().GetComponent<engine::Text>();
            };
            if (engine::Text* name = childText(0)) name->text = row.name;
            if (engine::Text* value = childText(1)) value->text = row.value;
            return;
        }
    }
}

void ScrollsScreen::ShowStatsScreen() {
    if (statsDisplay) statsDisplay->SetActive(true);
    // The old rows must go before new ones are added, or each press would append another full set.
    // Everything under the list is removed, so nothing permanent can be kept there.
    if (statsScrollViewContents) Game::DestroyChildren(statsScrollViewContents->transform());
    for (const StatRow& row : BuildStatRows()) AddStatRow(row);
}
