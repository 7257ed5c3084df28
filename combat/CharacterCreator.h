#pragma once
// The character-creation screen a new player gets before entering the world: a preview body whose
// hair style, hair colour, skin and underwear the arrows cycle through (a random look to start),
// and a name field. "Done" checks the name, quietly replaces an offensive one, dresses the player,
// fades out and asks the server to create the character; once it has, the world starts: the hall
// sensei's state, the current stage and the world chat.
#include <functional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Color32.h"
#include "engine/Component.h"
#include "engine/InputField.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "fighters/Hair.h"
#include "platform/NameRules.h"

class CharacterCreator : public engine::Component {
public:
    // The offered styles, in order.
    static const std::vector<std::string>& OfferedHairStyles();
    static constexpr const char* ONE_CHARACTER_MESSAGE = "Please choose a name with more than 1 character.";
    static constexpr const char* CREATION_FAILED_MESSAGE =
        "Your fighter could not be created. Please check your Internet connection.";
    static constexpr const char* TRY_AGAIN = "Try again";
    // The empty-name flash: hidden and shown this often, this many times each.
    static constexpr double FLASH_INTERVAL = 0.3;
    static constexpr int FLASHES = 5;

    // --- Scene values.
    engine::Ref<engine::Object> enableOnDone;
    std::vector<engine::Color32> skinColours;
    std::vector<engine::Color32> hairColours;
    engine::Ref<engine::Text> namePlaceholder;
    engine::Ref<engine::InputField> playerName;
    engine::Ref<engine::SpriteRenderer> body;
    // The row under the preview that says what is chosen, and the hair colours' names for it
    // (index for index with hairColours).
    engine::Ref<engine::Text> choiceText;
    std::vector<std::string> hairColourNames;
    engine::Ref<engine::AudioSource> audioSource;
    engine::AudioClipPtr button1Sound;
    engine::AudioClipPtr button2Sound;

    // --- Built when the screen starts.
    std::vector<engine::Ref<Hair>> hairStyles;
    std::vector<engine::Ref<engine::Object>> underwearStyles;

    int hairIndex = 0;
    int hairColourIndex = 0;
    int skinIndex = 0;
    int undiesIndex = 0;
    bool isDone = false;
    // Times the screen was shown in this run.
    int timesOpened = 0;

    // The name rules (the packaged ones unless a test gives its own) and today's day of the month.
    platform::NameRules nameRules = platform::NameRules::Packaged();
    std::function<int()> dayOfMonth = LocalDayOfMonth;

    void UpdateHair(int delta);
    void UpdateHairColour(int delta);
    void UpdateSkin(int delta);
    void UpdateUndies(int delta);
    void Done();

    // curIndex + delta within a list of `size`, wrapping at both ends.
    static int LoopArray(int size, int curIndex, int delta);
    // The underwear set of that index (fighters/UnderwearSets).
    static engine::Object* CreateUnderwearSet(int index);
    // "r-g-b-a" in 0..255 channels, as the server stores a colour.
    static std::string ColourText(engine::Color32 colour);
    static int LocalDayOfMonth();
    void RandomiseAesthetic();
    // What the preview wears, in words: "Spiky Short hair in red, skin 2 of 6, Comfy Undies".
    std::string DescribeChoice() const;

    void OnEnable() override;
    void Start() override;
    // The placeholder shows while the field is empty (and not flashing).
    void Update() override;

private:
    void PlayButtonSound(const engine::AudioClipPtr& clip);
    // Draws the preview's styles and sets with the body's art, playing its idle animation.
    void DressPreview();
    void ShowChoice();
    void Confirmed(std::string name);
    void ApplyToPlayer(const std::string& name);
    void SendCreation();
    engine::Routine FlashNamePlaceholder();
    engine::Routine DoDone(std::string nameText);
    engine::Routine DoAfterCharacterCreated();
    // The new fighter's first stage, set up and faded in.
    static void EnterFirstStage();
    bool built_ = false;
    bool flashing_ = false;
};
