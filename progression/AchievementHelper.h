#pragma once
// The achievement tracker. This is the least form the shell needs so far: achievements are
// collected for sending; the batching, the server call and the ladders come with the
// achievements themselves.
#include <vector>

#include "engine/Event.h"
#include "engine/Singleton.h"
#include "records/Achievements.h"
#include "fighters/Player.h"

class AchievementHelper : public engine::Singleton<AchievementHelper> {
public:
    // `instance` is the scene's tracker; empty until its component wakes and again once it is
    // destroyed.

    // Achievements waiting to be sent, in the order they were added, each once.
    std::vector<Player::Achievement> pending;

    // Queues the achievement for sending; one already waiting is not queued twice.
    void AddAchievement(Player::Achievement achievement);
    // Counts sales the server has confirmed. The selling ladder joins when the achievement code
    // arrives.
    void OnItemsSold(int itemsSoldDelta) { itemsSold += itemsSoldDelta; }

    int itemsSold = 0;

    // --- Consumable uses
    // Counts one stamina-pill use; the STAMINA_USES_FOR_ACHIEVEMENT-th queues STAMINA_PILLS.
    static constexpr int STAMINA_USES_FOR_ACHIEVEMENT = 20;
    void OnUseStaminaPills();
    int staminaPillUses = 0;

    // --- Check-in state: loot counted for the looting ladder.
    int itemsLooted = 0;
    void OnItemLooted() { ++itemsLooted; }

    // --- Meditation: the shopkeeper mark and the meditation ladder come with the achievements;
    // until then each call is counted.
    int shopkeeperDialogueResets = 0;
    int meditations = 0;
    // Clears the shopkeeper mark unless his dialogue had been heard to its end.
    void OnShopkeeperDialogueReset();
    void OnShopkeeperDialogueReset(bool wasExhausted);
    // Sets the shopkeeper mark again.
    void OnMeditate();

    // --- The shops: restocks and visits to the premium store are counted (their ladders come
    // with the achievements); hearing the shopkeeper out earns SHOPKEEPER while the mark is set.
    bool hasListenedToShopkeeper = true;
    int shopRestocks = 0;
    int checkedEmporium = 0;
    void OnShopRestock() { ++shopRestocks; }
    void OnCheckedEmporium() { ++checkedEmporium; }
    void OnHeardOutShopkeeper();

    // --- Move feats: each use the fighters announce is counted; from its threshold on every
    // further use offers the feat again (the queue keeps it once).
    static constexpr int KIAI_BLOCK_BREAKS_FOR_ACHIEVEMENT = 10;
    static constexpr int BLOCK_BREAKS_FOR_ACHIEVEMENT = 25;
    static constexpr int MOVE_USES_FOR_ACHIEVEMENT = 30;
    int kiaiBlockBreaks = 0;
    int blockBreaks = 0;
    int waveFistUses = 0;
    int gutBlenderUses = 0;
    int thousandFangUses = 0;
    int shadowKickUses = 0;
    void OnKiaiBlockBreak();
    void OnBlockBreak();
    void OnUseWaveFist();
    void OnUseGutBlender();
    void OnUseThousandFang();
    void OnUseShadowKick();

    // Every feat earned anywhere is queued; opening the world map counts towards escaping the
    // city; the outfits the player puts together earn theirs; the moves are counted.
    // Opening the world map counts towards escaping the city; the outfits the player puts
    // together earn theirs; feats earned anywhere, sales and stamina-pill uses are counted.
    void Awake() override;
    void OnDestroy() override;

private:
    // Adds one to the counter and offers the feat once it has reached the threshold.
    void CheckCounter(int& counter, int threshold, Player::Achievement achievement);

    engine::Event<Achievement>::Id earnedListener_ = 0;
    engine::Event<>::Id blockBreakListener_ = 0, kiaiBlockBreakListener_ = 0, waveFistListener_ = 0,
                        gutBlenderListener_ = 0, thousandFangListener_ = 0, shadowKickListener_ = 0;
    engine::Event<>::Id worldMapListener_ = 0;
    engine::Event<Paperdoll::OutfitAchievement>::Id outfitListener_ = 0;

    // --- Street barrier: its farewell earns BARRICADE_TALK.
    engine::Event<>::Id barricadeListener_ = 0;

    // The drops the stage reports confirm.
    engine::Event<>::Id lootListener_ = 0;
    // Sales the server confirmed and consumables it accepted.
    engine::Event<int>::Id itemsSoldListener_ = 0;
    engine::Event<Consumable::Type>::Id consumableListener_ = 0;
    // The shops and the shopkeeper.
    engine::Event<bool>::Id shopkeeperResetListener_ = 0;
    engine::Event<>::Id heardOutListener_ = 0, restockListener_ = 0, emporiumListener_ = 0;
};
