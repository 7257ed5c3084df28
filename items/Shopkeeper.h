#pragma once
// The hub's shopkeeper. This is the least form the server client and the achievements need so
// far: his place in his lines, and whether the current dialogue was heard to its last line. The
// shop code fills in his dialogue and the shop.
#include "engine/Event.h"
#include "engine/Singleton.h"

class Shopkeeper : public engine::Singleton<Shopkeeper> {
public:
    // `instance` is the scene's shopkeeper; empty while none exists.

    // The next line of his dialogue.
    int conversationIndex = 0;
    // How often his lines were started over.
    int dialogueResets = 0;
    // The current dialogue was heard to its last line (the dialogue code sets it there).
    bool heardLastLine = false;

    // His lines are about to start over (the achievement tracker listens). Cleared with the scene.
    static engine::Event<> onDialogueReset;

    bool HasExhaustedDialogue() const { return heardLastLine; }

    // Starts his lines over; the listeners hear of it first, while the old dialogue's state stands.
    void ResetDialogueIndex() {
        onDialogueReset.Invoke();
        conversationIndex = 0;
        heardLastLine = false;
        ++dialogueResets;
    }
};
