// The entry of every end-to-end test program: it enters the private network with the vendor's
// host names before GoogleTest (or anything else) starts a thread, then runs the tests.
#include "tests/e2e/vendor_network.h"
#include "tests/support/vendor_side.h"

#include <cstdio>

namespace tlg::test {
namespace {
std::string g_refusal;
}

const std::string& VendorNetworkRefusal() {
    return g_refusal;
}

} // namespace tlg::test

int main(int argc, char** argv) {
    tlg::test::g_refusal = tlg::test::EnterVendorNetwork();
    if (!tlg::test::g_refusal.empty())
        std::fprintf(stderr, "no private network, tests of the shipped updater are skipped: %s\n",
                     tlg::test::g_refusal.c_str());
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
