/*
 * Says the shopkeeper's lines one at a time in a speech bubble and keeps the player's place in
 * them through the save file. Talk starts the routine DoTalk, which asks GetNextMessageForKey for
 * a line, shows the bubble and holds the interactive's two inputs off until the speech ends. The
 * story state, or early on the stage, selects the lines, while the shared conversationIndex
 * selects the one to say.
 */
#include "items/Shopkeeper.h"

#include <array>

#include "engine/Log.h"
#include "engine/SceneStatics.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "items/StageGold.h"
#include "kit/Lang.h"
#include "kit/VoiceManager.h"
#include "server/CloudHelper.h"
#include "shell/Game.h"
#include "shell/Speak.h"

engine::Event<bool> Shopkeeper::onDialogueReset;
engine::Event<> Shopkeeper::onHeardOut;
engine::Event<CollectionType> Shopkeeper::onSecretCollectible;

namespace {

// Static events outlive the objects that subscribe to them, so this hook drops the handlers of all
// three.
[[maybe_unused]] const bool STATICS_REGISTERED = engine::SceneStatics::Register([] {
    Shopkeeper::onDialogueReset.Clear();
    Shopkeeper::onHeardOut.Clear();
    Shopkeeper::onSecretCollectible.Clear();
});

}  // namespace

// Zone 2, area 1 in the EARLY state gives "2_1_"; in other states both numbers are ignored.
std::string Shopkeeper::DialogueKey(StoryState state, int zone, int area) {
    if (state != StoryState::EARLY) return "STORY_" + std::string(StoryStateName(state));
    // The separator after the area keeps area 1's lines apart from area 10's.
    return std::to_string(zone) + "_" + std::to_string(area) + "_";
}

std::string Shopkeeper::CurrentDialogueKey() {
    const StageGold* stage = StageGold::current;
    return DialogueKey(CloudHelper::storyState, stage ? stage->ZoneNumber() : 0, stage ? stage->AreaNumber() : 0);
}

std::vector<std::string> Shopkeeper::LinesFor(const std::string& key) {
    return Lang::GetInstance().GetStrings(Lang::File::SHOPKEEPER, key);
}

void Shopkeeper::Start() {
    if (!interactive) interactive = GetComponent<Interactive>();
    SaveFile::Subscribe(SaveFile::Drink(this, &Shopkeeper::OnSaveOrLoad));
}

void Shopkeeper::OnDestroy() { SaveFile::Unsubscribe(SaveFile::Drink(this, &Shopkeeper::OnSaveOrLoad)); }

void Shopkeeper::OnSaveOrLoad(SaveFile::Data& record, bool isLoading) {
    if (isLoading) {
        conversationIndex = record.shopKeeperConversationIndex;
    } else {
        record.shopKeeperConversationIndex = conversationIndex;
    }
}

bool Shopkeeper::HasExhaustedDialogue() const {
    // With three lines this holds from index 2 on. The size becomes an int before the subtraction,
    // so a key without lines gives -1 rather than a huge unsigned number.
    return conversationIndex >= static_cast<int>(LinesFor(CurrentDialogueKey()).size()) - 1;
}

void Shopkeeper::ResetDialogueIndex() {
    // Must come before the index is cleared, since the answer depends on it.
    onDialogueReset.Invoke(HasExhaustedDialogue());
    conversationIndex = 0;
    ++dialogueResets;
}

std::string Shopkeeper::GetNextMessageForKey(const std::string& key) {
    const std::vector<std::string> lines = LinesFor(key);
    if (lines.empty()) {
        // Keys come from the server's story state and stage: one without lines says nothing.
        engine::Log::Warning("Shopkeeper: no lines for the dialogue key " + key);
        return {};
    }
    std::string line;
    // With three lines, indices 0 to 2 say new lines and may raise the collectible event; from 3
    // on the last line repeats without a roll. A negative index counts as 0.
    if (conversationIndex < static_cast<int>(lines.size())) {
        line = lines[static_cast<std::size_t>(std::max(conversationIndex, 0))];
        if (Game::Chance(COLLECTIBLE_CHANCE_PERCENT)) onSecretCollectible.Invoke(CollectionType::SHOPKEEPER);
    } else {
        line = lines.back();
    }
    ++conversationIndex;
    return line;
}

void Shopkeeper::Talk() {
    if (talking_) return;
    StartRoutine(DoTalk());
}

engine::Routine Shopkeeper::DoTalk() {
    talking_ = true;
    const std::string line = GetNextMessageForKey(CurrentDialogueKey());
    // Leaves before the bubble and the inputs are touched, so only the flag needs undoing.
    if (line.empty()) {
        talking_ = false;
        co_return;
    }
    engine::Transform& parent = bubbleParent ? bubbleParent->transform() : transform();
    Speak* made = speakerPrefab ? speakerPrefab.Instantiate(scene(), &parent) : Speak::Instantiate();
    if (made) {
        // The fallback bubble is created without a parent, so it is attached here before the local
        // position is set.
        made->transform().SetParent(&parent);
        made->transform().SetLocalPosition(BUBBLE_POSITION);
    }
    bubble = made;
    if (interactive) {
        interactive->AEnabled = false;
        interactive->BEnabled = false;
        interactive->Reset();
    }
    const double now = engine::Time::realtimeSinceStartup();
    // After an event at 100 seconds, the next needs a talk later than 160.
    if (lastChitChatEventLogTime == 0 || now > lastChitChatEventLogTime + CHIT_CHAT_EVENT_SECONDS) {
        lastChitChatEventLogTime = now;
        CloudHelper::OnShopKeeperChitChat();
    }
    if (made) co_await made->DoSpeak(line, true, VoiceManager::VoiceType::SHOP_KEEPER);
    if (interactive) {
        interactive->AEnabled = true;
        interactive->BEnabled = true;
        interactive->Reset();
    }
    talking_ = false;
    // Comes after the flag is cleared, so a handler can start another talk.
    if (CloudHelper::storyState == StoryState::FIND_GENERAL_1 && HasExhaustedDialogue()) onHeardOut.Invoke();
}
