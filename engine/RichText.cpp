/*
 * Reads rich-text markup in one pass and hands its visible text out in several shapes. Walk holds
 * all the tag handling: it gathers plain text in a buffer and passes it to a sink, with the style
 * it was written under, whenever a tag is accepted or the text ends. Parse, SplitGlyphs and Strip
 * differ only in the sinks they give it, so they agree on what counts as a tag. Escape works the
 * other way round and replaces the two bracket characters before text is put into markup.
 */
#include "engine/RichText.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <utility>

namespace engine {
namespace {

// Look-alikes of "<" and ">" (two syllabics of the same shape, which the game's font draws in
// each of its faces): shown like them, never read as markup.
constexpr std::string_view ESCAPED_LESS = "\xE1\x90\xB8";
constexpr std::string_view ESCAPED_GREATER = "\xE1\x90\xB3";

struct Style {
    Color color;
    int size = 0;
    bool bold = false;
    bool italic = false;
    int link = -1;
};

std::optional<int> HexByte(std::string_view two) {
    // from_chars would take a sign ("-1" as 255 once cast to a byte).
    for (char c : two) {
        // The cast matters: isxdigit is undefined for a negative char, which bytes above 127 are
        // where char is signed.
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    }
    int v = 0;
    auto [ptr, ec] = std::from_chars(two.data(), two.data() + two.size(), v, 16);
    if (ec != std::errc() || ptr != two.data() + two.size()) return std::nullopt;
    return v;
}

std::optional<Color> ParseColor(std::string_view value) {
    if (value.size() != 7 && value.size() != 9) return std::nullopt;
    if (value[0] != '#') return std::nullopt;
    // Alpha starts at 255, so the short form is opaque. "#FF8000" fills three bytes (255, 128, 0)
    // and leaves the fourth alone; the nine-character form overwrites it.
    int bytes[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i + 1 < value.size(); i += 2) {
        auto b = HexByte(value.substr(1 + i, 2));
        if (!b) return std::nullopt;
        bytes[i / 2] = *b;
    }
    return Color::FromBytes(static_cast<std::uint8_t>(bytes[0]), static_cast<std::uint8_t>(bytes[1]),
                            static_cast<std::uint8_t>(bytes[2]), static_cast<std::uint8_t>(bytes[3]));
}

std::optional<int> ParseSize(std::string_view value) {
    int v = 0;
    auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    // Requiring the parse to end at the last character refuses values such as "12px". An empty
    // value fails as well, and accepted sizes run from 1 to 1000.
    if (ec != std::errc() || ptr != value.data() + value.size() || v <= 0 || v > 1000) return std::nullopt;
    return v;
}

// Walks the markup and hands each visible stretch to the sink with its style.
template <typename Sink, typename LinkSink>
void Walk(std::string_view text, Style base, Sink&& sink, LinkSink&& onLink) {
    // Colours and sizes are stacks, so closing one brings back the value around it; bold and
    // italic only need a depth. Each kind is tracked on its own, so tags of different kinds may
    // overlap without being properly nested.
    std::vector<Color> colors;
    std::vector<int> sizes;
    int bold = 0;
    int italic = 0;
    int link = -1;
    int links = 0;
    auto current = [&] {
        Style s = base;
        if (!colors.empty()) s.color = colors.back();
        if (!sizes.empty()) s.size = sizes.back();
        s.bold = bold > 0;
        s.italic = italic > 0;
        s.link = link;
        return s;
    };
    // Returns whether the tag was read as markup.
    auto apply = [&](std::string_view tag) {
        if (tag == "b") {
            ++bold;
            return true;
        }
        if (tag == "i") {
            ++italic;
            return true;
        }
        // A closing tag with nothing open fails its condition and falls through to the final
        // return false, which leaves it in the text as written.
        if (tag == "/b" && bold > 0) {
            --bold;
            return true;
        }
        if (tag == "/i" && italic > 0) {
            --italic;
            return true;
        }
        if (tag == "/color" && !colors.empty()) {
            colors.pop_back();
            return true;
        }
        if (tag == "/size" && !sizes.empty()) {
            sizes.pop_back();
            return true;
        }
        if (tag.starts_with("color=")) {
            auto c = ParseColor(tag.substr(6));
            if (!c) return false;
            colors.push_back(*c);
            return true;
        }
        if (tag == "/link" && link >= 0) {
            link = -1;
            return true;
        }
        // While a link is open this condition fails, so a second opening tag is shown as text and
        // the first link goes on.
        if (tag.starts_with("link=") && link < 0) {
            std::string_view id = tag.substr(5);
            // Quotes come off only as a pair. An id that is then empty or still holds a quote is
            // refused, so link="" and link="a are both shown as written.
            if (id.size() >= 2 && id.front() == '"' && id.back() == '"') id = id.substr(1, id.size() - 2);
            if (id.empty() || id.find('"') != std::string_view::npos) return false;
            // Links are numbered from 0 as they open, and onLink is called once for each number in
            // that order. SplitGlyphs relies on this: the id it appends lands at the index its
            // glyphs carry.
            link = links++;
            onLink(id);
            return true;
        }
        if (tag.starts_with("size=")) {
            auto s = ParseSize(tag.substr(5));
            if (!s) return false;
            sizes.push_back(*s);
            return true;
        }
        return false;
    };

    std::size_t i = 0;
    std::string pending;
    while (i < text.size()) {
        if (text[i] == '<') {
            const std::size_t close = text.find('>', i + 1);
            if (close != std::string_view::npos) {
                // The style is taken before apply changes it, because the pending text was written
                // ahead of this tag. In "a<b>c" the "a" must go out as not bold.
                const Style before = current();
                if (apply(text.substr(i + 1, close - i - 1))) {
                    if (!pending.empty()) sink(pending, before);
                    pending.clear();
                    i = close + 1;
                    continue;
                }
            }
        }
        // A "<" that opens no accepted tag becomes plain text and the scan moves on by one
        // character only, so a real tag further on is still found. In "1 < 2 <b>x" the first try
        // reads " 2 <b" and is refused, then "<b>" is read on its own.
        pending += text[i];
        ++i;
    }
    if (!pending.empty()) sink(pending, current());
}

template <typename Sink>
void Walk(std::string_view text, Style base, Sink&& sink) {
    Walk(text, base, std::forward<Sink>(sink), [](std::string_view) {});
}

// The length of the UTF-8 sequence that starts at text[i] (1 for a byte that starts none).
std::size_t SequenceLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t n = 1;
    if ((lead & 0xE0) == 0xC0) n = 2;
    else if ((lead & 0xF0) == 0xE0) n = 3;
    else if ((lead & 0xF8) == 0xF0) n = 4;
    if (i + n > text.size()) return 1;
    for (std::size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
    }
    return n;
}

}  // namespace

