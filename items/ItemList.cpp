/*
 * Runs a screen that shows items as a grid of squares, with a details panel and a moving preview
 * doll. Each opening initialises once, rebuilds the grid from the list GetItemList returns and
 * starts the doll's demonstration. Three lists hold a square, its piece and the copy shown in it
 * at the same index, and a click goes from square to piece through that index. Selecting,
 * unselecting and the naked switch all end in UpdatePaperdoll, which strips the doll and dresses
 * it afresh. Squares added by AddItemSquare stay outside those lists and carry their own click
 * handler.
 */
#include "items/ItemList.h"

#include <array>
#include <cmath>
#include <exception>
#include <utility>

#include "engine/Animator.h"
#include "engine/Assert.h"
#include "engine/Button.h"
#include "engine/GridLayout.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/Transform.h"
#include "engine/UIRect.h"
#include "fighters/Animation.h"
#include "fighters/Hair.h"
#include "kit/Extensions.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"
#include "statemachine/GenericAttackState.h"
#include "statemachine/Laughing.h"
#include "statemachine/PowerUpConfig.h"

namespace {

// Gives null when the parent, the named child or a text in it is missing; SetText then skips that
// label, so a screen may lack some of them. The search includes inactive objects, since a panel
// part may be hidden at initialisation.
engine::Text* TextUnder(engine::Object* parent, std::string_view name) {
    if (!parent) return nullptr;
    engine::Transform* found = parent->transform().Find(name);
    return found ? found->object().GetComponentInChildren<engine::Text>(true) : nullptr;
}

engine::Object* ObjectUnder(engine::Object* parent, std::string_view name) {
    if (!parent) return nullptr;
    engine::Transform* found = parent->transform().Find(name);
    return found ? &found->object() : nullptr;
}

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (text) text->text = value;
}

// The colour a template's image is made with; white without a template.
engine::Color TemplateColor(const engine::TemplateOf<engine::Image>& squareTemplate, engine::Scene& scene) {
    if (!squareTemplate) return engine::Color::White();
    // The colour can be read only from a made square, so one is made for the purpose, switched off
    // so that it does not show while its removal is pending, and destroyed. The colour is copied
    // out first.
    engine::Image* made = squareTemplate.Instantiate(scene);
    if (!made) return engine::Color::White();
    const engine::Color color = made->color;
    made->object().SetActive(false);
    scene.Destroy(&made->object());
    return color;
}

// The preview's moves: the player's two jabs and his kick, as his attack presets play them.
const std::array<std::string, 3>& AttackAnimations() {
    // Filled on the first call and not at program start, so the attack presets are read only once
    // they are needed. The demonstration plays the moves in this order.
    static const std::array<std::string, 3> animations = {GenericAttackState<Player>::Punch1()->animation,
                                                          GenericAttackState<Player>::Punch2()->animation,
                                                          GenericAttackState<Player>::Kick()->animation};
    return animations;
}

}  // namespace

// ===== Shared vocabulary ===========================================================================

engine::Color32 ItemList::GetColorForQuality(Equipment::Quality quality) {
    switch (quality) {
        case Equipment::Quality::BASIC: return QUALITY_BASIC_COLOR;
        case Equipment::Quality::MILITARY: return QUALITY_MILITARY_COLOR;
        case Equipment::Quality::ELITE: return QUALITY_ELITE_COLOR;
        case Equipment::Quality::ROYAL: return QUALITY_ROYAL_COLOR;
    }
    // Reached only by a value outside the four qualities, which then shows white.
    return engine::Color32{255, 255, 255, 255};
}

Player::ItemLabel ItemList::PickUpLabel(const Equipment& item) {
    // This is the plain quality name, without the augment numeral that QualityText adds.
    return {Equipment::QualityName(item.data.quality), GetColorForQuality(item.data.quality), item.metadata.name};
}

std::string ItemList::ToRomanNumeral(int n) {
    static constexpr std::array<const char*, 10> NUMERALS = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"};
    // The table starts at index 0, so 1 reads entry 0 (I) and 10 reads entry 9 (X); anything
    // outside would read past it. QualityText passes on only 2 to 10.
    engine::Check(n >= 1 && n <= 10, "Roman numerals above 10 not supported");
    return NUMERALS[static_cast<std::size_t>(n - 1)];
}

