// Replaces a file's whole content so that its name never shows a partial
// file and nothing is ever written through what already lies under a name.
//
// The content goes into a file created new beside the target (NAME.new),
// which is flushed, closed and then moved over NAME. Whatever holds NAME.new
// already (the remains of an ended run, a planted link, a FIFO) is never
// opened: a second new file (NAME.tmp) takes that name by a move instead,
// since deleting is not safe everywhere (Wine deletes what a link points
// at). A link under NAME itself is replaced, not followed.
#ifndef BASE_FILE_REPLACE_H_
#define BASE_FILE_REPLACE_H_

#include <cstddef>

#include "platform/platform.h"

// True once NAME holds exactly the `size` bytes at `bytes`. False, with the
// platform's error number in *error when it is not null, when the file could
// not be written completely (a full disk among the causes); NAME is then as
// it was and no file of ours is left beside it.
bool ReplaceFileContents(const char* name, const void* bytes, size_t size, DWORD* error);
// The same for a name in wide characters, which holds any folder's name
// whatever the player's code page.
bool ReplaceFileContents(const WCHAR* name, const void* bytes, size_t size, DWORD* error);

#endif  // BASE_FILE_REPLACE_H_
