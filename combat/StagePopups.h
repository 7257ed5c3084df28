#pragma once
// What the combat screen needs of the achievement banner, which sits above it: whether one is on
// screen, and showing one of its own. The banner answers while it lives.
#include <string>

class StagePopups {
public:
    static inline StagePopups* current = nullptr;

    virtual ~StagePopups() = default;
    virtual bool IsShowingAchievement() const = 0;
    virtual void ShowAchievement(int points, const std::string& name, const std::string& description,
                                 float showDuration) = 0;
};
