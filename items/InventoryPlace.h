#pragma once
// The inventory screen's own parts, beyond the item grid's: the selection panel's equip, sell,
// upgrade and use buttons, the count line, the sort, sell-junk and loadout buttons above the
// grid, the loadout popup and its locked button, the keep prompt and the busy overlay; and the
// worn marker and the inventory's sounds for the asset registry.
class InventoryList;
class Prefabs;

namespace engine {
class Object;
class Scene;
}  // namespace engine

class InventoryPlace {
public:
    // The grid's cells stand below a row of controls.
    static constexpr float CONTROL_ROW_Y = 250;

    // Gives the registry the worn marker and the equip, unequip, sale and eating sounds.
    static void Fill(Prefabs& prefabs);
    // Builds the parts under the screen (the item screen the list belongs to) and wires them to
    // the list.
    static void Build(engine::Scene& scene, engine::Object& screen, InventoryList& list);
};
