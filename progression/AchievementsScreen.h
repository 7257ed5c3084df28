#pragma once
// The achievements list: every achievement of the game with its name and a star in the colour of
// its points, greyed out until attained; selecting an attained one shows its points, name and
// description. The points of every achievement come from the server once per screen object and
// stay cached, as do the names and colours worked out from them.
//
// Main thread only.
#include <map>
#include <optional>
#include <string>

#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Text.h"
#include "fighters/Player.h"
#include "shell/GenericListScreen.h"

class AchievementsScreen : public GenericListScreen<Player::Achievement> {
public:
    struct AchievementDisplayData {
        int points = 0;
        engine::Color color;
        std::string name;
        std::string description;
    };

    // Retries of a failed points request, a second apart (game time).
    static constexpr int POINT_REQUEST_RETRIES = 3;
    static constexpr float RETRY_SECONDS = 1;
    // The points an achievement missing from the server's table is shown with.
    static constexpr int MISSING_POINTS = 1;
    // Where a row's star sits, beside the name, and its size.
    static constexpr engine::Vec2 ROW_STAR_POSITION{-210.5f, 0};
    static constexpr engine::Vec2 ROW_STAR_SIZE{50, 50};
    // The star of an achievement not attained.
    static inline const engine::Color UNATTAINED_STAR_COLOR{84 / 255.0f, 84 / 255.0f, 84 / 255.0f, 1};
    static constexpr const char* LOAD_FAILED_MESSAGE =
        "Unable to load Achievement data. Please check your Internet connection and try closing & re-opening the "
        "screen.";

    // --- Scene-set.
    engine::Ref<engine::Text> availableApText;
    // Its sprite is every row's star too.
    engine::Ref<engine::Image> selectionStar;
    engine::Ref<engine::Text> selectionName;
    engine::Ref<engine::Text> selectionDesc;
    engine::Ref<engine::Text> selectionPoints;

    // The server's points, once loaded.
    std::optional<std::map<Player::Achievement, int>> pointsByAchievement;
    std::map<Player::Achievement, AchievementDisplayData> displayDataByAchievement;
    bool loadingAchievements = false;

    // Every achievement in ascending order, as soon as the points are known (fetched when not).
    void LoadList(PopulateCallback populateList) override;
    void OnOpen() override;
    void OnClose() override {}
    void OnRowAdded(LeaderboardRow& row, const Player::Achievement& achievement) override;
    void PopulateRow(LeaderboardRow& /*row*/, const Player::Achievement& /*achievement*/) override {}
    void PopulateSelectionPanel(const Player::Achievement& achievement) override;
    // Attained achievements only can be selected.
    bool IsRowEnabled(LeaderboardRow& row, const Player::Achievement& achievement) override;

    // Asks the server for the points, retrying `retries` more times after a failure; after the
    // last one the player is told. The list handed over when they arrive is the latest opening's.
    void LoadAchievementPointData(int retries);

private:
    static std::vector<Player::Achievement> Items();
    const AchievementDisplayData& DisplayData(Player::Achievement achievement);

    // The latest opening's callback, waiting for the points.
    PopulateCallback populateWhenLoaded_;
};
