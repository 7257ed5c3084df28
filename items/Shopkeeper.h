#pragma once
// The hub's shopkeeper. This is the least form the server client needs so far: his place in his
// lines. The shop code fills in his dialogue and the shop.
#include "engine/Singleton.h"

class Shopkeeper : public engine::Singleton<Shopkeeper> {
public:
    // `instance` is the scene's shopkeeper; empty while none exists.

    // The next line of his dialogue.
    int conversationIndex = 0;
    // How often his lines were started over.
    int dialogueResets = 0;

    // Starts his lines over.
    void ResetDialogueIndex() {
        conversationIndex = 0;
        ++dialogueResets;
    }
};
