/*
 * Draws the bestiary screen, the device upgrade panel, the overcharge panel and the codex lock.
 * Stages, kill thresholds and bonus factors come from BeastmasterHelper, while gold, the device
 * level and the overcharge end time live in Player. The screen lists the enemy kinds, fills a
 * detail panel for the picked one and asks the server to enhance it. The upgrade panel takes gold
 * at each click, gathers clicks into one request and tells the screen the pending count, so that
 * the totals already include it. The overcharge panel polls the model each frame and redraws on a
 * change of state. Server answers can arrive late, so the callbacks hold a Ref and test it before
 * they touch a panel.
 */
#include "progression/BeastmasterScreen.h"

#include <algorithm>
#include <cmath>

#include "combat/CombatPrefabs.h"
#include "combat/CombatTemplates.h"
#include "combat/Enemy.h"
#include "engine/Animator.h"
#include "engine/Random.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/UIRect.h"
#include "fighters/Animation.h"
#include "fighters/Player.h"
#include "kit/AlertMessage.h"
#include "kit/Lang.h"
#include "progression/AchievementHelper.h"
#include "progression/MetaCalls.h"
#include "progression/ScrollCalls.h"
#include "server/CloudHelper.h"
#include "progression/ScreenText.h"
#include "shell/ConfirmationPopup.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"

namespace {

using engine::Object;
using engine::Ref;
using Bonus = BeastmasterHelper::BonusType;

// With no AlertMessage in the scene the text is dropped without a trace.
void Alert(const std::string& message) {
    if (AlertMessage::instance) AlertMessage::instance->ShowMessage(message);
}

// The model, or one that answers from the player's record alone when the scene has none.
BeastmasterHelper* Model() { return BeastmasterHelper::instance; }

// With no model every kind reads as stage 0, which the rows show as not met yet.
int StageOf(EnemyType type) { return Model() ? Model()->GetStage(type) : 0; }

// An object with a UIRect is placed by its anchored position and the z is dropped; others get the
// full local position.
void SetLocalPosition(Object& o, engine::Vec3 p) {
    if (auto* rect = o.GetComponent<engine::UIRect>()) {
        rect->anchoredPosition = p.xy();
        return;
    }
    o.transform().SetLocalPosition(p);
}

// Switches the label's whole object on or off, not only its text component; an empty Ref is
// skipped.
void ShowLabel(const Ref<engine::Text>& t, bool shown) {
    if (t) t->object().SetActive(shown);
}

// Gives only the opening tag; the caller has to append the closing one.
std::string Colour(const char* colour) { return std::string("<color=") + colour + ">"; }

}  // namespace

// ===== The list ====================================================================================

std::vector<EnemyType> BeastmasterScreen::ListedTypes() {
    // The order of AllEnemyTypes is kept. BuildDialogueKeys matches bosses to their lines by this
    // order, so sorting or filtering here would move dialogue to other bosses.
    std::vector<EnemyType> types;
    for (EnemyType type : AllEnemyTypes()) {
        if (type == EnemyType::LLAMA_1 || type == EnemyType::DREAMSCAPE_SPIRIT) continue;
        types.push_back(type);
    }
    return types;
}

// Pairs bosses with dialogue purely by position: the first boss in types gets the first distinct
// key prefix, the second boss the second, and so on. Nothing in the text keys names the boss, so
// the order of the BOSSES keys and the order of the kinds have to stay in step. Adding a boss in
// the middle of either shifts all the pairs after it.
std::map<EnemyType, std::string> BeastmasterScreen::BuildDialogueKeys(const std::vector<EnemyType>& types) {
    std::vector<std::string> prefixes;
    for (const std::string& key : Lang::GetInstance().GetKeys(Lang::File::BOSSES, "")) {
        const std::size_t intro = key.find("INTRO");
        // An INTRO at position 0 has no prefix before it, and intro - 1 would wrap round to a huge
        // length. Keys starting with 1_0_0 are left out, so they take up no boss's place.
        if (intro == std::string::npos || intro == 0 || key.starts_with("1_0_0")) continue;
        // Cuts off INTRO and the one separator before it: in a key such as 2_1_0_INTRO_1 the word
        // starts at 6, so the first 5 characters, 2_1_0, are the prefix.
        const std::string prefix = key.substr(0, intro - 1);
        // Only the prefix added last is compared, so the INTRO keys of one boss must follow each
        // other in the list; split apart, they would count as two bosses.
        if (!prefixes.empty() && prefixes.back() == prefix) continue;
        prefixes.push_back(prefix);
    }
    std::map<EnemyType, std::string> keys;
    std::size_t next = 0;
    int bossesWithout = 0;
    for (EnemyType type : types) {
        if (!BeastmasterHelper::IsBoss(type)) continue;
        // Once the prefixes run out, the remaining bosses get no entry and DialogueBlock shows a
        // placeholder for them. Surplus prefixes are simply not used.
        if (next < prefixes.size()) {
            keys[type] = prefixes[next++];
        } else {
            ++bossesWithout;
        }
    }
    if (bossesWithout > 0) {
        engine::Log::Warning("BeastmasterScreen: " + std::to_string(bossesWithout) +
                             " boss kinds have no dialogue in the BOSSES texts");
    }
    return keys;
}

