/*
 * Turns a player's public record into a panel of texts and a dressed body. A load begins in
 * BeginLoad, which numbers it, and ends in Show or Fail; when the position is not known, a
 * leaderboard read comes first and hands over to the load that takes one. The loading display
 * doubles as the busy flag, so whatever ends a load must also hide it. Replies compare their
 * number with loadNumber_ before they touch the panel.
 */
#include "social/PlayerPreview.h"

#include <algorithm>

#include "engine/Animator.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneStatics.h"
#include "engine/SpriteRenderer.h"
#include "fighters/Animation.h"
#include "fighters/UnderwearSets.h"
#include "fighters/Hair.h"
#include "fighters/Paperdoll.h"
#include "fighters/Player.h"
#include "items/Equipment.h"
#include "kit/Extensions.h"
#include "server/CloudHelper.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"

namespace {

// The constant exists only for its initialiser, which registers the clearing of the event at
// program start. The event is static and so outlives the previews and listeners of one scene.
[[maybe_unused]] const bool STATICS_REGISTERED =
    engine::SceneStatics::Register([] { PlayerPreview::onSneakPeak.Clear(); });

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (text) text->text = value;
}

}  // namespace

// Gives the same text as LeaderboardScreen::LeaderboardPositionToString; if only one of them
// changed, the list and the panel would disagree.
std::string PlayerPreview::RankText(int rank) {
    if (rank == Player::UNRANKED) return "Unranked";
    return Extensions::ToStringKzr(rank + 1);
}

// Without a loading display this is always false: loads may then overlap, and loadNumber_ alone
// decides which reply counts.
bool PlayerPreview::IsLoading() const { return loadingPlayer && loadingPlayer->activeSelf(); }

Paperdoll* PlayerPreview::Body() const { return body_.get(); }

void PlayerPreview::SetLoading(bool loading) {
    if (loadingPlayer) loadingPlayer->SetActive(loading);
}

void PlayerPreview::OnEnable() {
    SetLoading(false);
    if (playerPanel) playerPanel->SetActive(false);
    if (failedDisplay) failedDisplay->SetActive(false);
}

void PlayerPreview::OnDisable() {
    // Replies still on their way belong to a preview that is gone.
    ++loadNumber_;
    // The dropped replies will no longer hide it, and left on it would make the preview refuse
    // later loads.
    SetLoading(false);
    if (paperdollAnchor) Game::DestroyChildren(paperdollAnchor->transform());
    body_ = {};
}

void PlayerPreview::Fail(const Action& onFailed) {
    // Ends the busy state before onFailed runs, so the callback may start another load at once.
    SetLoading(false);
    if (failedDisplay) failedDisplay->SetActive(true);
    if (onFailed) onFailed();
}

int PlayerPreview::BeginLoad() {
    if (playerPanel) playerPanel->SetActive(false);
    if (failedDisplay) failedDisplay->SetActive(false);
    SetLoading(true);
    return ++loadNumber_;
}

void PlayerPreview::LoadPlayer(const std::string& playerId, int rank, bool countSneakPeaks) {
    LoadPlayer(playerId, rank, countSneakPeaks, {});
}

void PlayerPreview::LoadPlayer(const std::string& playerId, int rank, bool countSneakPeaks, Action then,
                               Action onFailed) {
    // Must come before BeginLoad, which turns on the very display this reads and would also make
    // the running load's reply stale.
    if (IsLoading()) return;
    const int load = BeginLoad();
    const engine::Ref<PlayerPreview> self(this);
    CloudHelper::GetPlayerData(
        playerId,
        [self, load, playerId, rank, countSneakPeaks, then](const SimplePlayerData& data) {
            // The reference is tested first, as the preview may be gone when the reply comes.
            if (!self || self->loadNumber_ != load) return;
            self->Show(playerId, rank, countSneakPeaks, data);
            if (then) then();
        },
        [self, load, onFailed] {
            if (!self || self->loadNumber_ != load) return;
            engine::Log::Warning("PlayerPreview: the player's record could not be read");
            self->Fail(onFailed);
        });
}

void PlayerPreview::LoadPlayer(const std::string& playerId, Action then, Action onFailed) {
    if (IsLoading()) return;
    const int load = BeginLoad();
    const engine::Ref<PlayerPreview> self(this);
    CloudHelper::GetLevelLeaderboardAroundPlayer(
        playerId, 1,
        [self, load, playerId, then, onFailed](const platform::LeaderboardResult& result) {
            if (!self || self->loadNumber_ != load) return;
            int rank = Player::UNRANKED;
            for (const platform::LeaderboardEntry& entry : result.leaderboard) {
                // The reply may hold someone else's entry, so the id must match. A value of 1 at
                // position 41 gives rank 41, shown as 42; a value of 0 stays unranked.
                if (entry.accountId == playerId && entry.statValue >= 1) rank = entry.position;
            }
            // The record's read is the second step of this same load. A look at oneself is no
            // look at another player.
            self->SetLoading(false);
            // Takes a number of its own: if the lookup was load 4, the record's read is load 5.
            // With the loading display still on, this call would return at once and neither
            // callback would run.
            self->LoadPlayer(playerId, rank, playerId != CloudHelper::accountId, then, onFailed);
        },
        [self, load, onFailed] {
            if (!self || self->loadNumber_ != load) return;
            self->Fail(onFailed);
        });
}

