#include "platform/HttpClient.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

bool IsAlpha(unsigned char c) { return std::isalpha(c) != 0; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsHex(unsigned char c) { return std::isxdigit(c) != 0; }

// RFC 3986: a letter, then letters, digits, "+", "-" and ".".
bool IsScheme(const std::string& s) {
    if (s.empty() || !IsAlpha(static_cast<unsigned char>(s[0]))) return false;
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return IsAlpha(c) || IsDigit(c) || c == '+' || c == '-' || c == '.'; });
}

// A host's name (letters, digits, "-", "." and "_"), or what stands between an IPv6 address's
// brackets (hex digits, ":" and "." for a trailing IPv4 part): nothing that could end the name
// elsewhere or quote it.
bool IsHostName(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return IsAlpha(c) || IsDigit(c) || c == '-' || c == '.' || c == '_'; });
}
bool IsBracketedHost(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return IsHex(c) || c == ':' || c == '.'; });
}

// A path's characters as an address may carry them unencoded: printable, no blank, none of the
// characters RFC 3986 keeps out (quotes, angle brackets, braces, "|", "\", "^", "`").
bool IsPath(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) {
        if (c <= 0x20 || c >= 0x7F) return false;
        return std::string_view("\"<>{}|\\^`").find(static_cast<char>(c)) == std::string_view::npos;
    });
}

}  // namespace

bool HttpUrl::Parse(const std::string& url, HttpUrl& out) {
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos || schemeEnd == 0) return false;
    const std::string scheme = url.substr(0, schemeEnd);
    if (!IsScheme(scheme)) return false;
    const std::size_t hostStart = schemeEnd + 3;
    const std::size_t pathStart = url.find('/', hostStart);
    const std::size_t hostEnd = pathStart == std::string::npos ? url.size() : pathStart;
    if (hostEnd == hostStart) return false;
    std::string authority = url.substr(hostStart, hostEnd - hostStart);
    std::string host = authority;
    std::string port;
    bool hasPort = false;
    if (authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos) return false;
        host = authority.substr(1, close - 1);
        const std::string rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            hasPort = true;
            port = rest.substr(1);
        }
        if (!IsBracketedHost(host)) return false;
    } else {
        if (const std::size_t colon = authority.rfind(':'); colon != std::string::npos) {
            hasPort = true;
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
        }
        if (!IsHostName(host)) return false;
    }
    if (hasPort && (port.empty() || !std::all_of(port.begin(), port.end(), [](unsigned char c) { return IsDigit(c); }))) {
        return false;
    }
    const std::string path = pathStart == std::string::npos ? "/" : url.substr(pathStart);
    if (!IsPath(path)) return false;
    out.scheme = scheme;
    out.host = host;
    out.port = port;
    out.path = path;
    return true;
}

}  // namespace platform