// The dialogue keys are built on the first load and kept by the screen. They have to be built
// before types is moved into the callback, which leaves the local list without its contents.
void BeastmasterScreen::LoadList(PopulateCallback populateList) {
    UpdateBeastmasterNumbers();
    std::vector<EnemyType> types = ListedTypes();
    if (!dialogueKeyByBossType) dialogueKeyByBossType = BuildDialogueKeys(types);
    populateList(std::move(types));
}

void BeastmasterScreen::OnOpen() {
    // The screen opens with the greyed button; PopulateSelectionPanel swaps it once the picked
    // entry can be enhanced.
    screen_text::Show(disabledEnhanceButton, true);
    screen_text::Show(enhanceButton, false);
    if (enemyTextScrollRect) enemyTextScrollRect->SetVerticalNormalizedPosition(1);
    // The server names the gold levels only once the device is found: asked before that, its
    // empty answer would stand for the rest of the run.
    const bool deviceFound = Player::instance && Player::instance->beastmaster.level > 0;
    // Asks at most once at a time, and no more once the levels are there. The loading flag stops a
    // second request when the screen is closed and opened again before the answer.
    if (!enemyGoldLevels && !enemyGoldLevelsLoading && deviceFound) {
        enemyGoldLevelsLoading = true;
        const Ref<BeastmasterScreen> self(this);
        CloudHelper::GetBeastmasterGoldLevels(
            [self](const CloudHelper::GoldLevels& levels) {
                if (!self) return;
                self->enemyGoldLevelsLoading = false;
                // An empty answer leaves enemyGoldLevels unset, so the next opening asks again and
                // the costs keep their loading text until then.
                if (levels.empty()) return;
                self->enemyGoldLevels = std::map<EnemyType, BigNumber>(levels.begin(), levels.end());
                // The panel may have been filled while the levels were still on their way, showing
                // the loading text as its cost; filling it again puts in the real cost and button.
                if (self->isActiveAndEnabled() && self->selectedRow && self->selectedEnemyType) {
                    self->PopulateSelectionPanel(*self->selectedEnemyType);
                }
            },
            [self] {
                if (!self) return;
                self->enemyGoldLevelsLoading = false;
                Alert(GOLD_LEVELS_ERROR);
            },
            GOLD_LEVEL_RETRIES);
    }
    // The introduction plays on the first opening only. Opened again while it is still typing, the
    // screen jumps to the full texts; once FINISHED, neither branch runs.
    if (introState == IntroState::NONE) {
        intro_ = StartRoutine(Intro());
    } else if (introState == IntroState::MIDST) {
        EndIntroTyping();
    }
}

void BeastmasterScreen::OnClose() {
    if (CombatPrefabs::instance) CombatPrefabs::instance->ClearEnemyCache();
}

// Moves the labels of the shared leaderboard row to this list's columns and turns on the power
// label, which PopulateRow uses for the completion percentage.
void BeastmasterScreen::OnRowAdded(LeaderboardRow& row, const EnemyType&) {
    if (row.pos) SetLocalPosition(row.pos->object(), {-284.5f, -0.4f, 0});
    if (row.name) SetLocalPosition(row.name->object(), {-71.7f, -1.54f, 0});
    if (row.power) row.power->object().SetActive(true);
}

// A kind's row is enabled from stage 1, which takes one counted kill or a listing by the server.
bool BeastmasterScreen::IsRowEnabled(LeaderboardRow&, const EnemyType& type) { return StageOf(type) > 0; }

void BeastmasterScreen::PopulateRow(LeaderboardRow& row, const EnemyType& type) {
    const int stage = StageOf(type);
    if (stage == 0) {
        if (row.name) row.name->text = "???";
        if (row.power) row.power->text = "";
        if (row.pos) row.pos->text = "";
        return;
    }
    // Opaque black stands for "not read yet". The label's own colour has to be taken before the
    // loop below paints over it, otherwise a blue or white row could become the default for all
    // rows.
    if (row.name && defaultRowTextColor == engine::Color(0, 0, 0, 1)) defaultRowTextColor = row.name->color;
    BeastmasterHelper* model = Model();
    const int kills = model ? model->GetKillCount(type) : 0;
    const int needed = model ? model->GetKillsForNextStage(type, 0) : 0;
    engine::Color colour = defaultRowTextColor;
    // Blue for a complete entry comes first, then white for one whose kills suffice for the next
    // stage, else the row's own colour. The complete stage needs its own test because its
    // threshold is 0, which any kill count meets.
    if (stage == BeastmasterHelper::MAX_ENTRY_STAGE) {
        colour = completedBlueColor;
    } else if (kills >= needed) {
        colour = engine::Color::White();
    }
    for (const Ref<engine::Text>* text : {&row.pos, &row.name, &row.power}) {
        if (*text) (*text)->color = colour;
    }
    if (row.pos) row.pos->text = BeastmasterHelper::IsBoss(type) ? "*" : "";
    if (row.name) row.name->text = screen_text::Upper(BeastmasterHelper::GetEnemyName(type));
    // Stage 1 shows 0%, stage 2 25%, stage 3 50% and stage 5 100%. Dividing by 4.0 matters: in
    // whole numbers (2 - 1) / 4 would be 0.
    if (row.power) row.power->text = std::to_string(static_cast<int>((stage - 1) / 4.0 * 100)) + "%";
}

