#pragma once
// The title news. This is the least form the server client needs so far: asking for a news check.
// The chat code fills in the check and the display.
#include "engine/Singleton.h"

class NewsDisplay : public engine::Singleton<NewsDisplay> {
public:
    // `instance` is the scene's news display; empty while none exists.

    int checks = 0;
    // Starts a news check.
    void CheckNews() { ++checks; }
};
