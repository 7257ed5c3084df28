#pragma once
// The developer tools by name, for a developer on the running scene (dojo --script's dev NAME
// [VALUE]): a switch or value of the trailer helper, the gym balancing hook or the test hooks set
// to VALUE, or a command of theirs run. The game's own flow never calls them.
#include <string>
#include <vector>

namespace devtools {

// "" when done, else why not: an unknown name, a value that does not fit, a tool the scene lacks.
std::string Run(const std::string& name, const std::string& value);
// Every name Run takes.
std::vector<std::string> Names();

}  // namespace devtools