// Gold level x 12, times the growth once for each stage above 1, and doubled for a boss; a
// complete entry costs 0. With a gold level of 100 at stage 3, an ordinary kind costs 1200 x 15 x
// 15 = 270000 and a boss 1200 x 18 x 18 x 2 = 777600.
BigNumber BeastmasterScreen::EnhanceCost(EnemyType type, int stage, const BigNumber& goldLevel) {
    if (stage >= BeastmasterHelper::MAX_ENTRY_STAGE) return BigNumber(0);
    const bool boss = BeastmasterHelper::IsBoss(type);
    const BigNumber growth(boss ? 18 : 15);
    BigNumber cost = goldLevel * BigNumber(12);
    for (int s = 1; s < stage; ++s) cost = cost * growth;
    if (boss) cost = cost * BigNumber(2);
    return cost;
}

// Fills the whole detail panel from the present state, so it doubles as the refresh after a server
// answer. It first ends a running introduction, and it stores the kind in selectedEnemyType, which
// the late callbacks use to fill the panel again.
void BeastmasterScreen::PopulateSelectionPanel(const EnemyType& type) {
    EndIntroTyping();
    selectedEnemyType = type;
    if (enemyTextScrollRect) enemyTextScrollRect->SetVerticalNormalizedPosition(1);
    const int stage = StageOf(type);
    const bool complete = stage == BeastmasterHelper::MAX_ENTRY_STAGE;
    screen_text::Set(enemyNameText, screen_text::Upper(BeastmasterHelper::GetEnemyName(type)));
    screen_text::Set(enemyStageText, "STAGE " + std::to_string(stage) + "/" + std::to_string(BeastmasterHelper::MAX_ENTRY_STAGE));
    if (enemyStageText) enemyStageText->color = complete ? completedBlueColor : inProgressGreyColor;
    screen_text::Set(enemyDescriptionText, DescriptionFor(type, stage));

    if (complete) {
        screen_text::Set(killsRequiredText, "");
        screen_text::Show(enhanceButton, false);
        screen_text::Show(disabledEnhanceButton, false);
    } else {
        BeastmasterHelper* model = Model();
        const int kills = model ? model->GetKillCount(type) : 0;
        const int needed = model ? model->GetKillsForNextStage(type, 0) : 0;
        const bool reached = kills >= needed;
        // The count is capped at the threshold: 73 kills where 50 are needed read as 50/50.
        screen_text::Set(killsRequiredText, "KILLS " + std::to_string(std::min(kills, needed)) + "/" + std::to_string(needed));
        if (killsRequiredText) killsRequiredText->color = reached ? completedBlueColor : inProgressGreyColor;
        // A cost of 0 means that the price is not known yet. Any amount of gold would cover it, so
        // canEnhance also asks for a cost above 0 and the button stays disabled until the gold
        // levels arrive.
        BigNumber cost(0);
        if (enemyGoldLevels && enemyGoldLevels->count(type)) {
            cost = EnhanceCost(type, stage, enemyGoldLevels->at(type));
            screen_text::Set(enhanceCostText, cost.ToStringKzr());
            screen_text::Set(disabledEnhanceCostText, cost.ToStringKzr());
        } else {
            screen_text::Set(enhanceCostText, LOADING_TEXT);
            screen_text::Set(disabledEnhanceCostText, LOADING_TEXT);
        }
        const bool affordable = Player::instance && Player::instance->gold >= cost;
        const bool canEnhance = cost > BigNumber(0) && affordable && reached;
        screen_text::Show(enhanceButton, canEnhance);
        screen_text::Show(disabledEnhanceButton, !canEnhance);
    }

    const Bonus bonus = BeastmasterHelper::GetBonusType(type);
    screen_text::Show(xpBonusIcon, bonus == Bonus::EXP);
    screen_text::Show(goldBonusIcon, bonus == Bonus::GOLD);
    screen_text::Show(wisdomBonusIcon, bonus == Bonus::WISDOM);
    screen_text::Set(percentBonusText, std::to_string(Model() ? Model()->GetBonusValue(type) : 0) + "%");
    SetUpPaperdoll(type);
}

// The part's heading is written in either case; below requiredStage it takes the locked colour and
// a notice replaces the story. Part 2 of a boss, for example, needs stage 4, so at stage 3 only
// its heading and the notice show.
std::string BeastmasterScreen::StoryPart(EnemyType type, int stage, int part, int requiredStage, bool leadingBreaks) {
    std::string text = leadingBreaks ? "\r\n\r\n" : "";
    const bool locked = stage < requiredStage;
    text += Colour(locked ? LOCKED_COLOUR : UNLOCKED_COLOUR) + "[PART " + std::to_string(part) + "]</color>\r\n\r\n";
    text += locked ? Colour(LOCKED_COLOUR) + "Enhancement required.</color>" : BeastmasterHelper::GetEnemyStory(type, part);
    return text;
}

