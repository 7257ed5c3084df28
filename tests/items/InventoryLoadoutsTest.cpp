// The inventory's loadouts (saved on the device, put back on in their order, unlocked by a flag)
// and its consumable squares with the use of one, whose busy overlay always comes down.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "kit/SaveFile.h"
#include "platform/Files.h"
#include "tests/items/InventoryListFixture.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::ScriptedBackend;
using Kind = Consumable::Type;

// Exercises the two parts of the inventory screen that go beyond single pieces of gear: stored
// loadouts and consumables. A loadout is a text of piece ids in wearing order, each followed by a
// dash. Saving writes it from what is worn, and loading takes everything off and puts the named
// pieces on. Using a consumable takes one from the player at once, raises the busy overlay and
// sends a call, whose outcome settles the quantity and lowers the overlay. Those tests therefore
// script the backend's answer first and run frames before they check the result.
class InventoryLoadouts : public testsupport::InventoryListTest {
protected:
    InventoryLoadouts() {
        for (std::int64_t id : {10, 11, 12, 7}) Own(id);
    }
    // Counts the entries instead of looking for one, so a feat reported twice by a single load
    // would show.
    int LoadoutFeats() const { return static_cast<int>(std::count(earned.begin(), earned.end(), Achievement::LOADOUTS)); }
};

TEST_F(InventoryLoadouts, ALoadoutKeepsTheWearingOrderAndIsPutBackOnInIt) {
    Wear(12);
    Wear(7);
    Open();
    list->SaveLoadoutOne();
    EXPECT_EQ(list->loadoutOne, "12-7-");
    list->UnequipAll();
    EXPECT_TRUE(WornIds().empty());
    EXPECT_EQ(LoadoutFeats(), 0) << "taking everything off is no loadout";
    for (std::int64_t id : {12, 7}) {
        EXPECT_FALSE(Piece(id)->object().activeInHierarchy()) << "out of sight, not left in the world";
    }
    // Piece 10 is worn but not in the saved text. It must be gone after loading, which shows that
    // a loadout replaces the worn gear and does not add to it.
    Wear(10);
    list->LoadLoadoutOne();
    EXPECT_EQ(WornIds(), (std::vector<std::int64_t>{12, 7})) << "7 layered over 12";
    EXPECT_EQ(LoadoutFeats(), 1);
    EXPECT_EQ(Marker(SquareOf(12)), "1") << "re-populated";
    EXPECT_EQ(Marker(SquareOf(7)), "2");
    // Loading a loadout has to count as a change, just like putting on a single piece.
    EXPECT_TRUE(list->equipmentChanged);
}

// The text is split at the dashes, and a part counts only if the whole of it is a plain number
// that fits 64 bits. In the longest row 1.5, +11 and 12z all fail, so 11 and 12 stay off and 10
// and 7 go on. A repeated id is put on once: treating the second one as a toggle would take the
// piece off again.
TEST_F(InventoryLoadouts, ALoadoutTextPutsOnOnlyThePartsThatNameOwnedPiecesWhileSlotsAreFree) {
    const struct {
        const char* name;
        std::optional<std::string> text;
        int slots;
        std::vector<std::int64_t> worn;
        int feats;
    } cases[] = {
        {"never saved", std::nullopt, 5, {}, 0},
        {"saved with nothing worn", "", 5, {}, 1},
        {"in the text's order", "7-10-", 5, {7, 10}, 1},
        {"no trailing dash", "11-12", 5, {11, 12}, 1},
        {"bad and empty parts skipped", "x--10-1.5-+11-12z-7-", 5, {10, 7}, 1},
        {"ids no longer owned skipped", "99-11-", 5, {11}, 1},
        {"an id twice stays on", "11-11-", 5, {11}, 1},
        {"the first ids that fit fewer slots", "10-11-12-7-", 2, {10, 11}, 1},
        {"a number beyond 64 bits", "99999999999999999999-7-", 5, {7}, 1},
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Feats add up in one list, so it is emptied to count this row alone.
        earned.clear();
        player->maxEquipped = c.slots;
        list->loadoutTwo = c.text;
        // Something is worn before each load, and even a loadout that was never saved takes it
        // off. In the row with two slots, a piece left on would also use up a place that 10 or 11
        // needs.
        Wear(12);
        list->LoadLoadoutTwo();
        EXPECT_EQ(WornIds(), c.worn);
        EXPECT_EQ(LoadoutFeats(), c.feats);
        list->UnequipAll();
    }
}

