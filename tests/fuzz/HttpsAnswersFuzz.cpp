// The answers the HTTPS client reads off a connection: the input is all the server sent before the
// connection ended, read with the client's own parser and limits. Whatever comes, the read ends;
// an answer it takes has a status of three digits and a body within the limit, and what it does
// not take says why.
#include <string>

#include "platform/HttpsClient.h"
#include "tests/fuzz/FuzzTargets.h"

namespace fuzz {

int HttpsAnswers(const std::uint8_t* data, std::size_t size) {
    platform::HttpsClient::Options options;
    // Small, so that inputs reach the limit.
    options.maxResponseBytes = 512;
    const platform::HttpResponse answer = platform::HttpsClient::ReadAnswer(Text(data, size), options);
    if (answer.connected) {
        Expect(answer.status >= 100 && answer.status <= 999, "an answer's status has three digits");
        Expect(answer.body.size() <= options.maxResponseBytes, "an answer's body stays within the limit");
        Expect(answer.error.empty(), "an answer taken carries no error");
        Expect(answer.body.size() <= size, "a body comes from the bytes sent");
    } else {
        Expect(!answer.error.empty(), "an answer not taken says why");
    }
    return 0;
}

}  // namespace fuzz