std::string ItemList::QualityText(Equipment::Quality shown, const Equipment::Data& record) {
    std::string text = Equipment::QualityName(shown);
    const int level = record.royalAugmentLevel;
    // The numeral depends on the record's own quality and not on the shown one, so a piece merely
    // shown as royal gets none. A royal record at level 1 gives the bare name, at level 3 the name
    // and III, at level 12 the name and 12.
    if (record.quality != Equipment::Quality::ROYAL || level <= 1) return text;
    if (level > 10) {
        // Augments stop at 10; a higher level is bad data, shown as it is rather than refused.
        engine::Log::Warning("ItemList: item " + std::to_string(record.id) + " has royal augment level " +
                             std::to_string(level) + ", above the highest (10)");
        return text + " " + std::to_string(level);
    }
    return text + " " + ToRomanNumeral(level);
}

void ItemList::UpdateColorBlockForEquipment(engine::Image& block, const Equipment& piece) {
    // Basic pieces get alpha 0 and so no visible tint; the others get 33 of 255, about 13 percent,
    // which lets the square show through. A value outside the four leaves the block's colour as it
    // was made.
    switch (piece.data.quality) {
        case Equipment::Quality::BASIC: block.color = engine::Color::FromBytes(255, 255, 255, 0); return;
        case Equipment::Quality::MILITARY: block.color = engine::Color::FromBytes(14, 135, 255, 33); return;
        case Equipment::Quality::ELITE: block.color = engine::Color::FromBytes(253, 255, 0, 33); return;
        case Equipment::Quality::ROYAL: block.color = engine::Color::FromBytes(248, 108, 2, 33); return;
    }
}

// ===== Lifecycle ===================================================================================

void ItemList::Start() { Initialise(); }

void ItemList::OnEnable() {
    // Start and OnEnable both call this, and the flag inside makes whichever comes second return
    // at once.
    Initialise();
    if (!player) return;
    Repopulate();
    // Each opening begins at the top of the list, wherever it was left.
    if (scrollView) scrollView->SetVerticalNormalizedPosition(1);
    demonstration_ = StartRoutine(DemonstrationLoop());
}

void ItemList::Initialise() {
    if (isInitialised) return;
    // Starts as true because the ToggleNaked at the end flips it to false: the screen opens with
    // the worn gear on, and the label and doll are set by the same code as a press. That call
    // comes last because it needs the label, the doll and the player.
    isNaked = true;
    // Read once, so the player has to exist before the first opening; later calls return at the
    // flag above.
    player = Player::instance;

    engine::Object* section = selectionSection.get();
    itemName = TextUnder(section, "ItemName");
    tierLabel = TextUnder(section, "Tier");
    qualityLabel = TextUnder(section, "Quality");
    paperdollAnchor = ObjectUnder(section, "PaperdollAnchor");
    statsAnchor = ObjectUnder(section, "Stats");
    nakedLabel = TextUnder(section, "Btn_Naked");

    if (Prefabs* registry = Prefabs::instance) {
        beanSprite = registry->itemBeanLarge;
        staminaPillsSprite = registry->itemStaminaPillsLarge;
        expPillsSprite = registry->itemExpPillsLarge;
        autoTapperSprite = registry->itemAutoTapper;
        neuroPillSprite = registry->itemNeuroPillsLarge;
        soulOrbSprite = registry->itemSoulOrbLarge;
        itemSquarePrefab = registry->itemSquare;
        itemSquareSelectedPrefab = registry->itemSquareSelected;
        statTextPrefab = registry->statText;
        openSound = registry->openInventorySound;
        selectItemSound = registry->selectItemSound;
    }
    // Selection recolours the existing square and does not swap it for the other template, so only
    // the two colours are kept. They are read after the registry has supplied the templates;
    // without a template both would be white.
    normalSquareColor_ = TemplateColor(itemSquarePrefab, scene());
    selectedSquareColor_ = TemplateColor(itemSquareSelectedPrefab, scene());
    BuildPreview();

    isInitialised = true;
    ToggleNaked();
}

