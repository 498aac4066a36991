// Readings taken while processes start and end all the time: every reading
// is whole and consistent in itself, and the processes that live through
// the test are in every one of them.

#include <gtest/gtest.h>

#include <memory>

#include "tests/procread/helpers.h"

using namespace procreadtest;

TEST(HostReadingStress, TwoHundredReadingsWhileChildrenStartAndExit) {
  std::vector<std::unique_ptr<HelperGroup>> churn;
  for (int i = 0; i < 4; ++i) churn.push_back(std::make_unique<HelperGroup>(std::vector<std::string>{"churn"}, 1));
  for (int i = 0; i < 200; ++i) {
    APIRET rc = 1;
    auto buffer = hostReading(&rc);
    ASSERT_EQ(rc, NO_ERROR) << "reading " << i;
    View v = decode(buffer);
    ASSERT_EQ(consistencyFault(v), "") << "reading " << i;
    ASSERT_TRUE(v.process(getpid())) << "reading " << i;
    for (const auto& group : churn) {
      const Process* p = v.process(group->pid());
      ASSERT_TRUE(p) << "reading " << i;
      EXPECT_EQ(p->ppid, getpid());
    }
  }
}
