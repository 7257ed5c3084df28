/*
 * Turns a chosen look and name into a created fighter. Start fills the hair and underwear lists
 * once with hidden objects, and four index fields then say which entry or colour the preview
 * shows. A name goes from Done through the popup to Confirmed, then to DoDone, which dresses the
 * player before SendCreation asks the server. Its three answers lead on to the first stage, offer
 * a retry, or give the screen back for another name. isDone is set in Confirmed and cleared on a
 * refusal, so a second press can't start the chain twice.
 */
#include "combat/CharacterCreator.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "combat/CombatScreen.h"
#include "combat/NewFighterOpening.h"
#include "combat/StageCalls.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "fighters/Player.h"
#include "fighters/ProfileCalls.h"
#include "fighters/Animation.h"
#include "fighters/UnderwearSets.h"
#include "fighters/WornPiece.h"
#include "kit/AlertMessage.h"
#include "shell/ConfirmationPopup.h"
#include "shell/Game.h"
#include "social/VorrelChatHelper.h"
#include "statemachine/BodyFrames.h"

namespace {

// Works from both ends: the reverse search's base() is one past the last non-space character. In
// blank text the first search stops at the end and the second at the beginning, so first < last
// fails and the result is empty. The lambdas take unsigned char because isspace is undefined for
// negative values.
std::string Trim(const std::string& text) {
    const auto first = std::find_if_not(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
    const auto last = std::find_if_not(text.rbegin(), text.rend(), [](unsigned char c) { return std::isspace(c); }).base();
    return first < last ? std::string(first, last) : std::string();
}

// Seconds. Used between the fade and the request, before the first stage is entered, and as the
// delay before the creator is destroyed.
constexpr double AFTER_FADE_WAIT = 0.1;

}  // namespace

const std::vector<std::string>& CharacterCreator::OfferedHairStyles() {
    static const std::vector<std::string> styles = {"SimpleShort", "Swept", "SpikyShort", "Manbun", "SimpleBun",
                                                    "Bob",         "LongFull", "Afro",    "Afro2"};
    return styles;
}

// An overshoot goes to the far end whatever its size, not by remainder: with 9 entries, index 8
// and delta 1 give 0, and index 0 and delta -1 give 8. An empty list also gives 0, which is no
// valid index there, so the callers return before they use one.
int CharacterCreator::LoopArray(int size, int curIndex, int delta) {
    if (size <= 0) return 0;
    const int next = curIndex + delta;
    if (next >= size) return 0;
    if (next < 0) return size - 1;
    return next;
}

engine::Object* CharacterCreator::CreateUnderwearSet(int index) { return UnderwearSets::Create(index); }

// Red 255, green 128, blue 0 and alpha 255 give "255-128-0-255".
std::string CharacterCreator::ColourText(engine::Color32 c) {
    return std::to_string(c.r) + "-" + std::to_string(c.g) + "-" + std::to_string(c.b) + "-" + std::to_string(c.a);
}

// Counts in the device's time zone. localtime_r fills the caller's own struct, where localtime
// would hand out a shared buffer.
int CharacterCreator::LocalDayOfMonth() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_mday;
}

void CharacterCreator::OnEnable() {
    ++timesOpened;
    engine::Log::Info("CharacterCreator: Opened.");
}

