#pragma once
// The level leaderboard: the top TOP_ROWS players and the AROUND_ROWS around the player, each
// section with its loading display. Opening it (enabling its object) loads both; each reply also
// puts the player's own position on the HUD. A tapped row previews that player beside the list;
// the player's own row in the lower section is selected and previewed by itself, without counting
// a look. A reply of a load that a newer one has replaced adds nothing. A read that fails leaves
// its section empty and ends its loading display; the check is reported only when both came.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/TemplateOf.h"
#include "kit/LeaderboardRow.h"
#include "platform/BackendClient.h"

class PlayerPreview;

class LeaderboardScreen : public engine::Component {
public:
    static constexpr int TOP_ROWS = 10;
    static constexpr int AROUND_ROWS = 7;
    // Rows stand this far apart, the first at the top of its section.
    static constexpr float ROW_SPACING = 44;

    // Scene references (each may be empty but the template).
    engine::TemplateOf<LeaderboardRow> rowTemplate;
    engine::Ref<PlayerPreview> playerPreview;
    engine::Ref<engine::Object> topPlayersLoading;
    engine::Ref<engine::Object> topPlayerRows;
    engine::Ref<engine::Object> aroundYouLoading;
    engine::Ref<engine::Object> aroundYouRows;

    engine::Ref<LeaderboardRow> selectedRow;
    // The number of the newest load.
    int promiseIndex = 0;

    // "Unranked" for Player::UNRANKED, else the position from 1 with thousands separators.
    static std::string LeaderboardPositionToString(int pos);

    void LoadLeaderboards();
    void AddResultsToLeaderboardSection(engine::Object* leaderboardSection,
                                        const std::vector<platform::LeaderboardEntry>& results, bool selectIfPlayer);
    LeaderboardRow* CreateRow(engine::Object* leaderboardSection, const std::string& playerId, int pos,
                              const std::string& name, bool startSelected);

    // The rows of a section, top first.
    std::vector<LeaderboardRow*> Rows(const engine::Object* section) const;
    // Both sections have answered (or failed) for the newest load.
    bool IsLoaded() const { return topLoaded_ && bottomLoaded_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    void SectionDone(bool top, bool answered);

    bool topLoaded_ = false;
    bool bottomLoaded_ = false;
    bool failed_ = false;
};
