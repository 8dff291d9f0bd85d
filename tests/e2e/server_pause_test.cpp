// A server that asks for a pause longer than a run may wait (503 with Retry-After): the run
// ends with its error and keeps the pause, and the next run nobody watches ends at once with
// its own status and a line that says why, without a request.
#include "tests/e2e/updater_fixture.h"

namespace tlg::test {
namespace {

TEST_F(UpdaterTest, APauseTheServerAskedForHoldsBackTheNextUnattendedRun) {
    VendorSideSettings busy;
    busy.webDirectives = std::string("location = ") + kFallbackPath +
                         "a.dll { add_header Retry-After 3600 always; return 503; }";
    VendorSide& vendor = StartVendor(busy);

    auto first = RunInstalled();
    EXPECT_EQ(WorkingCopyStatus(*first), 1) << Output();
    EXPECT_NE(Output().find(std::string(" answered 503 for ")), std::string::npos) << Output();
    const std::size_t asked = vendor.WebServerRequests(2).size();

    auto second = RunInstalled();
    EXPECT_EQ(WorkingCopyStatus(*second), 4) << Output();
    EXPECT_NE(Output().find("The update server asked for a pause until "), std::string::npos)
        << Output();
    EXPECT_EQ(vendor.WebServerRequests().size(), asked) << "no request while the pause lasts";
}

} // namespace
} // namespace tlg::test
