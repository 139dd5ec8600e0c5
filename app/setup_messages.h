// The texts of the setup dialog's message boxes, kept together so that each
// language's set can replace them as a whole.
#ifndef APP_SETUP_MESSAGES_H_
#define APP_SETUP_MESSAGES_H_

#include "platform/platform.h"

constexpr char kInfoCaption[] = "Setup Info!";
constexpr WCHAR kInfoCaptionWide[] = L"Setup Info!";
constexpr char kNotAllSelectedText[] = "Not all target selected!";
// OK could not write the game's folder's file, and the folder did not deny
// this player (a full disk, something in the way): nothing else was tried.
constexpr char kCouldNotWriteText[] = "Could not write setup.cfg!";
// The folder denied this player and the player's own copy failed too; the
// two paths follow, one a line.
constexpr WCHAR kNeitherPlaceText[] =
    L"Could not write setup.cfg, neither in the game's folder nor as your own copy:";
// As above, but the own copy's place holds a link, a folder or the like,
// which is never written through.
constexpr WCHAR kCopyPlaceTakenText[] =
    L"Could not write setup.cfg: the game's folder is read-only, and something that is not a "
    L"file is in the place of your own copy:";
// OK wrote the game's folder's file, but something at the place of the
// player's own copy (which the game reads first) could not be removed; its
// path follows.
constexpr WCHAR kCopyStaysText[] =
    L"setup.cfg was saved in the game's folder, but the game reads your own copy first, "
    L"which could not be removed:";

#endif  // APP_SETUP_MESSAGES_H_