TEST_F(InventoryLoadouts, TheLoadoutsNeedTheirFlag) {
    Open();
    EXPECT_TRUE(list->loadoutsLockedButton->activeSelf());
    // The call itself checks the flag, so the popup stays shut even when it is asked for without
    // going through the lock button.
    list->OpenLoadoutsPopup();
    EXPECT_FALSE(list->loadoutsOverlay->activeSelf());
    Close();

    // The flag is set while the screen is closed, and the lock is expected to be gone at the next
    // opening.
    player->flags.insert(Player::Flag::BOUGHT_LOADOUT_BUTTON);
    Open();
    EXPECT_FALSE(list->loadoutsLockedButton->activeSelf());
    list->OpenLoadoutsPopup();
    EXPECT_TRUE(list->loadoutsOverlay->activeSelf());
    list->SortByGold();
    EXPECT_FALSE(list->loadoutsOverlay->activeSelf()) << "a sort closes the popup";
    list->OpenLoadoutsPopup();
    // Saving closes the popup just as the sort did, so it has to be opened again in between.
    list->SaveLoadoutOne();
    EXPECT_FALSE(list->loadoutsOverlay->activeSelf()) << "each loadout button closes it";
}

TEST_F(InventoryLoadouts, TheLoadoutsLiveInTheSaveRecord) {
    testsupport::TempFolder folder{true};
    SaveFile::Data stored;
    stored.equipmentSetOne = "12-7-";
    // The record must be on disk before the component is created, because the component reads it
    // during its first frame.
    ASSERT_TRUE(platform::Files::WriteAtomically(folder / SaveFile::SAVE_FILE_NAME, SaveFile::WriteRecord(stored)));
    auto* saveFile = Make("SaveFile")->AddComponent<SaveFile>();
    RunFrames(1);
    ASSERT_TRUE(saveFile->isLoaded);

    Open();
    EXPECT_EQ(list->loadoutOne, "12-7-");
    // A loadout that was never saved stays without a value, which is different from one saved with
    // nothing worn: only the second earns the feat when loaded.
    EXPECT_EQ(list->loadoutTwo, std::nullopt);
    Wear(11);
    list->SaveLoadoutTwo();
    saveFile->Save(true);
    saveFile->FinishWriting();
    // Saving the second loadout must leave the first as it was loaded. The record is checked in
    // memory here; the file is not read back.
    EXPECT_EQ(saveFile->data.equipmentSetOne, "12-7-");
    EXPECT_EQ(saveFile->data.equipmentSetTwo, "11-");
}

// ----- consumables -----

class InventoryConsumables : public testsupport::InventoryListTest {
protected:
    // The beans are added first, so tests reach them as the first entry of the list. Health of 50
    // out of 100 is what the calls later report as 50 percent.
    InventoryConsumables() {
        Own(7);
        for (Kind kind : {Kind::BEAN, Kind::STAMINA_PILLS, Kind::EXP_PILLS, Kind::AUTO_TAPPER, Kind::NEURO_PILLS,
                          Kind::SOUL_ORB}) {
            player->consumables.push_back({kind, 2, BigNumber(5)});
        }
        player->maxHealth = 100;
        player->health = 50;
    }
    // A destroyed object can remain among the children for a while, so those are skipped. Without
    // this, a used square or one from before a re-population could be found by its name. Returns
    // null when no live square has the name.
    engine::Image* SquareNamed(const std::string& name) const {
        for (engine::Transform* child : list->transform().children()) {
            if (!child->object().IsBeingDestroyed() && child->object().name() == name) {
                return child->object().GetComponent<engine::Image>();
            }
        }
        return nullptr;
    }
    void Click(engine::Image* square) { square->GetComponent<engine::Button>()->Click(); }
    // The reply carries a full player record as well as the result. That record replaces the held
    // quantities, which is why they drop to 0 after an answered use.
    static platform::Json UseReply(bool success) {
        return testsupport::Wire({{"success", success},
                                  {"relevantBonusSecondsRemaining", 300.0},
                                  {"playerData", testsupport::PlayerJson()},
                                  {"rank", 5}});
    }
};

TEST_F(InventoryConsumables, HeldKindsGetSquaresBeforeTheEquipmentAndNeverTheAutoTapper) {
    // A kind with none left gets no square, while the auto tapper is left out although two are
    // held. The others appear in the reverse of the order in which the constructor added them.
    player->consumables[0].quantity = 0;  // no beans left
    Open();
    EXPECT_EQ(SquareNames(), (std::vector<std::string>{"Soul Orb", "Neuro Adaptive Pills", "Erble Supplement",
                                                        "Stamina Pills", "ItemSquare_" + Piece(7)->metadata.name}));
    engine::Image* orb = SquareNamed("Soul Orb");
    Click(orb);
    EXPECT_EQ(list->selectedSquare.get(), orb);
    EXPECT_TRUE(Shown(list->useButton));
    EXPECT_FALSE(Shown(list->equipButton));
    EXPECT_FALSE(Shown(list->upgradeButton));
    EXPECT_FALSE(Shown(list->sellButton));
    EXPECT_EQ(list->itemName->text, "Soul Orb");
    EXPECT_EQ(list->ConsumableTypeOf(orb), Kind::SOUL_ORB);
}

