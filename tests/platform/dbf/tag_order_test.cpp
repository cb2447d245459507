// The blocked list of a tag's order against a plain vector, over enough
// entries that blocks split, empty and go.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/dbf/tag_order.h"

namespace {

TEST(DbfTagOrder, InsertsErasesAndSearchesLikeASortedVector) {
  std::mt19937 rng(8);
  dbf::TagOrder order;
  std::vector<std::uint32_t> want;
  std::vector<std::uint32_t> start;
  for (std::uint32_t i = 0; i < 3000; ++i) start.push_back(i * 4);
  order.assign(start);
  want = start;
  for (int step = 0; step < 40000; ++step) {
    // Grow for a while, then shrink to nothing, then grow again.
    const bool grow = (step / 10000) % 2 == 0 ? rng() % 4 != 0 : rng() % 4 == 0;
    if (grow || want.empty()) {
      std::uint32_t v = static_cast<std::uint32_t>(rng() % 100000);
      std::size_t at = order.lowerBound([v](std::uint32_t e) { return e < v; });
      ASSERT_EQ(at, static_cast<std::size_t>(std::lower_bound(want.begin(), want.end(), v) - want.begin()));
      order.insert(at, v);
      want.insert(want.begin() + static_cast<long>(at), v);
    } else {
      // Often near the front, so that whole blocks empty and go.
      std::size_t at = rng() % (rng() % 2 ? want.size() : std::min<std::size_t>(want.size(), 40));
      ASSERT_EQ(order[at], want[at]);
      if (rng() % 3 == 0) {
        order.set(at, want[at]);  // same value: the order holds
      }
      order.erase(at);
      want.erase(want.begin() + static_cast<long>(at));
    }
    ASSERT_EQ(order.size(), want.size());
    if (step % 997 == 0) {
      ASSERT_EQ(order.flat(), want) << "step " << step;
      if (!want.empty()) {
        EXPECT_EQ(order.front(), want.front());
        EXPECT_EQ(order.back(), want.back());
        for (std::size_t i = 0; i < want.size(); i += 37) ASSERT_EQ(order[i], want[i]);
      }
    }
  }
  EXPECT_EQ(order.flat(), want);
  EXPECT_EQ(order.lowerBound([](std::uint32_t) { return true; }), order.size());
  EXPECT_EQ(order.lowerBound([](std::uint32_t) { return false; }), 0u);
  order.clear();
  EXPECT_TRUE(order.empty());
  order.insert(0, 5);
  EXPECT_EQ(order.flat(), std::vector<std::uint32_t>{5});
}

}  // namespace
