// A seam for tests that stop a cache write part way: the observer runs
// before every store the cache file makes into its mapping, so a test can
// end the process at the n-th one and look at what a kill there leaves.
#ifndef CACHE_STORE_OBSERVER_H_
#define CACHE_STORE_OBSERVER_H_

namespace cache_testing {

using StoreObserver = void (*)();
// Null in every program but such a test.
extern StoreObserver g_storeObserver;

}  // namespace cache_testing

#endif  // CACHE_STORE_OBSERVER_H_
