/*
 * Builds a button square for each known skill and shows the details of the one tapped last.
 * OnEnable throws away the old squares and makes new ones, whose click handlers carry their own
 * texts into SelectMove. SelectMove also records the skill in checkedMoves, which outlasts closing
 * the list and decides when the achievement is asked for.
 */
#include "progression/MovesList.h"

#include <utility>

#include "engine/Button.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "fighters/Player.h"
#include "kit/Lang.h"
#include "progression/AchievementHelper.h"
#include "records/Skills.h"
#include "shell/Game.h"

namespace {

// The moves a player learns first; looking at all of them earns CHECK_MOVES.
constexpr Character::Skill BASIC_MOVES[] = {Character::Skill::STANDARD_COMBO, Character::Skill::TOGGLE_AURA,
                                            Character::Skill::BLOCK, Character::Skill::REVERT};

void Clear(const engine::Ref<engine::Text>& text) {
    if (text) text->text.clear();
}

}  // namespace

void MovesList::Unselect() {
    if (selectedSquare) selectedSquare->color = squareColor;
    selectedSquare.Reset();
    Clear(moveName);
    Clear(moveDescription);
    Clear(moveInstructionsLabel);
    Clear(moveInstructions);
}

void MovesList::OnEnable() {
    // Paired with the Release in OnDisable.
    pause_.Hold();
    if (scrollView) scrollView->SetVerticalNormalizedPosition(1);
    // Runs before the squares are destroyed, so the selection is dropped while its square still
    // exists.
    Unselect();
    Game::DestroyChildren(transform());
    const Player* player = Player::instance;
    if (!player || !squareTemplate) return;
    const Lang& lang = Lang::GetInstance();
    const engine::Ref<MovesList> self(this);
    for (Character::Skill skill : player->skills) {
        engine::Object* o = squareTemplate(scene(), &transform());
        if (!o) continue;
        const std::string id(CharacterSkillName(skill));
        Square move{skill, lang.GetString(Lang::File::CODEX, "MOVE_NAME_" + id),
                    lang.GetString(Lang::File::CODEX, "MOVE_DESCRIPTION_" + id),
                    lang.GetString(Lang::File::CODEX, "MOVE_BUTTONS_" + id)};
        if (auto* label = o->GetComponentInChildren<engine::Text>()) label->text = move.name;
        auto* image = o->GetComponent<engine::Image>();
        auto* button = o->GetComponent<engine::Button>();
        // A square without an image or button keeps its label in the list but gets no click
        // handler.
        if (!image || !button) continue;
        image->color = squareColor;
        const engine::Ref<engine::Image> square(image);
        // Starts from an empty event, so the handler added next is the only one on this button.
        button->onClick = engine::Event<>{};
        // The label above has already read move.name, so the texts can be moved into the handler.
        button->onClick.Add([self, square, move = std::move(move)] {
            if (self && square) self->SelectMove(*square, move);
        });
    }
}

void MovesList::SelectMove(engine::Image& square, const Square& move) {
    // Must come before the new colour is set: tapping the selected square again would otherwise
    // end with it unhighlighted.
    Unselect();
    selectedSquare = &square;
    square.color = HIGHLIGHTED_BORDER_COLOR.ToColor();
    if (moveInstructionsLabel) moveInstructionsLabel->text = INSTRUCTIONS_LABEL;
    if (moveName) moveName->text = move.name;
    if (moveDescription) moveDescription->text = move.description;
    if (moveInstructions) moveInstructions->text = move.instructions;
    checkedMoves.insert(move.skill);
    // Asked on every selection once all four were seen; the tracker drops repeats.
    for (Character::Skill basic : BASIC_MOVES) {
        // The first basic move not yet looked at ends the check, so the achievement is reached
        // only with all of them in the set.
        if (!checkedMoves.contains(basic)) return;
    }
    if (AchievementHelper::instance) AchievementHelper::instance->AddAchievement(Player::Achievement::CHECK_MOVES);
}
