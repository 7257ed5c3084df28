// Rich text: the runs of a text hold exactly its stripped text, adjacent runs differ in style,
// and escaped text is shown as written, with no markup read from it.
#include <string>

#include "engine/RichText.h"
#include "tests/fuzz/FuzzTargets.h"

namespace fuzz {

// Parses the input into styled runs and checks them against Strip, then escapes the same input and
// checks that neither Parse nor Strip finds markup in the result. Both passes start from the same
// base color and size, so the second can tell by comparison that no style was read from the
// escaped text.
int RichText(const std::uint8_t* data, std::size_t size) {
    using engine::RichText;
    const std::string_view text = Text(data, size);
    const engine::Color base = engine::Color::FromBytes(10, 20, 30, 255);
    constexpr int BASE_SIZE = 17;

    const std::vector<RichText::Run> runs = RichText::Parse(text, base, BASE_SIZE);
    const std::string stripped = RichText::Strip(text);
    std::string joined;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        Expect(!runs[i].text.empty(), "no run is empty");
        if (i > 0) {
            const RichText::Run& a = runs[i - 1];
            const RichText::Run& b = runs[i];
            Expect(a.color != b.color || a.size != b.size || a.bold != b.bold || a.italic != b.italic,
                   "adjacent runs of one style are one run");
        }
        Expect(runs[i].size > 0, "a run has a size");
        // Joining in order makes text that was lost, doubled or swapped between runs show up in
        // the comparison with the stripped text.
        joined += runs[i].text;
    }
    Expect(joined == stripped, "the runs hold the stripped text");
    Expect(stripped.size() <= text.size(), "stripping only takes away");

    const std::string escaped = RichText::Escape(text);
    Expect(escaped.find_first_of("<>") == std::string::npos, "escaped text holds no angle bracket");
    Expect(RichText::Strip(escaped) == escaped, "escaped text has no markup to strip");
    const std::vector<RichText::Run> escapedRuns = RichText::Parse(escaped, base, BASE_SIZE);
    // Empty text gives no run at all, in keeping with the rule above that no run is empty.
    Expect(escaped.empty() ? escapedRuns.empty() : escapedRuns.size() == 1, "escaped text is one run");
    if (escapedRuns.size() == 1) {
        const RichText::Run& run = escapedRuns[0];
        Expect(run.text == escaped && run.color == base && run.size == BASE_SIZE && !run.bold && !run.italic,
               "escaped text keeps the base style");
    }
    return 0;
}

}  // namespace fuzz
