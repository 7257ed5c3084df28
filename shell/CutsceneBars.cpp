/*
 * Moves the two bars through a four-state machine. Gradual changes go through BeginUpdatingBars,
 * which enters the in-progress state and starts the Slide routine; instant ones go through
 * SetInstantly, which places the bars in the same call. Both paths stop the earlier slide first,
 * so a single routine moves the bars at a time. After a change of state on either path, RefreshUI
 * works out from state alone whether the game UI and the caption are visible.
 */
#include "shell/CutsceneBars.h"

#include "engine/Math.h"
#include "engine/Time.h"
#include "engine/Slots.h"
#include "kit/SetTextForLanguage.h"
#include "shell/Game.h"

namespace {

float LocalY(const engine::Ref<engine::Object>& bar) { return bar ? bar->transform().localPosition().y : 0; }

// Takes the whole position and writes it back with a new y, so x and z keep the values the scene
// gave them.
void SetLocalY(const engine::Ref<engine::Object>& bar, float y) {
    if (!bar) return;
    engine::Vec3 p = bar->transform().localPosition();
    p.y = y;
    bar->transform().SetLocalPosition(p);
}

}  // namespace

void CutsceneBars::Awake() {
    instance = this;
    state = State::HIDDEN;
}

void CutsceneBars::Show() { BeginUpdatingBars(State::SHOWING, State::DOING_SHOW, TOP_BAR_SHOW_Y, BOTTOM_BAR_SHOW_Y); }

void CutsceneBars::Hide() { BeginUpdatingBars(State::HIDDEN, State::DOING_HIDE, TOP_BAR_HIDE_Y, BOTTOM_BAR_HIDE_Y); }

void CutsceneBars::ShowInstantly() { SetInstantly(State::SHOWING, TOP_BAR_SHOW_Y, BOTTOM_BAR_SHOW_Y); }

void CutsceneBars::HideInstantly() { SetInstantly(State::HIDDEN, TOP_BAR_HIDE_Y, BOTTOM_BAR_HIDE_Y); }

void CutsceneBars::SetTopBarText(std::string text) {
    if (topBarText) topBarText->text = std::move(text);
}

void CutsceneBars::SetTopBarText(Lang::File file, std::string key) {
    if (!topBarText) return;
    topBarText->text.clear();
    auto* filler = topBarText->object().AddComponent<SetTextForLanguage>();
    filler->file = file;
    filler->key = std::move(key);
}

void CutsceneBars::StopUpdatingBars() {
    slide_.Stop();
    slide_ = {};
}

void CutsceneBars::BeginUpdatingBars(State targetState, State inProgressState, float topBarY, float bottomBarY) {
    // A repeated Show during its own slide stops here and leaves the running routine alone. A Hide
    // during DOING_SHOW matches neither state, so it goes on and reverses the bars.
    if (state == targetState || state == inProgressState) return;
    StopUpdatingBars();
    // Set before RefreshUI, which reads state to decide what is visible.
    state = inProgressState;
    RefreshUI();
    slide_ = StartRoutine(Slide(this, targetState, topBarY, bottomBarY));
}

engine::Routine CutsceneBars::Slide(engine::Ref<CutsceneBars> self, State targetState, float topBarY,
                                    float bottomBarY) {
    while (self) {
        const float dt = engine::Time::deltaTime();
        // MoveTowards stops exactly on its target instead of passing it, which is what lets the
        // arrival test below compare floats with ==. At 60 frames a second the top bar moves about
        // 0.37 a frame and covers its 12.1 units in some 33 frames.
        SetLocalY(self->topBar, engine::MoveTowards(LocalY(self->topBar), topBarY, TOP_BAR_SPEED * dt));
        SetLocalY(self->bottomBar, engine::MoveTowards(LocalY(self->bottomBar), bottomBarY, BOTTOM_BAR_SPEED * dt));
        // A bar the scene lacks counts as arrived, so the slide still ends.
        const bool topThere = !self->topBar || LocalY(self->topBar) == topBarY;
        const bool bottomThere = !self->bottomBar || LocalY(self->bottomBar) == bottomBarY;
        // The faster top bar waits in place for the bottom one; the state changes only when both
        // have arrived.
        if (topThere && bottomThere) {
            self->state = targetState;
            self->RefreshUI();
            self->slide_ = {};
            co_return;
        }
        co_await engine::NextFrame();
    }
}

void CutsceneBars::SetInstantly(State target, float topBarY, float bottomBarY) {
    // Has to come first: a slide left running would pull the bars away again on its next step and
    // later overwrite state.
    StopUpdatingBars();
    state = target;
    RefreshUI();
    SetLocalY(topBar, topBarY);
    SetLocalY(bottomBar, bottomBarY);
}

void CutsceneBars::RefreshUI() {
    if (Game::instance) {
        if (state == State::HIDDEN) {
            Game::instance->ShowUI();
        } else {
            // HideUI also releases the held controller buttons, so the start of a slide ends any
            // press in progress.
            Game::instance->HideUI();
        }
    }
    if (topBarText) topBarText->object().SetActive(state == State::SHOWING);
}

void CutsceneBars::ListSlots(engine::SlotList& slots) const {
    slots.Owner("CutsceneBars");
    slots.Add("topBar", topBar);
    slots.Add("bottomBar", bottomBar);
    slots.Add("topBarText", topBarText);
}
