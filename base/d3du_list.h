// CD3duList: the intrusive singly-linked list every collection of the
// enumeration layer is made of.
//
// A node is any type whose first field is `TNode* next`, allocated through
// CD3duAlloc. A node handed to AddHead or Insert belongs to the list from
// then on; RemoveAll destroys and frees every linked node. The list never
// allocates, so none of its operations can fail.
//
// Lists are small (a node per device, mode, rate or format) and every lookup
// is a walk from `head`; no index is kept beside them.
#ifndef BASE_D3DU_LIST_H_
#define BASE_D3DU_LIST_H_

#include <cstdint>

#include "d3du_alloc.h"

namespace d3du_list_testing {

// A seam for the benchmarks and tests that measure ordered insertion: the
// observer of a node type runs once per step of an insertion's walk (one
// Compare). Null in every program but those.
template <typename TNode>
struct InsertWalk {
  static inline void (*observer)() = nullptr;
};

}  // namespace d3du_list_testing

template <class TNode>
class CD3duList : public CD3duAlloc {
 public:
  CD3duList() = default;
  // Not virtual: every list is destroyed by an owner that knows its class.
  ~CD3duList() { DestroyAll(); }
  CD3duList(const CD3duList&) = delete;
  CD3duList& operator=(const CD3duList&) = delete;

  // Destroys and frees every node; `valid` keeps its value.
  virtual void RemoveAll() { DestroyAll(); }

  // Links `node` in front of `head` and returns it; `valid` keeps its value.
  virtual TNode* AddHead(TNode* node) {
    node->next = head;
    head = node;
    ++count;
    return node;
  }

  // Unlinks `node` (found by identity) without freeing it and without
  // touching its own `next`. A node that is not linked changes nothing.
  virtual void Remove(TNode* node) {
    TNode* previous = nullptr;
    for (TNode* current = head; current != nullptr; current = current->next) {
      if (current == node) {
        if (previous == nullptr) {
          head = current->next;
        } else {
          previous->next = current->next;
        }
        --count;
        return;
      }
      previous = current;
    }
  }

  // Nonzero when `newNode` is to stand before `existing`. The first argument
  // is always the node being inserted; derived orders rely on that.
  virtual int32_t Compare(TNode* /*newNode*/, TNode* /*existing*/) { return 1; }

  // Links `node` in front of the first node that Compare accepts, or at the
  // tail when it accepts none, and sets `valid` to 1.
  virtual void Insert(TNode* node) {
    ++count;
    valid = 1;
    TNode* previous = nullptr;
    for (TNode* current = head; current != nullptr; current = current->next) {
      if (d3du_list_testing::InsertWalk<TNode>::observer != nullptr) {
        d3du_list_testing::InsertWalk<TNode>::observer();
      }
      if (Compare(node, current) != 0) {
        node->next = current;
        if (previous == nullptr) {
          head = node;
        } else {
          previous->next = node;
        }
        return;
      }
      previous = current;
    }
    node->next = nullptr;
    if (previous == nullptr) {
      head = node;
    } else {
      previous->next = node;
    }
  }

  // 1 when the last addition succeeded, 0 after a failed one or before any.
  uint32_t valid = 0;
  uint32_t count = 0;
  TNode* head = nullptr;

 private:
  void DestroyAll() {
    TNode* node = head;
    while (node != nullptr) {
      TNode* following = node->next;
      delete node;
      node = following;
    }
    head = nullptr;
    count = 0;
  }
};

#endif  // BASE_D3DU_LIST_H_