std::string BeastmasterScreen::DialogueBlock(EnemyType type, int stage) const {
    std::string text = "\r\n\r\n" + Colour(stage < 2 ? LOCKED_COLOUR : UNLOCKED_COLOUR) + "[DIALOGUE]</color>\r\n\r\n";
    // The lock is tested before the lookup, so a boss without dialogue shows the same notice as
    // the others until stage 2.
    if (stage < 2) {
        return text + Colour(LOCKED_COLOUR) +
               "Enhancement required. Boss intro dialogue will be skipped in-game once this entry is upgraded.</color>";
    }
    const std::string* prefixFound = nullptr;
    if (dialogueKeyByBossType) {
        if (const auto found = dialogueKeyByBossType->find(type); found != dialogueKeyByBossType->end()) {
            prefixFound = &found->second;
        }
    }
    if (!prefixFound) {
        // More boss kinds than dialogue in the texts: this boss has no lines to show.
        return text + Colour(LOCKED_COLOUR) + "No dialogue recorded.</color>";
    }
    const std::string& prefix = *prefixFound;
    const Lang& lang = Lang::GetInstance();
    const std::string open = ": <i>" + Colour(LINE_COLOUR);
    const std::string close = "</color></i>\r\n\r\n";
    // Joins every string found under the prefix and suffix, one per line. The heading is written
    // even when there are none, unlike in oneLine.
    const auto allLines = [&](const std::string& suffix, const std::string& heading) {
        std::string section = heading + open;
        for (const std::string& line : lang.GetStrings(Lang::File::BOSSES, prefix + "_" + suffix)) section += line + "\r\n";
        return section + close;
    };
    // A missing key gives an empty text, so the heading disappears along with the line. The return
    // type has to be spelled out, since the two returns have different types and could not be
    // deduced.
    const auto oneLine = [&](const std::string& suffix, const std::string& heading) -> std::string {
        const std::string key = prefix + "_" + suffix;
        if (!lang.DoesStringExist(Lang::File::BOSSES, key)) return "";
        return heading + open + lang.GetString(Lang::File::BOSSES, key) + "\r\n" + close;
    };
    text += "<size=11>";
    text += allLines("INTRO", "INTRO");
    text += oneLine("REVEAL_POWER", "REVEAL POWER");
    text += oneLine("POWER_UP", "POWER UP");
    text += allLines("BACK", "ROUND TWO");
    text += allLines("VICTORY", "VICTORY");
    return text + "</size>";
}

// Each enhancement up to the last story part opens one more section. A boss opens its dialogue at
// stage 2 and its parts at 3, 4 and 5; an ordinary kind has no dialogue and opens its parts at 2,
// 3 and 4, so its stage 5 adds no text.
std::string BeastmasterScreen::DescriptionFor(EnemyType type, int stage) const {
    if (BeastmasterHelper::IsBoss(type)) {
        return DialogueBlock(type, stage) + StoryPart(type, stage, 1, 3, false) + StoryPart(type, stage, 2, 4, true) +
               StoryPart(type, stage, 3, 5, true);
    }
    return StoryPart(type, stage, 1, 2, true) + StoryPart(type, stage, 2, 3, true) + StoryPart(type, stage, 3, 4, true);
}

void BeastmasterScreen::SetUpPaperdoll(EnemyType type) {
    if (!paperdollAnchor) return;
    // The layers of the kind shown before go first, otherwise the new picture would be stacked on
    // the old one.
    Game::DestroyChildren(paperdollAnchor->transform());
    // A body of the kind made from its template, as a fighting enemy is (a copy of a live enemy
    // leaves off its fighter and its body's animations). It never wakes: it only lends the picture
    // its body's sprites, standing idle, and goes.
    const auto from = engine::TemplateOf<Enemy>::Load(CombatTemplates::EnemyTemplatePath(type));
    if (!from) return;
    Object* holder = scene().CreateObject("Picture body", &paperdollAnchor->transform());
    // The holder must be switched off before the body is made beneath it; with an active parent
    // the enemy could wake and start to act.
    holder->SetActive(false);
    Enemy* enemy = from.Instantiate(scene(), &holder->transform());
    if (!enemy) {
        scene().Destroy(holder);
        return;
    }
    enemy->SetEnabled(false);
    // Every part of the body stands idle (whether the screen shows yet or not).
    for (auto* animator : enemy->object().GetComponentsInChildren<engine::Animator>(true)) {
        if (animator->controller && animator->controller->FindState(Animation::IDLE)) animator->Play(Animation::IDLE);
    }
    std::vector<engine::SpriteRenderer*> parts;
    for (auto* renderer : enemy->object().GetComponentsInChildren<engine::SpriteRenderer>(true)) {
        // Uses the part's own active flag, because under the switched-off holder no part is active
        // in the hierarchy and the picture would stay empty. Parts hidden in the template itself
        // are still left out.
        if (renderer->enabled() && renderer->object().activeSelf() && renderer->sprite) parts.push_back(renderer);
    }
    // Layers are created in this order, lowest sortingOrder first. The stable sort keeps parts
    // with equal order as they were found, so that the picture does not vary.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const engine::SpriteRenderer* a, const engine::SpriteRenderer* b) {
                         return a->sortingOrder < b->sortingOrder;
                     });
    for (engine::SpriteRenderer* part : parts) {
        Object* layer = scene().CreateObject("Picture layer", &paperdollAnchor->transform());
        auto* rect = layer->AddComponent<engine::UIRect>();
        // Every layer takes the anchor's size, so they all cover the same area.
        if (auto* anchorRect = paperdollAnchor->GetComponent<engine::UIRect>()) rect->size = anchorRect->size;
        auto* image = layer->AddComponent<engine::Image>();
        image->sprite = part->sprite;
        image->color = part->color;
    }
    // The renderers in parts belong to the body under the holder, so it may go only after the last
    // layer has copied its sprite and colour.
    scene().Destroy(holder);
}

