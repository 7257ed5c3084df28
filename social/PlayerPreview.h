#pragma once
// The panel that shows a player (another one, or the player himself) as a fighter: his name,
// leaderboard position, highest base power and planet-patrol record, and his body dressed as his
// public record says. The leaderboard opens it with the position it knows; the chat first looks
// the position up. A look the chat opens counts toward the achievement (onSneakPeak).
//
// The record is another player's data: an unknown hair style keeps the body's own hair, an
// unknown underwear set is the standard one, and no more than MAX_WORN_PIECES pieces are worn. Both reads have an error path, which hides the loading display so that the next load is
// taken; a reply that comes after the preview was closed, or after a newer load, is dropped.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/TemplateOf.h"
#include "engine/Text.h"
#include "server/ProfileRecords.h"

class Paperdoll;

class PlayerPreview : public engine::Component {
public:
    using Action = std::function<void()>;
    using SimplePlayerData = server::SimplePlayerData;

    // A look at a player that counts toward the achievement.
    static inline engine::Event<> onSneakPeak;

    // Added to every sprite of the shown body, and the developer's figure's order, so that they
    // stand over the panel.
    static constexpr int BODY_SORT_OFFSET = 1100;
    // The most pieces anyone wears: every slot the game sells.
    static constexpr int MAX_WORN_PIECES = 7;
    static constexpr int DEVELOPER_SORT_ORDER = 1105;
    static constexpr engine::Vec3 DEVELOPER_POSITION{0, -3.2f, 0};

    // Scene references (each may be empty): the body copied for each preview (the registry's blank
    // body unless set), the developer's figure (the registry's unless set), the loading display
    // (while it shows the preview counts as loading), the panel with the texts, what shows when a
    // read failed, where the body stands (everything under it is the current preview's), and the
    // texts.
    engine::TemplateOf<Paperdoll> bodyTemplate;
    engine::TemplateOf<engine::Animator> developerTemplate;
    engine::Ref<engine::Object> loadingPlayer;
    engine::Ref<engine::Object> playerPanel;
    engine::Ref<engine::Object> failedDisplay;
    engine::Ref<engine::Object> paperdollAnchor;
    engine::Ref<engine::Text> nameText;
    engine::Ref<engine::Text> rankText;
    engine::Ref<engine::Text> highestPlanetPatrolStageText;
    engine::Ref<engine::Text> powerLevelText;
    engine::Ref<engine::Text> clanText;

    // Loads and shows a player whose position is known; then runs once he shows, onFailed when a
    // read failed. Ignored (neither runs) while a load is on its way.
    void LoadPlayer(const std::string& playerId, int rank, bool countSneakPeaks, Action then, Action onFailed = {});
    void LoadPlayer(const std::string& playerId, int rank, bool countSneakPeaks);
    // The chat's way: looks the player's position up on the level leaderboard first (unranked
    // without an entry or with a value below 1), then loads him and counts one look (unless he is
    // the player himself).
    void LoadPlayer(const std::string& playerId, Action then, Action onFailed = {});
    bool IsLoading() const;
    // Builds the body for the record under the anchor, in place of the one there.
    void InitialisePaperDoll(const std::string& playerId, const SimplePlayerData& data);

    // The position as the panel shows it: "Unranked", or from 1 with thousands separators.
    static std::string RankText(int rank);
    // The body shown now; none for the developer's figure or before a load.
    Paperdoll* Body() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    void SetLoading(bool loading);
    // Shows the loading display in place of the panel; the new load's number.
    int BeginLoad();
    void Show(const std::string& playerId, int rank, bool countSneakPeaks, const SimplePlayerData& data);
    void Fail(const Action& onFailed);

    // Grows with every load and every close, so a reply knows whether it is still wanted.
    int loadNumber_ = 0;
    engine::Ref<Paperdoll> body_;
};
