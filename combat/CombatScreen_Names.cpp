// The readable names of the current stage.

#include "combat/CombatScreen.h"
#include "fighters/Player.h"
#include "kit/TextCase.h"

namespace {

// Whole numbers with "," between thousands.
std::string WithThousands(long long n) {
    const std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out;
    if (n < 0) out.push_back('-');
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits is left: for 1234567 that is before
        // index 1 (six left) and index 4 (three left), giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

}  // namespace

std::string CombatScreen::ToRomanNumeral(int i) {
    static constexpr const char* NUMERALS[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};
    if (i >= 1 && i <= 12) return NUMERALS[i - 1];
    return std::to_string(i);
}

std::string CombatScreen::GetActName() const {
    if (zoneNumber == static_cast<int>(Zone::MASH_CITY) && areaNumber == 0)
        return stageNumber == 0 ? "PROLOGUE" : "ACT " + ToRomanNumeral(stageNumber);
    if (zoneNumber == static_cast<int>(Zone::PLANET_PATROL)) return "ACT " + WithThousands(stageNumber + 1LL);
    return "ACT " + ToRomanNumeral(stageNumber + 1);
}

std::string CombatScreen::GetPrettyStageName() const {
    if (!stage) return "N/A";
    return text_case::Upper(stage->displayName + " " + GetActName());
}

void CombatScreen::SyncPlayerGold(const BigNumber& serverGold) { StageGold::SyncPlayerGold(serverGold); }

// An amount sits in one field at a time: bonus until the kill, then unsent, then in flight, so the
// sum counts nothing twice.
BigNumber CombatScreen::GoldAwaitingServer() const { return unsynchronisedGold + synchronisingGold + suckerPunchGold; }
