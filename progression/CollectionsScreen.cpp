/*
 * Fills a menu tab with one row per set and, for the pressed row, a square per piece, and drives
 * the banner shown when a piece is found. Enabling the screen builds the rows and totals, and
 * disabling it destroys the rows and squares, so every opening reads fresh data from
 * CollectionHelper and the player's record. A row press clears the old squares and loads either
 * clothing or an item set; both go through the same square builder, which records each square for
 * later removal. The banner works apart from the screen: it listens for finds and runs two
 * routines, where the pulse decides when the display hides and the hover ends once it sees that.
 */
#include "progression/CollectionsScreen.h"

#include <cmath>

#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "fighters/Animation.h"
#include "fighters/Player.h"
#include "items/Equipment.h"
#include "items/ItemList.h"
#include "kit/Extensions.h"
#include "progression/AchievementHelper.h"
#include "progression/ScreenText.h"
#include "shell/Prefabs.h"

namespace {

using engine::Object;
using engine::Ref;

// A UI object's local place: its rectangle's when it has one, else its transform's.
void SetLocalX(Object& o, float x) {
    if (auto* rect = o.GetComponent<engine::UIRect>()) {
        rect->anchoredPosition.x = x;
        return;
    }
    engine::Vec3 p = o.transform().localPosition();
    p.x = x;
    o.transform().SetLocalPosition(p);
}

void SetLocalY(Object& o, float y) {
    if (auto* rect = o.GetComponent<engine::UIRect>()) {
        rect->anchoredPosition.y = y;
        return;
    }
    engine::Vec3 p = o.transform().localPosition();
    p.y = y;
    // Unlike SetLocalX, this also puts an object without a rectangle on its parent's zero depth.
    p.z = 0;
    o.transform().SetLocalPosition(p);
}

// Colours the piece (and its second layer) with the alpha: a fixed colour when it cannot be
// dyed, else a new random dye every time.
void ColourPiece(Equipment& piece, std::uint8_t alpha) {
    // The main piece and its second layer each go through this on their own, so two dyeable layers
    // get separate random colours, and a fixed colour on one does not bind the other. The alpha
    // comes from the caller in both cases and replaces the one in the fixed colour.
    const auto colourOf = [alpha](const Equipment::Metadata& metadata) {
        if (!metadata.canBeDyed) {
            engine::Color32 fixed = metadata.GetFixedColor();
            fixed.a = alpha;
            return fixed;
        }
        const auto channel = [] { return static_cast<std::uint8_t>(engine::Random::Range(0.0f, 255.0f)); };
        const std::uint8_t r = channel(), g = channel(), b = channel();
        return engine::Color32{r, g, b, alpha};
    };
    piece.SetColor(colourOf(piece.metadata));
    if (piece.subAsset) piece.subAsset->SetColor(colourOf(piece.subAsset->metadata));
}

}  // namespace

// ===== The screen ==================================================================================

void CollectionsScreen::OnEnable() {
    // Every panel is set explicitly because objects keep the visibility they had when the tab was
    // last left, perhaps with a set open.
    screen_text::Show(collectionRowsArea, true);
    screen_text::Show(loadingDisplay, false);
    screen_text::Show(defaultPanel, true);
    screen_text::Show(selectionPanel, false);
    screen_text::Show(clothingPanel, false);
    screen_text::Show(itemSetPanel, false);
    for (const auto* info : {&defaultPanelMainInfo, &defaultPanelClothingInfo, &defaultPanelItemsInfo,
                             &defaultPanelMoreInfo}) {
        // Compares the addresses of the member references, so just the main help text ends up
        // visible.
        screen_text::Show(*info, info == &defaultPanelMainInfo);
    }
    screen_text::Show(sacrificeButton, false);
    screen_text::Show(sacrificeLockedButton, true);
    for (const Collection& set : CollectionHelper::GetInstance().allCollections) CreateRow(set);
    FillTotals();
}

// Drops the selections before destroying what they point to. The outline colour of a selected
// square need not be restored here, as the square itself goes away.
void CollectionsScreen::OnDisable() {
    selectedRow.Reset();
    selectedCollectibleSquare.Reset();
    for (const Ref<LeaderboardRow>& row : rows) {
        if (row) scene().Destroy(&row->object());
    }
    // The list must be emptied along with the objects, since OnEnable appends a new row for each
    // set.
    rows.clear();
    ClearPieces();
}

