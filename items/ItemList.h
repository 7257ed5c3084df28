#pragma once
// The item-grid screen: the base of the inventory and the gear shop. It owns what the two share:
//   - a grid of square buttons, one per listed piece, each showing a frozen image of the piece
//     over a block tinted by its quality, and squares for other goods (consumables, books, slots)
//     that carry a picture and a description;
//   - a selection panel: the item's name, its tier, its quality in the quality's colour (with the
//     Roman numeral of a royal augment) and its stat lines, or a description;
//   - a preview body that wears what the player wears plus the selected piece, runs a short
//     demonstration of moves and can be switched between geared and naked;
//   - the shared vocabulary of items: text and quality colours, the consumables' names and texts.
//
// The screen is a component on the grid's object: squares are its children. The panel's parts
// are children of selectionSection found by name ("ItemName", "Tier", "Quality",
// "PaperdollAnchor", "Stats", "Btn_Naked" with its label). Subclasses say which pieces are listed
// and what a click does. The listed pieces belong to their owner (the player's inventory, the
// shop); the squares, their copies, the stat lines and the preview's pieces are the screen's and
// are rebuilt freely. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Color32.h"
#include "engine/Component.h"
#include "engine/Decimal.h"
#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/TemplateOf.h"
#include "engine/Text.h"
#include "fighters/Paperdoll.h"
#include "fighters/Player.h"
#include "items/Equipment.h"
#include "kit/BigNumber.h"

class ItemList : public engine::Component {
public:
    // --- Shared colours, as (r, g, b, a) bytes.
    static constexpr engine::Color32 DISABLED_TEXT_COLOR{152, 122, 64, 98};
    static constexpr engine::Color32 ENABLED_TEXT_COLOR{252, 243, 146, 255};
    static constexpr engine::Color32 QUALITY_BASIC_COLOR{183, 181, 141, 255};
    static constexpr engine::Color32 QUALITY_MILITARY_COLOR{126, 168, 207, 255};
    static constexpr engine::Color32 QUALITY_ELITE_COLOR{255, 243, 0, 255};
    static constexpr engine::Color32 QUALITY_ROYAL_COLOR{255, 109, 0, 255};
    // The experience factor while neuro pills act (the player's total reads it from there).
    static constexpr float NEURO_PILL_MODIFIER = Player::NEURO_PILL_MODIFIER;

    // --- The consumables' names (also the names of their squares) and descriptions.
    static inline const std::string BEAN_ITEM_NAME = "Magic Bean";
    static inline const std::string BEAN_DESCRIPTION =
        "Tastes like an armpit, but feels like all the warmth of the sun. Eat this when you're close to giving "
        "up.\r\n\r\nRestores condition to 100%";
    static inline const std::string STAMINA_PILLS_ITEM_NAME = "Stamina Pills";
    static inline const std::string STAMINA_PILLS_DESCRIPTION =
        "True warriors abuse supplements!\r\n\r\nFor 5 minutes, use 50% less stamina and regenerate stamina 50% "
        "faster.";
    static inline const std::string EXP_PILLS_ITEM_NAME = "Erble Supplement";
    static inline const std::string EXP_PILLS_DESCRIPTION =
        "\"Recommended by fraudulopaths everywhere, learn 2x faster for 5 minutes.\" Ugh, these bio-organic eco "
        "capsules smell like death.";
    static inline const std::string NEURO_PILLS_ITEM_NAME = "Neuro Adaptive Pills";
    static inline const std::string NEURO_PILLS_DESCRIPTION =
        "Lack of neuroplasticity getting you down? We've got pills for everything!\r\n\r\nFor 5 minutes, train 20% "
        "more easily and gain 20% more experience.";
    static inline const std::string SOUL_ORB_ITEM_NAME = "Soul Orb";
    static inline const std::string SOUL_ORB_DESCRIPTION =
        "Shopkeeper doesn't know where these strange orbs came from. They just... appeared.\r\n\r\nTouching it "
        "fills you with dread.";

