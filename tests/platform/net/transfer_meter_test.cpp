#include "net/transfer_meter.h"

#include <gtest/gtest.h>

#include <optional>

// Bodies that overlap: the record shows the earliest in progress, and when it ends, the next
// one with everything that one received meanwhile; the total counts them all.
TEST(TransferMeter, FollowsTheEarliestBodyInProgress) {
    const std::uint64_t before = plat::net::body_progress().received_total;
    std::optional<plat::net::BodyMeter> first(std::in_place);
    first->set_length(1000);
    first->add(10);
    std::optional<plat::net::BodyMeter> second(std::in_place);
    second->set_length(500);
    second->add(40);
    plat::net::BodyProgress progress = plat::net::body_progress();
    EXPECT_TRUE(progress.receiving);
    EXPECT_EQ(progress.length, 1000);
    EXPECT_EQ(progress.received, 10u);

    first.reset();
    second->add(2);
    progress = plat::net::body_progress();
    EXPECT_TRUE(progress.receiving);
    EXPECT_EQ(progress.length, 500);
    EXPECT_EQ(progress.received, 42u);

    second.reset();
    progress = plat::net::body_progress();
    EXPECT_FALSE(progress.receiving);
    EXPECT_EQ(progress.received_total - before, 52u);
}