void CollectionsScreen::ClearPieces() {
    for (const Ref<IAPSquare>& square : squares) {
        if (square) scene().Destroy(&square->object());
    }
    squares.clear();
}

void CollectionsScreen::FillTotals() {
    const Player* player = Player::instance;
    // An empty record stands in when there is no player or no collections yet, so the totals still
    // show values. It is a named local because the reference below may bind to it for the rest of
    // the method.
    const Player::Collections none{};
    const Player::Collections& record = player && player->collections ? *player->collections : none;
    screen_text::Set(masteryLevel, Extensions::ToStringKzr(record.level));
    screen_text::Set(masteryXpRequired, "100 MP");
    screen_text::Set(grandTotalXpBonus, record.expBonus.ToStringKzr() + "%");
    screen_text::Set(grandTotalGoldBonus, record.goldBonus.ToStringKzr() + "%");
    screen_text::Set(collectionPowerAmount, CollectionHelper::GetInstance().GetCollectionPower().ToStringKzr());
}

void CollectionsScreen::SwitchToInfo(const Ref<Object>& info) {
    if (!info) return;
    // Must be read before the loop hides all four texts, or the toggle would always see its text
    // as closed. If the clothing text is open, pressing its button again shows the main text; if
    // the main text is open, it shows the clothing text. Passing the main text itself ends with
    // the main text either way.
    const bool showing = info->activeSelf();
    for (const auto* other : {&defaultPanelMainInfo, &defaultPanelClothingInfo, &defaultPanelItemsInfo,
                              &defaultPanelMoreInfo}) {
        screen_text::Show(*other, false);
    }
    screen_text::Show(showing ? defaultPanelMainInfo : info, true);
}

std::string CollectionsScreen::ProgressText(const Collection& set) {
    const int total = set.GetTotalCollected();
    if (total == 0) return "";
    if (set.type == Collection::Type::CLOTHING) {
        // Based on five pieces per set: 3 collected gives 3 / 5.0 * 100, shown as "60%". Dividing
        // by 5.0 keeps the fraction that integer division would lose.
        return std::to_string(static_cast<int>(std::floor(total / 5.0 * 100))) + "%";
    }
    return "LVL " + std::to_string(set.GetSetLevel());
}

void CollectionsScreen::CreateRow(const Collection& set) {
    if (!collectionRowsArea) return;
    LeaderboardRow* row = rowPrefab.Instantiate(scene(), &collectionRowsArea->transform());
    if (!row) return;
    rows.emplace_back(row);
    if (row->pos) row->pos->object().SetActive(false);
    if (row->power) row->power->object().SetActive(true);
    if (row->name) {
        row->name->text = screen_text::Upper(set.name);
        SetLocalX(row->name->object(), ROW_NAME_X);
    }
    const std::string progress = ProgressText(set);
    if (row->power) row->power->text = progress;
    // Empty progress means nothing of the set is collected, and the name is greyed to match.
    if (progress.empty() && row->name) row->name->color = EMPTY_SET_NAME_COLOR.ToColor();
    auto* button = row->GetComponent<engine::Button>();
    if (!button) button = row->object().AddComponent<engine::Button>();
    const Ref<CollectionsScreen> self(this);
    const Ref<LeaderboardRow> rowRef(row);
    const Player::CollectionType id = set.id;
    // The handler keeps the set's id and looks the set up at the press, so it does not depend on
    // the reference passed to CreateRow. The checked references make a press do nothing once the
    // screen or row is gone.
    button->onClick.Add([self, rowRef, id] {
        if (!self || !rowRef) return;
        const auto& byType = CollectionHelper::GetInstance().collectionsByType;
        if (const auto it = byType.find(id); it != byType.end()) self->OnRowPressed(*rowRef, *it->second);
    });
}

