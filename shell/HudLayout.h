#pragma once
// Where the pieces of the game screen stand, in UI units from the middle of the 1280x720 screen
// (x to the right, y up): one table that every place putting something over the game reads, so
// that nothing covers a gauge or a button. The window shows the screen at the largest size that
// keeps its shape, so the table holds at every window size.
//
//   top row      the fighter's gauges (left corner), CHAT, the rank, the gym's lesson progress,
//                MENU (right corner)
//   below it     the notices that come and go: the achievement banner in the middle, the chat's
//                line previews under CHAT, the bonus offer and the stage's title on the right
//   left column  under the gauges: the stage's enemy count, the dream's sphere panel
//   bottom       the D-pad and the A B X buttons in the corners, the gym's and the pickups' own
//                buttons and banners between them
#include "engine/Math.h"

namespace hudlayout {

struct Spot {
    engine::Vec2 position;  // the middle
    engine::Vec2 size;
    constexpr float Left() const { return position.x - size.x / 2; }
    constexpr float Right() const { return position.x + size.x / 2; }
    constexpr float Bottom() const { return position.y - size.y / 2; }
    constexpr float Top() const { return position.y + size.y / 2; }
};

// --- The top row.
// The four gauges, drawn in the world through the camera (the HUD's place hangs them there).
inline constexpr Spot GAUGES{{-450, 261}, {300, 126}};
inline constexpr Spot CHAT_BUTTON{{-200, 310}, {160, 50}};
inline constexpr Spot RANK_BUTTON{{-30, 310}, {160, 50}};
inline constexpr Spot LESSON_PROGRESS{{270, 310}, {240, 50}};
inline constexpr Spot MENU_BUTTON{{560, 320}, {140, 56}};

// --- Below it.
// The achievement banner when it is fully shown. It slides down from above the screen by its
// holder's local y (from HIDING_Y to SHOWING_Y), so its holder stands at this height below them.
inline constexpr Spot ACHIEVEMENT_BANNER{{30, 230}, {560, 100}};
// Where a line's preview shows, under CHAT.
inline constexpr Spot CHAT_PREVIEWS{{-60, 210}, {420, 120}};
inline constexpr Spot REWARD_OFFER{{500, 120}, {240, 84}};
inline constexpr Spot STAGE_TITLE{{470, 240}, {320, 70}};

// --- The left column, under the gauges.
inline constexpr Spot ENEMIES_LEFT_LABEL{{-500, 170}, {200, 36}};
inline constexpr Spot ENEMIES_LEFT{{-330, 170}, {120, 36}};
// The dream's panel: its rows from the top, each a caption on the left and its value on the right.
inline constexpr float DREAM_PANEL_LEFT = -600;
inline constexpr float DREAM_PANEL_TOP = 190;
inline constexpr float DREAM_ROW_HEIGHT = 44;

// --- The bottom.
inline constexpr Spot DPAD{{-480, -240}, {240, 200}};
inline constexpr Spot ABX_BUTTONS{{480, -240}, {280, 200}};
inline constexpr Spot COLLECTIBLE_BANNER{{0, -260}, {420, 110}};

}  // namespace hudlayout
