// Giving back a reference to a platform interface.
//
// Every holder of a DirectDraw or Direct3D interface keeps its own reference
// and gives it back exactly once; clearing the slot makes a second release in
// a later clean-up step a no-operation.
#ifndef BASE_D3DU_RELEASE_H_
#define BASE_D3DU_RELEASE_H_

// Releases `object` when the slot holds one and leaves the slot empty.
template <class TInterface>
inline void ReleaseInterface(TInterface*& object) {
  if (object != nullptr) {
    object->Release();
    object = nullptr;
  }
}

#endif  // BASE_D3DU_RELEASE_H_
