/*
 * Turns training progress into a bar width, texts and short messages. The SetPoints overloads all
 * end in SetBarWidth, and each scene-set part is tested before use, so a panel lacking one still
 * works with the rest. Floating messages are separate objects that the scene removes after a
 * delay.
 */
#include "shell/FlowPanel.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "kit/Extensions.h"

namespace {
// Local to the panel's parent, where ShowFloatingText puts the message, and not to the panel
// itself.
const engine::Vec3 FLOATING_TEXT_POSITION{118, -115, 1};
}

void FlowPanel::Start() {
    instance = this;
    // Only the object is deactivated; instance stays set, so a session can still find the panel
    // and call Show.
    object().SetActive(false);
}

void FlowPanel::Show() {
    object().SetActive(true);
    if (expText) expText->text.clear();
    SetBarWidth(0);
}

void FlowPanel::Hide() {
    HideNextMoveText();
    object().SetActive(false);
}

void FlowPanel::HideNextMoveText() {
    if (!nextMoveText) return;
    nextMoveText->text.clear();
    nextMoveText->object().SetActive(false);
}

// The cast comes before the division, since integer division would give 0 for anything under 100.
// 45 points give 0.45 * 24 = 10.8 units. The argument's type picks the scale: SetPoints(1) is one
// hundredth of the bar, SetPoints(1.0f) the full bar. Neither form clamps.
void FlowPanel::SetPoints(int points) { SetBarWidth(static_cast<float>(points) / 100 * BAR_WIDTH); }
void FlowPanel::SetPoints(float fraction) { SetBarWidth(fraction * BAR_WIDTH); }

void FlowPanel::SetSideText(std::string text) {
    if (expText) expText->text = std::move(text);
}

void FlowPanel::SetSideText(double exp) { SetSideText(Extensions::ToStringKzr(exp) + " XP"); }

void FlowPanel::ShowNextMoveText(int moveNum) {
    if (!nextMoveText) return;
    nextMoveText->text = "MOVE " + std::to_string(moveNum) + "!!";
    nextMoveText->object().SetActive(true);
}

void FlowPanel::ShowFloatingText(std::string msg) {
    if (!tryAgainTextPrefab) {
        engine::Log::Error("FlowPanel: no floating text template");
        return;
    }
    engine::Object* o = tryAgainTextPrefab(scene(), transform().parent());
    if (!o) return;
    // Set after the template has placed the object under its parent, because both values are
    // relative to that parent.
    o->transform().SetLocalPosition(FLOATING_TEXT_POSITION);
    o->transform().SetLocalScale({1, 1, 1});
    if (auto* text = o->GetComponent<engine::Text>()) text->text = std::move(msg);
    // Activated last, with its text and place already set.
    o->SetActive(true);
    scene().Destroy(o, FLOATING_TEXT_TIME);
}

void FlowPanel::SetBarWidth(float width) {
    if (bar) bar->SetDrawnWidth(width);
}
