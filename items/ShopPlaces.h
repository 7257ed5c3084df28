#pragma once
// The shops' places and templates. The stage gear shop ("Shop screen": the item grid with the
// shop's texts, its buy and restock buttons, the shopkeeper beside it and the shop's soul-orb
// decoration) and the premium store ("Store screen": the catalog's squares, the selection panel
// and its buy button) are tabs of the main menu ("SHOP", "STORE"). The priced squares and the
// sold-out cover go to the asset registry.
//
// In the shop screen: "Stage text", "Greeting", "Restock timer", "Btn_Restock" (with
// "RestockCost"), "Shopkeeper", "Shop decoration" and "Loading"; in its selection panel
// "Btn_BuyGold" (with "CostLabel") and "Btn_BuyMorvaneTokens". In the store screen: "Store grid"
// (its squares "IAPSquare_" + item id), "Store selection" ("SelectionImage", "SelectionName",
// "SelectionDescription", "Btn_BuyMT" with "CostMT") and "Store loading".
#include "engine/TemplateOf.h"

class IAPSquare;
class IAPStore;
class Prefabs;
class ShopList;

namespace engine {
class Image;
class Object;
class Scene;
}  // namespace engine

class ShopPlaces {
public:
    // A square with its price under it (child "Price"): gold or premium tokens.
    static engine::TemplateOf<engine::Image> GoldSquare();
    static engine::TemplateOf<engine::Image> MorvaneTokenSquare();
    // A "SOLD OUT" cover over a square.
    static engine::TemplateOf<engine::Image> SoldOutCover();
    // The premium store's square: outline, icon, name and price.
    static engine::TemplateOf<IAPSquare> StoreSquare();

    // The two screens under the parent, shown (the menu hides them until their tabs are chosen).
    // The shop's screen is the list's grandparent, the store's the store's grandparent. The
    // registry must hold the item templates (ItemPlaces::Fill, Fill).
    static ShopList* BuildShopScreen(engine::Scene& scene, engine::Object* parent);
    static IAPStore* BuildStoreScreen(engine::Scene& scene, engine::Object* parent);

    // Gives the registry the priced squares, the sold-out cover and the buying sound.
    static void Fill(Prefabs& prefabs);
    // Registers "shop" and "store" (shell/Places.h), built under the UI canvas after the menu.
    static void Register();
};
