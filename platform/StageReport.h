#pragma once
// What one stage report (the server function "StageProgress") may carry: the combat screen sends
// it by these rules and the server checks it by the same ones.
//
// - A report carries the gold of the kills it reports and of nothing else: each kill's drop and,
//   for an enemy punched while off guard, that punch's bonus. The bonus's coins fall at the punch,
//   but the bonus is booked with the kill of the enemy it belongs to; an enemy never beaten (the
//   stage started over first) leaves its bonus unclaimed.
// - "enemiesKilledSoFar" counts the kills of this attempt at the stage. A count below the last one
//   reported begins a new attempt; the kills of an attempt take time from its beginning, which
//   the server takes to be no earlier than the last report it counted.
// - The gold of a kill is worked out with the gold bonuses the player held when he made it: the
//   server counts those held at any moment since its last report.
// - A report the server refuses is dropped whole: its gold is never sent again and the player's
//   gold follows the server's. A report no answer came for is sent again, unchanged.

namespace platform::stage_report {

// A boss drops this many times an enemy's gold (the enemy's multiplier).
inline constexpr double BOSS_GOLD_FACTOR = 10;
// An ordinary enemy's multiplier is drawn between these, in tenths.
inline constexpr double MIN_ENEMY_GOLD_FACTOR = 0.8;
inline constexpr double MAX_ENEMY_GOLD_FACTOR = 1.2;
// An enemy punched while off guard drops this share of its kill's gold once more.
inline constexpr double SUCKER_PUNCH_GOLD_SHARE = 1.6;

}  // namespace platform::stage_report
