/*
 * Builds the start-up screens in code: empty objects are placed under the UI canvas, given
 * components, and wired into the screen class that drives them. The small helpers at the top make
 * the pieces, and one Build function per screen puts them together and fills that screen's fields.
 * Control passes along a chain, logo to consent gate to start screen to creator or hub, and each
 * link holds a pointer to the next, so the last screen has to be built first. Button callbacks
 * hold a Ref to their screen and test it at the press, so a press with no screen behind it does
 * nothing.
 */
#include "startup/StartupPlaces.h"

#include <functional>
#include <string>

#include "engine/AssetCatalog.h"
#include "engine/Assets.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Log.h"
#include "engine/RichText.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/UIRect.h"
#include "shell/CloudSaveSetupPanel.h"
#include "shell/Places.h"
#include "startup/EnableTheseOnStart.h"
#include "startup/LogoScreen.h"
#include "startup/PolicyScreen.h"
#include "startup/SplashScreen.h"

namespace {

using engine::Object;
using engine::Scene;
using engine::Vec2;

// The version of the privacy policy built into the game (assets/text/privacy_policy.txt) and of
// the game's rules.
constexpr int BUILT_IN_PRIVACY_VERSION = 3;
// Handed to PolicyScreen apart from the privacy version, so the rules can get a new number while
// the policy keeps its own.
constexpr int RULES_VERSION = 2;
const char* const BUILT_IN_PRIVACY_POLICY = "text/privacy_policy.txt";
// Each entry becomes one check box in the rules view, in this order, 80 units below the one
// before: y is 120, 40 and -40 for these three. The view is 680 high, so its lower edge is at
// -340; a sixth rule would sit at -280 and still fit, a seventh at -360 would not.
const char* const RULES[] = {
    "I will treat other players with respect in the chat.",
    "I will not cheat, use bots or exploit bugs.",
    "I will not share, sell or buy accounts.",
};

const engine::Color PANEL_COLOUR{0.08f, 0.09f, 0.12f, 0.94f};
const engine::Color FIELD_COLOUR{0.2f, 0.22f, 0.28f, 1};
const engine::Color TICK_COLOUR{0.45f, 0.85f, 0.45f, 1};
// The consent views' continue buttons stay in one place from view to view.
const Vec2 CONTINUE_POSITION{420, -270};

// The sized pieces of all the screens are made here, while the screen roots come straight from
// CreateObject and get no UIRect. The object is returned without a picture or text, for the caller
// to add what it needs.
Object* Place(Scene& scene, Object* parent, const char* name, Vec2 position, Vec2 size) {
    Object* o = scene.CreateObject(name, &parent->transform());
    auto* rect = o->AddComponent<engine::UIRect>();
    rect->anchoredPosition = position;
    rect->size = size;
    return o;
}

// Returns the text component rather than its object, so a caller can store it in a screen's field
// or set its alignment in the same statement.
engine::Text* Label(Scene& scene, Object* parent, const char* name, const std::string& text, Vec2 position,
                    Vec2 size, int fontSize = 24) {
    auto* label = Place(scene, parent, name, position, size)->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = fontSize;
    return label;
}

void Panel(Object* o, engine::Color colour) { o->AddComponent<engine::Image>()->color = colour; }

// Both pointers lead to components on one object. Callers keep the half they need: the button
// where the screen works with the button, the label where its caption changes, or both.
struct LabelledButton {
    engine::Button* button;
    engine::Text* label;
};

// The caption sits on the button's own object, so switching that object off hides both together.
// The callback is added to the button's list rather than put in place of it, so further listeners
// can be added to the same button.
LabelledButton MakeButton(Scene& scene, Object* parent, const char* name, const std::string& label, Vec2 position,
                          std::function<void()> onClick, Vec2 size = {320, 64}) {
    Object* o = Place(scene, parent, name, position, size);
    auto* button = o->AddComponent<engine::Button>();
    button->onClick.Add(std::move(onClick));
    auto* text = o->AddComponent<engine::Text>();
    text->text = label;
    text->fontSize = 26;
    return {button, text};
}

// A check box and its label to the right of it, starting next to the box.
std::pair<engine::Toggle*, engine::Text*> MakeToggle(Scene& scene, Object* parent, const char* name,
                                                     const char* labelName, const std::string& label, Vec2 position) {
    Object* box = Place(scene, parent, name, position, {48, 48});
    Panel(box, FIELD_COLOUR);
    auto* toggle = box->AddComponent<engine::Toggle>();
    // The tick is a child of the box and smaller, 30 against 48, which leaves a rim of the box's
    // colour 9 units wide around it.
    Object* tick = Place(scene, box, "Tick", {}, {30, 30});
    Panel(tick, TICK_COLOUR);
    toggle->graphic = tick;
    // With positions taken as centres, a label 680 wide and 380 to the right begins 40 from the
    // middle of the box, 16 past its edge. For a box at x -500 it runs from -460 to 220, which
    // stops short of the continue button's left edge at 260.
    engine::Text* text = Label(scene, parent, labelName, label, {position.x + 380, position.y}, {680, 48});
    text->alignment = engine::TextAnchor::MIDDLE_LEFT;
    return {toggle, text};
}

// Background, input field and text component share one object. The limit of 100 characters holds
// for e-mails and passwords alike, and the password flag changes nothing but the content type.
engine::InputField* MakeInput(Scene& scene, Object* parent, const char* name, Vec2 position, bool password) {
    Object* o = Place(scene, parent, name, position, {560, 56});
    Panel(o, FIELD_COLOUR);
    auto* field = o->AddComponent<engine::InputField>();
    field->textComponent = o->AddComponent<engine::Text>();
    field->characterLimit = 100;
    if (password) field->contentType = engine::InputField::ContentType::PASSWORD;
    return field;
}

// ----- Logo -----------------------------------------------------------------------------------

Object* BuildLogo(Scene& scene, Object* ui, Object* consentGate) {
    Object* logo = scene.CreateObject("Logo screen", &ui->transform());
    // Named by LogoScreen's own constant, so the object and the name that class knows it by cannot
    // drift apart. At 4000 by 4000 it reaches far past the other pieces of the screen.
    Panel(Place(scene, logo, LogoScreen::BACKDROP_NAME, {}, {4000, 4000}), engine::Color{0, 0, 0, 1});
    Label(scene, logo, "Studio name", "DOJO", {0, 40}, {600, 160}, 96);
    Object* glass = Place(scene, logo, "Glass", {0, -120}, {80, 120});
    glass->AddComponent<engine::AudioSource>()->clip = engine::AssetCatalog::LoadClip("audio/sfx/whiskeyGlass");
    glass->AddComponent<engine::Animator>();
    auto* screen = logo->AddComponent<LogoScreen>();
    screen->whiskeyGlass = glass->GetComponent<engine::AudioSource>();
    auto* next = logo->AddComponent<EnableTheseOnStart>();
    next->transforms = {consentGate};
    // Added disabled, so that the hand-over to the consent gate waits until this component is
    // enabled instead of happening as the scene starts. The gate does the same with the start
    // screen.
    next->SetEnabled(false);
    return logo;
}

// ----- Consent gate ---------------------------------------------------------------------------

Object* BuildConsentGate(Scene& scene, Object* ui, Object* startScreen) {
    Object* gate = scene.CreateObject("Consent gate", &ui->transform());
    // Switched off before its components are added, so the gate is inactive while its fields are
    // still being filled in below.
    gate->SetActive(false);
    auto* screen = gate->AddComponent<PolicyScreen>();
    screen->privacyPolicyVersion = BUILT_IN_PRIVACY_VERSION;
    screen->rulesVersion = RULES_VERSION;
    Panel(Place(scene, gate, "Gate backdrop", {}, {4000, 4000}), PANEL_COLOUR);
    const engine::Ref<PolicyScreen> ref(screen);

    Object* loading = Place(scene, gate, "Loading view", {}, {1200, 600});
    screen->loadingDisplay = loading;
    screen->loadingText = Label(scene, loading, "Loading text", "", {0, 60}, {600, 60}, 32);
    screen->quitButton = MakeButton(scene, loading, "Quit button", "QUIT", {0, -120}, [] {}).button;

    Object* view = Place(scene, gate, "Policy view", {}, {1200, 680});
    // The policy and rules views start hidden and the loading view is left on, so loading is what
    // the gate first shows when it is activated.
    view->SetActive(false);
    screen->mainDisplay = view;
    screen->topText1 = Label(scene, view, "Heading", "PRIVACY POLICY", {0, 300}, {1100, 50}, 36);
    screen->topText2 = Label(scene, view, "Sub-heading", "", {0, 250}, {1100, 40}, 22);
    Object* scroll = Place(scene, view, "Policy scroll", {0, 20}, {1100, 380});
    Panel(scroll, FIELD_COLOUR);
    auto* scrollView = scroll->AddComponent<engine::ScrollView>();
    Object* content = Place(scene, scroll, "Policy content", {}, {1060, 360});
    scrollView->content = content;
    screen->scrollView = scrollView;
    auto* policy = content->AddComponent<engine::Text>();
    policy->fontSize = 16;
    policy->alignment = engine::TextAnchor::UPPER_LEFT;
    if (auto text = engine::Assets::LoadText(BUILT_IN_PRIVACY_POLICY)) {
        // Escaped so that characters in the policy file which look like rich-text markup are shown
        // as written. If the file can't be loaded, the error is logged, the text stays unset and
        // the rest of the gate is still built.
        policy->text = engine::RichText::Escape(*text);
    } else {
        engine::Log::Error(std::string("Scene: The built-in privacy policy is missing: ") + BUILT_IN_PRIVACY_POLICY);
    }
    screen->policyText = policy;
    auto [one, oneLabel] = MakeToggle(scene, view, "Agree box", "Agree label", "", {-500, -210});
    auto [two, twoLabel] = MakeToggle(scene, view, "Age box", "Age label", "", {-500, -270});
    screen->checkboxOne = one;
    screen->checkboxOneLabel = oneLabel;
    screen->checkboxTwo = two;
    screen->checkboxTwoLabel = twoLabel;
    screen->continueButton = MakeButton(scene, view, "Agree continue", "CONTINUE", CONTINUE_POSITION, [ref] {
                                 if (ref) ref->ContinuePressed();
                             }).button;

    Object* rules = Place(scene, gate, "Rules view", {}, {1200, 680});
    rules->SetActive(false);
    screen->rulesDisplay = rules;
    Label(scene, rules, "Rules heading", "THE RULES", {0, 280}, {1100, 50}, 36);
    Label(scene, rules, "Rules sub-heading", "Tick each rule to agree to it.", {0, 230}, {1100, 40}, 22);
    float y = 120;
    int n = 1;
    for (const char* rule : RULES) {
        const std::string box = "Rule " + std::to_string(n), label = "Rule label " + std::to_string(n);
        // The toggles are collected in the order of RULES and their labels are not kept. The list
        // grows with the array, so a new rule needs no other change here.
        screen->allRules.push_back(MakeToggle(scene, rules, box.c_str(), label.c_str(), rule, {-500, y}).first);
        y -= 80;
        ++n;
    }
    screen->rulesContinueButton = MakeButton(scene, rules, "Rules continue", "CONTINUE", CONTINUE_POSITION, [ref] {
                                      if (ref) ref->ContinuePressed();
                                  }).button;

    auto* next = gate->AddComponent<EnableTheseOnStart>();
    next->transforms = {startScreen};
    next->SetEnabled(false);
    return gate;
}

// ----- Start screen ---------------------------------------------------------------------------

Object* BuildStartScreen(Scene& scene, Object* ui, Object* creator, Object* hub) {
    Object* start = scene.CreateObject("Start screen", &ui->transform());
    start->SetActive(false);
    auto* screen = start->AddComponent<SplashScreen>();
    const engine::Ref<SplashScreen> ref(screen);
    screen->enableOnStartIfNewGame = creator;
    screen->enableOnStartIfExsitingGame = hub;
    // Turns a SplashScreen method into a click callback. Both lambdas capture by value because the
    // callback outlives this function, where ref and fn are locals.
    const auto call = [ref](void (SplashScreen::*fn)()) {
        return [ref, fn] {
            if (ref) (ref.get()->*fn)();
        };
    };

    Object* splash = Place(scene, start, "Splash", {}, {4000, 4000});
    Panel(splash, PANEL_COLOUR);
    screen->splashScreen = splash;
    Label(scene, splash, "Title", "DOJO", {0, 200}, {800, 160}, 96);
    // Both captions start empty, because the wording depends on the account the save record
    // describes; the screen therefore gets the labels as well as the buttons.
    auto cont = MakeButton(scene, splash, "Continue button", "", {0, -60}, call(&SplashScreen::ContinuePressed));
    screen->continueButton = cont.button;
    screen->continueButtonLabel = cont.label;
    auto logInOut = MakeButton(scene, splash, "Log in button", "", {0, -150}, call(&SplashScreen::LogInOrOutPressed));
    screen->logInAndOutButton = logInOut.button;
    screen->logInAndOutButtonLabel = logInOut.label;
    screen->loggingInText = Label(scene, splash, "Status", "", {0, -240}, {600, 50}, 28);
    screen->loggingInText->object().SetActive(false);

    // Made beside the splash and not under it, so switching one of the two on or off leaves the
    // other as it was.
    Object* panel = Place(scene, start, "E-mail panel", {}, {900, 560});
    Panel(panel, PANEL_COLOUR);
    panel->SetActive(false);
    screen->loadFromCloudPanel = panel;
    Label(scene, panel, "E-mail panel heading", "LOG IN WITH YOUR E-MAIL", {0, 230}, {800, 50}, 32);
    Label(scene, panel, "E-mail caption", "E-mail", {-380, 130}, {140, 40})->alignment = engine::TextAnchor::MIDDLE_RIGHT;
    screen->emailInput = MakeInput(scene, panel, "E-mail", {60, 130}, false);
    Label(scene, panel, "Password caption", "Password", {-380, 50}, {140, 40})->alignment =
        engine::TextAnchor::MIDDLE_RIGHT;
    screen->passwordInput = MakeInput(scene, panel, "Password", {60, 50}, true);
    // The caption is kept and the button is not, since the word on it has to change when the
    // password is shown or hidden.
    screen->showHidePasswordLabel = MakeButton(scene, panel, "Show password", "Show", {300, -20},
                                               call(&SplashScreen::ToggleShowHidePassword), {160, 48})
                                        .label;
    MakeButton(scene, panel, "E-mail log in", "LOG IN", {-200, -110}, call(&SplashScreen::ConfirmCloudDetails));
    MakeButton(scene, panel, "Reset password", "RESET PASSWORD", {200, -110},
               call(&SplashScreen::SendPasswordResetEmail));
    MakeButton(scene, panel, "E-mail cancel", "CANCEL", {0, -200}, call(&SplashScreen::CancelLoadFromCloud));
    return start;
}

// ----- Linking panel --------------------------------------------------------------------------

void BuildLinkingPanel(Scene& scene, Object* ui) {
    // The holder with the component stays active and the inner panel alone is switched off, so the
    // component is there before the panel is first shown.
    Object* holder = scene.CreateObject("Linking panel", &ui->transform());
    auto* linking = holder->AddComponent<CloudSaveSetupPanel>();
    const engine::Ref<CloudSaveSetupPanel> ref(linking);
    Object* panel = Place(scene, holder, "Link panel", {}, {1000, 640});
    Panel(panel, PANEL_COLOUR);
    panel->SetActive(false);
    linking->panel = panel;
    Label(scene, panel, "Link heading", "LINK AN E-MAIL TO YOUR ACCOUNT", {0, 270}, {900, 50}, 32);
    const char* captions[] = {"E-mail", "Confirm e-mail", "Password", "Confirm password"};
    const char* names[] = {"Link e-mail", "Link confirm e-mail", "Link password", "Link confirm password"};
    engine::InputField* fields[4];
    // Rows sit 75 units apart, at y 180, 105, 30 and -45. The position in the arrays carries
    // meaning: rows from index 2 on are password fields, and the assignments after the loop pick
    // fields by number, so a reordering has to change all three places.
    for (int i = 0; i < 4; ++i) {
        const float y = 180.0f - 75.0f * static_cast<float>(i);
        Label(scene, panel, (std::string(names[i]) + " caption").c_str(), captions[i], {-360, y}, {220, 40})->alignment =
            engine::TextAnchor::MIDDLE_RIGHT;
        fields[i] = MakeInput(scene, panel, names[i], {100, y}, i >= 2);
    }
    linking->emailInput = fields[0];
    linking->confirmEmailInput = fields[1];
    linking->passwordInput = fields[2];
    linking->confirmPasswordInput = fields[3];
    linking->showHidePasswordLabel =
        MakeButton(scene, panel, "Link show password", "Show", {300, -120}, [ref] {
            if (ref) ref->ToggleShowHidePassword();
        }, {160, 48}).label;
    linking->saveButton = MakeButton(scene, panel, "Link save", "SAVE", {-180, -230}, [ref] {
                              if (ref) ref->Save();
                          }).button;
    linking->cancelButton = MakeButton(scene, panel, "Link cancel", "CANCEL", {180, -230}, [] {
                                CloudSaveSetupPanel::Close();
                            }).button;
    // A child of the panel, so it can be seen only while the panel is on as well.
    Object* busy = Place(scene, panel, "Link busy", {0, -230}, {300, 50});
    busy->AddComponent<engine::Text>()->text = "LINKING...";
    busy->SetActive(false);
    linking->loading = busy;
}

}  // namespace

// Takes the creator and the hub from places::Built by name and uses the results without a check,
// so both names must be ones it can answer. The linking panel is not part of the chain: no other
// screen built here is given a pointer to it.
void BuildStartupPlaces(Scene& scene, Object* ui) {
    // Where the start screen hands the player: the character creator, or the hub.
    Object* creator = &places::Built(scene, "Character creator");
    // The hall hub (world/HallPlace) shows once the start screen hands the player over.
    Object* hub = &places::Built(scene, "Hub");
    hub->SetActive(false);

    // Made in reverse, so each screen can name the next; placed in the order they show.
    Object* startScreen = BuildStartScreen(scene, ui, creator, hub);
    Object* consentGate = BuildConsentGate(scene, ui, startScreen);
    BuildLogo(scene, ui, consentGate);
    BuildLinkingPanel(scene, ui);
}

void StartupPlaces::Register() {
    // The start-up screens are several siblings without a root of their own, so the builder
    // returns the canvas object itself as the place.
    places::Register("startup", [](Scene& scene, engine::Transform* ui) -> Object* {
        BuildStartupPlaces(scene, &ui->object());
        return &ui->object();
    });
}
