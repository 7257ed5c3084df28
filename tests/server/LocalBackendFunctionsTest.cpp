// The local backend answers the server functions the client calls: the same names, save the ones
// listed below as not built yet. Building one means taking it off the list.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/LocalBackend.h"
#include "server/CloudHelper.h"

namespace {

const std::set<std::string> NOT_BUILT_YET = {
};

TEST(LocalBackendFunctions, AreTheFunctionsTheClientCallsSaveTheOnesNotBuiltYet) {
    const std::set<std::string> client(CloudHelper::SERVER_FUNCTIONS.begin(), CloudHelper::SERVER_FUNCTIONS.end());
    ASSERT_EQ(client.size(), CloudHelper::SERVER_FUNCTIONS.size()) << "a name is listed twice";

    platform::LocalBackend backend(":memory:");
    const std::vector<std::string> names = backend.FunctionNames();
    const std::set<std::string> registered(names.begin(), names.end());

    for (const std::string& name : registered)
        EXPECT_TRUE(client.count(name)) << name << " is answered, but the client never calls it";
    for (const std::string& name : NOT_BUILT_YET)
        EXPECT_TRUE(client.count(name)) << name << " is listed as not built, but the client never calls it";
    for (const std::string& name : client) {
        if (NOT_BUILT_YET.count(name))
            EXPECT_FALSE(registered.count(name)) << name << " is built now: take it off the list of those not built yet";
        else
            EXPECT_TRUE(registered.count(name)) << name << " is called by the client but not answered";
    }
}

}  // namespace