void BeastmasterScreen::UpgradeEntryClick() {
    // The loading text also serves as the busy mark: it stands in the cost label while the gold
    // levels are unknown and while an enhancement is under way, so a second click sends nothing.
    // Rewording the label elsewhere would break this guard.
    if (!selectedEnemyType || (enhanceCostText && enhanceCostText->text == LOADING_TEXT)) return;
    Game::PlayButtonClickSound();
    screen_text::Show(scrollContent, false);
    screen_text::Show(loadingDisplay, true);
    screen_text::Show(disabledEnhanceButton, true);
    screen_text::Show(enhanceButton, false);
    screen_text::Set(enhanceCostText, LOADING_TEXT);
    screen_text::Set(disabledEnhanceCostText, LOADING_TEXT);
    // Keeps the kind that was clicked. The selection may have changed by the time the answer
    // comes, so the model and the row are updated for this kind but the panel is filled for the
    // one selected then.
    const EnemyType type = *selectedEnemyType;
    const Ref<BeastmasterScreen> self(this);
    MetaCalls::UpgradeBeastmasterEntry(
        type,
        [self, type] {
            // Comes before the test of self, so the kill count is settled even if the screen is
            // gone, and before the repainting below, which reads that count.
            if (BeastmasterHelper* model = Model()) model->OnEntryUpgraded(type);
            if (!self) return;
            if (self->selectedRow && self->rowByItem && self->rowByItem->count(type)) self->CreateOrUpdateRow(type);
            // Filling the panel also replaces the loading text in the cost labels, without which
            // the next click would be ignored. The failure branch does it for the same reason.
            if (self->selectedEnemyType) self->PopulateSelectionPanel(*self->selectedEnemyType);
            screen_text::Show(self->scrollContent, true);
            screen_text::Show(self->loadingDisplay, false);
            self->UpdateBeastmasterNumbers();
            // Has to follow OnEntryUpgraded: the number of complete entries is cached until an
            // entry is enhanced, and asked earlier it could be the old one.
            if (AchievementHelper::instance && Model()) {
                AchievementHelper::instance->OnBeastmasterEntryCompleted(Model()->GetEntriesCompleted());
            }
        },
        [self] {
            if (!self) return;
            if (self->selectedEnemyType) self->PopulateSelectionPanel(*self->selectedEnemyType);
            screen_text::Show(self->scrollContent, true);
            screen_text::Show(self->loadingDisplay, false);
            Alert(ENHANCE_ERROR);
        });
}

// Shows each total as a gain over 1: a factor of 1.25 gives (1.25 - 1) x 100 = 25, written with a
// percent sign. Scroll bonuses are left out, while levels bought but not confirmed are counted
// through tentativeUpgrades. The colour tells whether an overcharge is part of the numbers.
void BeastmasterScreen::UpdateBeastmasterNumbers() {
    BeastmasterHelper* model = Model();
    const bool overcharged = model && model->IsOverchargeActive();
    const engine::Color colour = overcharged ? BeastmasterHelper::OVERCHARGE_COLOR.ToColor() : standardBonusColor;
    const std::pair<Ref<engine::Text>*, Bonus> totals[] = {
        {&totalXpBonusText, Bonus::EXP}, {&totalGoldBonusText, Bonus::GOLD}, {&totalWisdomBonusText, Bonus::WISDOM}};
    for (const auto& [text, bonus] : totals) {
        if (!*text) continue;
        const BigNumber multi = model ? model->GetMultiplier(bonus, false, tentativeUpgrades) : BigNumber(1);
        (*text)->text = ((multi - BigNumber(1)) * BigNumber(100)).ToStringKzr() + "%";
        (*text)->color = colour;
    }
}

// Called by the upgrade panel with the pending count after each click and with 0 once the server
// has answered.
void BeastmasterScreen::SetTentativeUpgradeCount(int n) {
    if (n == tentativeUpgrades) return;
    tentativeUpgrades = n;
    UpdateBeastmasterNumbers();
}

// ----- The introduction -----