// Pressing the selected row again closes it and returns to the default panel; pressing another row
// moves the highlight and rebuilds the squares. On closing, the squares stay in the hidden panel
// until the next selection or OnDisable removes them.
void CollectionsScreen::OnRowPressed(LeaderboardRow& row, const Collection& set) {
    if (selectedRow) {
        screen_text::Show(selectedRow->selectedBackground, false);
        if (selectedRow == &row) {
            selectedRow.Reset();
            screen_text::Show(defaultPanel, true);
            SwitchToInfo(defaultPanelMainInfo);
            screen_text::Show(defaultPanelMainInfo, true);
            screen_text::Show(selectionPanel, false);
            return;
        }
    }
    // Clears the piece selection while its square still exists, because this writes the old
    // outline colour back; ClearPieces below destroys the squares. It also empties the piece's
    // name and description left from the previous set.
    SelectCollectible(nullptr, nullptr);
    selectedRow = &row;
    screen_text::Show(row.selectedBackground, true);
    screen_text::Show(row.disabledBackground, false);
    ClearPieces();
    screen_text::Show(defaultPanel, false);
    screen_text::Show(selectionPanel, true);
    const bool clothing = set.type == Collection::Type::CLOTHING;
    screen_text::Show(clothingPanel, clothing);
    screen_text::Show(itemSetPanel, !clothing);
    screen_text::Set(collectionName, screen_text::Upper(set.name));
    if (clothing) {
        LoadClothingSet(set);
    } else {
        LoadItemSet(set);
    }
}

void CollectionsScreen::LoadClothingSet(const Collection& set) {
    const int total = set.GetTotalCollected();
    screen_text::Set(collectionType, "CLOTHING SET");
    screen_text::Set(clothingCompletion, std::to_string(total) + " / 5");
    screen_text::Set(clothingBonusValue, "+" + set.bonusAmount.ToStringKzr() + "%");
    const Player* player = Player::instance;
    // The achievement is granted on viewing a complete set, not on finding its last piece. The
    // check of the attained list keeps later viewings from asking for it again.
    if (total == CollectionHelper::PIECES_PER_SET && player &&
        !player->achievements.attained.count(Player::Achievement::FASHION_COLLECTION) && AchievementHelper::instance) {
        AchievementHelper::instance->AddAchievement(Player::Achievement::FASHION_COLLECTION);
    }
    std::vector<Ref<Object>> pieces;
    for (const Collectible& c : set.collectibles) {
        // Clothing squares are labelled with the piece's name and get no press handler, so
        // SelectCollectible is reached with a piece only from item sets.
        IAPSquare* square = CreateSquareWithLabel(c.name, c.collected > 0);
        if (!square) continue;
        Equipment* piece = Equipment::Create(c.eqType);
        // The square is already recorded and labelled, so a piece that cannot be created leaves a
        // square without a picture.
        if (!piece) continue;
        piece->transform().SetParent(&square->transform());
        // Position and scale are set after parenting so that they are measured from the square.
        piece->transform().SetLocalPosition({0, 9, 0});
        piece->transform().SetLocalScale({2.5f, 2.5f, 2.5f});
        if (piece->animator && piece->animator->controller) piece->animator->Play(Animation::IDLE);
        ColourPiece(*piece, c.collected > 0 ? COLLECTED_ALPHA : UNCOLLECTED_ALPHA);
        pieces.emplace_back(&piece->object());
    }
    // Runs once after the loop, on the pieces that were actually created, and takes over the list.
    ItemList::FixCloneImages(std::move(pieces));
}

void CollectionsScreen::LoadItemSet(const Collection& set) {
    screen_text::Set(collectionType, "ITEM SET");
    screen_text::Set(itemBonusValue, "+" + set.bonusAmount.ToStringKzr() + "%");
    screen_text::Show(itemXpType, set.bonusType == Collection::RewardType::EXP);
    screen_text::Show(itemGoldType, set.bonusType == Collection::RewardType::GOLD);
    screen_text::Set(itemSetLevel, Extensions::ToStringKzr(set.GetSetLevel()));
    screen_text::Set(itemSetTotalBonus, set.GetTotalBonusForCollection().ToStringKzr() + "%");
    for (std::size_t i = 0; i < set.collectibles.size(); ++i) {
        const Collectible& c = set.collectibles[i];
        // Item squares are labelled with the number of times the piece was found, "0" included;
        // the name appears only on selection.
        IAPSquare* square = CreateSquareWithLabel(std::to_string(c.collected), c.collected > 0);
        if (!square) continue;
        if (square->itemImage) {
            engine::Image& picture = *square->itemImage;
            // CreateSquareWithLabel turns the picture off, which suits clothing, so it has to be
            // turned on again here.
            picture.SetEnabled(true);
            picture.sprite = CollectionHelper::GetSpriteForCollectible(set.id, static_cast<int>(i));
            SetLocalY(picture.object(), 9);
            SetLocalX(picture.object(), 0);
            if (auto* rect = picture.GetComponent<engine::UIRect>()) rect->size = {80, 80};
            picture.color = c.collected > 0 ? engine::Color::White() : engine::Color::Black();
        }
        // Pieces not yet found get no handler, so their name and description cannot be opened.
        if (c.collected <= 0 || !square->button) continue;
        const Ref<CollectionsScreen> self(this);
        const Ref<IAPSquare> squareRef(square);
        const Player::CollectionType id = set.id;
        // Holds the id and index rather than a pointer to the piece, and checks both again at the
        // press in case the set or its list has changed by then.
        square->button->onClick.Add([self, squareRef, id, i] {
            if (!self || !squareRef) return;
            const auto& byType = CollectionHelper::GetInstance().collectionsByType;
            const auto it = byType.find(id);
            if (it == byType.end() || i >= it->second->collectibles.size()) return;
            self->SelectCollectible(squareRef.get(), &it->second->collectibles[i]);
        });
    }
}