// built_ keeps a repeated call from filling the lists twice, while the random look is drawn anew
// on each call. Everything hangs on the body and sorts one above it, so that it draws over the
// skin; without a body the creator itself is the parent.
void CharacterCreator::Start() {
    if (!built_) {
        built_ = true;
        engine::Transform* holder = body ? &body->transform() : &transform();
        const int order = body ? body->sortingOrder + 1 : 1;
        for (const std::string& style : OfferedHairStyles()) {
            Hair* hair = Hair::Generate(style);
            // A style that can't be generated leaves no gap, so hairIndex counts positions in
            // hairStyles, which may differ from those in OfferedHairStyles.
            if (!hair) continue;
            hair->transform().SetParent(holder, false);
            hair->transform().SetLocalPosition({0, 0, 0});
            hair->SetSortOrder(order);
            hair->object().SetActive(false);
            hairStyles.emplace_back(hair);
        }
        // No set is skipped here, so position i holds set i. ApplyToPlayer relies on this when it
        // hands undiesIndex straight to the player.
        for (int i = 0; i < UnderwearSets::COUNT; ++i) {
            engine::Object* set = CreateUnderwearSet(i);
            set->transform().SetParent(holder, false);
            set->transform().SetLocalPosition({0, 0, 0});
            for (engine::SpriteRenderer* sprite : set->GetComponentsInChildren<engine::SpriteRenderer>(true)) {
                sprite->sortingOrder = order;
            }
            set->SetActive(false);
            underwearStyles.emplace_back(set);
        }
        // Has to follow both loops, since it walks the lists they fill.
        DressPreview();
    }
    RandomiseAesthetic();
}

// Hair art is looked up by the style's name, so "Bob" asks for the layer "Hair_Bob", for the main
// and the super look alike. Worn pieces give their own asset name.
void CharacterCreator::DressPreview() {
    for (const engine::Ref<Hair>& hair : hairStyles) {
        if (!hair) continue;
        for (const engine::Ref<engine::SpriteRenderer>& look : {hair->mainHair, hair->superHair}) {
            if (look) BodyFrames::DrawLayerWith(look->object(), "Hair_" + hair->hairName);
        }
    }
    for (const engine::Ref<engine::Object>& set : underwearStyles) {
        if (!set) continue;
        for (WornPiece* piece : set->GetComponentsInChildren<WornPiece>(true)) {
            BodyFrames::DrawLayerWith(piece->object(), piece->PieceAssetName());
        }
    }
    // The body and everything it wears stand in their idle pose, in step.
    engine::Transform* bodyRoot = body ? body->transform().parent() : nullptr;
    // Without a body, or a parent above it, the layers are still assigned but no idle pose is
    // started. The search begins at the parent so that it also reaches animators beside the body.
    if (!bodyRoot) return;
    for (engine::Animator* animator : bodyRoot->object().GetComponentsInChildren<engine::Animator>(true)) {
        if (animator->controller) animator->Play(Animation::IDLE);
    }
}

namespace {

// "SpikyShort" reads "Spiky Short", "Afro2" reads "Afro 2".
std::string Spaced(const std::string& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool afterDigit = i > 0 && std::isdigit(static_cast<unsigned char>(name[i - 1]));
        // Only the first digit of a run starts a word, so "Style12" reads "Style 12". Each capital
        // starts one, so "ABC" would read "A B C".
        const bool startsWord = std::isupper(c) || (std::isdigit(c) && !afterDigit);
        if (i > 0 && startsWord) out += ' ';
        out += name[i];
    }
    return out;
}

}  // namespace

