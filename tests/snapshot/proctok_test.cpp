// The order of the process list: ascending parent id, equal parents in the
// order of addition.

#include <gtest/gtest.h>

#include <vector>

#include "snapshot/proctok.h"

namespace {

std::vector<ULONG> pidsOf(const ProcTokBag& bag) {
  std::vector<ULONG> pids;
  for (const ProcTok& t : bag) pids.push_back(t.pid());
  return pids;
}

// Adds the pairs in the order given, since that order decides between equal parents. Each token is
// named after its pid.
ProcTokBag bagOf(const std::vector<std::pair<ULONG, ULONG>>& pidAndParent) {
  ProcTokBag bag;
  for (auto [pid, ppid] : pidAndParent) bag.add(ProcTok(IString(pid), pid, ppid));
  return bag;
}

// In the first case pid 2 with parent 0 leads and pid 4 with parent 3 follows. Pids 1 and 3 share
// parent 5 and stay in the order in which they were added, giving 2, 4, 1, 3.
TEST(ProcTokBag, OrdersByUnsignedParentIdKeepingOrderOfAddition) {
  struct Case {
    std::vector<std::pair<ULONG, ULONG>> added;  // pid, ppid
    std::vector<ULONG> pids;                     // resulting order
  };
  const Case cases[] = {
      {{{1, 5}, {2, 0}, {3, 5}, {4, 3}}, {2, 4, 1, 3}},
      {{{1, 65535}, {2, 1}, {3, 0}}, {3, 2, 1}},
      {{{1, 0xFFFFFFFF}, {2, 0x80000000}, {3, 7}}, {3, 2, 1}},  // unsigned, not signed
      {{{1, 4}, {2, 9}}, {1, 2}},                                // a greater key appends
      {{{1, 4}, {2, 2}}, {2, 1}},                                // a smaller key goes first
      {{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(pidsOf(bagOf(c.added)), c.pids);
}

// The bag does not merge duplicates: the two identical tokens of pid 7 both stay, behind pid 8
// with its smaller parent id.
TEST(ProcTokBag, KeepsEqualTokensAndEmptyNames) {
  ProcTokBag bag;
  bag.add(ProcTok("", 7, 1));
  bag.add(ProcTok("x", 8, 0));
  bag.add(ProcTok("", 7, 1));
  ASSERT_EQ(bag.numberOfElements(), 3u);
  EXPECT_EQ(pidsOf(bag), (std::vector<ULONG>{8, 7, 7}));
}

TEST(ProcTokBag, ReplaceByCopiesInOrderAndToleratesItself) {
  ProcTokBag source = bagOf({{1, 5}, {2, 0}, {3, 5}});
  ProcTokBag target = bagOf({{9, 1}});
  target.replaceBy(source);
  EXPECT_EQ(pidsOf(target), pidsOf(source));
  // Emptying the target before copying would lose the tokens here, because source and target are
  // the same bag.
  target.replaceBy(target);
  EXPECT_EQ(pidsOf(target), (std::vector<ULONG>{2, 1, 3}));
  target.replaceBy(ProcTokBag());
  EXPECT_TRUE(target.isEmpty());
}

TEST(ProcTokBag, WithKeyGivesTheTokensOfOneParentInBagOrder) {
  ProcTokBag bag = bagOf({{1, 5}, {2, 0}, {3, 5}, {4, 6}});
  std::vector<ULONG> pids;
  for (const ProcTok& t : bag.withKey(5)) pids.push_back(t.pid());
  EXPECT_EQ(pids, (std::vector<ULONG>{1, 3}));
  // A parent id that no token has gives an empty result.
  EXPECT_TRUE(bag.withKey(7).empty());
}

}  // namespace
