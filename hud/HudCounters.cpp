/*
 * Feeds fighter values into UI texts: each counter looks up its source and its text once at start,
 * then reads the value every frame and does nothing while either is missing. Gold and the power
 * level also remember the last value written and leave the text alone until it changes.
 */
#include "hud/HudCounters.h"

#include "engine/Object.h"
#include "fighters/Player.h"
#include "kit/Extensions.h"
#include "hud/CharacterBar.h"

namespace {
// The player counters' start: the player, the own text, emptied.
template <typename Counter>
void StartPlayerCounter(Counter& counter) {
    counter.source = Player::instance;
    counter.label = counter.template GetComponent<engine::Text>();
    if (counter.label) counter.label->text.clear();
}
}  // namespace

void Gold::Start() { StartPlayerCounter(*this); }

void Gold::Update() {
    if (!source || !label) return;
    BigNumber amount = source->gold - source->uncollectedGold;
    // 5 gold with 8 uncollected gives -3 and shows 0. The floor also keeps the amount from
    // equalling lastAmount's starting -1, so the first frame always writes.
    if (amount < BigNumber(0)) amount = 0;
    if (amount != lastAmount) {
        label->text = amount.ToStringKzr();
        lastAmount = amount;
    }
}

void PowerLevel::Start() {
    source = CharacterBar::ChooseFighter(*this);
    text = GetComponent<engine::Text>();
}

void PowerLevel::Update() {
    if (!source || !text) return;
    const engine::Decimal power = source->GetEffectivePowerLevel();
    if (power != lastPower) {
        text->text = Extensions::ToStringPower(power);
        lastPower = power;
    }
}

void MorvaneTokenText::Start() { StartPlayerCounter(*this); }

void MorvaneTokenText::Update() {
    if (source && label) label->text = Extensions::FormatWholeNumber(source->morvaneTokens);
}

void NuggetsOfWisdom::Start() { StartPlayerCounter(*this); }

void NuggetsOfWisdom::Update() {
    if (source && label) label->text = Extensions::ToStringKzr(source->nuggetsOfWisdom);
}

void UnrealisedWisdom::Start() { StartPlayerCounter(*this); }

void UnrealisedWisdom::Update() {
    if (source && label) label->text = Extensions::ToStringKzr(source->unrealisedWisdom - source->uncollectedUnrealisedWisdom);
}