void ItemList::BuildPreview() {
    Prefabs* registry = Prefabs::instance;
    // Without a registry or an anchor there is no doll, and the code that uses it tests for that.
    if (!registry || !paperdollAnchor) return;
    Paperdoll* preview = registry->blankPaperdoll.Instantiate(scene(), &paperdollAnchor->transform());
    if (!preview) return;
    preview->transform().SetLocalPosition({0, 0, 0});
    preview->transform().SetLocalRotation(0);
    preview->transform().SetLocalScale({1, 1, 1});
    if (registry->materialSpriteDefault) preview->SwitchMaterial(registry->materialSpriteDefault);
    // The doll wears everything the player wears plus the piece being tried on, so his own slot
    // limit would be too small for it.
    preview->maxEquipped = 100;
    paperdoll = preview;
    if (!player) return;
    if (preview->Sprite) {
        // The sprite's present colour is preferred, and the skin colour stands in when the player
        // has no sprite.
        preview->Sprite->color = player->Sprite ? player->Sprite->color : player->skinColour;
    }
    preview->SetUndies(player->underwearType);
    if (player->hair && !player->hair->hairName.empty()) {
        // The doll gets new hair made by name and tinted to match; handing over the player's own
        // hair object would take it from him.
        Hair* hair = Hair::Generate(player->hair->hairName);
        if (hair->mainHair) hair->mainHair->color = player->hair->GetColor().ToColor();
        preview->SetHair(hair);
    }
}

// ===== The grid ====================================================================================

engine::Image* ItemList::CreateItemSquareForItem(Equipment& /*piece*/) {
    return itemSquarePrefab.Instantiate(scene(), &transform());
}

void ItemList::Repopulate() {
    std::vector<Equipment*> list = GetItemList();
    // Has to come before the squares are destroyed, because it recolours the selected one and
    // drops the handle to it.
    Unselect();
    Game::DestroyChildren(transform());
    if (statsAnchor) Game::DestroyChildren(statsAnchor->transform());
    statLines_.clear();

    // All three lists get a slot for each entry, filled or not, to keep the indexes in step. For a
    // list of piece, null, piece, slot 1 stays empty and the second piece is still at index 2 in
    // all three.
    squares.assign(list.size(), {});
    equipment.assign(list.size(), {});
    shownCopies.assign(list.size(), {});
    const engine::Ref<ItemList> self(this);
    for (std::size_t i = 0; i < list.size(); ++i) {
        Equipment* piece = list[i];
        if (!piece) continue;
        engine::Image* square = CreateItemSquareForItem(*piece);
        if (!square) continue;
        square->object().SetName("ItemSquare_" + piece->metadata.name);

        engine::Object* block = scene().CreateObject("ColorBlock", &square->transform());
        block->AddComponent<engine::UIRect>()->size = {COLOR_BLOCK_SIZE, COLOR_BLOCK_SIZE};
        auto* blockImage = block->AddComponent<engine::Image>();
        // First among the square's children, so the tint lies behind the piece's copy, which is
        // added after it.
        block->transform().SetAsFirstSibling();
        UpdateColorBlockForEquipment(*blockImage, *piece);

        if (auto* button = square->GetComponent<engine::Button>()) {
            // A fresh event drops whatever handler came with the template, so one press runs one
            // handler.
            button->onClick = engine::Event<>();
            const engine::Ref<engine::Image> clicked(square);
            button->onClick.Add([self, clicked] {
                if (self) self->OnClickSquare(clicked.get());
            });
        }

        // The square shows a copy, so the piece itself is neither moved nor rescaled.
        engine::Object* copy = scene().Instantiate(piece->object(), &square->transform());
        if (auto* animator = copy->GetComponent<engine::Animator>(); animator && animator->controller) {
            // Puts the copy in its idle pose before FixCloneImages takes its picture a frame
            // later.
            animator->Play(Animation::IDLE);
        }
        const bool hat = piece->metadata.replaceType == Equipment::ReplaceType::HAIR ||
                                     piece->metadata.replaceType == Equipment::ReplaceType::OVER_HAIR;
        engine::Vec3 position = SHOWN_COPY_POSITION;
        if (hat) position.y -= HAT_DROP;
        copy->transform().SetLocalPosition(position);
        copy->transform().SetLocalScale({SHOWN_COPY_SCALE, SHOWN_COPY_SCALE, SHOWN_COPY_SCALE});

        squares[i] = square;
        equipment[i] = piece;
        shownCopies[i] = copy;
    }
    UpdatePaperdoll(nullptr);
    FixCloneImages(shownCopies);
    ArrangeGrid();
}

