// The command line: any arguments (the input split at NUL bytes, as the system hands them over)
// either read as options or are refused with one line that says why; read options hold only
// values that were given.
#include <algorithm>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "tests/fuzz/FuzzTargets.h"

namespace fuzz {

int CommandLine(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = Text(data, size);
    std::vector<std::string> args;
    std::size_t start = 0;
    while (start <= text.size() && !text.empty()) {
        const std::size_t end = std::min(text.find('\0', start), text.size());
        args.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }

    std::string error;
    const std::optional<::CommandLine> line = ::CommandLine::Parse(args, error);
    if (!line) {
        Expect(!error.empty(), "a refusal says why");
        return 0;
    }
    Expect(error.empty(), "options that read report no error");
    const auto given = [&](const std::string& value) {
        return value.empty() || std::find(args.begin(), args.end(), value) != args.end();
    };
    Expect(given(line->dataDir) && given(line->scriptPath) && given(line->screenshotPath) && given(line->assetsDir),
           "every folder and file read was given as an argument");
    Expect(!line->frames || *line->frames >= 0, "a frame count is never negative");
    Expect(!(line->headless && !line->screenshotPath.empty()), "a headless run takes no screenshot");
    if (line->frames) {
        Expect(::CommandLine::ParseCount(std::to_string(*line->frames)) == line->frames, "a count reads back");
    }
    return 0;
}

}  // namespace fuzz