    // --- The layout, in the panel's units (statLineUnit UI units each) unless said otherwise.
    // A square's colour block, in UI units.
    static constexpr float COLOR_BLOCK_SIZE = 110;
    // Where a shown copy stands in its square (hats and over-hair pieces 15.5 lower), at this scale.
    static constexpr engine::Vec3 SHOWN_COPY_POSITION{0, 15.5f, 0};
    static constexpr float HAT_DROP = 15.5f;
    static constexpr float SHOWN_COPY_SCALE = 3;
    // Each stat line stands this much lower than the one before it.
    static constexpr float STAT_LINE_SPACING = 3.4f;
    // A description line: its height and how much lower than the template's place it stands.
    static constexpr float DESCRIPTION_HEIGHT = 140;
    static constexpr float DESCRIPTION_DROP = 7.4f;
    // Added to the preview's sprite orders below it, so the preview draws above the interface.
    static constexpr int PREVIEW_SORT_OFFSET = 1100;
    // The shown values of the opening story's gear, whatever its record says.
    static constexpr int INTRO_TIER = 50;
    static constexpr double INTRO_GOLD = 10000000000.0;
    static constexpr double INTRO_EXP = 1000000000.0;
    // The line pyjamas always show.
    static constexpr int COMFINESS = 1000;
    // The naked button's label.
    static inline const std::string GEARED_LABEL = "GEARED";
    static inline const std::string NAKED_LABEL = "NAKED";

    // What a non-equipment square's picture is given to place it.
    using ImageAdjuster = std::function<void(engine::Image&)>;

    // --- Scene-set.
    // The selection panel; its named parts are looked up under it.
    engine::Ref<engine::Object> selectionSection;
    engine::Ref<engine::ScrollView> scrollView;
    // UI units in one of the panel's units (the stat lines' spacing and the description's place).
    float statLineUnit = 1;

    // --- Set by initialisation.
    engine::Ref<Player> player;
    engine::TemplateOf<engine::Image> itemSquarePrefab, itemSquareSelectedPrefab;
    engine::TemplateOf<engine::Text> statTextPrefab;
    engine::SpritePtr beanSprite, staminaPillsSprite, expPillsSprite, autoTapperSprite, neuroPillSprite, soulOrbSprite;
    engine::Ref<engine::Text> itemName, tierLabel, qualityLabel, nakedLabel;
    engine::Ref<engine::Object> paperdollAnchor, statsAnchor;
    engine::AudioClipPtr openSound, selectItemSound;
    // The preview body.
    engine::Ref<Paperdoll> paperdoll;
    bool isNaked = false;
    bool isInitialised = false;

    // --- Set by each re-population: the equipment squares, and index for index the listed pieces
    // (the owner's, not copies) and the copies shown in the squares.
    std::vector<engine::Ref<engine::Image>> squares;
    std::vector<engine::Ref<Equipment>> equipment;
    std::vector<engine::Ref<engine::Object>> shownCopies;
    engine::Ref<engine::Image> selectedSquare;

    // --- Virtual steps.
    // Finds the panel's parts, takes the registry's templates, sprites and sounds and builds the
    // preview body; once (later calls do nothing). Runs when the screen starts and when enabled.
    virtual void Initialise();
    // The pieces to list, in display order.
    virtual std::vector<Equipment*> GetItemList() = 0;
    // A new square for the piece under the grid.
    virtual engine::Image* CreateItemSquareForItem(Equipment& piece);
    // Rebuilds the grid from GetItemList: clears the selection, the squares and the stat lines,
    // makes a square per piece and shows the preview without an item.
    virtual void Repopulate();
    // Selects an equipment square: its colours, the panel's texts and stat lines, the preview.
    // A square that is not in `squares` plays the click and changes nothing else.
    virtual void OnClickSquare(engine::Image* square);
    // Clears the selection, the panel's texts and stat lines; the preview without an item.
    virtual void Unselect();
    // A square for other goods, standing before every square already there; a click selects it,
    // shows its name and description and runs onClick (may be empty). The three forms place the
    // picture differently: at the offset, by the adjuster (may be empty), on the normal template.
    virtual engine::Image* AddItemSquare(const std::string& name, const engine::SpritePtr& sprite,
                                         const std::string& description, std::function<void()> onClick,
                                         engine::Vec3 spriteOffset);
    virtual engine::Image* AddItemSquare(const std::string& name, const engine::SpritePtr& sprite,
                                         const std::string& description, std::function<void()> onClick,
                                         const engine::TemplateOf<engine::Image>& squareTemplate,
                                         engine::Vec3 spriteOffset);
    virtual engine::Image* AddItemSquare(const std::string& name, const engine::SpritePtr& sprite,
                                         const std::string& description, std::function<void()> onClick,
                                         const engine::TemplateOf<engine::Image>& squareTemplate,
                                         ImageAdjuster adjuster);

