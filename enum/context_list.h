// The list of rendering contexts the layer keeps. No rendering context is
// created in this system, so the list stays empty from construction to
// destruction; it exists so that the state object's teardown is complete.
#ifndef ENUM_CONTEXT_LIST_H_
#define ENUM_CONTEXT_LIST_H_

#include "base/d3du_alloc.h"
#include "base/d3du_list.h"

// A node is the context itself: there is nothing more to own.
struct CContextNode : public CD3duAlloc {
  CContextNode* next = nullptr;
};

class CContextList final : public CD3duList<CContextNode> {};

#endif  // ENUM_CONTEXT_LIST_H_
