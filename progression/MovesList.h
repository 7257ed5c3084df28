#pragma once
// The moves list: a menu screen with a square for every skill the player knows; tapping one shows
// the move's name, description and the buttons that perform it. Looking at the four basic moves
// (in any order, over any number of openings in one run) earns CHECK_MOVES. Game time stands still
// while the list is shown.
//
// A component on the squares' container, which it empties and fills on every opening; the
// template square lives outside it. Main thread only.
#include <set>
#include <string>

#include "engine/AssetCatalog.h"
#include "engine/Color32.h"
#include "engine/Component.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/ScrollView.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "fighters/Character.h"

class MovesList : public engine::Component {
public:
    // One listed move: its square and its texts.
    struct Square {
        Character::Skill skill{};
        std::string name;
        std::string description;
        std::string instructions;
    };

    static constexpr const char* INSTRUCTIONS_LABEL = "INSTRUCTIONS";

    const engine::Color32 HIGHLIGHTED_BORDER_COLOR;

    // --- Scene-set.
    engine::Ref<engine::ScrollView> scrollView;
    // Makes one square: an object with an Image, a Button and a child Text.
    engine::Template squareTemplate;
    // The colour of a square that is not selected.
    engine::Color squareColor = engine::Color::White();
    engine::Ref<engine::Text> moveName;
    engine::Ref<engine::Text> moveDescription;
    engine::Ref<engine::Text> moveInstructionsLabel;
    engine::Ref<engine::Text> moveInstructions;

    engine::Ref<engine::Image> selectedSquare;
    // The skills looked at since the list first started (not saved).
    std::set<Character::Skill> checkedMoves;

    MovesList() : HIGHLIGHTED_BORDER_COLOR{255, 255, 255, 255} {}

    // The selected square goes back to the square colour and the details are emptied.
    virtual void Unselect();
    // Selects the move of a listed square: its details show and it counts as looked at.
    void SelectMove(engine::Image& square, const Square& move);

    void Start() override { checkedMoves.clear(); }
    // Stops game time and builds the list from the player's skills.
    void OnEnable() override;
    void OnDisable() override { pause_.Release(); }

private:
    engine::TimePause pause_;
};
