#include "platform/HttpClient.h"

namespace platform {

bool HttpUrl::Parse(const std::string& url, HttpUrl& out) {
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos || schemeEnd == 0) return false;
    const std::size_t hostStart = schemeEnd + 3;
    const std::size_t pathStart = url.find('/', hostStart);
    const std::size_t hostEnd = pathStart == std::string::npos ? url.size() : pathStart;
    if (hostEnd == hostStart) return false;
    out.scheme = url.substr(0, schemeEnd);
    out.host = url.substr(hostStart, hostEnd - hostStart);
    out.path = pathStart == std::string::npos ? "/" : url.substr(pathStart);
    return true;
}

}  // namespace platform
