#pragma once
// The rich-text markup of UI texts: <color=#RRGGBB> (or #RRGGBBAA), <size=N>, <b> and <i>, each
// closed by its own </name>, and links: <link="id"> (or <link=id>) up to </link>, which do not
// style the text but mark it as a link region (links do not nest). A tag that is not one of these, is malformed or closes a tag that is
// not open is shown as written. Text from outside the game (a player's name, a chat message) goes
// through Escape before it is put into markup, so it can never open a tag.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

class RichText {
public:
    // A stretch of visible text with one style.
    struct Run {
        std::string text;
        Color color;
        int size = 0;
        bool bold = false;
        bool italic = false;
        bool operator==(const Run&) const = default;
    };

    // One visible character (a whole UTF-8 sequence) with its style and link.
    struct Glyph {
        std::string character;
        Color color;
        int size = 0;
        // Index into the link ids, or -1 outside links.
        int link = -1;
    };
    struct Glyphs {
        std::vector<Glyph> glyphs;
        // Each link's id, in the order the links open.
        std::vector<std::string> linkIds;
    };

    // The text split into styled runs; untagged text has the base colour and size. Adjacent
    // stretches of the same style are one run.
    static std::vector<Run> Parse(std::string_view text, Color baseColor, int baseSize);
    // The visible characters one by one, with their links.
    static Glyphs SplitGlyphs(std::string_view text, Color baseColor, int baseSize);
    // The visible characters, without the markup.
    static std::string Strip(std::string_view text);
    // The text with "<" and ">" replaced by look-alike characters that no markup reads.
    static std::string Escape(std::string_view text);
    // The text's characters, each a whole UTF-8 sequence (a broken sequence counts byte by byte).
    static std::vector<std::string> SplitCharacters(std::string_view text);
    // A run's text as lines break it: each word with the blanks after it, a line feed as a break of
    // its own, and a carriage return as nothing (the game's texts break lines with "\r\n"). The
    // window and the measure both read it, so a text is measured as it is drawn.
    template <typename Word, typename Break>
    static void ForEachWord(std::string_view text, Word&& onWord, Break&& onBreak) {
        std::size_t at = 0;
        while (at < text.size()) {
            if (text[at] == '\n') {
                onBreak();
                ++at;
                continue;
            }
            if (text[at] == '\r') {
                ++at;
                continue;
            }
            std::size_t end = text.find_first_of(" \r\n", at);
            if (end == std::string_view::npos) end = text.size();
            while (end < text.size() && text[end] == ' ') ++end;
            onWord(text.substr(at, end - at));
            at = end;
        }
    }
};

}  // namespace engine
