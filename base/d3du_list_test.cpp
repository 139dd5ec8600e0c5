// CD3duList: the five operations, the `valid` flag, Insert's tie-break and
// node ownership. Every node a test links is destroyed by the list or freed
// by the test, which the sanitizer build checks.
#include "base/d3du_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Node : public CD3duAlloc {
  explicit Node(int k, int t = 0) : key(k), tag(t) {}
  ~Node() { ++destroyed; }

  Node* next = nullptr;
  int key;
  int tag;  // tells equal keys apart

  static int destroyed;
};
int Node::destroyed = 0;

// Ascending keys. `Strict` places a node after those with an equal key; the
// other one accepts equality and places it before the first equal one.
template <bool Strict>
class KeyOrderedList : public CD3duList<Node> {
 public:
  int32_t Compare(Node* newNode, Node* existing) override {
    return Strict ? newNode->key < existing->key : newNode->key <= existing->key;
  }
};

// (key, tag) of every node from head, after checking count and the tail.
template <class List>
std::vector<std::pair<int, int>> Walk(const List& list) {
  std::vector<std::pair<int, int>> seen;
  const Node* last = nullptr;
  for (const Node* n = list.head; n != nullptr; n = n->next) {
    seen.emplace_back(n->key, n->tag);
    last = n;
  }
  EXPECT_EQ(seen.size(), list.count);
  if (last != nullptr) {
    EXPECT_EQ(last->next, nullptr);
  }
  return seen;
}

using Keys = std::vector<std::pair<int, int>>;

class D3duListTest : public ::testing::Test {
 protected:
  void SetUp() override { Node::destroyed = 0; }
};

TEST_F(D3duListTest, ConstructedEmptyAndNotValid) {
  CD3duList<Node> list;
  EXPECT_EQ(list.valid, 0u);
  EXPECT_EQ(list.count, 0u);
  EXPECT_EQ(list.head, nullptr);
}

// With the template's Compare, Insert is AddHead that also sets `valid`.
TEST_F(D3duListTest, AddHeadAndTemplateInsertPutEachNewNodeFirst) {
  const struct {
    const char* name;
    void (*add)(CD3duList<Node>& list, Node* node);
    uint32_t valid;
  } cases[] = {
      {"AddHead", [](CD3duList<Node>& list, Node* node) { EXPECT_EQ(list.AddHead(node), node); },
       0},
      {"Insert", [](CD3duList<Node>& list, Node* node) { list.Insert(node); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CD3duList<Node> list;
    Node* first = new Node(1);
    first->next = first;  // whatever a node held before, the list sets it
    c.add(list, first);
    EXPECT_EQ(list.head, first);
    EXPECT_EQ(first->next, nullptr);
    EXPECT_EQ(list.count, 1u);
    c.add(list, new Node(2));
    c.add(list, new Node(3));
    EXPECT_EQ(Walk(list), (Keys{{3, 0}, {2, 0}, {1, 0}}));
    EXPECT_EQ(list.valid, c.valid);
  }
}

TEST_F(D3duListTest, RemoveAllDestroysEveryNodeAndKeepsValid) {
  CD3duList<Node> list;
  list.RemoveAll();  // empty: nothing to do, nothing changes
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.count, 0u);
  EXPECT_EQ(list.valid, 0u);

  list.Insert(new Node(1));
  list.AddHead(new Node(2));
  list.AddHead(new Node(3));
  ASSERT_EQ(list.valid, 1u);
  list.RemoveAll();
  EXPECT_EQ(Node::destroyed, 3);
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.count, 0u);
  EXPECT_EQ(list.valid, 1u);
}

TEST_F(D3duListTest, DestroyingTheListDestroysItsNodes) {
  {
    CD3duList<Node> list;
    list.AddHead(new Node(1));
    list.AddHead(new Node(2));
  }
  EXPECT_EQ(Node::destroyed, 2);
}

TEST_F(D3duListTest, InsertKeepsOrderAndAppendsWhenNothingAccepts) {
  KeyOrderedList<true> list;
  for (int key : {5, 1, 9, 3, 7}) list.Insert(new Node(key));
  EXPECT_EQ(Walk(list), (Keys{{1, 0}, {3, 0}, {5, 0}, {7, 0}, {9, 0}}));
  // Larger than everything: Compare refuses every node, so it goes last.
  list.Insert(new Node(10));
  EXPECT_EQ(list.count, 6u);
  EXPECT_EQ(Walk(list).back(), std::make_pair(10, 0));
}

TEST_F(D3duListTest, StrictPredicatePlacesANewNodeAfterItsEquals) {
  KeyOrderedList<true> list;
  list.Insert(new Node(1));
  list.Insert(new Node(2, 1));
  list.Insert(new Node(3));
  list.Insert(new Node(2, 2));
  EXPECT_EQ(Walk(list), (Keys{{1, 0}, {2, 1}, {2, 2}, {3, 0}}));
}

TEST_F(D3duListTest, PredicateAcceptingEqualityPlacesANewNodeBeforeTheFirstEqual) {
  KeyOrderedList<false> list;
  list.Insert(new Node(1));
  list.Insert(new Node(2, 1));
  list.Insert(new Node(2, 2));
  list.Insert(new Node(3));
  list.Insert(new Node(2, 3));
  EXPECT_EQ(Walk(list), (Keys{{1, 0}, {2, 3}, {2, 2}, {2, 1}, {3, 0}}));
}

TEST_F(D3duListTest, RemoveUnlinksWithoutFreeingOrTouchingTheNodesNext) {
  KeyOrderedList<true> list;
  Node* a = new Node(1);
  Node* b = new Node(2);
  Node* c = new Node(3);
  Node* d = new Node(4);
  for (Node* n : {a, b, c, d}) list.Insert(n);

  list.Remove(a);  // head
  EXPECT_EQ(list.head, b);
  EXPECT_EQ(a->next, b);
  list.Remove(d);  // tail
  EXPECT_EQ(c->next, nullptr);
  list.Remove(c);  // the last of what remains, after the head
  EXPECT_EQ(Walk(list), (Keys{{2, 0}}));
  EXPECT_EQ(Node::destroyed, 0);

  // Nodes that are not linked, whatever their `next` says, change nothing.
  Node stranger(9);
  stranger.next = b;
  list.Remove(&stranger);
  list.Remove(a);
  EXPECT_EQ(list.head, b);
  EXPECT_EQ(list.count, 1u);

  list.Remove(b);
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.count, 0u);
  for (Node* n : {a, b, c, d}) delete n;
  EXPECT_EQ(Node::destroyed, 4);
}

}  // namespace
