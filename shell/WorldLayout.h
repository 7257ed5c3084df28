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

// The gym hall, left to right: x from the hall's origin, where the gym door brings the player.
// The master stands right of every exercise, facing the player who trains to his left: he counts
// as in sight while he is not off the view's left edge (GymSensei::IsRendered), so from the bag
// and the trough he is, and he stands within 150 of the arrival, where the welcome counts as
// heard. The zones that offer A, B and X never overlap.
namespace gym_hall {
constexpr float EXIT_X = -110;        // zone 24 wide
constexpr float ARRIVAL_X = 0;
constexpr float SPOT_X = 40;          // zone 30 wide: the mat
constexpr float WEIGHT_X = SPOT_X + 25;
constexpr float BAG_X = 90;           // the boxing area around it is 60 wide
constexpr float TROUGH_X = 115;       // zone 30 wide
constexpr float MASTER_X = 148;       // zone MASTER_ZONE wide
constexpr float MASTER_ZONE = 36;
constexpr float FLOOR_Y = -FEET_BELOW;
}  // namespace gym_hall

// The dream: its stage runs right from the combat spawn point, the fighter on its road. Heights
// are the world's y; the pieces that go with the fighter are placed by x from him, and their
// heights and sizes are read here by the dream's builder and its code alike.
namespace dream {
// The fighter's middle where the stage starts him; the figures on the road with him (the villain,
// the barrier behind him, the tears, the bag) stand at the same height.
constexpr float START_Y = 121.4f;
constexpr float FIGURE_Y = START_Y;
// The sphere rows: on the road, a little under the fighter's middle, and in the sky above it up
// to its top; the hint sphere floats between.
constexpr float ROAD_Y = 118.1f;
constexpr float TOP_SKY_Y = 172.3f;
constexpr float HINT_SPHERE_Y = 155.55f;
// A row lies this far ahead of the fighter, its spheres this far apart; the next one is laid when
// he has walked as far again.
constexpr float SPAWN_DISTANCE = 125;
constexpr float SPHERE_DISTANCE = 10;
// A sphere is taken while it is within these of the fighter's middle: his body's half width and
// half height.
constexpr float PICKUP_HALF_WIDTH = 8;
constexpr float PICKUP_HALF_HEIGHT = 24;
// The talking heads and the burning farm hang above the road; the space dust higher still.
constexpr float HEAD_Y = 150;
constexpr float FARM_Y = 150;
constexpr float DUST_Y = 170;
// The farm's first showing stands this far ahead of the fighter.
constexpr float FARM_AHEAD = 324;

// The pieces' sizes.
constexpr engine::Vec2 SPHERE_SIZE{5, 5};
constexpr engine::Vec2 FIGURE_SIZE{22, 50};
constexpr engine::Vec2 FARM_SIZE{160, 80};
constexpr engine::Vec2 BARRIER_SIZE{4, 200};
constexpr engine::Vec2 TEARS_SIZE{10, 4};
constexpr engine::Vec2 HEAD_SIZE{20, 20};
constexpr engine::Vec2 FRONT_HEAD_SIZE{40, 40};
constexpr engine::Vec2 BAG_SIZE{10, 26};
// The sensei's ghost stands this far right of the bag.
constexpr float GHOST_FROM_BAG = 30;
}  // namespace dream

}  // namespace world_layout
