/*
 * Runs a table of addresses through ExternalLink::Open with a recording opener in place, and
 * checks that an accepted address reaches the opener once and a refused one not at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "platform/ExternalLink.h"

namespace {

using platform::ExternalLink;

TEST(ExternalLinkTest, OnlyHttpAndHttpsAddressesAreOpened) {
    engine::LogCapture log;
    std::vector<std::string> opened;
    ExternalLink::SetOpener([&](const std::string& url) { opened.push_back(url); });
    const struct {
        const char* url;
        bool accepted;
    } cases[] = {
        {"https://example.org/page?x=1", true},
        {"HTTP://example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///path", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--flag", false},
        {"-https://example.org", false},
        {"steam://run/1", false},
    };
    for (const auto& c : cases) {
        opened.clear();
        EXPECT_EQ(ExternalLink::Open(c.url), c.accepted) << c.url;
        EXPECT_EQ(opened.size(), c.accepted ? 1u : 0u) << c.url;
    }
    // The opener holds a reference to the local vector, so it must be taken out before the test
    // returns.
    ExternalLink::SetOpener(nullptr);
}

}  // namespace
