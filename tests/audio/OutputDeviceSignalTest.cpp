#include <gtest/gtest.h>

#include <csignal>

#include "audio/OutputDevice.h"

namespace {
bool DefaultAction(int sig) {
  struct sigaction now {};
  sigaction(sig, nullptr, &now);
  return now.sa_handler == SIG_DFL;
}
}  // namespace

// The player ends on SIGTERM and SIGINT only if the audio device leaves those signals alone.
TEST(OutputDevice, OpeningLeavesTheTerminationSignalsToTheProgram) {
  ASSERT_TRUE(DefaultAction(SIGTERM));
  ASSERT_TRUE(DefaultAction(SIGINT));
  auto device = OutputDevice::Open([](std::int16_t*, int, int) { return false; });
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(DefaultAction(SIGTERM));
  EXPECT_TRUE(DefaultAction(SIGINT));
}
