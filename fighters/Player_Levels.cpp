// Experience, levels and power growth: training ticks become experience, experience becomes
// levels on the normal track, the revivance track follows it a fixed number of rows ahead, and
// the base power grows by the revivance track's gain. The level table is never stored: LevelUp
// computes each next row from the current one, the server holds the current rows and its record
// overwrites whatever is predicted here.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "engine/Log.h"
#include "fighters/FighterWorld.h"
#include "fighters/Player.h"
#include "kit/Extensions.h"
#include "shell/Menu.h"

namespace {

using engine::Decimal;

Decimal Dec(const char* text) { return Decimal::Parse(text); }

Decimal Round2(const Decimal& d) { return Extensions::Round(d, 2); }

struct IncrementRow {
    Decimal atLeast;
    Decimal increment;
};

// By the old base power, the first row from the top whose threshold it reaches; below the last
// the increment is a share of the base power.
const std::array<IncrementRow, 32>& IncrementTable() {
    static const std::array<IncrementRow, 32> table{{
        {Decimal(1'000'000'000'000LL), Decimal(2'500'000'000LL)},
        {Decimal(500'000'000'000LL), Decimal(1'000'000'000LL)},
        {Decimal(240'000'000'000LL), Decimal(480'000'000LL)},
        {Decimal(120'000'000'000LL), Decimal(240'000'000LL)},
        {Decimal(60'000'000'000LL), Decimal(120'000'000LL)},
        {Decimal(30'000'000'000LL), Decimal(60'000'000LL)},
        {Decimal(10'000'000'000LL), Decimal(16'000'000LL)},
        {Decimal(5'000'000'000LL), Decimal(8'000'000LL)},
        {Decimal(2'400'000'000LL), Decimal(4'000'000LL)},
        {Decimal(1'200'000'000LL), Decimal(2'000'000LL)},
        {Decimal(500'000'000LL), Decimal(750'000LL)},
        {Decimal(200'000'000LL), Decimal(340'000LL)},
        {Decimal(100'000'000LL), Decimal(180'000LL)},
        {Decimal(40'000'000LL), Decimal(60'000LL)},
        {Decimal(20'000'000LL), Decimal(32'000LL)},
        {Decimal(10'000'000LL), Decimal(16'000LL)},
        {Decimal(5'000'000LL), Decimal(8'000LL)},
        {Decimal(2'000'000LL), Decimal(4'000LL)},
        {Decimal(1'000'000LL), Decimal(2'000LL)},
        {Decimal(500'000LL), Decimal(800LL)},
        {Decimal(240'000LL), Decimal(360LL)},
        {Decimal(120'000LL), Decimal(180LL)},
        {Decimal(32'000LL), Decimal(60LL)},
        {Decimal(16'000LL), Decimal(25LL)},
        {Decimal(8'000LL), Decimal(12LL)},
        {Decimal(4'000LL), Decimal(5LL)},
        {Decimal(2'000LL), Decimal(2LL)},
        {Decimal(500LL), Decimal(1LL)},
        {Decimal(160LL), Dec("0.5")},
        {Decimal(50LL), Dec("0.25")},
        {Decimal(20LL), Dec("0.16")},
        {Decimal(8LL), Dec("0.08")},
    }};
    return table;
}

struct FactorRow {
    Decimal below;
    double factor;
};

// By the old base power, the first row whose bound it is below; from 700,000 up the last factor.
const std::array<FactorRow, 17>& FactorTable() {
    static const std::array<FactorRow, 17> table{{
        {Decimal(3), 1.037},        {Dec("4.9"), 1.048},        {Dec("8.1"), 1.042},     {Decimal(12), 1.024},
        {Decimal(21), 1.018},       {Decimal(30), 1.053},       {Decimal(37), 1.0075},   {Decimal(45), 1.006},
        {Decimal(70), 1.022},       {Decimal(160), 1.012},      {Decimal(200), 1.016},   {Decimal(320), 1.0134},
        {Decimal(105'000), 1.011},  {Decimal(225'000), 1.015},  {Decimal(360'000), 1.019}, {Decimal(500'000), 1.023},
        {Decimal(700'000), 1.028},
    }};
    return table;
}
constexpr double TOP_FACTOR = 1.038;

Decimal IncrementFor(const Decimal& basePower) {
    for (const IncrementRow& row : IncrementTable()) {
        if (basePower >= row.atLeast) return row.increment;
    }
    return basePower * (Player::POWER_INCREASE_FACTOR - Decimal(1));
}

double FactorFor(const Decimal& basePower) {
    for (const FactorRow& row : FactorTable()) {
        if (basePower < row.below) return row.factor;
    }
    return TOP_FACTOR;
}

// "Approximately" in single precision, with 8 x the smallest positive single as the absolute floor.
bool NearlyEqual(float a, float b) {
    const float floor = std::numeric_limits<float>::denorm_min() * 8;
    return std::fabs(b - a) < std::max(0.000001f * std::max(std::fabs(a), std::fabs(b)), floor);
}

// The base power lands on the next whole multiple of the increment when it lies just past one.
Decimal Snapped(const Decimal& basePower, Decimal increment) {
    // A base power of 0 has no increment to snap to.
    if (increment.IsZero()) return increment;
    const double ratio = Extensions::Round((basePower / increment).ToDouble(), 5);
    const double frac = ratio - std::floor(ratio);
    if (frac > 0 && frac < 0.35 && !NearlyEqual(0.33f, static_cast<float>(frac)) &&
        Extensions::Round(frac, 2) != 0.33) {
        increment = Round2(increment - Round2(Decimal(frac) * increment));
    }
    return increment;
}

}  // namespace

Player::LevelMeta Player::LevelUp(LevelMeta meta) {
    const Decimal increment = Snapped(meta.basePower, IncrementFor(meta.basePower));
    LevelMeta next;
    next.level = meta.level + 1;
    next.basePower = Round2(meta.basePower + increment);
    next.expRequired = Extensions::Floor(FactorFor(meta.basePower) * meta.expRequired, 2);
    return next;
}

void Player::AddTrainingTicks(const engine::Decimal& ticks) { AddExp(CalculateExp(ticks)); }

double Player::CalculateExp(const engine::Decimal& tickFactor) const {
    return (gymMeta.expTick + GetTotalFlatExpBonus()) * tickFactor.ToDouble() * GetTotalExpMulti();
}

engine::Decimal Player::GetMaxPowerExcludingSoulFist() const {
    return FighterWorld::current ? FighterWorld::current->PlayerMaxPowerExcludingSoulFist() : basePowerLevel;
}

void Player::CheckLevelUp() {
    // A requirement of 0 (a record not yet filled, or a server row) would be met for ever: the
    // next row's requirement is a factor of 0 again.
    if (!(expRequired > 0)) {
        engine::Log::Warning("Player: No level-up while the experience required is " + std::to_string(expRequired));
        return;
    }
    LevelMeta normal = levelMeta;
    LevelMeta ahead = revivance.meta;
    const LevelMeta aheadBefore = ahead;

    int steps = 0;
    while (exp >= expRequired && steps < MAX_LEVEL_UPS_PER_CHECK) {
        normal = LevelUp(normal);
        exp = Extensions::Round(exp - expRequired, 2);
        expRequired = Extensions::Round(normal.expRequired * AD_EXP_MULTI, 2);
        if (bonusData.expRequiredPercent > 0) {
            expRequired = Extensions::Round(
                expRequired - expRequired * static_cast<double>(bonusData.expRequiredPercent) / 100, 2);
        }
        ++steps;
        if (!(expRequired > 0)) {
            engine::Log::Warning("Player: The level table's requirement came to " + std::to_string(expRequired) +
                                 " at level " + std::to_string(normal.level) + "; further levels wait for the server");
            break;
        }
    }
    if (steps == MAX_LEVEL_UPS_PER_CHECK && exp >= expRequired) {
        engine::Log::Warning("Player: Stopped after " + std::to_string(steps) +
                             " level-ups in one check; the rest waits for the next gain");
    }
    for (int i = 0; ahead.level < normal.level + revivance.bonus && i < MAX_LEVEL_UPS_PER_CHECK; ++i) {
        ahead = LevelUp(ahead);
    }

    // Both rows are kept whatever happens next, so they always match the experience just spent.
    levelMeta = normal;
    revivance.meta = ahead;
    if (ahead.level <= level) return;

    level = ahead.level;
    const Decimal gain = ahead.basePower - aheadBefore.basePower;
    // A player powered up to full stays full; one in a lower form keeps the distance.
    const bool atMax = powerLevel == GetMaxPowerExcludingSoulFist();
    basePowerLevel = Round2(basePowerLevel + gain);
    powerLevel = atMax ? GetMaxPowerExcludingSoulFist() : Round2(powerLevel + gain);
    ShowFloatingPowerGain(gain);
}

void Player::ShowFloatingPowerGain(const engine::Decimal& powerGain) {
    if (engine::Text* t = MakeGainText(powerIncreaseTextTemplate, 0)) {
        t->text = "+" + Extensions::ToStringKzr(powerGain) + " POWER";
    }
}

void Player::DoRevivancePowerGain(const engine::Decimal& powerGain) {
    ++revivanceGainsShown;
    Menu::CloseMenu();
    Flash(0.2f);
    SpawnDustBlowRing();
    if (engine::Text* t = MakeGainText(revivanceTextTemplate, 0)) {
        t->text = "+" + Extensions::ToStringKzr(powerGain) + " POWER";
    }
}
