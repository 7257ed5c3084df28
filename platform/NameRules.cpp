/*
 * Turns lines of a keyword and a value into word sets and single values, and tests names against
 * them with both sides lowered. The replacement logic carries the word and prefix tests; the
 * offensive check just compares its result with the name, so the two share one set of rules.
 */
#include "platform/NameRules.h"

#include <cctype>
#include <cstdio>
#include <sstream>

#include "engine/Assets.h"
#include "engine/Log.h"

namespace platform {

std::string NameRules::Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

NameRules NameRules::Parse(std::string_view text) {
    NameRules rules;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line.front() == '#') continue;
        std::istringstream words(line);
        std::string keyword, rest;
        words >> keyword;
        // The value runs to the end of the line and may hold spaces: "reserved Old Master" stores
        // "old master".
        std::getline(words >> std::ws, rest);
        while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.pop_back();
        rest = Lower(rest);
        // A keyword without a value is dropped here; an empty word in a set would be found in
        // every name.
        if (rest.empty()) continue;
        if (keyword == "reserved") rules.reservedNames.insert(rest);
        else if (keyword == "popular") rules.popularName = rest;
        else if (keyword == "hateful") rules.hatefulWords.insert(rest);
        else if (keyword == "rude") rules.rudeWords.insert(rest);
        else if (keyword == "prefix") rules.prefixStem = rest;
    }
    return rules;
}

const NameRules& NameRules::Packaged() {
    static const NameRules rules = [] {
        const std::optional<std::string> text = engine::Assets::LoadText(PATH);
        if (!text) engine::Log::Error("NameRules: No " + std::string(PATH) + "; no name is held to its rules");
        return text ? Parse(*text) : NameRules{};
    }();
    return rules;
}

bool NameRules::IsReserved(const std::string& name) const { return reservedNames.contains(Lower(name)); }

bool NameRules::IsOffensive(const std::string& name) const { return Replacement(name, 1) != name; }

std::string NameRules::Replacement(const std::string& name, int dayOfMonth) const {
    char day[8];
    std::snprintf(day, sizeof day, "%02d", dayOfMonth);
    std::string result = name;
    std::string lower = Lower(result);
    // Each hit refreshes the lowered text, so later words are tested against the replacement, not
    // the name first given.
    for (const std::string& word : hatefulWords) {
        if (lower.find(word) == std::string::npos) continue;
        result = std::string("Nina") + day;
        lower = Lower(result);
    }
    for (const std::string& word : rudeWords) {
        if (lower.find(word) == std::string::npos) continue;
        result = std::string("Bench") + day;
        lower = Lower(result);
    }
    // With the stem "ab", "Abc" and "ab" itself are replaced, while "Abhc" is kept.
    if (!prefixStem.empty() && lower.starts_with(prefixStem) && !lower.starts_with(prefixStem + "h")) {
        result = std::string("Nina") + day;
    }
    return result;
}

}  // namespace platform