void ItemList::ArrangeGrid() {
    // New squares stand in their cells at once, not only from the end of the frame.
    if (auto* layout = GetComponent<engine::GridLayout>()) layout->Arrange();
}

// The list is taken by value because the work runs a frame later, when another Repopulate may have
// refilled shownCopies. Copies destroyed in the meantime show up as empty handles and are skipped.
void ItemList::FixCloneImages(std::vector<engine::Ref<engine::Object>> copies) {
    // The one frame wait lets the animators apply the idle pose. Then each sprite is frozen into
    // an image of the interface, and its renderer and animator are switched off, so the pieces in
    // the grid stand still.
    Game::WaitForFrames(1, [copies = std::move(copies)] {
        // A failure here costs only pictures: it is logged, and the copies not yet reached keep
        // their renderers.
        try {
            for (const engine::Ref<engine::Object>& copy : copies) {
                if (!copy) continue;
                for (engine::SpriteRenderer* renderer : copy->GetComponentsInChildren<engine::SpriteRenderer>(true)) {
                    engine::Object& part = renderer->object();
                    renderer->SetEnabled(false);
                    if (auto* animator = part.GetComponent<engine::Animator>()) animator->SetEnabled(false);
                    auto* image = part.AddComponent<engine::Image>();
                    image->sprite = renderer->sprite;
                    image->color = renderer->color;
                }
            }
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("Error occurred fixing clone images; disregarding because it's probably not "
                                           "important") +
                               e.what());
        }
    });
}

int ItemList::GetIndexForSquare(const engine::Image* square) const {
    // Null has to be ruled out first, since it would match the empty slots that Repopulate leaves
    // for null entries.
    if (!square) return -1;
    for (std::size_t i = 0; i < squares.size(); ++i) {
        if (squares[i].get() == square) return static_cast<int>(i);
    }
    return -1;
}

Equipment* ItemList::GetEquForSquare(const engine::Image* square) const {
    const int index = GetIndexForSquare(square);
    // Null for a square that is not in the list, such as one made by AddItemSquare, and also when
    // the piece has been destroyed since the grid was built.
    return index < 0 ? nullptr : equipment[static_cast<std::size_t>(index)].get();
}

// ===== Selection ===================================================================================

void ItemList::PlaySelectSound() {
    if (player) player->PlaySound(selectItemSound, 1, 1);
}

void ItemList::OnClickSquare(engine::Image* square) {
    PlaySelectSound();
    if (selectedSquare) selectedSquare->color = normalSquareColor_;
    Equipment* piece = GetEquForSquare(square);
    // A null square ends here too, as it has no piece, so the uses of square below need no test of
    // their own.
    if (!piece) return;

    SetText(itemName, piece->metadata.name);
    selectedSquare = square;
    square->color = selectedSquareColor_;

    const Equipment::Data& record = piece->data;
    const bool intro = record.id == Equipment::INTRO_UNDERCLOTHING_ID || record.id == Equipment::INTRO_ARMOUR_ID ||
                       record.id == Equipment::INTRO_GLOVES_ID;
    // The three intro pieces show fixed values for tier, quality, gold and flat experience. This
    // changes only what is displayed: the record stays as it is, and the remaining stats still
    // come from it.
    const int tier = intro ? INTRO_TIER : record.tier;
    const Equipment::Quality quality = intro ? Equipment::Quality::ROYAL : record.quality;
    const BigNumber gold = intro ? BigNumber(INTRO_GOLD) : record.flatGold;
    const double exp = intro ? INTRO_EXP : record.flatExp;

    SetText(tierLabel, "TIER " + std::to_string(tier));
    SetText(qualityLabel, QualityText(quality, record));
    if (qualityLabel) qualityLabel->color = GetColorForQuality(quality).ToColor();

    UpdatePaperdoll(piece);

    ClearStatLines();
    // Every stat is offered without a test because AddStatLine leaves out zeros. Flat and
    // percentage values share a name and differ in the suffix, so one piece can show two EXP
    // lines.
    AddStatText("EXP", exp);
    AddStatText("EXP", record.pcExp, "%");
    AddStatText("GOLD", gold);
    AddStatText("POWER", record.flatPower);
    AddStatText("POWER", record.pcPower, "%");
    AddStatText("ATTACK", record.flatAttack);
    AddStatText("DEFENSE", record.flatDefense);
    // The cast picks the integer version of AddStatText among its overloads.
    if (piece->IsPyjamas()) AddStatText("COMFINESS", static_cast<std::int64_t>(COMFINESS));
}

