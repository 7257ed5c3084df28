/*
 * Checks that the component fills the text beside it on its first frame, turning square-bracket
 * bold marks into angle-bracket tags, and then removes only itself from the object.
 */
#include <gtest/gtest.h>

#include "engine/Assets.h"
#include "engine/Text.h"
#include "kit/SetTextForLanguage.h"
#include "tests/support/SceneFixture.h"

namespace {

class SetTextForLanguageTest : public testsupport::SceneTest {
protected:
    SetTextForLanguageTest() {
        engine::Assets::SetText("language/intro.xml",
                                "<texts><English><string name=\"LOADING\">Warming up[b]...[/b]</string></English></texts>");
        // Comes after the override, so lookups from here on meet the replaced language file.
        Lang::ResetInstance();
    }
    ~SetTextForLanguageTest() override { engine::Assets::ClearOverrides(); }
};

TEST_F(SetTextForLanguageTest, FillsTheTextWhenItStartsThenRemovesItself) {
    auto* o = Make("caption");
    auto* text = o->AddComponent<engine::Text>();
    auto* filler = o->AddComponent<SetTextForLanguage>();
    filler->file = Lang::File::INTRO;
    filler->key = "LOADING";
    EXPECT_EQ(text->text, "");  // not before it starts
    RunFrames(1);
    EXPECT_EQ(text->text, "Warming up<b>...</b>");
    EXPECT_EQ(o->GetComponent<SetTextForLanguage>(), nullptr);
    EXPECT_EQ(o->GetComponent<engine::Text>(), text);
}

TEST_F(SetTextForLanguageTest, WithoutATextItWarnsAndStillGoes) {
    auto* o = Make("bare");
    // No file is set either; the missing text component is enough for the warning, and removal
    // happens in the same first frame.
    o->AddComponent<SetTextForLanguage>()->key = "LOADING";
    RunFrames(1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::WARNING, "no text"));
    EXPECT_EQ(o->GetComponent<SetTextForLanguage>(), nullptr);
}

}  // namespace
