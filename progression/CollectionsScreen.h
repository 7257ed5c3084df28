#pragma once
// The collections tab of the menu: a row for each of the 28 sets with its progress, the totals
// (mastery level, the summed experience and gold bonuses, the collection power), short help
// texts, and for a selected set its five pieces: clothing pieces as their equipment turned into
// flat images, item-set pieces as their pictures with the times each was found.
//
// CollectiblePickup is the banner that announces a piece newly found in the world; it pulses and
// hovers for secondsToShow of game time, then hides.
#include <optional>
#include <string>
#include <vector>

#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Singleton.h"
#include "engine/Sprite.h"
#include "engine/TemplateOf.h"
#include "engine/Text.h"
#include "engine/UIRect.h"
#include "items/CollectionHelper.h"
#include "items/IAPStore.h"
#include "kit/LeaderboardRow.h"

class CollectionsScreen : public engine::Component {
public:
    using Collection = CollectionHelper::Collection;
    using Collectible = CollectionHelper::Collectible;

    static constexpr engine::Color32 EMPTY_SET_NAME_COLOR{120, 120, 120, 255};
    static constexpr engine::Color32 COLLECTED_OUTLINE_COLOR{113, 98, 68, 255};
    static constexpr engine::Color32 COLLECTED_LABEL_COLOR{200, 200, 200, 255};
    static constexpr engine::Color32 UNCOLLECTED_LABEL_COLOR{180, 180, 180, 130};
    static constexpr std::uint8_t COLLECTED_ALPHA = 255;
    static constexpr std::uint8_t UNCOLLECTED_ALPHA = 130;
    static constexpr float ROW_NAME_X = -103.8f;

    // --- Scene-set.
    engine::TemplateOf<LeaderboardRow> rowPrefab;
    engine::TemplateOf<IAPSquare> itemSquarePrefab;
    engine::Ref<engine::Object> loadingDisplay, collectionRowsArea, collectionItemsArea;
    engine::Ref<engine::Object> defaultPanel;
    engine::Ref<engine::Object> defaultPanelMainInfo, defaultPanelClothingInfo, defaultPanelItemsInfo,
        defaultPanelMoreInfo;
    engine::Ref<engine::Object> selectionPanel;
    engine::Ref<engine::Text> collectionName, collectionType;
    engine::Ref<engine::UIRect> selectionScrollBackground, selectionScrollView;
    engine::Ref<engine::Object> clothingPanel;
    engine::Ref<engine::Text> clothingCompletion, clothingBonusValue;
    engine::Ref<engine::Object> itemSetPanel;
    engine::Ref<engine::Text> itemBonusValue, itemSetLevel, itemSetTotalBonus;
    engine::Ref<engine::Object> itemXpType, itemGoldType;
    engine::Ref<engine::Text> itemName, itemDescription;
    engine::Ref<engine::Text> grandTotalXpBonus, grandTotalGoldBonus, masteryLevel, masteryXpRequired,
        collectionPowerAmount;
    engine::Ref<engine::Object> sacrificeButton, sacrificeLockedButton;

    // --- State.
    engine::Ref<LeaderboardRow> selectedRow;
    engine::Ref<IAPSquare> selectedCollectibleSquare;
    engine::Color selectedSquareFormerOutlineColor;
    // The rows, in set order, and the squares of the selected set.
    std::vector<engine::Ref<LeaderboardRow>> rows;
    std::vector<engine::Ref<IAPSquare>> squares;

    void OnEnable() override;
    void OnDisable() override;

    // The help buttons: each toggles between its text and the main one.
    void OnAboutClothingClick() { SwitchToInfo(defaultPanelClothingInfo); }
    void OnAboutItemsClick() { SwitchToInfo(defaultPanelItemsInfo); }
    void OnMoreInfoClick() { SwitchToInfo(defaultPanelMoreInfo); }
    // The sacrifice is not open yet.
    void OnSacrificeClick() {}
    void SwitchToInfo(const engine::Ref<engine::Object>& info);

    void OnRowPressed(LeaderboardRow& row, const Collection& set);
    // Selects the piece's square; nothing given, or the selected square again, clears it.
    void SelectCollectible(IAPSquare* square, const Collectible* piece);

    // The row's progress text: "" with nothing collected, a clothing set's whole percent, an item
    // set's "LVL n".
    static std::string ProgressText(const Collection& set);

private:
    void FillTotals();
    void CreateRow(const Collection& set);
    void LoadClothingSet(const Collection& set);
    void LoadItemSet(const Collection& set);
    IAPSquare* CreateSquareWithLabel(const std::string& label, bool collected);
    void SetTextArea(float y, float height);
    void ClearPieces();
};

class CollectiblePickup : public engine::Singleton<CollectiblePickup> {
public:
    // --- Scene-set.
    engine::Ref<engine::Object> theDisplay;
    engine::Ref<engine::Text> setName, itemName;
    engine::Ref<engine::Image> image;
    float minScaleMulti = 0.5f;
    float secondsPerSizeChange = 0.3f;
    float secondsToShow = 10;
    float yBounceOffset = 4;
    float yBounceSpeed = 0.5f;
    // The image's scale when the banner started.
    engine::Vec3 maxScale{1, 1, 1};

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void ShowCollectible(const std::string& set, const std::string& piece, const engine::SpritePtr& sprite);
    // Whole grow-and-shrink pulses an announcement makes.
    int PulseCount() const;

private:
    engine::Routine Pulse();
    engine::Routine Hover();
    engine::Routine ChangeSize(engine::Vec3 from, engine::Vec3 to);

    engine::RoutineHandle pulse_, hover_;
    // Where the hover started: a find that comes while it runs puts the banner back there first.
    std::optional<float> hoverRest_;
    std::uint64_t foundListener_ = 0;
};