TEST_F(InventoryConsumables, EachSquareUsesItsOwnKind) {
    // Refused by the network, so each use gives its item back and the rest stay held.
    backend->Answer("UseConsumable", ScriptedBackend::HttpFailure(503, "Service Unavailable", "down"));
    const struct {
        const char* square;
        const char* sent;
    } cases[] = {
        {"Magic Bean", "BEAN"},
        {"Stamina Pills", "STAMINA_PILLS"},
        {"Erble Supplement", "EXP_PILLS"},
        {"Neuro Adaptive Pills", "NEURO_PILLS"},
        {"Soul Orb", "SOUL_ORB"},
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.square);
        engine::Image* square = SquareNamed(c.square);
        ASSERT_NE(square, nullptr);
        Click(square);
        list->UseSelectedItem();
        // The square goes away even though one of the two is still held at this moment, and the
        // failed call that gives the other back does not restore it.
        EXPECT_EQ(SquareNamed(c.square), nullptr) << "gone until the next re-population";
        EXPECT_FALSE(list->selectedSquare);
        // A few frames let the call go out and its failure come back before the next square is
        // used.
        RunFrames(3);
        const auto calls = CallsOf("UseConsumable");
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back()->at("itemType"), c.sent);
        EXPECT_DOUBLE_EQ(calls.back()->at("currentHealthPercentage").get<double>(), 50);
    }
    // Five uses make five calls, so a failed use is not sent again.
    EXPECT_EQ(CallsOf("UseConsumable").size(), 5u);
}

TEST_F(InventoryConsumables, TheBusyOverlayComesDownWhateverTheOutcome) {
    // Each row starts with two held and takes one at once. An answer, even a refusal, brings the
    // record with none, so 0 remain. An error or a timeout gives the one back, so 1 becomes 2
    // again. The last row has to wait past the call's time limit.
    const struct {
        const char* name;
        ScriptedBackend::Outcome outcome;
        double wait;
        int quantityAfter;  // of the two held: the reply's record holds none, an error gives one back
    } cases[] = {
        {"used", ScriptedBackend::Reply(UseReply(true)), 0.1, 0},
        {"refused", ScriptedBackend::Reply(UseReply(false)), 0.1, 0},
        {"an error", ScriptedBackend::HttpFailure(503, "Service Unavailable", "down"), 0.1, 2},
        {"no answer", ScriptedBackend::NoAnswer(), CloudHelper::CALL_TIMEOUT_SECONDS + 1, 2},
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player->consumables = {{Kind::STAMINA_PILLS, 2, BigNumber(5)}};
        // The use in the row before removed the square, so the list is built again to have one to
        // click.
        list->Repopulate();
        backend->Answer("UseConsumable", c.outcome);
        Click(SquareNamed("Stamina Pills"));
        list->UseSelectedItem();
        // Checked before any frame runs: the overlay must be up as soon as the call returns, or a
        // second use could be pressed meanwhile.
        EXPECT_TRUE(list->loadingDisplay->activeSelf());
        EXPECT_EQ(player->GetConsumableQuantity(Kind::STAMINA_PILLS), 1) << "one taken at once";
        RunSeconds(c.wait);
        EXPECT_FALSE(list->loadingDisplay->activeSelf());
        EXPECT_EQ(player->GetConsumableQuantity(Kind::STAMINA_PILLS), c.quantityAfter);
        EXPECT_EQ(SquareNamed("Stamina Pills"), nullptr);
    }
}

TEST_F(InventoryConsumables, NothingToUseSendsNothingAndLeavesNoOverlay) {
    Open();
    Click(SquareNamed("Magic Bean"));
    // Emptied only after the click, since a square is not built for a kind with none left. The use
    // must check the quantity again and not trust that the square exists.
    player->consumables[0].quantity = 0;
    list->UseSelectedItem();
    RunFrames(3);
    EXPECT_FALSE(list->loadingDisplay->activeSelf());
    EXPECT_TRUE(CallsOf("UseConsumable").empty());
}

// The kind is looked up by the square's name, and an equipment square's name matches none. The
// error must come before anything is taken, sent or covered by the overlay. The selection stays
// too, unlike after a real use.
TEST_F(InventoryConsumables, UsingAnEquipmentSquareIsAnErrorThatChangesNothing) {
    Open();
    Select(7);
    list->UseSelectedItem();
    RunFrames(3);
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR,
                             "No consumable type mapping for item name ItemSquare_" + Piece(7)->metadata.name));
    EXPECT_TRUE(CallsOf("UseConsumable").empty());
    EXPECT_FALSE(list->loadingDisplay->activeSelf());
    EXPECT_EQ(list->selectedSquare.get(), SquareOf(7));
}

}  // namespace