IAPSquare* CollectionsScreen::CreateSquareWithLabel(const std::string& label, bool collected) {
    if (!collectionItemsArea) return nullptr;
    IAPSquare* square = itemSquarePrefab.Instantiate(scene(), &collectionItemsArea->transform());
    if (!square) return nullptr;
    // Recorded before the rest of the setup, so ClearPieces can destroy the square whatever the
    // caller does with it next.
    squares.emplace_back(square);
    if (square->button) {
        if (auto* rect = square->button->GetComponent<engine::UIRect>()) rect->size = {115, 120};
    }
    if (square->itemImage) square->itemImage->SetEnabled(false);
    if (square->itemName) {
        engine::Text& name = *square->itemName;
        name.text = label;
        if (auto* rect = name.GetComponent<engine::UIRect>()) rect->size = {95, 21.4f};
        SetLocalY(name.object(), -40);
        name.resizeTextForBestFit = true;
        name.color = (collected ? COLLECTED_LABEL_COLOR : UNCOLLECTED_LABEL_COLOR).ToColor();
    }
    if (square->tokenCost) square->tokenCost->object().SetActive(false);
    if (collected && square->squareOutline) square->squareOutline->color = COLLECTED_OUTLINE_COLOR.ToColor();
    return square;
}

void CollectionsScreen::SelectCollectible(IAPSquare* square, const Collectible* piece) {
    // The old outline is restored before anything else. Pressing the same square again then only
    // has to clear the selection, and a highlighted colour is never saved as a square's former
    // one.
    if (selectedCollectibleSquare && selectedCollectibleSquare->squareOutline) {
        selectedCollectibleSquare->squareOutline->color = selectedSquareFormerOutlineColor;
    }
    if (!square || !piece || selectedCollectibleSquare == square) {
        screen_text::Set(itemName, "");
        screen_text::Set(itemDescription, "");
        selectedCollectibleSquare.Reset();
        // With no description shown, the scroll area takes the full 217.9 height; a selected piece
        // shrinks it to 162.6, which frees 55.3 for the text.
        SetTextArea(48.9f, 217.9f);
        return;
    }
    if (square->squareOutline) {
        selectedSquareFormerOutlineColor = square->squareOutline->color;
        square->squareOutline->color = IAPStore::HIGHLIGHTED_BORDER_COLOR.ToColor();
    }
    screen_text::Set(itemName, screen_text::Upper(piece->name));
    screen_text::Set(itemDescription, piece->description);
    selectedCollectibleSquare = square;
    SetTextArea(79.3f, 162.6f);
}

void CollectionsScreen::SetTextArea(float y, float height) {
    if (selectionScrollBackground) {
        selectionScrollBackground->size.y = height;
        selectionScrollBackground->anchoredPosition.y = y;
    }
    if (selectionScrollView) selectionScrollView->size.y = height;
}

// ===== The pickup banner ===========================================================================

void CollectiblePickup::Awake() {
    // The checked reference guards a find announced after the banner is gone, and the returned id
    // is what OnDestroy needs to remove the listener.
    const engine::Ref<CollectiblePickup> self(this);
    foundListener_ = CollectionHelper::onCollectibleFound.Add(
        [self](const std::string& set, const std::string& piece, const engine::SpritePtr& sprite) {
            if (self) self->ShowCollectible(set, piece, sprite);
        });
}

void CollectiblePickup::Start() {
    // The image's scene scale becomes the largest size of the pulse; without an image the default
    // of 1 stands.
    if (image) maxScale = image->transform().localScale();
}

