// Basic Win32 types, result codes and error numbers for the Linux build.
//
// Only what the system and its tests use is declared. Widths follow the
// Windows data model (LLP64): DWORD, LONG and HRESULT are 32 bits, handles
// and pointers are pointer-sized, so code that is right here is right on
// Windows as long as it takes sizes from the types.
#ifndef PLATFORM_LINUX_WIN32_TYPES_H_
#define PLATFORM_LINUX_WIN32_TYPES_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

// Calling conventions are meaningful only on 32-bit Windows; the macros stay
// in the shared sources so the i686 build gets them right.
#define WINAPI
#define CALLBACK
#define APIENTRY
#define STDMETHODCALLTYPE

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef int16_t SHORT;
typedef uint32_t ULONG;
typedef uint32_t UINT;
typedef int BOOL;
typedef char CHAR;
typedef int32_t HRESULT;
typedef size_t SIZE_T;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;

typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
// Wide characters are the host's own: 32 bits, so a path's characters are
// code points; the W calls take them as UTF-8 to POSIX.
typedef wchar_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef DWORD* LPDWORD;
typedef BYTE* LPBYTE;

typedef void* HANDLE;
// Distinct pointer types, as the real headers declare them, so a handle of
// one kind is never passed where another is expected.
#define D3DU_DECLARE_HANDLE(name) \
  struct name##__ {               \
    int unused;                   \
  };                              \
  typedef struct name##__* name
D3DU_DECLARE_HANDLE(HWND);
D3DU_DECLARE_HANDLE(HINSTANCE);
D3DU_DECLARE_HANDLE(HMONITOR);
D3DU_DECLARE_HANDLE(HBITMAP);
#undef D3DU_DECLARE_HANDLE
typedef HINSTANCE HMODULE;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define MAX_PATH 260

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
typedef GUID IID;
typedef GUID* LPGUID;
typedef const GUID* LPCGUID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const GUID& REFCLSID;

inline bool IsEqualGUID(REFGUID a, REFGUID b) {
  return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
#define IsEqualIID(a, b) IsEqualGUID((a), (b))

typedef struct _SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  };
  int64_t QuadPart;
};

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
typedef PALETTEENTRY* LPPALETTEENTRY;

// The reference-counted object base of every DirectX interface.
struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;

 protected:
  ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

// Result codes. The values are the platform's; code that stores or compares
// them relies on the exact numbers.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#define D3DU_HRESULT(v) static_cast<HRESULT>(static_cast<uint32_t>(v))
#define S_OK D3DU_HRESULT(0x00000000u)
#define S_FALSE D3DU_HRESULT(0x00000001u)
#define E_NOTIMPL D3DU_HRESULT(0x80004001u)
#define E_NOINTERFACE D3DU_HRESULT(0x80004002u)
#define E_POINTER D3DU_HRESULT(0x80004003u)
#define E_FAIL D3DU_HRESULT(0x80004005u)
#define E_OUTOFMEMORY D3DU_HRESULT(0x8007000Eu)
#define E_INVALIDARG D3DU_HRESULT(0x80070057u)

#define FACILITY_WIN32 7
// The platform's conversion of an error number into a result code: values
// that are already results (zero or negative) pass unchanged.
inline HRESULT HRESULT_FROM_WIN32(unsigned long x) {
  return static_cast<HRESULT>(x) <= 0
             ? static_cast<HRESULT>(x)
             : static_cast<HRESULT>((x & 0x0000FFFFu) | (FACILITY_WIN32 << 16) | 0x80000000u);
}

// Win32 error numbers reported by GetLastError.
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_WRITE_PROTECT 19L
#define ERROR_GEN_FAILURE 31L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_LOCK_VIOLATION 33L
#define ERROR_HANDLE_EOF 38L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_DISK_FULL 112L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_DIRECTORY 267L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_FILE_TOO_LARGE 223L
#define ERROR_INVALID_ADDRESS 487L
#define ERROR_FILE_INVALID 1006L
#define ERROR_MAPPED_ALIGNMENT_OR_RANGE 1132L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_NO_UNICODE_TRANSLATION 1113L

#endif  // PLATFORM_LINUX_WIN32_TYPES_H_
