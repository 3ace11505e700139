/*
 * Checks the bus inside one process: receivers are found by name without regard to case, run in
 * the order they were added, and give one entry each in the broadcast's result.
 */
#include "platform/MessageBus.h"

#include <gtest/gtest.h>

#include <vector>

namespace ov::test::message_bus {

TEST(MessageBus, ReceiversAnswerInRegistrationOrderAndListenersAnswerZero)
{
    std::vector<int32_t> heard;
    const int32_t listener = platform::AddMessageReceiver("OV_TEST_BUS", [&](int32_t w, int32_t l) {
        heard.push_back(w);
        heard.push_back(l);
    });
    const int32_t answerer =
        platform::AddMessageAnswerer("ov_test_bus", [](int32_t w, int32_t) { return w + 100; });
    // The listener has no result and counts as 0; the answerer gives 70 + 100 = 170.
    EXPECT_EQ(platform::BroadcastMessage("Ov_Test_Bus", 70, 5), (std::vector<int32_t>{0, 170}));
    EXPECT_EQ(heard, (std::vector<int32_t>{70, 5}));
    EXPECT_TRUE(platform::BroadcastMessage("OV_OTHER_BUS", 1, 2).empty());

    // A receiver that removes another during the broadcast: the removed one
    // is not called any more.
    int32_t late = 0;
    int32_t lateId = 0;
    const int32_t remover = platform::AddMessageAnswerer("OV_TEST_BUS", [&](int32_t, int32_t) {
        platform::RemoveMessageReceiver(lateId);
        return 1;
    });
    // Added after the remover so that its turn is still to come when it is removed; it then leaves
    // no entry, not even a 0.
    lateId = platform::AddMessageReceiver("OV_TEST_BUS", [&](int32_t, int32_t) { ++late; });
    EXPECT_EQ(platform::BroadcastMessage("OV_TEST_BUS", 0, 0), (std::vector<int32_t>{0, 100, 1}));
    EXPECT_EQ(late, 0);

    for (const int32_t id : {listener, answerer, remover})
        platform::RemoveMessageReceiver(id);
    EXPECT_TRUE(platform::BroadcastMessage("OV_TEST_BUS", 0, 0).empty());
}

} // namespace ov::test::message_bus
