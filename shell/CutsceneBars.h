#pragma once
// The letterbox bars of scripted moments: two black bars slide in from the top and bottom of the
// screen, the game UI goes (for the whole time the bars are not hidden, both slides included) and
// the top bar may carry a caption, visible only while the bars are fully in. The top bar slides
// at 22 units a second and the bottom one at 10, so a full slide takes 0.55 s and 0.89 s; a slide
// started during the opposite one turns the bars back from where they are. Only the y of a bar's
// local position ever changes. Reached through CutsceneBars::instance. Main thread only.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "kit/Lang.h"

class CutsceneBars : public engine::Component {
public:
    enum class State { HIDDEN = 0, DOING_HIDE = 1, DOING_SHOW = 2, SHOWING = 3 };

    static constexpr float TOP_BAR_SHOW_Y = 44.4f;
    static constexpr float TOP_BAR_HIDE_Y = 56.5f;
    static constexpr float BOTTOM_BAR_SHOW_Y = -47.6f;
    static constexpr float BOTTOM_BAR_HIDE_Y = -56.5f;
    static constexpr float TOP_BAR_SPEED = 22;
    static constexpr float BOTTOM_BAR_SPEED = 10;

    static inline CutsceneBars* instance = nullptr;

    // --- Scene-set: the two bars (their starting places come from the scene) and the caption.
    engine::Ref<engine::Object> topBar;
    engine::Ref<engine::Object> bottomBar;
    engine::Ref<engine::Text> topBarText;

    State state = State::HIDDEN;

    // Slide in; ignored while showing or sliding in.
    void Show();
    // Slide out; ignored while hidden or sliding out.
    void Hide();
    // Jump to SHOWING (HIDDEN) with the bars in place in the same call, stopping any slide.
    void ShowInstantly();
    void HideInstantly();
    // Showing or sliding in.
    bool IsAlreadyShowing() const { return state == State::DOING_SHOW || state == State::SHOWING; }
    void SetTopBarText(std::string text);
    // Clears the caption and has the localised text put in when the caption's object starts.
    void SetTopBarText(Lang::File file, std::string key);
    // Ends the running slide where the bars are, leaving the state as it is.
    void StopUpdatingBars();
    // The general slide: ignored when the state is already targetState or inProgressState;
    // otherwise enters inProgressState at once and moves the bars towards the two y values, then
    // enters targetState once both are there.
    void BeginUpdatingBars(State targetState, State inProgressState, float topBarY, float bottomBarY);

    void Awake() override;
    void ListSlots(engine::SlotList& slots) const override;
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }

private:
    // Hides the game UI while the bars are anything but hidden; the caption shows only when SHOWING.
    void RefreshUI();
    void SetInstantly(State target, float topBarY, float bottomBarY);
    static engine::Routine Slide(engine::Ref<CutsceneBars> self, State targetState, float topBarY, float bottomBarY);

    engine::RoutineHandle slide_;
};