void ItemList::Unselect() {
    if (selectedSquare) selectedSquare->color = normalSquareColor_;
    selectedSquare = {};
    SetText(tierLabel, "");
    SetText(qualityLabel, "");
    SetText(itemName, "");
    // Null means no piece on trial: the doll goes back to the player's gear, or to none when
    // naked.
    UpdatePaperdoll(nullptr);
    ClearStatLines();
}

engine::Image* ItemList::AddItemSquare(const std::string& name, const engine::SpritePtr& sprite,
                                       const std::string& description, std::function<void()> onClick,
                                       engine::Vec3 spriteOffset) {
    return AddItemSquare(name, sprite, description, std::move(onClick), itemSquarePrefab, spriteOffset);
}

engine::Image* ItemList::AddItemSquare(const std::string& name, const engine::SpritePtr& sprite,
                                       const std::string& description, std::function<void()> onClick,
                                       const engine::TemplateOf<engine::Image>& squareTemplate,
                                       engine::Vec3 spriteOffset) {
    // Turns the fixed offset into an adjuster, so that all three versions end in the same code.
    return AddItemSquare(name, sprite, description, std::move(onClick), squareTemplate,
                         [spriteOffset](engine::Image& image) { image.transform().SetLocalPosition(spriteOffset); });
}

engine::Image* ItemList::AddItemSquare(const std::string& name, const engine::SpritePtr& sprite,
                                       const std::string& description, std::function<void()> onClick,
                                       const engine::TemplateOf<engine::Image>& squareTemplate,
                                       ImageAdjuster adjuster) {
    engine::Image* square = squareTemplate.Instantiate(scene(), &transform());
    if (!square) return nullptr;
    square->object().SetName(name);
    // Goes in front of everything already in the grid, so squares added one after another stand in
    // reverse: adding A and then B shows B, A.
    square->transform().SetAsFirstSibling();

    engine::Object* picture = scene().CreateObject(name + " picture", &square->transform());
    auto* image = picture->AddComponent<engine::Image>();
    image->sprite = sprite;
    if (adjuster) adjuster(*image);
    // Comes after the adjuster, so a position set there stays but a scale set there is
    // overwritten.
    picture->transform().SetLocalScale({1, 1, 1});

    if (auto* button = square->GetComponent<engine::Button>()) {
        button->onClick = engine::Event<>();
        const engine::Ref<ItemList> self(this);
        const engine::Ref<engine::Image> clicked(square);
        // The handler keeps its own copies of the name and description, as the caller's strings
        // may be gone by the time of a press.
        button->onClick.Add([self, clicked, name, description, onClick = std::move(onClick)] {
            if (!self || !clicked) return;
            ItemList& list = *self;
            if (list.selectedSquare) list.selectedSquare->color = list.normalSquareColor_;
            list.selectedSquare = clicked;
            clicked->color = list.selectedSquareColor_;
            list.PlaySelectSound();
            SetText(list.tierLabel, "");
            SetText(list.qualityLabel, "");
            SetText(list.itemName, name);
            if (onClick) onClick();
            // The callback may have destroyed the screen, which would leave the list reference
            // dangling, so the handle is tested again before that reference is used.
            if (!self) return;
            list.UpdatePaperdoll(nullptr);
            list.ClearStatLines();
            if (!list.statTextPrefab || !list.statsAnchor) return;
            engine::Text* line = list.statTextPrefab.Instantiate(list.scene(), &list.statsAnchor->transform());
            if (!line) return;
            line->text = description;
            if (auto* rect = line->GetComponent<engine::UIRect>()) {
                // A description runs over several lines, so it gets a taller box than a stat and
                // is moved down by a matching amount.
                rect->size.y = DESCRIPTION_HEIGHT;
                rect->anchoredPosition.y -= DESCRIPTION_DROP * list.statLineUnit;
            }
            // Kept with the stat lines so that the next selection clears it in the same way.
            list.statLines_.emplace_back(line);
            // Called once the line has its text and place, so a screen can still alter either.
            list.OnDescriptionShown(name, *line);
        });
    }
    ArrangeGrid();
    return square;
}

