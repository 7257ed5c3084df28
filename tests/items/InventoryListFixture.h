/*
 * Builds a working inventory screen around one player and offers helpers that act on it and read
 * it back by record id. A test usually gives the player pieces with Own, puts some on with Wear,
 * opens the screen and clicks squares with Select. The readers then report what the grid, the
 * inventory, the body and the preview hold, and CallsOf what was sent to the backend. Replies are
 * put together with SyncReply and ItemJson. Pieces should be owned before they are worn, since the
 * lookups by id give null for an unknown one.
 */
#pragma once
// The menu's inventory screen as the game builds it, on a scripted backend, with a player, the
// shared alert, the yes/no dialog and the asset registry; the screen starts closed.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/UIRect.h"
#include "fighters/Player.h"
#include "items/Equipment.h"
#include "items/InventoryCalls.h"
#include "items/InventoryList.h"
#include "items/InventoryPlace.h"
#include "items/ItemPlaces.h"
#include "items/UpgradeButton.h"
#include "kit/AlertMessage.h"
#include "shell/AchievementEvents.h"
#include "shell/ConfirmationPopup.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"
#include "tests/support/CloudFixture.h"
#include "tests/support/ServerRecordFixtures.h"

namespace testsupport {

class InventoryListTest : public CloudTest {
protected:
    InventoryListTest() {
        Make("Game")->AddComponent<Game>();
        registry = Make("Prefabs")->AddComponent<Prefabs>();
        ItemPlaces::Fill(*registry);
        InventoryPlace::Fill(*registry);
        player = Make("Player")->AddComponent<Player>();
        // Sets the number of pieces the player can wear at once, which bounds what a test can put
        // on with Wear.
        player->maxEquipped = 5;
        alert = MakeAlert<AlertMessage>();
        auto* popups = Make("Question");
        question = popups->AddComponent<ConfirmationPopup>();
        // The dialog's box and texts are made by hand here. The texts are children of the box, so
        // hiding the box hides them with it.
        question->messageBox = Make("Question box", &popups->transform());
        question->message = Make("Text", &question->messageBox->transform())->AddComponent<engine::Text>();
        question->mtCost = Make("Cost", &question->messageBox->transform())->AddComponent<engine::Text>();
        question->messageBox->SetActive(false);

        engine::Object* ui = Make("UI");
        ui->AddComponent<engine::Canvas>();
        ui->AddComponent<engine::UIRect>()->size = {1280, 720};
        // The item screen builder is told through the lambda which list to put on the grid and
        // returns it as a more general type. The cast is valid because the lambda adds an
        // InventoryList; change both together.
        list = static_cast<InventoryList*>(ItemPlaces::BuildItemScreen(
            scene, ui, "Inventory screen", [](engine::Object& grid) { return grid.AddComponent<InventoryList>(); }));
        // The list sits two levels below the screen's root, and the root is what Open and Close
        // switch.
        screen = &list->object().transform().parent()->parent()->object();
        InventoryPlace::Build(scene, *screen, *list);
        screen->SetActive(false);
        // Keeps the achievements in the order they are raised, so a test can check both which came
        // and how often.
        earnedListener = AchievementEvents::onEarned.Add([this](Achievement a) { earned.push_back(a); });
        RunFrames(1);
    }
    // The time scale is shared by all tests in the process, so a changed one is put back to 1.
    ~InventoryListTest() override { engine::Time::SetTimeScale(1); }

    // A minimal record: an id to find it by, a kind and tier 1. The other fields keep their
    // defaults.
    static Equipment::Data Item(std::int64_t id, Equipment::Type type = Equipment::Type::GI) {
        Equipment::Data data;
        data.id = id;
        data.type = type;
        data.tier = 1;
        return data;
    }
    // The piece joins the player's inventory, out of sight as the inventory keeps its pieces.
    Equipment* Own(const Equipment::Data& data) {
        // The piece is built from a copy of the record, so later changes must go through the
        // returned piece's data and not through the argument.
        Equipment* piece = Equipment::Create(data);
        InventoryCalls::PutAway(*player, *piece);
        player->inventory.emplace_back(piece);
        return piece;
    }
    Equipment* Own(std::int64_t id, Equipment::Type type = Equipment::Type::GI) { return Own(Item(id, type)); }
    // Skips empty slots in the inventory and gives null if no piece has the id.
    Equipment* Piece(std::int64_t id) const {
        for (const auto& piece : player->inventory) {
            if (piece && piece->data.id == id) return piece.get();
        }
        return nullptr;
    }
    // The result of the lookup is passed on unchecked, so own the piece first.
    void Wear(std::int64_t id) { player->EquipItem(Piece(id)); }

