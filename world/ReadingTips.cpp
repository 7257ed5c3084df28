/*
 * Registers a builder that hangs two hidden tip panels on the popup overlay and stores each in its
 * slot on the TipCanvas found through that overlay. A panel's OK button calls that canvas's
 * CloseTip. Register has to run before the templates of the tip panel folder are built.
 */
#include "world/ReadingTips.h"

#include <string>

#include "engine/AssetCatalog.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "shell/HudLayout.h"
#include "shell/Places.h"
#include "shell/ShellPlaces.h"
#include "shell/TipCanvas.h"

namespace {

using engine::Object;
using engine::Scene;

Object* BuildReadingTips(Scene& scene, engine::Transform* overlay) {
    TipCanvas* tips = overlay ? overlay->object().GetComponentInParent<TipCanvas>() : nullptr;
    // Checked before anything is created, so an overlay without a TipCanvas gets no panels that
    // nobody could show or close.
    if (!tips) return nullptr;
    const struct {
        // A pointer to member lets one loop fill different slots; another tip needs a row here and
        // a field in TipCanvas.
        engine::Ref<Object> TipCanvas::*slot;
        const char* name;
        const char* words;
    } panels[] = {
        {&TipCanvas::inventoryTip, "Inventory tip", "Open MENU, then INVENTORY: tap the gi, then EQUIP. Then the belt."},
        {&TipCanvas::transformTip, "Transform tip", "The fire wakes something in you. Close this and let it out!"},
    };
    const engine::Ref<TipCanvas> owner(tips);
    const hudlayout::Spot spot = hudlayout::TIP_PANEL;
    for (const auto& panel : panels) {
        Object* o = places::UiObject(scene, &overlay->object(), panel.name, spot.position, spot.size);
        o->AddComponent<engine::Image>()->color = hudlayout::TIP_PANEL_COLOUR;
        places::Label(scene, o, "Words", panel.words, {0, 34}, {spot.size.x - 40, 100}, 26);
        engine::Button* ok = places::LabelledButton(scene, o, "Tip OK", "OK", {0, -55}, {180, 50}, 24);
        ok->object().AddComponent<engine::Image>()->color = hudlayout::TIP_BUTTON_COLOUR;
        ok->onClick.Add([owner] {
            if (owner) owner->CloseTip();
        });
        // Both panels occupy the same spot, so they start hidden.
        o->SetActive(false);
        tips->*panel.slot = engine::Ref<Object>(o);
    }
    return &overlay->object();
}

}  // namespace

void ReadingTips::Register() {
    engine::AssetCatalog::AddTemplate(std::string(ShellPlaces::TIP_PANELS_FOLDER) + "/reading", BuildReadingTips);
}