// ===== Stat lines ==================================================================================

void ItemList::ClearStatLines() {
    for (const engine::Ref<engine::Text>& line : statLines_) {
        if (line) scene().Destroy(&line->object());
    }
    // The list has to be emptied as well as the objects destroyed, because its size sets the
    // height of the next line. The sweep after it removes anything else left under the anchor.
    statLines_.clear();
    if (statsAnchor) Game::DestroyChildren(statsAnchor->transform());
}

void ItemList::AddStatLine(const std::string& name, int sign, const std::string& value, const std::string& suffix) {
    if (sign == 0 || !statTextPrefab || !statsAnchor) return;
    engine::Text* line = statTextPrefab.Instantiate(scene(), &statsAnchor->transform());
    if (!line) return;
    // The value arrives without its sign, which is written here: sign -1 with value 5 and suffix %
    // reads NAME - 5%.
    line->text = name + (sign > 0 ? " + " : " - ") + value + suffix;
    if (auto* rect = line->GetComponent<engine::UIRect>()) {
        // The offset counts only the lines already shown: the first gets 0, the second one
        // spacing, the third two. A stat left out as zero therefore leaves no gap.
        rect->anchoredPosition.y -= STAT_LINE_SPACING * statLineUnit * static_cast<float>(statLines_.size());
    }
    statLines_.emplace_back(line);
}

void ItemList::AddStatText(const std::string& name, double value, const std::string& suffix) {
    // A value of -2 gives sign -1 and the text of 2. A value that is not a number fails both
    // comparisons, gets sign 0 and is left out.
    AddStatLine(name, value > 0 ? 1 : (value < 0 ? -1 : 0), Extensions::ToStringKzr(std::abs(value)), suffix);
}

void ItemList::AddStatText(const std::string& name, const BigNumber& value, const std::string& suffix) {
    AddStatText(name, value.core, suffix);
}

void ItemList::AddStatText(const std::string& name, std::int64_t value, const std::string& suffix) {
    // Whole numbers are exact as a double up to 2 to the 53rd; beyond that the shown value may be
    // rounded.
    AddStatText(name, static_cast<double>(value), suffix);
}

void ItemList::AddStatText(const std::string& name, const engine::Decimal& value, const std::string& suffix) {
    const engine::Decimal zero(0);
    const int sign = value > zero ? 1 : (value < zero ? -1 : 0);
    // The value is formatted as a decimal without passing through a double. A negative one is
    // turned round by subtraction: for -5, 0 - (-5) gives 5.
    AddStatLine(name, sign, Extensions::ToStringKzr(sign < 0 ? zero - value : value), suffix);
}

// ===== The preview =================================================================================

void ItemList::UpdatePaperdoll(const Equipment* item) {
    if (!paperdoll) return;
    Paperdoll& preview = *paperdoll;
    // The loop runs over a copy because EquipItem is used here to take each worn piece off, which
    // changes the doll's own list while it is being walked.
    const std::vector<engine::Ref<Equipment>> worn = preview.equipped;
    for (const engine::Ref<Equipment>& piece : worn) {
        if (!piece) continue;
        preview.EquipItem(piece.get());
        // Hidden at once, so that it does not show while its removal is pending.
        piece->object().SetActive(false);
        scene().Destroy(&piece->object());
    }
    if (!isNaked && player) {
        for (const engine::Ref<Equipment>& piece : player->equipped) {
            // The doll gets new pieces made from the records. Wearing the player's own would move
            // them off his body, and the stripping above would destroy them.
            if (piece) preview.EquipItem(Equipment::Create(piece->Record()));
        }
    }
    // On top, even when the player wears it already.
    if (item) preview.EquipItem(Equipment::Create(item->Record()));
    for (engine::SpriteRenderer* renderer : preview.object().GetComponentsInChildren<engine::SpriteRenderer>(true)) {
        // Lifts the doll's sprites above the screen. The test stops a sprite that stays on the
        // doll, such as the body, from being lifted again at every update: with offset N, order 5
        // becomes N + 5 and is then left alone. This relies on own orders of 0 or more.
        if (renderer->sortingOrder < PREVIEW_SORT_OFFSET) renderer->sortingOrder += PREVIEW_SORT_OFFSET;
    }
    if (preview.isActiveAndEnabled()) StartRoutine(FixPreviewAnimation());
}