    void Open() {
        screen->SetActive(true);
        RunFrames(1);
    }
    void Close() {
        screen->SetActive(false);
        RunFrames(2);
    }
    // The squares and the equipment are parallel lists: the square at index i shows the piece at
    // index i. Gives null when the id is not listed.
    engine::Image* SquareOf(std::int64_t id) const {
        for (std::size_t i = 0; i < list->squares.size(); ++i) {
            if (list->equipment[i] && list->equipment[i]->data.id == id) return list->squares[i].get();
        }
        return nullptr;
    }
    // Calls the list's click handler directly with the square, without going through a button.
    void Select(std::int64_t id) { list->OnClickSquare(SquareOf(id)); }
    // The ids of the listed pieces, in grid order.
    std::vector<std::int64_t> ListedIds() const {
        std::vector<std::int64_t> ids;
        // An empty slot is reported as -100 and not skipped, so a hole in the list shows in the
        // comparison: pieces 3, none and 5 give 3, -100, 5.
        for (const auto& piece : list->equipment) ids.push_back(piece ? piece->data.id : -100);
        return ids;
    }
    std::vector<std::int64_t> InventoryIds() const {
        std::vector<std::int64_t> ids;
        for (const auto& piece : player->inventory) ids.push_back(piece ? piece->data.id : -100);
        return ids;
    }
    std::vector<std::int64_t> WornIds() const { return InventoryCalls::WornIds(*player); }
    // The ids of the pieces the preview body wears, in wearing order.
    std::vector<std::int64_t> PreviewIds() const {
        std::vector<std::int64_t> ids;
        for (const auto& piece : list->paperdoll->equipped) {
            // Here empty slots are left out, unlike in the two lists above, so positions in the
            // result are not slot numbers.
            if (piece) ids.push_back(piece->data.id);
        }
        return ids;
    }
    // Presses the preview's naked button, as the player does.
    void PressNaked() {
        engine::Transform* button = list->selectionSection->transform().Find("Btn_Naked");
        // A failed ASSERT leaves this helper but not the test that called it, so the test goes on
        // without the click.
        ASSERT_NE(button, nullptr);
        button->object().GetComponent<engine::Button>()->Click();
    }
    // The names of the grid's squares, in order.
    std::vector<std::string> SquareNames() const {
        std::vector<std::string> names;
        for (engine::Transform* child : list->transform().children()) {
            // Squares that are being destroyed can still be among the children. Counting them
            // would mix the old grid with the new one after a refresh.
            if (!child->object().IsBeingDestroyed()) names.push_back(child->object().name());
        }
        return names;
    }
    // The worn marker's number in the square; empty without one.
    static std::string Marker(engine::Image* square) {
        // The question mark keeps a missing square apart from a square without a marker, which
        // gives an empty text.
        if (!square) return "?";
        engine::Transform* marker = square->transform().Find(InventoryList::EQUIPPED_SYMBOL_NAME);
        if (!marker || marker->object().IsBeingDestroyed()) return "";
        return marker->object().GetComponentInChildren<engine::Text>(true)->text;
    }
    // Looks at the button's own switch and not at its parents, so a button can count as shown
    // while the screen is closed.
    static bool Shown(const engine::Ref<engine::Button>& button) { return button && button->object().activeSelf(); }
    std::vector<const platform::Json*> CallsOf(const std::string& name) const {
        std::vector<const platform::Json*> calls;
        for (const auto& call : backend->functionCalls()) {
            // Each call of this name must have a parameter, as it is dereferenced unchecked. The
            // pointers lead into the backend's own records, so read them before more calls are
            // made.
            if (call.request.functionName == name) calls.push_back(&*call.request.functionParameter);
        }
        return calls;
    }
    // A sync reply whose record holds these items (as their records say now) and worn ids.
    platform::Json SyncReply(const std::vector<platform::Json>& items, const std::vector<std::int64_t>& worn) const {
        // Both lists start as explicit arrays, so that a reply without items or worn ids holds []
        // and not null.
        platform::Json inventory = platform::Json::array();
        for (const platform::Json& item : items) inventory.push_back(item);
        platform::Json equipped = platform::Json::array();
        for (std::int64_t id : worn) equipped.push_back(id);
        return Wire({{"player", PlayerJson(inventory, equipped)},
                     {"flatExpBonus", 0.0},
                     {"flatGoldBonus", 0.0},
                     {"adjustedGearGoldBonusForStage", 0.0}});
    }
    static platform::Json ItemJson(std::int64_t id, const char* quality, int augment = 0) {
        // Starts from the shared sample record and replaces only the quality and the augment
        // level, so the other fields match across the items of a reply.
        platform::Json item = EquipmentJson(id);
        item["quality"] = quality;
        item["royalAugmentLevel"] = augment;
        return Wire(item);
    }

    Prefabs* registry = nullptr;
    Player* player = nullptr;
    AlertMessage* alert = nullptr;
    ConfirmationPopup* question = nullptr;
    InventoryList* list = nullptr;
    engine::Object* screen = nullptr;
    std::vector<Achievement> earned;
    engine::Event<Achievement>::Id earnedListener = 0;
};

}  // namespace testsupport