engine::Routine BeastmasterScreen::Intro() {
    // Saves the full texts and empties the labels before anything is animated. Both lists get an
    // entry for each arrow, even a missing one, so that one index fits all three. There is no
    // pause before the state becomes MIDST, so whoever sees MIDST can rely on the saved texts.
    mainDescTextObjs.clear();
    mainDescTexts.clear();
    for (const Ref<Object>& arrow : mainDescArrows) {
        engine::Text* text = arrow ? arrow->GetComponentInChildren<engine::Text>(true) : nullptr;
        mainDescTextObjs.emplace_back(text);
        mainDescTexts.push_back(text ? text->text : "");
        if (text) text->text = "";
        if (arrow) arrow->SetActive(false);
    }
    introState = IntroState::MIDST;
    for (std::size_t i = 0; i < mainDescArrows.size(); ++i) {
        co_await engine::Seconds(INTRO_PAUSE);
        const Ref<Object> arrow = mainDescArrows[i];
        // Blinks the arrow three times. The last blink has no pause after it, so typing starts as
        // soon as the arrow stays on.
        for (int blink = 0; blink < 3; ++blink) {
            screen_text::Show(arrow, false);
            co_await engine::Seconds(INTRO_PAUSE);
            screen_text::Show(arrow, true);
            if (blink < 2) co_await engine::Seconds(INTRO_PAUSE);
        }
        const Ref<engine::Text> text = mainDescTextObjs[i];
        // This reference is held across the pauses below, so mainDescTexts must not be changed
        // while the routine runs.
        const std::string& full = mainDescTexts[i];
        // Types two characters per step and stops short of the end: HELLO appears as nothing, HE,
        // HELL, and the line after the loop sets the whole word. An empty text skips the loop, so
        // size() - 1 is not reached with a size of 0.
        for (std::size_t j = 0; j < full.size(); j += 2) {
            if (text) text->text = full.substr(0, std::min(j, full.size() - 1));
            if (Player::instance && Prefabs::instance) {
                Player::instance->PlaySound(Prefabs::instance->softClickSound, 0.35f, engine::Random::Range(0.9f, 1.1f));
            }
            co_await engine::Seconds(INTRO_TYPE_STEP);
        }
        if (text) text->text = full;
    }
    introState = IntroState::FINISHED;
}

// Does nothing before the introduction has started, as there are no saved texts to put back. The
// routine is stopped first, so no later step can write a partial text over the full one. Calling
// it again after the end only sets the same texts.
void BeastmasterScreen::EndIntroTyping() {
    if (introState == IntroState::NONE) return;
    intro_.Stop();
    for (std::size_t i = 0; i < mainDescArrows.size(); ++i) {
        screen_text::Show(mainDescArrows[i], true);
        if (i < mainDescTextObjs.size() && mainDescTextObjs[i]) mainDescTextObjs[i]->text = mainDescTexts[i];
    }
    introState = IntroState::FINISHED;
}

// ===== The device's level ==========================================================================

namespace {
// The clock for both the click pause and the overcharge; overchargeEndTime is a moment on it, so
// the two must not be mixed with game time.
double RealNow() { return engine::Time::realtimeSinceStartup(); }
}  // namespace

void BeastmasterUpgradePanel::Start() { UpdateButton(); }

// 3000000 x 1.5 to the power (level + pending upgrades - 1), divided by the player's divisor when
// that is above 0, then rounded down. Level 1 with nothing pending costs 3000000; level 3 with one
// pending costs 3000000 x 1.5^3 = 10125000. Counting the pending ones makes each click dearer
// before the server has confirmed any.
BigNumber BeastmasterUpgradePanel::CalculateUpgradeCost() const {
    const Player* player = Player::instance;
    const int level = player ? player->beastmaster.level : 0;
    BigNumber cost = BigNumber(3000000) * BigNumber(std::pow(1.5, upgrades + level - 1));
    const BigNumber divisor = player ? player->bonusData.beastmasterUpgradeDivisor : BigNumber(0);
    if (divisor > BigNumber(0)) cost = cost / divisor;
    return BigNumber(std::floor(cost.core));
}

void BeastmasterUpgradePanel::UpdateButton() {
    BeastmasterHelper* model = Model();
    screen_text::Set(upgradeBonusAmountLabel, "x" + (model ? model->GetUpgradeMulti(upgrades) : BigNumber(1)).ToStringKzr());
    if (!upgradeButton) return;
    // The factor above is still refreshed while a request runs, but the button is blocked, so no
    // click can join a batch already sent.
    if (isLoading) {
        screen_text::Set(upgradeButton->mainLabel, BeastmasterScreen::LOADING_TEXT);
        upgradeButton->SetEnabled(false);
        return;
    }
    const int level = Player::instance ? Player::instance->beastmaster.level : 0;
    const BigNumber cost = CalculateUpgradeCost();
    screen_text::Set(upgradeButton->mainLabel, "UPGRADE " + std::to_string(level + upgrades));
    screen_text::Set(upgradeButton->costLabel, cost.ToStringKzr());
    upgradeButton->SetEnabled(Player::instance && Player::instance->gold >= cost);
}