// Each part is left out when its list has no entry for the index, so a bare screen gives an empty
// text and no stray commas. The colour words depend on hairColourNames alone: if that list is
// shorter than hairColours, the hair is named without a colour.
std::string CharacterCreator::DescribeChoice() const {
    std::vector<std::string> parts;
    if (hairIndex < static_cast<int>(hairStyles.size()) && hairStyles[hairIndex]) {
        std::string hair = Spaced(hairStyles[hairIndex]->hairName) + " hair";
        if (hairColourIndex < static_cast<int>(hairColourNames.size())) {
            hair += " in " + hairColourNames[hairColourIndex];
        }
        parts.push_back(std::move(hair));
    }
    if (!skinColours.empty()) {
        parts.push_back("skin " + std::to_string(skinIndex + 1) + " of " + std::to_string(skinColours.size()));
    }
    if (undiesIndex < static_cast<int>(underwearStyles.size()) && underwearStyles[undiesIndex]) {
        std::string set;
        // A set of several pieces reads as their object names joined by " and "; a set without
        // pieces adds nothing.
        for (const WornPiece* piece : underwearStyles[undiesIndex]->GetComponentsInChildren<WornPiece>(true)) {
            if (!set.empty()) set += " and ";
            set += piece->object().name();
        }
        if (!set.empty()) parts.push_back(std::move(set));
    }
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

void CharacterCreator::ShowChoice() {
    if (choiceText) choiceText->text = DescribeChoice();
}

// The old hair and underwear must be hidden before the indices change, because UpdateHair and
// UpdateUndies hide only what the current index points to. Otherwise two styles would show at
// once.
void CharacterCreator::RandomiseAesthetic() {
    auto any = [](std::size_t size) { return size == 0 ? 0 : engine::Random::Range(0, static_cast<int>(size)); };
    // Hide what shows before the new choice.
    if (hairIndex < static_cast<int>(hairStyles.size()) && hairStyles[hairIndex]) hairStyles[hairIndex]->object().SetActive(false);
    if (undiesIndex < static_cast<int>(underwearStyles.size()) && underwearStyles[undiesIndex]) {
        underwearStyles[undiesIndex]->SetActive(false);
    }
    // Range leaves out its upper bound, so 9 styles give 0 to 8. An empty list gives 0.
    hairIndex = any(hairStyles.size());
    hairColourIndex = any(hairColours.size());
    skinIndex = any(skinColours.size());
    undiesIndex = any(underwearStyles.size());
    // A delta of 0 keeps the drawn index, plays no sound and just applies the look.
    UpdateHair(0);
    UpdateHairColour(0);
    UpdateSkin(0);
    UpdateUndies(0);
}

void CharacterCreator::PlayButtonSound(const engine::AudioClipPtr& clip) {
    if (audioSource && clip) audioSource->PlayOneShot(clip);
}

void CharacterCreator::UpdateHair(int delta) {
    if (delta != 0) PlayButtonSound(button1Sound);
    if (hairStyles.empty()) return;
    // Hides by the old index, so this has to come before the index moves. With a delta of 0 the
    // same hair goes off and on again.
    if (hairStyles[hairIndex]) hairStyles[hairIndex]->object().SetActive(false);
    hairIndex = LoopArray(static_cast<int>(hairStyles.size()), hairIndex, delta);
    if (Hair* hair = hairStyles[hairIndex].get()) {
        hair->object().SetActive(true);
        // Each style is an object with a colour of its own, and UpdateHairColour recolours only
        // the one on show. A style coming into view therefore has to be given the current colour
        // here.
        if (!hairColours.empty()) hair->SetColor(hairColours[hairColourIndex].ToColor());
    }
    ShowChoice();
}

void CharacterCreator::UpdateHairColour(int delta) {
    if (delta != 0) PlayButtonSound(button1Sound);
    if (hairColours.empty()) return;
    hairColourIndex = LoopArray(static_cast<int>(hairColours.size()), hairColourIndex, delta);
    if (!hairStyles.empty() && hairStyles[hairIndex]) hairStyles[hairIndex]->SetColor(hairColours[hairColourIndex].ToColor());
    ShowChoice();
}

void CharacterCreator::UpdateSkin(int delta) {
    if (delta != 0) PlayButtonSound(button1Sound);
    if (skinColours.empty()) return;
    skinIndex = LoopArray(static_cast<int>(skinColours.size()), skinIndex, delta);
    // The body's colour is also what ApplyToPlayer copies to the player, so the choice is read
    // from the preview and not from skinIndex.
    if (body) body->color = skinColours[skinIndex].ToColor();
    ShowChoice();
}

void CharacterCreator::UpdateUndies(int delta) {
    if (delta != 0) PlayButtonSound(button1Sound);
    if (underwearStyles.empty()) return;
    if (underwearStyles[undiesIndex]) underwearStyles[undiesIndex]->SetActive(false);
    undiesIndex = LoopArray(static_cast<int>(underwearStyles.size()), undiesIndex, delta);
    if (underwearStyles[undiesIndex]) underwearStyles[undiesIndex]->SetActive(true);
    ShowChoice();
}

// Checks the trimmed name in order: empty flashes the placeholder, then one character and reserved
// names each show a message. A name that passes only opens the popup; isDone stays false until
// Confirmed, so answering no leaves the screen usable.
void CharacterCreator::Done() {
    if (isDone) return;
    PlayButtonSound(button2Sound);
    const std::string name = Trim(playerName ? playerName->text() : std::string());
    if (name.empty()) {
        StartRoutine(FlashNamePlaceholder());
        return;
    }
    if (name.size() == 1) {
        if (AlertMessage::instance) AlertMessage::instance->ShowMessage(ONE_CHARACTER_MESSAGE);
        return;
    }
    if (nameRules.IsReserved(name)) {
        if (AlertMessage::instance) {
            AlertMessage::instance->ShowMessage("Sorry, this name is reserved for the one true " + name +
                                                ". Please choose another.");
        }
        return;
    }
    // Only the typed name is lowered, so popularName has to be in lower case to match. An empty
    // popularName turns this question off.
    const bool popular = !nameRules.popularName.empty() && platform::NameRules::Lower(name) == nameRules.popularName;
    const std::string question =
        popular ? "NOTE: This is an online game, and you have chosen a name that a lot of players are already using. "
                  "Are you sure you're happy with the name " + name + "?"
                : "NOTE: This is an online game with chat, and offensive names will result in a ban. Are you sure "
                  "you're happy with the name " + name + "?";
    // The answer comes later, when the screen may be gone, so the callback holds a Ref it can test
    // and its own copy of the name.
    const engine::Ref<CharacterCreator> self(this);
    ConfirmationPopup::Show(question, 0, [self, name](bool yes) {
        if (self && yes) self->Confirmed(name);
    });
}

// Checks isDone again, since more than one popup may have been opened before the first yes. The
// flag is set before the routine starts, so later presses of Done return at once.
void CharacterCreator::Confirmed(std::string name) {
    if (isDone) return;
    // The player is not told of a replacement.
    name = nameRules.Replacement(name, dayOfMonth ? dayOfMonth() : 1);
    isDone = true;
    StartRoutine(DoDone(std::move(name)));
}

void CharacterCreator::Update() {
    // While the flash runs, FlashNamePlaceholder alone switches the placeholder; without this test
    // the next frame would undo its hidden phase.
    if (flashing_ || !namePlaceholder || !playerName) return;
    const bool empty = Trim(playerName->text()).empty();
    if (namePlaceholder->object().activeSelf() != empty) namePlaceholder->object().SetActive(empty);
}

// Five rounds of 0.3 s hidden and 0.3 s shown take 3 seconds. A further empty Done during that
// time returns at once, so two flashes never interleave.
engine::Routine CharacterCreator::FlashNamePlaceholder() {
    if (!namePlaceholder || flashing_) co_return;
    flashing_ = true;
    const engine::Ref<engine::Text> placeholder = namePlaceholder;
    for (int i = 0; i < FLASHES; ++i) {
        if (placeholder) placeholder->object().SetActive(false);
        co_await engine::Seconds(FLASH_INTERVAL);
        if (placeholder) placeholder->object().SetActive(true);
        co_await engine::Seconds(FLASH_INTERVAL);
    }
    flashing_ = false;
}

// CreateCharacter is handed callbacks but no name or look, so the choice is written to the player
// before the request. After a refused name this runs again and overwrites the earlier values.
void CharacterCreator::ApplyToPlayer(const std::string& name) {
    Player* player = Player::instance;
    if (!player) {
        engine::Log::Error("CharacterCreator: No player to dress");
        return;
    }
    player->name = name;
    if (player->Sprite && body) player->Sprite->color = body->color;
    if (!hairStyles.empty() && hairStyles[hairIndex]) {
        const Hair& chosen = *hairStyles[hairIndex];
        // The player gets a newly generated hair of the same name and colour, so the preview keeps
        // its own object.
        if (Hair* copy = Hair::Generate(chosen.hairName)) {
            copy->SetColor(chosen.GetColor().ToColor());
            player->SetHair(copy);
        }
    }
    player->SetUndies(undiesIndex);
}

// The name is taken by value because a coroutine outlives the call that started it. Without a Game
// the fade is skipped, but the wait and the request still follow.
engine::Routine CharacterCreator::DoDone(std::string nameText) {
    ApplyToPlayer(nameText);
    if (Game::instance) co_await Game::instance->FadeCameraOut();
    co_await engine::Seconds(AFTER_FADE_WAIT);
    SendCreation();
}

// After a failure isDone stays true and the camera stays faded out. "Try again" calls this method
// directly, so the player isn't dressed nor the screen faded a second time.
void CharacterCreator::SendCreation() {
    const engine::Ref<CharacterCreator> self(this);
    ProfileCalls::CreateCharacter(
        [self] {
            engine::Log::Info("CharacterCreator: The fighter was created");
            // Only a created fighter's name becomes the account's.
            ProfileCalls::UpdateDisplayName();
            if (self) self->StartRoutine(self->DoAfterCharacterCreated());
        },
        [self] {
            if (!self) return;
            engine::Log::Warning("CharacterCreator: Creating the fighter failed");
            auto again = [self] {
                if (self) self->SendCreation();
            };
            if (AlertMessage::instance) {
                AlertMessage::instance->ShowMessage(CREATION_FAILED_MESSAGE, TRY_AGAIN, again);
            }
        },
        [self](const std::string& reason) {
            if (!self) return;
            // The prefix is 17 characters long, its space included: "CreateCharacter: Too long" is
            // shown as "Too long".
            const std::string shown = reason.starts_with("CreateCharacter: ") ? reason.substr(17) : reason;
            engine::Log::Info("CharacterCreator: The server refused the name: " + shown);
            // Opens Done again and undoes DoDone's fade, so that another name can be entered.
            self->isDone = false;
            if (Game::instance) Game::instance->FadeCameraIn();
            if (AlertMessage::instance) AlertMessage::instance->ShowMessage("That name can't be used: " + shown);
        });
}

engine::Routine CharacterCreator::DoAfterCharacterCreated() {
    if (enableOnDone) enableOnDone->SetActive(true);
    co_await engine::Seconds(AFTER_FADE_WAIT);
    // A new game (its first stage the dream) opens with the street fight; a fighter made again on
    // an account past it goes straight to his stage.
    const CombatScreen* combat = CombatScreen::instance;
    // Without a CombatScreen this is false, and the fighter goes straight to the stage.
    const bool newGame = combat && combat->zoneNumber == static_cast<int>(CombatScreen::Zone::INTRO);
    if (NewFighterOpening* opening = NewFighterOpening::current; opening && newGame) {
        // The creator's screen goes now, so that the opening is seen; the stage comes after it.
        opening->Play(&CharacterCreator::EnterFirstStage);
        scene().Destroy(&object());
        co_return;
    }
    EnterFirstStage();
    // The delay keeps the creator in place while the stage is set up and the fade-in begins.
    scene().Destroy(&object(), AFTER_FADE_WAIT);
}

// Static, so the opening can call it after the creator has been destroyed. The sensei state is
// announced before the stage is set up, and the camera fades in only after that. Each step is
// skipped when its object is absent.
void CharacterCreator::EnterFirstStage() {
    if (Player* player = Player::instance) StageCalls::onSenseiStateLoaded(player->senseiState);
    if (CombatScreen::instance) CombatScreen::instance->SetUpStage();
    if (Game::instance) {
        Game::instance->ShowUI();
        Game::instance->FadeCameraIn();
    }
    // The chat helper asks for its token again later when the request fails.
    if (VorrelChatHelper::instance) VorrelChatHelper::instance->Reauthorise(true);
}
