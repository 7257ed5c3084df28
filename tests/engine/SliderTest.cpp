// A slider keeps its value inside its range, tells of changes made by a drag or by code (unless
// asked not to), and reports the start and end of a drag.
#include <cmath>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Slider.h"
#include "engine/UIRect.h"
#include "tests/support/SceneFixture.h"

namespace {

class SliderTest : public testsupport::SceneTest {
protected:
    // The rect spans x 100 to 300 and y 100 to 120, and the value range is 40 wide, so 5 units of
    // x move the value by 1. One frame runs before each test body.
    SliderTest() {
        engine::Object* o = Make("Slider");
        rect = o->AddComponent<engine::UIRect>();
        rect->anchor = {0, 0};
        rect->pivot = {0, 0};
        rect->anchoredPosition = {100, 100};
        rect->size = {200, 20};
        slider = o->AddComponent<engine::Slider>();
        slider->minValue = -10;
        slider->maxValue = 30;
        slider->onValueChanged.Add([this](float v) { changes.push_back(v); });
        slider->onBeginDrag.Add([this] { events.push_back("begin"); });
        slider->onEndDrag.Add([this] { events.push_back("end"); });
        RunFrames(1);
    }

    engine::UIRect* rect = nullptr;
    engine::Slider* slider = nullptr;
    std::vector<float> changes;
    std::vector<std::string> events;
};

TEST_F(SliderTest, CodeSetsTheValueInsideTheRange) {
    // 50 is held to 30 and reported once. Setting 30 again changes nothing, and the move to -10 is
    // silent, so changes holds a single entry.
    slider->SetValue(50);
    EXPECT_FLOAT_EQ(slider->value(), 30);
    slider->SetValue(30);
    slider->SetValueWithoutNotify(-20);
    EXPECT_FLOAT_EQ(slider->value(), -10);
    EXPECT_EQ(changes, (std::vector<float>{30})) << "no change, no call; without notify, no call";
    slider->SetMinValue(0);
    EXPECT_FLOAT_EQ(slider->value(), 0) << "a narrowed range takes the value with it";
    // NaN compares false with both limits, so a clamp made of comparisons alone would let it
    // through. The value has to stay as it was.
    slider->SetValue(std::nanf(""));
    EXPECT_FLOAT_EQ(slider->value(), 0);
}

TEST_F(SliderTest, ADragSetsTheValueAlongTheWidthBetweenItsBeginAndEnd) {
    // x 150 is 50 into a width of 200, so the value is -10 + 0.25 * 40 = 0.
    engine::Input::TouchDown(1, {150, 110});
    RunFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"begin"}));
    EXPECT_FLOAT_EQ(slider->value(), 0) << "a quarter of the way from -10 to 30";
    // x 400 lies 100 beyond the right edge. A drag that began on the slider goes on out there,
    // with the value held at the maximum.
    engine::Input::TouchMove(1, {400, 110});
    RunFrames(1);
    engine::Input::TouchUp(1);
    RunFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "end"}));
    EXPECT_FLOAT_EQ(slider->value(), 30) << "past the end is the end";

    // The same touch gave 0 and a begin event before, so an unchanged 30 and two events show that
    // it was ignored.
    slider->interactable = false;
    engine::Input::TouchDown(1, {150, 110});
    RunFrames(1);
    engine::Input::TouchUp(1);
    RunFrames(1);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_FLOAT_EQ(slider->value(), 30);
}

}  // namespace
