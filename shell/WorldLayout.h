#pragma once
// Where the places stand in the world, and where the hall hub's objects stand in it. The stages
// and the dream run right from the combat spawn point at their own ground heights (about 100 to
// 125 up); the opening street stands far to their left (it is lifted to the fighter's height when
// it plays); every other place stands far below them, apart from the others, so that nothing of
// one place shows in another's view (120 high, 213 wide) and no zone, exit or camera stop of one
// reaches a player in another. Every builder and every piece of code that needs one of these
// spots reads it here.
#include "engine/Math.h"

namespace world_layout {

// The places off the stages stand far below them, each on a floor of its own 400 lower than the
// last: an exit or a camera stop counts a player only within 30 of its height, so one of the hall
// never takes a player who stands in a gym to its right. A fighter stands with his middle at a
// floor's height, his feet FEET_BELOW under it.
constexpr float FEET_BELOW = 24;
constexpr float FLOOR_SPACING = 400;
constexpr float HUB_Y = -1000;

// Each place's origin.
constexpr engine::Vec3 HUB{300, HUB_Y, 0};
constexpr engine::Vec3 GYM_HALL{1300, HUB_Y - FLOOR_SPACING, 0};
constexpr engine::Vec3 BEACH_GYM{2300, HUB_Y - 2 * FLOOR_SPACING, 0};
constexpr engine::Vec3 SNOW_GYM{3300, HUB_Y - 3 * FLOOR_SPACING, 0};
constexpr engine::Vec3 TOMATO_FIELDS_GYM{4300, HUB_Y - 4 * FLOOR_SPACING, 0};
constexpr engine::Vec3 CAVE_GYM{5300, HUB_Y - 5 * FLOOR_SPACING, 0};

// The hall hub, left to right: x from the hub's origin. Objects that offer A, B and X have zones
// that never overlap, so one press never reaches two of them. The hall sensei's first spot is his
// own (HallSensei::INTRO_START_X, in the world: hub x 105).
namespace hub {
constexpr float ACHIEVEMENT_MACHINE_X = -250;  // zone 40 wide
constexpr float RIRA_X = -190;                 // zone 40 wide
constexpr float DEVELOPER_X = -130;            // zone 40 wide
constexpr float CAT_X = -105;
constexpr float RUG_X = -72;                   // zone 40 wide
constexpr float TRASH_CAN_X = -36;             // zone 24 wide
constexpr float TANK_X = 0;                    // zone 30 wide
constexpr float HEAD_X = 30;
constexpr float HEAD_Y = 62;
constexpr float GYM_DOOR_X = 60;               // zone 24 wide
// Where a fighter who walks out of a stage to the hall arrives: right of the gym door.
constexpr float ARRIVAL_X = 90;
constexpr float SENSEI_X = 150;                // zone 30 wide
constexpr float MASTERS_X = 200;               // four of them, zones 30 wide
constexpr float MASTER_SPACING = 40;
// The way out to the stages, past the last master: the camera stops here and a fighter who walks
// on past it leaves.
constexpr float EXIT_TO_COMBAT_X = 370;
constexpr float FLOOR_Y = -FEET_BELOW;
}  // namespace hub

}  // namespace world_layout
