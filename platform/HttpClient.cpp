#include "platform/HttpClient.h"

#include <algorithm>
#include <cctype>

namespace platform {

bool HttpUrl::Parse(const std::string& url, HttpUrl& out) {
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos || schemeEnd == 0) return false;
    const std::size_t hostStart = schemeEnd + 3;
    const std::size_t pathStart = url.find('/', hostStart);
    const std::size_t hostEnd = pathStart == std::string::npos ? url.size() : pathStart;
    if (hostEnd == hostStart) return false;
    std::string authority = url.substr(hostStart, hostEnd - hostStart);
    std::string host = authority;
    std::string port;
    if (authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos) return false;
        host = authority.substr(1, close - 1);
        const std::string rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            port = rest.substr(1);
        }
    } else if (const std::size_t colon = authority.rfind(':'); colon != std::string::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.empty()) return false;
    if (authority.find(':') != std::string::npos && authority.front() != '[' &&
        (port.empty() || !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))) {
        return false;
    }
    out.scheme = url.substr(0, schemeEnd);
    out.host = host;
    out.port = port;
    out.path = pathStart == std::string::npos ? "/" : url.substr(pathStart);
    return true;
}

}  // namespace platform
