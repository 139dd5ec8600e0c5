// Resource and control identifiers of the setup program, shared by the code
// and the resource script (which the resource compiler preprocesses as C).
#ifndef APP_RESOURCE_H_
#define APP_RESOURCE_H_

#define IDD_SETUP 101
#define IDB_LOGO 102

#define IDC_DRIVER_LIST 1001
#define IDC_MODE_LIST 1002
#define IDC_OK 1003
#define IDC_CANCEL 1004
#define IDC_SOUND_LIST 1005
#define IDC_ENABLE_SOUNDS 1007

// The controls the template gives no identifier of their own (-1, as every
// control no code needs to address): the code finds the ones it retitles
// by their place in the template, 0 for the first, which is also their
// place among the dialog's child windows.
#define ITEM_DRIVER_GROUP 1
#define ITEM_MODE_GROUP 2
#define ITEM_SOUND_GROUP 7
// The credit lines from the top line down, which setup.ini can replace.
#define ITEM_CREDIT1 11
#define ITEM_CREDIT2 10
#define ITEM_CREDIT3 9
#define ITEM_CREDIT4 12

// The dialog's texts in a language other than English, which the template
// itself holds: each language has a string block of its own (16 strings),
// numbered from the language's first string, and each text has the same
// place in every block.
#define IDS_CAPTION 0
#define IDS_DRIVER_GROUP 1
#define IDS_MODE_GROUP 2
#define IDS_SOUND_GROUP 3
#define IDS_OK 4
#define IDS_CANCEL 5
#define IDS_ENABLE_SOUNDS 6
#define IDS_INFO_CAPTION 7
#define IDS_NOT_ALL_SELECTED 8
#define IDS_WRITE_FAILED 9
// The folder denied the player and their own copy could not be written
// either; a link, a folder or the like holds the own copy's place; OK
// wrote the folder's file but could not remove the own copy. The paths
// follow each of them. The folder denied the player, and no own copy can
// be made for it (a share, a drive's root): the folder's path follows.
#define IDS_NEITHER_PLACE 10
#define IDS_COPY_PLACE_TAKEN 11
#define IDS_COPY_STAYS 12
#define IDS_NO_COPY_PLACE 13
// The dialog font's face and character set (decimal) in that language.
#define IDS_FONT_FACE 14
#define IDS_FONT_CHARSET 15

#define IDS_GERMAN 16
#define IDS_FRENCH 32
#define IDS_ITALIAN 48
#define IDS_SPANISH 64
#define IDS_POLISH 80
#define IDS_RUSSIAN 96
#define IDS_JAPANESE 112
#define IDS_CHINESE_SIMPLIFIED 128
#define IDS_CHINESE_TRADITIONAL 144
#define IDS_KOREAN 160
#define IDS_PORTUGUESE_BRAZILIAN 176
#define IDS_TURKISH 192
#define IDS_UKRAINIAN 208

#ifndef IDC_STATIC
#define IDC_STATIC -1
#endif

#endif  // APP_RESOURCE_H_
