// The real program, headless on its own backend: a new fighter on his first stage, where the
// developer sets off the trailer's villain close-up and then its farm beat. The set stands them
// where the camera looks, the words come on the beat and go, and everything is put away again;
// two runs of the script say the same.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/app/ScriptRuns.h"

namespace {

// The words each "list" of the log shows, in the order they stand.
std::vector<std::string> WordsListed(const std::string& log) {
    std::vector<std::string> lists;
    const std::regex word("\n  Trailer word (\\S+) ");
    std::size_t at = 0;
    while ((at = log.find("list (line", at)) != std::string::npos) {
        const std::size_t next = log.find("list (line", at + 1);
        const std::string listed = log.substr(at, next == std::string::npos ? std::string::npos : next - at);
        std::string words;
        for (std::sregex_iterator m(listed.begin(), listed.end(), word), end; m != end; ++m) {
            words += (words.empty() ? "" : " ") + (*m)[1].str();
        }
        lists.push_back(words);
        at += 1;
    }
    return lists;
}

TEST(TrailerEndToEnd, TheDevelopersCloseupAndFarmBeatPlayOnTheStageAndArePutAwayTheSameEveryTime) {
    scriptruns::ExpectTheSameRunEveryTime("trailer_beats.txt", 2, scriptruns::NoFolder, [](const std::string& log) {
        EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
        const std::size_t stage = log.find("CombatScreen: Setting up stage");
        const std::size_t closeup = log.find("TrailerSet: the close-up slides from x");
        const std::size_t closeupAway = log.find("TrailerSet: the close-up is put away");
        const std::size_t farm = log.find("TrailerSet: the farm slides from x");
        const std::size_t farmAway = log.find("TrailerSet: the farm is put away");
        ASSERT_NE(stage, std::string::npos) << log;
        ASSERT_NE(farmAway, std::string::npos) << log;
        EXPECT_LT(stage, closeup);
        EXPECT_LT(closeup, closeupAway);
        EXPECT_LT(closeupAway, farm);
        EXPECT_LT(farm, farmAway);
        // Listed a second after the close-up, four seconds into the farm beat, four and a half later
        // and after it.
        EXPECT_EQ(WordsListed(log),
                  (std::vector<std::string>{"", "YOU HAD MANY LLAMAS", "HE BURNED THEM DOWN", ""}))
            << log;
    });
}

}  // namespace
