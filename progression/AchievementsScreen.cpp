/*
 * Fills the achievements list once a server table of points is at hand, and works out each row's
 * name, star colour and detail texts from it. LoadList either hands the list over at once or parks
 * the callback while LoadAchievementPointData fetches the table and retries on failure. Rows and
 * the selection panel then both draw on DisplayData, which computes an achievement's data on first
 * use and keeps it. The points therefore have to be in place before the first row is built, which
 * is why the list is held back until they arrive.
 */
#include "progression/AchievementsScreen.h"

#include <utility>

#include "engine/Scene.h"
#include "engine/UIRect.h"
#include "kit/AlertMessage.h"
#include "kit/Extensions.h"
#include "kit/TextCase.h"
#include "progression/AchievementHelper.h"
#include "progression/AchievementPopup.h"
#include "server/CloudHelper.h"
#include "shell/Game.h"

std::vector<Player::Achievement> AchievementsScreen::Items() {
    const std::span<const Player::Achievement> all = AllAchievements();
    return {all.begin(), all.end()};
}

// With the points cached the callback runs inside this call; otherwise it runs later from the
// server's answer, or not at all when the last retry fails.
void AchievementsScreen::LoadList(PopulateCallback populateList) {
    if (pointsByAchievement) {
        populateList(Items());
        return;
    }
    // One request at a time; whichever opening is current when it answers gets the list.
    populateWhenLoaded_ = std::move(populateList);
    // The flag stays set through the pauses between retries too, so reopening the screen in such a
    // pause only replaces the callback.
    if (loadingAchievements) return;
    LoadAchievementPointData(POINT_REQUEST_RETRIES);
}

void AchievementsScreen::LoadAchievementPointData(int retries) {
    loadingAchievements = true;
    const engine::Ref<AchievementsScreen> self(this);
    CloudHelper::GetAchievementPoints(
        [self](const CloudHelper::AchievementPoints& points) {
            if (!self) return;
            self->pointsByAchievement = points;
            self->loadingAchievements = false;
            // The callback is moved out before it runs, so the member is already empty if the
            // callback leads back into LoadList.
            if (PopulateCallback populate = std::exchange(self->populateWhenLoaded_, nullptr)) populate(Items());
        },
        [self, retries] {
            if (!self) return;
            // Counts down to exactly 0, so the starting value must not be negative: 3 retries make
            // four requests, with 3, 2, 1 and 0 left.
            if (retries != 0) {
                Game::WaitAnd(RETRY_SECONDS, [self, retries] {
                    if (self) self->LoadAchievementPointData(retries - 1);
                });
                return;
            }
            if (AlertMessage::instance) AlertMessage::instance->ShowMessage(LOAD_FAILED_MESSAGE, "CLOSE");
            // Clearing the flag and the callback lets the next opening start afresh with its full
            // number of retries.
            self->loadingAchievements = false;
            self->populateWhenLoaded_ = nullptr;
        });
}

void AchievementsScreen::OnOpen() {
    if (!availableApText) return;
    const Player::Achievements record = Player::instance ? Player::instance->achievements : Player::Achievements{};
    availableApText->text =
        Extensions::ToStringKzr(record.availablePoints) + " / " + Extensions::ToStringKzr(record.GetTotalAp());
}

// The returned reference stays valid while other entries are added, since a std::map does not move
// its elements. Entries are not recomputed, so a call made before the points arrive would fix
// MISSING_POINTS for that achievement.
const AchievementsScreen::AchievementDisplayData& AchievementsScreen::DisplayData(Player::Achievement achievement) {
    auto found = displayDataByAchievement.find(achievement);
    if (found != displayDataByAchievement.end()) return found->second;
    int points = MISSING_POINTS;
    if (pointsByAchievement) {
        if (auto p = pointsByAchievement->find(achievement); p != pointsByAchievement->end()) points = p->second;
    }
    const auto [name, description] = AchievementHelper::GetAchievementText(achievement);
    AchievementDisplayData data{points, AchievementPopup::GetColorForAchievement(points), name, description};
    return displayDataByAchievement.emplace(achievement, std::move(data)).first->second;
}

void AchievementsScreen::OnRowAdded(LeaderboardRow& row, const Player::Achievement& achievement) {
    const AchievementDisplayData& data = DisplayData(achievement);
    if (row.pos) {
        // The star stands where the position would, just before it among its siblings.
        engine::Transform* parent = row.pos->transform().parent();
        engine::Object* starObject = scene().CreateObject("Star", parent);
        auto* rect = starObject->AddComponent<engine::UIRect>();
        rect->anchoredPosition = ROW_STAR_POSITION;
        rect->size = ROW_STAR_SIZE;
        auto* star = starObject->AddComponent<engine::Image>();
        if (selectionStar) star->sprite = selectionStar->sprite;
        // The same test decides whether the row can be selected, so a coloured star and a
        // selectable row go together.
        star->color = IsRowEnabled(row, achievement) ? data.color : UNATTAINED_STAR_COLOR;
        starObject->transform().SetSiblingIndex(row.pos->transform().GetSiblingIndex());
        row.pos->object().SetActive(false);
    }
    if (row.name) row.name->text = text_case::Upper(data.name);
}

void AchievementsScreen::PopulateSelectionPanel(const Player::Achievement& achievement) {
    const AchievementDisplayData& data = DisplayData(achievement);
    if (selectionName) selectionName->text = data.name;
    if (selectionDesc) selectionDesc->text = data.description;
    if (selectionPoints) {
        selectionPoints->text = std::to_string(data.points) + " AP";
        selectionPoints->color = data.color;
    }
    if (selectionStar) selectionStar->color = data.color;
}

bool AchievementsScreen::IsRowEnabled(LeaderboardRow& /*row*/, const Player::Achievement& achievement) {
    return AchievementHelper::IsAttained(achievement);
}
