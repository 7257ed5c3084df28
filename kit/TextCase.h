#pragma once
// Names and labels shown in capitals: ASCII letters upper-cased, every other byte as it is (so a
// UTF-8 name keeps its other letters whole).
#include <cctype>
#include <string>

namespace text_case {

inline std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace text_case