void CollectiblePickup::OnDestroy() { CollectionHelper::onCollectibleFound.Remove(foundListener_); }

int CollectiblePickup::PulseCount() const {
    // A pulse is one growth and one shrink, and the cast drops a partial one. With the defaults,
    // 10 / (2 * 0.3) is about 16.7, so 16 pulses run for roughly 9.6 seconds. A time shorter than
    // one pulse gives 0, and Pulse then hides the display at once.
    return static_cast<int>(secondsToShow / (2 * secondsPerSizeChange));
}

void CollectiblePickup::ShowCollectible(const std::string& set, const std::string& piece,
                                        const engine::SpritePtr& sprite) {
    if (Player::instance && Prefabs::instance) Player::instance->PlaySound(Prefabs::instance->angelChoirSound, 0.25f, 1);
    // The display must be active before the routines start, because Hover runs only while it is.
    if (theDisplay) theDisplay->SetActive(true);
    screen_text::Set(setName, screen_text::Upper(set));
    screen_text::Set(itemName, screen_text::Upper(piece));
    if (image) {
        image->sprite = sprite;
        image->transform().SetLocalScale(maxScale * minScaleMulti);
    }
    if (!object().activeInHierarchy()) return;
    // A find during a running announcement replaces it: both routines stop, so the earlier pulse
    // cannot hide the display in the middle of the new one.
    StopRoutine(pulse_);
    StopRoutine(hover_);
    // A value here means the hover was stopped part way, with the banner off its place. Hover
    // takes the current height as its rest, so without this step a banner stopped 3 units up would
    // hover around a point 3 units too high, and repeated finds could add up.
    if (hoverRest_) {
        if (auto* rect = theDisplay ? theDisplay->GetComponent<engine::UIRect>() : nullptr) {
            rect->anchoredPosition.y = *hoverRest_;
        }
        hoverRest_.reset();
    }
    pulse_ = StartRoutine(Pulse());
    hover_ = StartRoutine(Hover());
}

engine::Routine CollectiblePickup::ChangeSize(engine::Vec3 from, engine::Vec3 to) {
    // Every step is shown for a frame, the last one (the full change) too.
    float t = 0;
    do {
        // Progress is a share of the change: a 0.03 second frame adds 0.1 when a change takes 0.3
        // seconds. Time past the end is not carried into the next change, so a real pulse lasts
        // slightly longer than its nominal length.
        t += engine::Time::deltaTime() / secondsPerSizeChange;
        if (image) image->transform().SetLocalScale(engine::Vec3::Lerp(from, to, t));
        co_await engine::NextFrame();
    } while (t < 1);
}

engine::Routine CollectiblePickup::Pulse() {
    const int pulses = PulseCount();
    const engine::Vec3 small = maxScale * minScaleMulti;
    for (int i = 0; i < pulses; ++i) {
        // Starts from the small size because ShowCollectible has already set the image to it, so
        // there is no jump.
        co_await ChangeSize(small, maxScale);
        co_await ChangeSize(maxScale, small);
    }
    // Hiding the display is also the signal that ends Hover.
    if (theDisplay) theDisplay->SetActive(false);
}

engine::Routine CollectiblePickup::Hover() {
    auto* rect = theDisplay ? theDisplay->GetComponent<engine::UIRect>() : nullptr;
    if (!rect) co_return;
    // The rectangle may be destroyed between frames, so it is held by a checked reference and
    // tested again on each pass.
    const engine::Ref<engine::UIRect> held(rect);
    const float rest = rect->anchoredPosition.y;
    hoverRest_ = rest;
    bool up = true;
    while (held && theDisplay && theDisplay->activeSelf()) {
        const float step = yBounceSpeed * engine::Time::deltaTime();
        float& y = held->anchoredPosition.y;
        // Moves at constant speed and turns after passing a limit, so it can overshoot by up to
        // one step. With the defaults, the first rise of 4 units at 0.5 per second takes 8
        // seconds, so a 9.6 second announcement ends on the way down, about 0.8 below the top.
        if (up) {
            y += step;
            if (y >= rest + yBounceOffset) up = false;
        } else {
            y -= step;
            if (y <= rest - yBounceOffset) up = true;
        }
        co_await engine::NextFrame();
    }
    // Puts the banner back at rest for the next announcement, then clears the stored height to
    // mark that no hover is under way.
    if (held) held->anchoredPosition.y = rest;
    hoverRest_.reset();
}
