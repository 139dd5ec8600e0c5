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
// The credit lines from the top line down, which setup.ini can replace.
#define IDC_CREDIT1 1011
#define IDC_CREDIT2 1012
#define IDC_CREDIT3 1013
#define IDC_CREDIT4 1014

#ifndef IDC_STATIC
#define IDC_STATIC -1
#endif

#endif  // APP_RESOURCE_H_
