/*
 * Checks that the close handlers for SIGTERM and SIGINT call the given callback and set the close
 * flag in place of the handler set before, and that removing them clears the flag and brings that
 * earlier handler back.
 */
#include "platform/close_request.h"

#include <atomic>
#include <csignal>

#include <gtest/gtest.h>

namespace {

std::atomic<int> closeRequests(0);
void CountCloseRequest() { ++closeRequests; }

std::atomic<int> earlierHandlerCalls(0);
void EarlierHandler(int) { ++earlierHandlerCalls; }

TEST(CloseRequestTest, TerminationSignalsCallTheCallbackUntilRemoved) {
    for (int signal : {SIGTERM, SIGINT}) {
        closeRequests = 0;
        earlierHandlerCalls = 0;
        // A handler of the test's own, set first, shows whether removal restores it rather than
        // the default, which would end the process.
        std::signal(signal, EarlierHandler);

        InstallCloseHandlers(CountCloseRequest);
        EXPECT_FALSE(IsCloseRequested()) << signal;
        std::raise(signal);
        EXPECT_EQ(closeRequests, 1) << signal;
        EXPECT_EQ(earlierHandlerCalls, 0) << signal;
        EXPECT_TRUE(IsCloseRequested()) << signal;

        RemoveCloseHandlers();
        std::raise(signal);
        EXPECT_EQ(closeRequests, 1) << signal;
        EXPECT_FALSE(IsCloseRequested()) << signal;
        EXPECT_EQ(earlierHandlerCalls, 1) << signal;
        std::signal(signal, SIG_DFL);
    }
}

}  // namespace