std::vector<RichText::Run> RichText::Parse(std::string_view text, Color baseColor, int baseSize) {
    std::vector<Run> runs;
    Walk(text, Style{baseColor, baseSize, false, false, -1}, [&](const std::string& s, const Style& style) {
        if (!runs.empty()) {
            Run& last = runs.back();
            // Links are left out of the comparison because a Run has no link field; link text in
            // the same style as its surroundings joins their run. This also merges stretches split
            // by tags that changed nothing, such as "a<b></b>c".
            if (last.color == style.color && last.size == style.size && last.bold == style.bold &&
                last.italic == style.italic) {
                last.text += s;
                return;
            }
        }
        runs.push_back(Run{s, style.color, style.size, style.bold, style.italic});
    });
    return runs;
}

RichText::Glyphs RichText::SplitGlyphs(std::string_view text, Color baseColor, int baseSize) {
    Glyphs out;
    Walk(
        text, Style{baseColor, baseSize, false, false, -1},
        [&](const std::string& s, const Style& style) {
            // A Glyph has no bold or italic field, so those two parts of the style are dropped
            // here.
            for (std::string& c : SplitCharacters(s)) out.glyphs.push_back(Glyph{std::move(c), style.color, style.size, style.link});
        },
        [&](std::string_view id) { out.linkIds.emplace_back(id); });
    return out;
}

std::vector<std::string> RichText::SplitCharacters(std::string_view text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = SequenceLength(text, i);
        out.emplace_back(text.substr(i, n));
        i += n;
    }
    return out;
}

std::string RichText::Strip(std::string_view text) {
    std::string out;
    // The style is never looked at, so the default one will do as a base.
    Walk(text, Style{}, [&](const std::string& s, const Style&) { out += s; });
    return out;
}

std::string RichText::Escape(std::string_view text) {
    std::string out;
    // This is a lower bound: each replaced bracket takes three bytes instead of one, so "a<b"
    // grows from 3 bytes to 5.
    out.reserve(text.size());
    for (char c : text) {
        if (c == '<') {
            out += ESCAPED_LESS;
        } else if (c == '>') {
            out += ESCAPED_GREATER;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace engine
