// Which d3dx.dat the layer uses, and why: the Windows directory's, shared by
// every user of the machine, or the user's own in their local application
// data folder when the shared one cannot be written. The record is kept for
// the process, so that a report made after the layer has closed the file
// can still say which file served and why.
#ifndef CACHE_CACHE_LOCATION_H_
#define CACHE_CACHE_LOCATION_H_

#include "platform/platform.h"

struct CCacheUse {
  // What the last OpenCache or OpenCacheForWriting of this process tried.
  bool tried = false;
  // The Windows directory's d3dx.dat ("" when there is no such path), and
  // the result of opening it for writing.
  char windowsPath[MAX_PATH] = "";
  HRESULT windowsResult = S_OK;
  // It was opened read-only instead; and that open's result when tried.
  bool windowsReadTried = false;
  HRESULT windowsReadResult = S_OK;
  // The user's own d3dx.dat ("" when not reached or no such folder), and
  // the result of opening it for writing.
  bool userTried = false;
  char userPath[MAX_PATH] = "";
  HRESULT userResult = S_OK;
};

// The record of this process's last choice; all false and empty before any.
const CCacheUse& LastCacheUse();

#endif  // CACHE_CACHE_LOCATION_H_
