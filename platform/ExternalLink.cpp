/*
 * Checks a link and passes it to an opener function that can be replaced. Open runs IsAcceptable
 * first and then calls whatever SetOpener stored last in the static behind CurrentOpener.
 * OpenWithSystem has the signature of such an opener and starts the desktop's program in a
 * separate process; it does no checking of its own, as that is done in Open.
 */
#include "platform/ExternalLink.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "engine/Log.h"

namespace platform {
namespace {

ExternalLink::Opener& CurrentOpener() {
    static ExternalLink::Opener opener;
    return opener;
}

// The prefix must be given in lower case, since only the text's letters are lowered before
// comparing.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool ExternalLink::IsAcceptable(std::string_view url) {
    std::size_t rest = 0;
    if (StartsWithIgnoringCase(url, "https://")) {
        rest = 8;
    } else if (StartsWithIgnoringCase(url, "http://")) {
        rest = 7;
    } else {
        return false;
    }
    for (char c : url) {
        // Without the cast, bytes from 0x80 up could be negative where char is signed and would be
        // refused as control characters.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) return false;
    }
    // A host must follow the scheme.
    const std::size_t hostEnd = url.find_first_of("/?#", rest);
    const std::string_view host = url.substr(rest, hostEnd == std::string_view::npos ? std::string_view::npos : hostEnd - rest);
    return !host.empty() && host.front() != '@' && host.front() != ':';
}

bool ExternalLink::Open(std::string_view url) {
    if (!IsAcceptable(url)) {
        engine::Log::Warning("ExternalLink: refused to open a link that is not an http or https address");
        return false;
    }
    const std::string address(url);
    if (!CurrentOpener()) {
        engine::Log::Info("ExternalLink: no opener installed for " + address);
        return true;
    }
    CurrentOpener()(address);
    return true;
}

void ExternalLink::SetOpener(Opener opener) { CurrentOpener() = std::move(opener); }

void ExternalLink::OpenWithSystem(const std::string& url) {
    // Everything the children need is made before forking.
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    const pid_t child = fork();
    if (child < 0) {
        engine::Log::Error("ExternalLink: could not start the link opener");
        return;
    }
    if (child == 0) {
        // The child starts the opener in a grandchild and leaves at once, so the game never waits
        // for the browser and leaves no zombie behind.
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            execvp(argv[0], argv);
            // Reached only when execvp failed. _exit ends the process without running the exit
            // handlers or flushing the buffers copied from the game.
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    // Collects the first child, which exits right after its fork, so this wait is short. A signal
    // may interrupt it, and it is then repeated.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace platform