void PlayerPreview::Show(const std::string& playerId, int rank, bool countSneakPeaks, const SimplePlayerData& data) {
    if (playerPanel) playerPanel->SetActive(true);
    SetLoading(false);
    // The texts are plain (no markup): the name is the other player's own.
    SetText(nameText, data.name);
    SetText(rankText, RankText(rank));
    SetText(highestPlanetPatrolStageText, Extensions::FormatWholeNumber(data.planetPatrolRecord));
    SetText(powerLevelText, Extensions::ToStringPower(data.basePowerLevel));
    SetText(clanText, "");
    InitialisePaperDoll(playerId, data);
    // Comes last, so listeners find the panel and the body already in place.
    if (countSneakPeaks) onSneakPeak.Invoke();
}

void PlayerPreview::InitialisePaperDoll(const std::string& playerId, const SimplePlayerData& data) {
    // Emptied before the early returns below, so Body() never hands out the previous preview's
    // body.
    body_ = {};
    if (!paperdollAnchor) return;
    engine::Transform& anchor = paperdollAnchor->transform();
    Game::DestroyChildren(anchor);
    Prefabs* registry = Prefabs::instance;

    if (playerId == Game::VENNICK_PLAYER_ID) {
        // The scene's template wins over the registry's. With neither, the reference binds to the
        // empty developerTemplate, and the null test on the new figure covers that case.
        const engine::TemplateOf<engine::Animator>& figure =
            developerTemplate ? developerTemplate : (registry ? registry->poorDeveloperRagged : developerTemplate);
        if (engine::Animator* ragged = figure.Instantiate(scene(), &anchor)) {
            ragged->transform().SetLocalPosition(DEVELOPER_POSITION);
            for (auto* renderer : ragged->object().GetComponentsInChildren<engine::SpriteRenderer>(true)) {
                // Assigned, not added as for a normal body: all sprites of this figure share one
                // order.
                renderer->sortingOrder = DEVELOPER_SORT_ORDER;
            }
        }
        return;
    }

    const engine::TemplateOf<Paperdoll>& blank =
        bodyTemplate ? bodyTemplate : (registry ? registry->blankPaperdoll : bodyTemplate);
    // Made without a parent and hung under the anchor only once it is dressed.
    Paperdoll* body = blank.Instantiate(scene());
    if (!body) return;
    body->transform().SetPosition(anchor.position());
    body->transform().SetRotation(0);
    // Another player's record: no more pieces than anyone may wear.
    body->maxEquipped = MAX_WORN_PIECES;
    if (registry && registry->materialSpriteDefault) body->desiredMaterial = registry->materialSpriteDefault;
    if (body->Sprite) body->Sprite->color = data.skinColour;
    // Valid sets run from 0 to COUNT - 1; anything else, negative numbers included, becomes set 0.
    const bool knownUnderwear = data.underwearType >= 0 && data.underwearType < UnderwearSets::COUNT;
    body->SetUndies(knownUnderwear ? data.underwearType : 0);
    // An unknown style would make him bald; he keeps the body's own hair instead.
    if (!data.hairName.empty() && Hair::IsKnownStyle(data.hairName)) {
        Hair* hair = Hair::Generate(data.hairName);
        hair->SetColor(data.hairColour);
        body->SetHair(hair);
    }
    // A record with 9 pieces wears its first 7, one with 3 wears all 3. The limit also spares
    // creating items that would not be worn.
    const std::size_t worn = std::min(data.equipped.size(), static_cast<std::size_t>(MAX_WORN_PIECES));
    for (std::size_t i = 0; i < worn; ++i) body->EquipItem(Equipment::Create(data.equipped[i]));
    body->Play(Animation::IDLE);
    for (auto* renderer : body->object().GetComponentsInChildren<engine::SpriteRenderer>(true)) {
        // Added, so the sprites keep their order among themselves: 3 and 5 become 1103 and 1105.
        // It follows the dressing, so that sprites brought by hair or pieces are raised too.
        renderer->sortingOrder += BODY_SORT_OFFSET;
    }
    body->transform().SetParent(&anchor, true);
    // Set after the parenting, because a local scale of 1 then means the anchor's own scale.
    body->transform().SetLocalScale({1, 1, 1});
    body->Play(Animation::STANCE);
    // Stored last, so Body() gives a body only when it is fully built.
    body_ = engine::Ref<Paperdoll>(body);
}
