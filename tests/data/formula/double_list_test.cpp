/*
 * Checks doubleList, a doubly linked list of data pointers. add appends a node and makes it
 * current. removeCurrent unlinks the current node and moves current to the next node, or to the
 * new last node at the tail. freeData deletes the pointed-to data but keeps the nodes.
 */
#include "data/formula/double_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> forward(const doubleList<int>& l) {
  std::vector<int> v;
  // Null data is printed as -1 so nodes emptied by freeData stay visible in the walk.
  for (auto* n = l.first; n; n = n->next) v.push_back(n->data ? *n->data : -1);
  return v;
}
std::vector<int> backward(const doubleList<int>& l) {
  std::vector<int> v;
  for (auto* n = l.last; n; n = n->prev) v.push_back(n->data ? *n->data : -1);
  return v;
}

TEST(DoubleList, AddAndRemoveKeepBothDirectionsLinked) {
  doubleList<int> l;
  int a = 1, b = 2, c = 3;
  l.add(&a);
  EXPECT_EQ(l.first, l.last);
  l.add(&b);
  l.add(&c);
  EXPECT_EQ(l.current->data, &c);
  EXPECT_EQ(forward(l), (std::vector<int>{1, 2, 3}));

  l.current = l.first->next;  // remove the middle node: current moves to the next
  l.removeCurrent();
  EXPECT_EQ(forward(l), (std::vector<int>{1, 3}));
  EXPECT_EQ(backward(l), (std::vector<int>{3, 1}));
  EXPECT_EQ(l.current->data, &c);

  l.removeCurrent();  // the last node: current becomes the new last
  EXPECT_EQ(l.current, l.last);
  EXPECT_EQ(l.current->data, &a);
  l.removeCurrent();
  EXPECT_TRUE(l.empty());
  EXPECT_EQ(l.last, nullptr);
  EXPECT_EQ(l.current, nullptr);
  l.removeCurrent();  // nothing left: no effect
}

TEST(DoubleList, FreeDataDeletesDataAndKeepsNodes) {
  doubleList<int> l;
  l.add(new int(7));
  l.add(new int(8));
  l.freeData();
  EXPECT_EQ(l.size(), 2u);
  EXPECT_EQ(l.first->data, nullptr);
  l.clear();
  EXPECT_TRUE(l.empty());
}

}  // namespace
