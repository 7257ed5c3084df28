#pragma once
// Opening a link outside the game (the desktop's browser). Only http and https addresses are
// opened; anything else (another scheme, blanks or control characters, a missing host) is
// refused with a log line. The program installs the system opener; tests install a recorder.
// Without an opener an accepted link is only logged.
#include <functional>
#include <string>
#include <string_view>

namespace platform {

class ExternalLink {
public:
    using Opener = std::function<void(const std::string& url)>;

    // Opens the address when it is an acceptable one; returns whether it was handed on.
    static bool Open(std::string_view url);
    // An absolute http or https address with a host and no blanks or control characters.
    static bool IsAcceptable(std::string_view url);

    static void SetOpener(Opener opener);
    // The desktop's opener: runs xdg-open with the address as its one argument (no shell), and
    // does not wait for it.
    static void OpenWithSystem(const std::string& url);
};

}  // namespace platform
