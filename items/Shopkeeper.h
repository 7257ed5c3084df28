#pragma once
// The shop's talking character. Each talk says the next line of a dialogue chosen by the story's
// progress (or, early in the story, by the zone and area the player has reached); how far the
// player has listened is saved on the device. A new line may make a secret collectible appear in
// the hall, and hearing him out at one point of the story earns a feat (the tracker decides).
//
// A dialogue is the lines of the text file SHOPKEEPER whose keys begin with the dialogue key, in
// key order. Once every line has been said the last one repeats.
//
// He lives on an object that is always active, not on the shop's screen (which first wakes when
// the shop first opens): a meditation, a story change or a new area early in the story reaches him
// whenever it comes. He talks in a bubble on the shop's screen; a talk left when the screen closes
// goes on when it opens again. Main thread only.
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Singleton.h"
#include "engine/TemplateOf.h"
#include "engine/Math.h"
#include "kit/SaveFile.h"
#include "records/Collections.h"
#include "records/Story.h"
#include "shell/Interactive.h"

class Speak;

class Shopkeeper : public engine::Singleton<Shopkeeper> {
public:
    // `instance` is the scene's shopkeeper; empty while none exists.

    static constexpr float COLLECTIBLE_CHANCE_PERCENT = 0.5f;
    static constexpr double CHIT_CHAT_EVENT_SECONDS = 60;
    static constexpr engine::Vec3 BUBBLE_POSITION{34.5f, 4.8f, 0};

    // --- Scene-set: his speech bubble (the registry's when empty), and what it stands under (his
    // own object when empty).
    engine::TemplateOf<Speak> speakerPrefab;
    engine::Ref<engine::Object> bubbleParent;
    // --- Found when he starts: his own interactive object (may be none).
    engine::Ref<Interactive> interactive;

    // The next line of his dialogue (saved as shopKeeperConversationIndex).
    int conversationIndex = 0;
    // Real time since start-up of the last chit-chat event; 0: never.
    double lastChitChatEventLogTime = 0;
    // How often his lines were started over.
    int dialogueResets = 0;
    // The bubble of the talk under way, if any.
    engine::Ref<Speak> bubble;

    // His lines were started over; told whether they had all been heard before.
    static engine::Event<bool> onDialogueReset;
    // He was heard out while the story waits for the player to find the general.
    static engine::Event<> onHeardOut;
    // A new line made a secret collectible of this set appear in the hall.
    static engine::Event<CollectionType> onSecretCollectible;

    // The dialogue key for the story state, or early in the story for the zone and area.
    static std::string DialogueKey(StoryState state, int zone, int area);
    // The key for now: the server's story state, the combat screen's zone and area.
    static std::string CurrentDialogueKey();
    static std::vector<std::string> LinesFor(const std::string& key);

    // Starts a talk (bound to his interactive's action); one at a time.
    void Talk();
    // The line the next talk says for the key, and moves on; empty (and nothing moves) for a key
    // without lines.
    std::string GetNextMessageForKey(const std::string& key);
    // The index has reached the dialogue's last line.
    bool HasExhaustedDialogue() const;
    // Starts his lines over (a new zone or area early in the story, another story state).
    void ResetDialogueIndex();

    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine DoTalk();
    void OnSaveOrLoad(SaveFile::Data& record, bool isLoading);
    bool talking_ = false;
};
