// The script reader (dojo --script): any text either reads as commands, each naming a line of
// the text that holds it, in order, or is refused with the number of a line that is there.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/Script.h"
#include "engine/Log.h"
#include "tests/fuzz/FuzzTargets.h"

namespace fuzz {
namespace {

// Lines as the reader counts them: one per line break, and one more for text after the last.
int LinesOf(std::string_view text) {
    // "a\nb" has one break and text after it, so it counts 2 lines; "a\n" counts 1 and empty text
    // 0.
    const auto breaks = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    return breaks + (text.empty() || text.back() == '\n' ? 0 : 1);
}

bool SameCommands(const ::Script& a, const ::Script& b) {
    const auto& x = a.commands();
    const auto& y = b.commands();
    // Given both end iterators, std::equal also finds lists of different length unequal.
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const ::Script::Command& c, const ::Script::Command& d) {
        // Two NaN seconds count as the same, because NaN never equals itself and would make equal
        // commands look different.
        return c.kind == d.kind && c.line == d.line && c.frames == d.frames && c.text == d.text && c.key == d.key &&
               (c.seconds == d.seconds || (std::isnan(c.seconds) && std::isnan(d.seconds))) &&
               c.point.x == d.point.x && c.point.y == d.point.y;
    });
}

}  // namespace

int Script(const std::uint8_t* data, std::size_t size) {
    engine::LogCapture quiet;
    const std::string text(Text(data, size));
    const int lines = LinesOf(text);

    std::string error;
    const std::optional<::Script> script = ::Script::Parse(text, error);
    if (!script) {
        Expect(error.rfind("line ", 0) == 0, "a refusal names its line: " + error);
        const int line = std::atoi(error.c_str() + 5);
        Expect(line >= 1 && line <= lines, "a refusal names a line that is there: " + error);
        return 0;
    }
    using Kind = ::Script::Command::Kind;
    // Lines count from 1, so 0 lets the first command stand on any line.
    int previous = 0;
    const auto& commands = script->commands();
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const ::Script::Command& c = commands[i];
        if (c.kind == Kind::REPEAT || c.kind == Kind::UNTIL || c.kind == Kind::WHILE) {
            // The bounds are tested before partner is used as an index. The link must hold both
            // ways: a loop at 2 with partner 5 needs an END at 5 whose partner is 2.
            Expect(c.partner > i && c.partner < commands.size() && commands[c.partner].kind == Kind::END &&
                       commands[c.partner].partner == i,
                   "a loop closes at its own end, after it");
        }
        if (c.kind == Kind::END) Expect(c.partner < i, "an end closes a loop before it");
        Expect(c.line > previous && c.line <= lines, "commands come in line order, one a line");
        previous = c.line;
        if (c.kind == Kind::WAIT_FRAMES) Expect(c.frames >= 0, "a wait is never negative");
        // Infinity would pass the first test, so isfinite is needed as well.
        if (c.kind == Kind::WAIT_SECONDS) Expect(c.seconds >= 0 && std::isfinite(c.seconds), "a wait is never negative");
        if (c.kind == Kind::TAP_POINT) Expect(!std::isnan(c.point.x) && !std::isnan(c.point.y), "a point is a number");
        if (c.kind == Kind::WAIT_FOR || c.kind == Kind::TAP_OBJECT) Expect(!c.text.empty(), "a name is never empty");
        if (c.kind == Kind::TYPE) Expect(c.text.find('\n') == std::string::npos, "typed text stays on its line");
    }
    std::string again;
    // A second parse could differ if the first left state behind or a compared field was never
    // set.
    const std::optional<::Script> twice = ::Script::Parse(text, again);
    Expect(twice && SameCommands(*script, *twice), "the same text reads as the same commands");
    return 0;
}

}  // namespace fuzz