// Takes the gold at once and leaves the device level alone; the purchase is only noted in upgrades
// and goldSpent until Update sends it. The cost must be worked out before upgrades goes up. Two
// clicks at level 1 with no divisor take 3000000 + 4500000, so goldSpent is 7500000.
void BeastmasterUpgradePanel::UpgradeClick() {
    Player* player = Player::instance;
    const BigNumber cost = CalculateUpgradeCost();
    if (!player || player->gold < cost) return;
    player->gold = player->gold - cost;
    goldSpent = goldSpent + cost;
    ++upgrades;
    if (beastmasterScreen) beastmasterScreen->SetTentativeUpgradeCount(upgrades);
    UpdateButton();
    // Each click starts the pause anew, so a quick series goes out as one request.
    lastUpgradeClickTime = static_cast<float>(RealNow());
}

void BeastmasterUpgradePanel::Update() {
    // The pending count stays above 0 until the answer, so without the isLoading test the same
    // batch would be sent again on every frame.
    if (upgrades > 0 && RealNow() - lastUpgradeClickTime > BATCH_PAUSE_SECONDS && !isLoading) SubmitUpgrades();
}

void BeastmasterUpgradePanel::SubmitUpgrades() {
    // Set before UpdateButton, which reads it to show the loading text and block the button.
    isLoading = true;
    UpdateButton();
    const Ref<BeastmasterUpgradePanel> self(this);
    MetaCalls::UpgradeBeastmaster(
        upgrades,
        [self] {
            if (!self) return;
            // The gold was already taken at the clicks, so success only clears the batch and
            // nothing is charged here.
            self->upgrades = 0;
            self->goldSpent = 0;
            self->isLoading = false;
            if (self->beastmasterScreen) self->beastmasterScreen->SetTentativeUpgradeCount(0);
            self->UpdateButton();
        },
        [self] {
            if (!self) return;
            self->isLoading = false;
            // Gives back the gold of the whole batch. This has to come before goldSpent is cleared
            // and before UpdateButton, which compares the gold with the price.
            if (Player* player = Player::instance) player->gold = player->gold + self->goldSpent;
            self->upgrades = 0;
            self->goldSpent = 0;
            if (self->beastmasterScreen) self->beastmasterScreen->SetTentativeUpgradeCount(0);
            self->UpdateButton();
            Alert(UPGRADE_ERROR);
        });
}

// ===== The overcharge ==============================================================================

std::optional<std::string> BeastmasterOverchargePanel::Countdown(double remaining) {
    // Shows one second more than the whole seconds left, so 125 reads 2:06 and 0 reads 0:01, and
    // 0:00 appears only in the last second before -1. From -1 down there is no text and the caller
    // leaves the label as it was.
    if (remaining <= -1) return std::nullopt;
    const int minutes = static_cast<int>(std::floor((remaining + 1) / 60));
    const int seconds = static_cast<int>(std::floor(std::fmod(remaining + 1, 60)));
    return std::to_string(minutes) + ":" + (seconds < 10 ? "0" : "") + std::to_string(seconds);
}

void BeastmasterOverchargePanel::Start() {
    // Read before ApplyState can give the header the glow colour; Reset puts this one back.
    if (header) originalHeaderColor = header->color;
    if (overchargeButton && !buttonShake) buttonShake = overchargeButton->GetComponent<Shake>();
}

// OnDisable stops the shake, and Update applies a state only when it changes, so a panel shown
// again during the same overcharge has to restart the shake itself.
void BeastmasterOverchargePanel::OnEnable() {
    if (overchargeButtonState == State::ACTIVE && buttonShake) {
        buttonShake->SetEnabled(true);
        buttonShake->shakeDuration = SHAKE_SECONDS;
    }
}

void BeastmasterOverchargePanel::OnDisable() {
    if (buttonShake) buttonShake->Stop();
}

// Puts back the common look that ApplyState builds on: ready header, no countdown, no cost, no
// glow, no shake. States set only what differs, which is why READY writes no header text.
void BeastmasterOverchargePanel::Reset() {
    if (header) {
        header->text = "Overcharge Ready!";
        header->color = originalHeaderColor;
    }
    // The cast gives 4x; to_string on the float would write 4.000000x.
    screen_text::Set(subheader, std::to_string(static_cast<int>(BeastmasterHelper::OVERCHARGE_MULTI)) +
                           "x all Beastmaster bonuses for 10 minutes");
    if (overchargeButton) {
        ShowLabel(overchargeButton->altLabel, false);
        ShowLabel(overchargeButton->costLabel, false);
    }
    if (buttonGlow) buttonGlow->object().SetActive(false);
    if (buttonShake) buttonShake->Stop();
    // An overcharge starting or ending changes the bonus factor and its colour, so the totals on
    // the screen are refreshed along with the panel.
    if (beastmasterScreen) beastmasterScreen->UpdateBeastmasterNumbers();
}

