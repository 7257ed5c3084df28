// Input fields take typed text only while focused, mask passwords, cut at their limit and submit
// on RETURN; toggles flip on a tap that ends over them and show their tick while on.
#include "engine/Input.h"
#include "engine/InputField.h"
#include "engine/Toggle.h"
#include "engine/UIRect.h"
#include "tests/support/SceneFixture.h"

namespace {

class Widgets : public testsupport::SceneTest {
protected:
    // Puts the rect, the field and its label on one object. Tests place fields by their anchored
    // position, and each is 200 by 40.
    engine::InputField* Field(const char* name, engine::Vec2 at) {
        engine::Object* o = Make(name);
        auto* rect = o->AddComponent<engine::UIRect>();
        rect->anchoredPosition = at;
        rect->size = {200, 40};
        auto* field = o->AddComponent<engine::InputField>();
        field->textComponent = o->AddComponent<engine::Text>();
        return field;
    }
    // Down and up go into separate frames, so the widget sees the press before the release.
    void Tap(engine::Vec2 screenPoint) {
        engine::Input::TouchDown(1, screenPoint);
        RunFrames(1);
        engine::Input::TouchUp(1);
        RunFrames(1);
    }
    // Needs a UIRect on the component's object, as the lookup's result is used unchecked.
    engine::Vec2 Centre(engine::Component* c) {
        const engine::Rect r = c->GetComponent<engine::UIRect>()->ScreenRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
};

TEST_F(Widgets, TypedTextGoesToTheFocusedFieldOnly) {
    // The fields lie 200 units apart and are 40 high, so a tap on the centre of one cannot touch
    // the other.
    engine::InputField* email = Field("E-mail", {0, 100});
    engine::InputField* password = Field("Password", {0, -100});
    password->contentType = engine::InputField::ContentType::PASSWORD;
    std::string submitted;
    password->onSubmit.Add([&](const std::string& text) { submitted = text; });
    RunFrames(1);
    // Text typed without a focus is dropped, not kept: it does not turn up in the field that is
    // focused later.
    engine::Input::TypeText("lost");
    RunFrames(1);
    EXPECT_EQ(email->text(), "") << "nothing has the focus yet";

    Tap(Centre(email));
    engine::Input::TypeText("kai@dojo");
    RunFrames(1);
    EXPECT_EQ(email->text(), "kai@dojo");
    EXPECT_EQ(email->textComponent->text, "kai@dojo");

    Tap(Centre(password));
    // The literal is split because a hex escape takes as many hex digits as follow, and the "c" of
    // "cret" would be read as one. The accented letter is two bytes in UTF-8, so the text has 7
    // bytes but 6 characters, and the mask must show 6 marks.
    engine::Input::TypeText("s\xC3\xA9" "cret\n");
    RunFrames(1);
    EXPECT_EQ(email->text(), "kai@dojo");
    EXPECT_EQ(password->text(), "s\xC3\xA9" "cret") << "control characters are not part of a field";
    EXPECT_EQ(password->textComponent->text, "******") << "one mark per character";
    EXPECT_FALSE(password->textComponent->richText);

    // BACKSPACE takes off the last character, and RETURN then submits the real text, not the mask.
    engine::Input::PressKey(engine::KeyCode::BACKSPACE);
    RunFrames(1);
    engine::Input::ReleaseKey(engine::KeyCode::BACKSPACE);
    engine::Input::PressKey(engine::KeyCode::RETURN);
    RunFrames(1);
    engine::Input::ReleaseKey(engine::KeyCode::RETURN);
    EXPECT_EQ(submitted, "s\xC3\xA9" "cre");

    // The content type is a plain field, so setting it does not redraw the label; ForceLabelUpdate
    // does.
    password->contentType = engine::InputField::ContentType::STANDARD;
    password->ForceLabelUpdate();
    EXPECT_EQ(password->textComponent->text, "s\xC3\xA9" "cre");
    // The limit also holds for text set by code: four characters are cut to the first two.
    password->characterLimit = 2;
    password->SetText("abc\xC3\xA9");
    EXPECT_EQ(password->text(), "ab");
    // The password field still has the focus from its tap, so hiding it is what clears Focused().
    password->object().SetActive(false);
    EXPECT_EQ(engine::InputField::Focused(), nullptr) << "a hidden field gives up the focus";
}

// What the game reads of a key each frame.
struct KeyWatcher : engine::Component {
    engine::KeyCode key = engine::KeyCode::D;
    int down = 0, held = 0, up = 0;
    // An edge adds one for a press or release, while held adds one for each frame the key is down.
    void Update() override {
        down += engine::Input::GetKeyDown(key) ? 1 : 0;
        held += engine::Input::GetKey(key) ? 1 : 0;
        up += engine::Input::GetKeyUp(key) ? 1 : 0;
    }
};

TEST_F(Widgets, WhileAFieldHasTheFocusItsKeysReachNothingElse) {
    engine::InputField* chat = Field("Chat box", {0, 0});
    std::string submitted;
    chat->onSubmit.Add([&](const std::string& text) { submitted = text; });
    auto* watcher = Make("Game")->AddComponent<KeyWatcher>();
    Tap(Centre(chat));
    ASSERT_TRUE(chat->isFocused());
    // The window sends a typed "d" both as its key and as text.
    engine::Input::PressKey(engine::KeyCode::D);
    engine::Input::TypeText("d");
    // The key is down for three frames, yet the field gets one "d": the text comes from TypeText,
    // not from the held key.
    RunFrames(3);
    engine::Input::ReleaseKey(engine::KeyCode::D);
    engine::Input::PressKey(engine::KeyCode::RETURN);
    RunFrames(1);
    engine::Input::ReleaseKey(engine::KeyCode::RETURN);
    RunFrames(1);
    EXPECT_EQ(chat->text(), "d");
    EXPECT_EQ(submitted, "d") << "the field still takes its own keys";
    // The sum covers the release as well, so not even the key's up edge gets past the focused
    // field.
    EXPECT_EQ(watcher->down + watcher->held + watcher->up, 0) << "the game read the key held in the box";

    // The counterpart to the zero above: without the focus the same key is read as one down, two
    // held frames and one up.
    chat->Deactivate();
    engine::Input::PressKey(engine::KeyCode::D);
    RunFrames(2);
    engine::Input::ReleaseKey(engine::KeyCode::D);
    RunFrames(1);
    EXPECT_EQ(watcher->down, 1);
    EXPECT_EQ(watcher->held, 2);
    EXPECT_EQ(watcher->up, 1);
}

TEST_F(Widgets, AToggleFlipsOnATapThatEndsOverItAndShowsItsTick) {
    engine::Toggle* toggle = nullptr;
    engine::Object* tick = nullptr;
    {
        // Wired as the scene builder wires it: the tick is set before the toggle wakes.
        engine::Scene::BuildScope build(scene);
        // The scope must close before the toggle is used, since waking is what brings the tick in
        // line with the off state.
        engine::Object* o = Make("Box");
        o->AddComponent<engine::UIRect>()->size = {40, 40};
        toggle = o->AddComponent<engine::Toggle>();
        tick = Make("Tick", &o->transform());
        toggle->graphic = tick;
    }
    std::vector<bool> changes;
    toggle->onValueChanged.Add([&](bool on) { changes.push_back(on); });
    RunFrames(1);
    EXPECT_FALSE(tick->activeSelf());
    const engine::Vec2 centre = Centre(toggle);
    Tap(centre);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(tick->activeSelf());
    // A press that slides off does not count.
    engine::Input::TouchDown(1, centre);
    RunFrames(1);
    // 500 pixels to the side is far outside the 40-wide box, so the touch ends off the toggle and
    // the value stays on.
    engine::Input::TouchMove(1, {centre.x + 500, centre.y});
    engine::Input::TouchUp(1);
    RunFrames(2);
    EXPECT_TRUE(toggle->isOn());
    // The toggle is on at this point, so a tap that still counted would turn it off.
    toggle->interactable = false;
    Tap(centre);
    EXPECT_TRUE(toggle->isOn());
    // The tick follows the new value, but no listener is called, which is why the list of changes
    // holds just the first tap.
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_FALSE(tick->activeSelf());
    EXPECT_EQ(changes, std::vector<bool>{true});
}

}  // namespace
