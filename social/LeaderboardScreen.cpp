/*
 * Fills two lists of ranked players from two separate reads and opens a preview for the row that
 * is picked. Enabling the screen starts a load under a new promiseIndex, and a reply is used only
 * while its number is still the newest. A reply goes through AddResultsToLeaderboardSection and
 * CreateRow first, then SectionDone uncovers the section. Taps and the automatic choice of the
 * player's row share one function, which moves selectedRow and calls the preview.
 */
#include "kit/TextCase.h"
#include "social/LeaderboardScreen.h"


#include "engine/Button.h"
#include "engine/Scene.h"
#include "engine/UIRect.h"
#include "fighters/Player.h"
#include "kit/Extensions.h"
#include "server/CloudHelper.h"
#include "shell/Game.h"
#include "social/PlayerPreview.h"

namespace {

void SetActive(const engine::Ref<engine::Object>& o, bool active) {
    if (o) o->SetActive(active);
}

}  // namespace

std::string LeaderboardScreen::LeaderboardPositionToString(int pos) {
    // Tested before the addition, which would turn the marker into an ordinary number. Positions
    // count from 0, so 0 shows as 1.
    if (pos == Player::UNRANKED) return "Unranked";
    return Extensions::ToStringKzr(pos + 1);
}

void LeaderboardScreen::OnEnable() {
    SetActive(topPlayersLoading, true);
    SetActive(aroundYouLoading, true);
    SetActive(topPlayerRows, false);
    SetActive(aroundYouRows, false);
    selectedRow = {};
    LoadLeaderboards();
}

void LeaderboardScreen::OnDisable() {
    // LoadLeaderboards clears no rows itself, and CreateRow places by child count, so rows left
    // here would push the next opening's rows down.
    if (topPlayerRows) Game::DestroyChildren(topPlayerRows->transform());
    if (aroundYouRows) Game::DestroyChildren(aroundYouRows->transform());
    selectedRow = {};
    // Replies still on their way belong to this load, which is over.
    ++promiseIndex;
}

void LeaderboardScreen::LoadLeaderboards() {
    // Opening takes 1, closing 2, reopening 3: a reply that still carries 1 is dropped.
    const int startedAt = ++promiseIndex;
    topLoaded_ = false;
    bottomLoaded_ = false;
    failed_ = false;
    const engine::Ref<LeaderboardScreen> self(this);
    const auto current = [self, startedAt] { return self && self->promiseIndex == startedAt; };
    CloudHelper::GetLevelLeaderboard(
        0, TOP_ROWS,
        [self, current](const platform::LeaderboardResult& result) {
            if (!current()) return;
            // The rows are added while the section is still hidden. False here leaves the
            // automatic selection to the lower list, as the player may stand in both.
            self->AddResultsToLeaderboardSection(self->topPlayerRows.get(), result.leaderboard, false);
            self->SectionDone(true, true);
        },
        [self, current] {
            if (current()) self->SectionDone(true, false);
        });
    CloudHelper::GetLevelLeaderboardAroundPlayer(
        AROUND_ROWS,
        [self, current](const platform::LeaderboardResult& result) {
            if (!current()) return;
            self->AddResultsToLeaderboardSection(self->aroundYouRows.get(), result.leaderboard, true);
            self->SectionDone(false, true);
        },
        [self, current] {
            if (current()) self->SectionDone(false, false);
        });
}

void LeaderboardScreen::SectionDone(bool top, bool answered) {
    (top ? topLoaded_ : bottomLoaded_) = true;
    // Recorded before the test below, so whichever section finishes second sees a failure of the
    // first. It stays set until the next load.
    if (!answered) failed_ = true;
    // Each section shows as soon as its own answer is in, so a failed one does not hold the other.
    SetActive(top ? topPlayersLoading : aroundYouLoading, false);
    SetActive(top ? topPlayerRows : aroundYouRows, true);
    if (IsLoaded() && !failed_) CloudHelper::OnCheckLeaderboard();
}

void LeaderboardScreen::AddResultsToLeaderboardSection(engine::Object* leaderboardSection,
                                                       const std::vector<platform::LeaderboardEntry>& results,
                                                       bool selectIfPlayer) {
    for (const platform::LeaderboardEntry& entry : results) {
        const bool isPlayer = entry.accountId == CloudHelper::accountId;
        // A value of 0 gives a row marked unranked; a negative one gives no row, but the player's
        // own rank is still set before the skip.
        const int rank = entry.statValue <= 0 ? Player::UNRANKED : entry.position;
        if (isPlayer && Player::instance) Player::instance->SetRank(rank);
        if (entry.statValue < 0) continue;
        CreateRow(leaderboardSection, entry.accountId, rank, entry.displayName, isPlayer && selectIfPlayer);
    }
}

LeaderboardRow* LeaderboardScreen::CreateRow(engine::Object* leaderboardSection, const std::string& playerId, int pos,
                                             const std::string& name, bool startSelected) {
    if (!leaderboardSection) return nullptr;
    // Counted before the new row joins the section, so the first row gets 0.
    const int index = leaderboardSection->transform().childCount();
    LeaderboardRow* row = rowTemplate.Instantiate(scene(), &leaderboardSection->transform());
    if (!row) return nullptr;
    if (auto* rect = row->object().GetComponent<engine::UIRect>()) {
        const auto* section = leaderboardSection->GetComponent<engine::UIRect>();
        // Half a row in from the top edge, measured from the middle: a section 440 high gives 198
        // for the first row, 154 for the second and -198 for the tenth.
        const float top = section ? section->size.y / 2 - ROW_SPACING / 2 : 0;
        rect->anchoredPosition = {0, top - ROW_SPACING * static_cast<float>(index)};
    }
    if (row->pos) row->pos->text = LeaderboardPositionToString(pos);
    // Names are the players' own: the row's texts take no markup.
    if (row->name) row->name->text = text_case::Upper(name);
    auto* button = row->object().GetComponent<engine::Button>();
    if (!button) button = row->object().AddComponent<engine::Button>();
    const engine::Ref<LeaderboardScreen> self(this);
    const engine::Ref<LeaderboardRow> rowRef(row);
    // Runs long after CreateRow has returned, so it holds the id and position by value and tests
    // both references first.
    const auto select = [self, rowRef, playerId, pos] {
        if (!self || !rowRef) return;
        PlayerPreview* preview = self->playerPreview.get();
        // The preview ignores a load while busy, so the selection must not move either, or the
        // marked row and the shown player would differ.
        if (preview && preview->IsLoading()) return;
        if (self->selectedRow) self->selectedRow->Unselect();
        self->selectedRow = rowRef;
        rowRef->Select();
        if (preview) preview->LoadPlayer(playerId, pos, false);
    };
    button->onClick.Add(select);
    // The same path as a tap, so a preview that is already loading leaves this row unselected too.
    if (startSelected) select();
    return row;
}

std::vector<LeaderboardRow*> LeaderboardScreen::Rows(const engine::Object* section) const {
    std::vector<LeaderboardRow*> rows;
    if (!section) return rows;
    for (int i = 0; i < section->transform().childCount(); ++i) {
        // Children without a LeaderboardRow are passed over. The pointers are borrowed and end
        // with their rows.
        if (auto* row = section->transform().GetChild(i)->object().GetComponent<LeaderboardRow>()) rows.push_back(row);
    }
    return rows;
}