    // --- Other operations.
    // The square's place in `squares`, or -1.
    int GetIndexForSquare(const engine::Image* square) const;
    // The listed piece at the square's place; none for a square that is not listed.
    Equipment* GetEquForSquare(const engine::Image* square) const;
    // Tints a square's colour block by the piece's quality (BASIC fully clear; a member that is
    // none leaves it unchanged).
    static void UpdateColorBlockForEquipment(engine::Image& block, const Equipment& piece);
    // Rebuilds the preview: the player's worn pieces unless naked, then the item (may be none) on
    // top, each a new piece on the same record.
    void UpdatePaperdoll(const Equipment* item);
    // Flips between geared and naked and shows the preview again with the selected piece (none for
    // no selection or another good); the selection and its panel stay as they are.
    void ToggleNaked();
    // One stat line under the stats anchor: nothing for exactly 0, else the name, " + " or " - ",
    // the size of the value in the number display, then the suffix.
    void AddStatText(const std::string& name, double value, const std::string& suffix = "");
    void AddStatText(const std::string& name, const BigNumber& value, const std::string& suffix = "");
    void AddStatText(const std::string& name, std::int64_t value, const std::string& suffix = "");
    void AddStatText(const std::string& name, const engine::Decimal& value, const std::string& suffix = "");
    // "I" to "X" for 1 to 10; any other number is a programmer error.
    static std::string ToRomanNumeral(int n);
    // The quality line: the member's name, and for a royal record augmented above 1 a blank and
    // the level's Roman numeral (a level above 10, which only bad server data can hold, shows as
    // its number). The shown quality decides the name; the record's own the augment.
    static std::string QualityText(Equipment::Quality shown, const Equipment::Data& record);
    // The colour of the quality; opaque white for a value that is no member.
    static engine::Color32 GetColorForQuality(Equipment::Quality quality);
    // What the player's pick-up text shows of the item: its quality's name and colour and its
    // display name (the fighters ask it through FighterWorld::DescribeItem).
    static Player::ItemLabel PickUpLabel(const Equipment& item);
    // One frame later, turns every copy shown in a square (and every object inside it) into flat
    // interface images of the sprites they show; an error is logged and the rest skipped.
    static void FixCloneImages(std::vector<engine::Ref<engine::Object>> copies);

    void Start() override;
    void OnEnable() override;

protected:
    // A non-equipment square's description line has just been shown.
    virtual void OnDescriptionShown(const std::string& /*squareName*/, engine::Text& /*line*/) {}
    // The stat lines now shown, in order.
    std::vector<engine::Ref<engine::Text>> statLines_;

private:
    // Lays the grid's squares out now when the grid has a layout.
    void ArrangeGrid();
    void ClearStatLines();
    void AddStatLine(const std::string& name, int sign, const std::string& value, const std::string& suffix);
    void PlaySelectSound();
    void BuildPreview();
    // Plays "Idle", then one frame later the animation that was playing, so new pieces run in step.
    engine::Routine FixPreviewAnimation();
    // Idle, walk, block, the two jabs and the kick, stance, a laugh, a power-up and exhaustion,
    // round and round while the screen shows.
    engine::Routine DemonstrationLoop();
    bool IsDemonstrationOver() const;

    engine::Color normalSquareColor_ = engine::Color::White();
    engine::Color selectedSquareColor_ = engine::Color::White();
    engine::RoutineHandle demonstration_;
};
