#pragma once
// A doubly linked list of pointers with a movable current node. The formula
// engine keeps the cell ranges of one evaluation in it; the kernels keep their
// column descriptors in it. The list owns its nodes; the data the nodes point
// to is freed only by freeData().
#include <cstddef>

template <class T>
class doubleList {
 public:
  struct node {
    node* prev = nullptr;
    node* next = nullptr;
    T* data = nullptr;
  };

  node* last = nullptr;
  node* first = nullptr;
  node* current = nullptr;

  doubleList() = default;
  virtual ~doubleList() { clear(); }
  doubleList(const doubleList&) = delete;
  doubleList& operator=(const doubleList&) = delete;

  // Appends a node after `last`; it becomes `last` and `current`.
  virtual void add(T* data) {
    node* n = new node;
    n->data = data;
    n->prev = last;
    if (last) last->next = n;
    last = n;
    if (!first) first = n;
    current = n;
  }

  // Unlinks and frees the current node (not its data). The node after it
  // becomes current, or the new last node when it was the last one.
  virtual void removeCurrent() {
    node* n = current;
    if (!n) return;
    if (n->prev) n->prev->next = n->next;
    else first = n->next;
    if (n->next) n->next->prev = n->prev;
    else last = n->prev;
    current = n->next ? n->next : last;
    delete n;
  }

  // Frees every node, from last back to first; the data stays.
  void clear() {
    node* n = last;
    while (n) {
      node* p = n->prev;
      delete n;
      n = p;
    }
    last = first = current = nullptr;
  }

  // Deletes the data of every node, leaving the nodes (with no data).
  void freeData() {
    for (node* n = first; n; n = n->next) {
      delete n->data;
      n->data = nullptr;
    }
  }

  std::size_t size() const {
    std::size_t k = 0;
    for (node* n = first; n; n = n->next) ++k;
    return k;
  }
  bool empty() const { return first == nullptr; }
  // The data of the k-th node from the first (from 0), or none.
  T* at(std::size_t k) const {
    for (node* n = first; n; n = n->next, --k)
      if (k == 0) return n->data;
    return nullptr;
  }
};