void BeastmasterOverchargePanel::Update() {
    BeastmasterHelper* model = Model();
    if (!model) return;
    const State state = model->DetermineOverchargeState();
    const Player* player = Player::instance;
    // The countdown is written before the early return below, since it has to move every frame
    // while the state stays the same.
    if (overchargeButton && overchargeButton->altLabel && player) {
        const double now = RealNow();
        std::optional<double> remaining;
        if (state == State::ACTIVE) remaining = player->overchargeEndTime - now;
        if (state == State::COOLDOWN) {
            // The cooldown runs from the end of the overcharge, not from its purchase: 100 seconds
            // after the end, 3000 - 100 = 2900 remain, shown as 48:21.
            remaining = player->overchargeEndTime + BeastmasterHelper::OVERCHARGE_COOLDOWN_SECONDS - now;
        }
        if (remaining) {
            if (const auto text = Countdown(*remaining)) overchargeButton->altLabel->text = *text;
        }
    }
    // While a purchase is being applied the look is set on every frame, as the loading text
    // depends on isApplyingOvercharge and not on a change of state.
    if (!isApplyingOvercharge && state == overchargeButtonState) return;
    overchargeButtonState = state;
    Reset();
    ApplyState(state);
}

// Expects Reset to have run just before. A running purchase overrides whatever state the model
// reports.
void BeastmasterOverchargePanel::ApplyState(State state) {
    if (!overchargeButton) return;
    KzrButton& button = *overchargeButton;
    const engine::Color glow = buttonGlow ? buttonGlow->color : BeastmasterHelper::OVERCHARGE_COLOR.ToColor();
    if (isApplyingOvercharge) {
        screen_text::Set(button.mainLabel, BeastmasterScreen::LOADING_TEXT);
        button.SetEnabled(false);
        return;
    }
    switch (state) {
        case State::NOT_UNLOCKED:
            screen_text::Set(header, "???");
            screen_text::Set(button.mainLabel, "LOCKED");
            screen_text::Set(subheader, "Complete " + std::to_string(BeastmasterHelper::OVERCHARGE_UNLOCK_REQUIREMENT) +
                                   " entries to unlock");
            button.SetEnabled(false);
            break;
        case State::READY:
        // Both states show the offer and its cost; only READY enables the button and lights the
        // glow.
        case State::CANT_AFFORD: {
            const bool ready = state == State::READY;
            if (header) header->color = glow;
            screen_text::Set(button.mainLabel, "OVERCHARGE!!");
            screen_text::Set(button.costLabel, std::to_string(CloudHelper::purchaseCosts.overcharge));
            ShowLabel(button.costLabel, true);
            button.SetEnabled(ready);
            if (buttonGlow) buttonGlow->object().SetActive(ready);
            break;
        }
        case State::ACTIVE:
            screen_text::Set(header, "Overcharge Active!");
            screen_text::Set(button.mainLabel, "RAAAAARGH!");
            ShowLabel(button.altLabel, true);
            button.SetEnabled(true);
            if (button.mainLabel) button.mainLabel->color = glow;
            if (buttonShake) {
                buttonShake->SetEnabled(true);
                buttonShake->shakeDuration = SHAKE_SECONDS;
            }
            break;
        case State::COOLDOWN:
            screen_text::Set(header, "Overcharge Offline");
            screen_text::Set(button.mainLabel, "COOLING DOWN");
            ShowLabel(button.altLabel, true);
            button.SetEnabled(false);
            break;
        case State::NOT_INITIALISED: break;
    }
}

void BeastmasterOverchargePanel::EndPurchase() {
    isApplyingOvercharge = false;
    // The next frame shows the state afresh, even when it is the one shown before the purchase.
    overchargeButtonState = State::NOT_INITIALISED;
}

// Acts only in READY, so a click during an overcharge does nothing although the button is enabled
// then. The panel is tested again after the popup, which may be answered when the panel is gone.
void BeastmasterOverchargePanel::OverchargeClick() {
    if (overchargeButtonState != State::READY || isApplyingOvercharge) return;
    const Ref<BeastmasterOverchargePanel> self(this);
    ConfirmationPopup::Show("Do you want to Overcharge your Beastmaster 5000?", CloudHelper::purchaseCosts.overcharge,
                            [self](bool yes) {
                                if (!yes || !self) return;
                                // Set before the call goes out, so the next Update shows the
                                // loading text and further clicks are ignored until EndPurchase.
                                self->isApplyingOvercharge = true;
                                ScrollCalls::ApplyPurchase(
                                    "overcharge", CloudHelper::purchaseCosts.overcharge,
                                    [self](const platform::Json&) {
                                        // The end time goes to the player whether or not the panel
                                        // still exists, and before EndPurchase, so the next look
                                        // at the state can already find the overcharge running.
                                        if (Player* player = Player::instance) {
                                            player->overchargeEndTime = static_cast<float>(RealNow() + OVERCHARGE_SECONDS);
                                        }
                                        if (self) self->EndPurchase();
                                    },
                                    // A refused or failed purchase ends the loading state too.
                                    [self] {
                                        if (self) self->EndPurchase();
                                    });
                            });
}

// ===== The codex ===================================================================================

void CodexScreen::OnEnable() {
    // Level 0 means the device is not found yet; with no player the overlay also stays on.
    const bool locked = !Player::instance || Player::instance->beastmaster.level == 0;
    if (lockedBeastmasterOverlay) lockedBeastmasterOverlay->SetActive(locked);
}
