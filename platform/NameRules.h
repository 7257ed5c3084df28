#pragma once
// The rules a fighter's name is held to (assets/text/name_rules.txt): the reserved names, the
// popular name, the two lists of words a name may not contain and the prefix rule. The character
// creator replaces a name that breaks a word rule; the local backend refuses it.
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace platform {

struct NameRules {
    static constexpr std::string_view PATH = "text/name_rules.txt";

    std::set<std::string> reservedNames;
    std::string popularName;
    std::set<std::string> hatefulWords;
    std::set<std::string> rudeWords;
    std::string prefixStem;

    // Reads the rules file's text; unknown keywords and blank or "#" lines are skipped.
    static NameRules Parse(std::string_view text);
    // The packaged rules; empty rules (with an error logged) when the file is missing.
    static const NameRules& Packaged();

    bool IsReserved(const std::string& name) const;
    // The name breaks a word rule or the prefix rule.
    bool IsOffensive(const std::string& name) const;
    // The name the creator keeps for it: "Nina"/"Bench" + the two-digit day of the month when it
    // breaks a word rule (the rude words are tested after the first replacement), else the name.
    std::string Replacement(const std::string& name, int dayOfMonth) const;

    static std::string Lower(std::string_view text);
};

// The hair styles there is art for, as the server stores them (a bald head has no name).
inline constexpr std::string_view HAIR_STYLE_NAMES[] = {
    "Balding", "SimpleShort", "Bob",    "Swept",  "Quiffard",  "Mohawk",  "SpikyShort", "Afro",     "Afro2",
    "Flarecrest", "Dreads",   "CrewCut", "Manbun", "SimpleBun", "Elegant", "LongFull",   "LongPixie",
};

}  // namespace platform
