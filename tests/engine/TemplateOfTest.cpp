// Typed templates: the component comes back checked once, and every way a template can fail is
// logged with the template's name and the component's type, leaving nothing behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/AssetCatalog.h"
#include "engine/SpriteRenderer.h"
#include "engine/TemplateOf.h"
#include "engine/Text.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::AssetCatalog;
using engine::LogLevel;
using engine::TemplateOf;

// Has the signature the catalogue expects of a factory, so it can be registered under a path or
// assigned straight to a TemplateOf. The object it makes carries a Text and no SpriteRenderer,
// which the failure test relies on.
engine::Object* MakeLabel(engine::Scene& scene, engine::Transform* parent) {
    engine::Object* o = scene.CreateObject("Label", parent);
    o->AddComponent<engine::Text>()->text = "hi";
    return o;
}

// The catalogue is reached through static functions and outlives a single test, so it is reset on
// both sides; otherwise templates added in one test would turn up in the next.
class TemplateOfTest : public testsupport::SceneTest {
protected:
    TemplateOfTest() { AssetCatalog::Reset(false); }
    ~TemplateOfTest() override { AssetCatalog::Reset(); }
};

TEST_F(TemplateOfTest, InstantiateHandsBackTheComponentUnderTheParent) {
    AssetCatalog::AddTemplate("ui/label", MakeLabel);
    auto* parent = Make("Panel");
    const auto label = TemplateOf<engine::Text>::Load("ui/label");
    ASSERT_TRUE(label);
    engine::Text* text = label.Instantiate(scene, &parent->transform());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "hi");
    EXPECT_EQ(text->transform().parent(), &parent->transform());

    // A scene value set from a factory works the same way.
    TemplateOf<engine::Text> set = MakeLabel;
    // The parent may be left out, as here.
    EXPECT_NE(set.Instantiate(scene), nullptr);
    EXPECT_EQ(log.Count(LogLevel::ERROR), 0);
}

TEST_F(TemplateOfTest, EachFailureIsLoggedByNameAndTypeAndLeavesNothing) {
    AssetCatalog::AddTemplate("ui/label", MakeLabel);
    AssetCatalog::AddTemplate("ui/nothing", [](engine::Scene&, engine::Transform*) -> engine::Object* { return nullptr; });
    // One case for each way to fail: no template at the path, a factory that returns null, and an
    // object that lacks the wanted component.
    const struct {
        const char* path;
        std::string error;
    } cases[] = {
        {"ui/missing", "Template ui/missing is not set; no engine::SpriteRenderer made"},
        {"ui/nothing", "Template ui/nothing made nothing; no engine::SpriteRenderer made"},
        {"ui/label", "Template ui/label makes an object that has no engine::SpriteRenderer; it is destroyed"},
    };
    // Lets a frame pass before counting, so the count is taken at the same point of a frame as the
    // one it is compared with.
    RunFrames(1);
    const std::size_t objectsBefore = scene.ObjectCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Cleared for each case, so the counts below cover this case alone.
        log.Clear();
        EXPECT_EQ(TemplateOf<engine::SpriteRenderer>::Load(c.path).Instantiate(scene), nullptr);
        // The first count wants the exact message once, the second wants no other error beside it.
        EXPECT_EQ(log.Count(LogLevel::ERROR, c.error), 1);
        EXPECT_EQ(log.Count(LogLevel::ERROR), 1);
    }
    // The third case did make an object, and its destruction is carried out at the end of a frame,
    // so the count is right only after one has run.
    RunFrames(1);
    EXPECT_EQ(scene.ObjectCount(), objectsBefore) << "the object without the component is gone";
}

TEST_F(TemplateOfTest, LoadAllKeepsTheCatalogueOrder) {
    // b is added before a on purpose: the result A, B shows that LoadAll goes by path and not by
    // the order of adding.
    AssetCatalog::AddTemplate("ui/b", [](engine::Scene& s, engine::Transform* p) {
        engine::Object* o = MakeLabel(s, p);
        o->SetName("B");
        return o;
    });
    AssetCatalog::AddTemplate("ui/a", [](engine::Scene& s, engine::Transform* p) {
        engine::Object* o = MakeLabel(s, p);
        o->SetName("A");
        return o;
    });
    const auto all = TemplateOf<engine::Text>::LoadAll("ui");
    ASSERT_EQ(all.size(), 2u);
    std::vector<std::string> names;
    // The names come from the objects made, because a template from LoadAll is named by its folder
    // and its index from 0, so the second is "ui #1".
    for (const auto& t : all) names.push_back(t.Instantiate(scene)->object().name());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(all[1].name(), "ui #1");
}

}  // namespace