engine::Routine ItemList::FixPreviewAnimation() {
    const engine::Ref<Paperdoll> preview = paperdoll;
    if (!preview) co_return;
    // Read before the idle animation replaces it. One frame of idle and then the earlier animation
    // again starts the new pieces and the body together. The doll may go during the wait, hence
    // the second test.
    const std::string playing = preview->GetCurrentAnim();
    preview->Play(Animation::IDLE);
    co_await engine::NextFrame();
    if (preview && !playing.empty()) preview->Play(playing);
}

void ItemList::ToggleNaked() {
    isNaked = !isNaked;
    SetText(nakedLabel, isNaked ? NAKED_LABEL : GEARED_LABEL);
    // With a selection, the square's own click handler redoes the details and dresses the doll
    // under the new setting, so the function returns afterwards. Going on to the plain update
    // would take the tried piece off again.
    if (selectedSquare) {
        if (auto* button = selectedSquare->GetComponent<engine::Button>()) {
            // The click runs again as a fresh one: a screen that takes a second click on the selected
            // square as "deselect" keeps its selection here.
            selectedSquare->color = normalSquareColor_;
            selectedSquare.Reset();
            button->Click();
            return;
        }
    }
    UpdatePaperdoll(nullptr);
}

// Doubles as the null test for the doll, so it has to be asked after every wait before the doll is
// used.
bool ItemList::IsDemonstrationOver() const { return !object().activeInHierarchy() || !paperdoll; }

// The routine runs on this screen and stops with it, so `this` outlives every wait; the waits'
// conditions capture nothing else (a lambda with a handle in it, made inside co_await, is not
// always destroyed once by the compilers this builds with).
engine::Routine ItemList::DemonstrationLoop() {
    // The fixed waits of a round add up to 17.5 seconds, and the three attacks add their own
    // lengths. Each step tests first, because the screen may have been closed or the doll lost
    // during the wait before it.
    while (true) {
        if (IsDemonstrationOver()) co_return;
        paperdoll->Play(Animation::IDLE);
        co_await engine::Seconds(2.5f);
        if (IsDemonstrationOver()) co_return;
        paperdoll->Play(Animation::WALK);
        co_await engine::Seconds(3);
        if (IsDemonstrationOver()) co_return;
        paperdoll->Play(Animation::BLOCK);
        co_await engine::Seconds(2);
        for (const std::string& attack : AttackAnimations()) {
            if (IsDemonstrationOver()) co_return;
            // The wait after this asks whether the demonstration is over before it reads the doll,
            // so losing the doll in the middle of a move ends the wait.
            paperdoll->Play(attack);
            // Frame by frame until the move has played to its end.
            co_await engine::Until([this] { return IsDemonstrationOver() || paperdoll->IsAnimTime(1); });
        }
        if (IsDemonstrationOver()) co_return;
        paperdoll->Play(Animation::STANCE);
        co_await engine::Seconds(3);
        if (IsDemonstrationOver()) co_return;
        paperdoll->Play(Laughing<Player>::ANIM);
        co_await engine::Seconds(2);
        if (IsDemonstrationOver()) co_return;
        paperdoll->Play(BasicPowerUpConfig<Player>::HIGH_POWER_UP_ANIM);
        co_await engine::Seconds(3);
        if (IsDemonstrationOver()) co_return;
        paperdoll->Play(Animation::EXHAUSTED);
        // The mouth is set apart from the animation, so it is closed again by hand before the
        // round starts over.
        paperdoll->OpenMouth();
        co_await engine::Seconds(2);
        if (IsDemonstrationOver()) co_return;
        paperdoll->CloseMouth();
    }
}
