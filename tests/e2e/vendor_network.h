// Tests of the shipped updater run in a private network that the test program enters in its
// main() (e2e_main.cpp). Where the kernel refuses it, every test derived from
// VendorNetworkTest is skipped with the kernel's reason.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace tlg::test {

// "" once the private network is entered, else why it could not be.
const std::string& VendorNetworkRefusal();

class VendorNetworkTest : public testing::Test {
protected:
    void SetUp() override {
        if (!VendorNetworkRefusal().empty())
            GTEST_SKIP() << "no private network: " << VendorNetworkRefusal();
    }
};

} // namespace tlg::test
