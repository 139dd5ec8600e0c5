// The logo drawn at the size of its frame. The template gives the picture
// control's frame in dialog units, which grow with the dialog's font at a
// higher DPI, while the bitmap resource has a fixed number of pixels; the
// platform's picture control shrinks itself to its bitmap, so without a
// bitmap of the frame's size the logo would stay small in a grown dialog.
#include <cstdint>
#include <cstring>

#include "app/dialog_template.h"
#include "app/resource.h"
#include "app/setup_state.h"
#include "platform/bmp_image.h"

namespace {

// The bitmap made for the frame, which the dialog owns until WM_DESTROY.
HGDIOBJ fittedLogo = nullptr;

bool IsPictureStyle(DWORD style) { return (style & SS_TYPEMASK) == SS_BITMAP; }

HWND FindLogo(HWND dialog) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (IsPictureStyle(static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE)))) return child;
  }
  return nullptr;
}

// The picture control's size in the dialog's template, in dialog units.
bool TemplateLogoSize(HINSTANCE instance, LONG* width, LONG* height) {
  HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(IDD_SETUP), RT_DIALOG);
  HGLOBAL loaded = found == nullptr ? nullptr : LoadResource(instance, found);
  const BYTE* bytes = loaded == nullptr ? nullptr : static_cast<const BYTE*>(LockResource(loaded));
  if (bytes == nullptr) return false;
  TemplateReader reader(bytes, SizeofResource(instance, found));
  WORD version = 0, signature = 0, items = 0;
  DWORD unused = 0, style = 0;
  if (!reader.Word(&version) || !reader.Word(&signature) || version != 1 || signature != 0xFFFF ||
      !reader.Dword(&unused) || !reader.Dword(&unused) || !reader.Dword(&style) ||
      !reader.Word(&items) || !reader.Skip(4 * sizeof(WORD)) || !reader.NameOrNumber() ||
      !reader.NameOrNumber() || !reader.Text()) {
    return false;
  }
  // Point size, weight, italic and character set, then the face name.
  if ((style & DS_SETFONT) != 0 && (!reader.Skip(2 * sizeof(WORD) + 2) || !reader.Text())) {
    return false;
  }
  for (WORD item = 0; item < items; ++item) {
    DWORD itemStyle = 0;
    WORD position[4] = {};
    if (!ReadTemplateItem(&reader, &itemStyle, position)) return false;
    if (IsPictureStyle(itemStyle)) {
      *width = static_cast<SHORT>(position[2]);
      *height = static_cast<SHORT>(position[3]);
      return true;
    }
  }
  return false;
}

// The frame in pixels: the template's dialog units mapped as the dialog
// manager maps them. Where the template cannot be read the control's own
// client rectangle stands for it (a platform whose picture controls keep the
// size they were made with).
bool LogoFrame(HWND dialog, HWND logo, HINSTANCE instance, LONG* width, LONG* height) {
  RECT frame = {};
  if (TemplateLogoSize(instance, &frame.right, &frame.bottom)) {
    if (!MapDialogRect(dialog, &frame)) return false;
  } else if (!GetClientRect(logo, &frame)) {
    return false;
  }
  *width = frame.right - frame.left;
  *height = frame.bottom - frame.top;
  return *width > 0 && *height > 0;
}

#ifdef _WIN32
// A 32-bit top-down DIB section of `width` x `height`; *bits its pixels.
HBITMAP MakeDibSection(HDC screen, LONG width, LONG height, void** bits) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return CreateDIBSection(screen, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

// The team's picture in a bitmap of the frame's size: scaled, up or down,
// to the largest size that keeps its proportions, smoothed (HALFTONE
// averages the source pixels each target pixel covers), centred on the
// dialog's face colour.
HANDLE MakeFittedPicture(const bmp::Image& picture, LONG width, LONG height) {
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return nullptr;
  void* sourceBits = nullptr;
  void* targetBits = nullptr;
  HBITMAP source = MakeDibSection(screen, picture.width, picture.height, &sourceBits);
  HBITMAP target = MakeDibSection(screen, width, height, &targetBits);
  HDC from = CreateCompatibleDC(screen);
  HDC to = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  const bool made = source != nullptr && target != nullptr && from != nullptr && to != nullptr;
  if (made) {
    auto* out = static_cast<uint32_t*>(sourceBits);
    for (const bmp::Rgb& pixel : picture.pixels) {
      *out++ = static_cast<uint32_t>(pixel.red) << 16 | static_cast<uint32_t>(pixel.green) << 8 | pixel.blue;
    }
    HGDIOBJ oldFrom = SelectObject(from, source);
    HGDIOBJ oldTo = SelectObject(to, target);
    RECT all = {0, 0, width, height};
    FillRect(to, &all, GetSysColorBrush(COLOR_BTNFACE));
    // Picture wider than the frame in proportion: the width fills it.
    LONG shownWidth = width, shownHeight = height;
    if (static_cast<int64_t>(picture.width) * height > static_cast<int64_t>(width) * picture.height) {
      shownHeight = static_cast<LONG>(static_cast<int64_t>(picture.height) * width / picture.width);
    } else {
      shownWidth = static_cast<LONG>(static_cast<int64_t>(picture.width) * height / picture.height);
    }
    if (shownWidth < 1) shownWidth = 1;
    if (shownHeight < 1) shownHeight = 1;
    SetStretchBltMode(to, HALFTONE);
    SetBrushOrgEx(to, 0, 0, nullptr);
    StretchBlt(to, (width - shownWidth) / 2, (height - shownHeight) / 2, shownWidth, shownHeight, from, 0, 0,
               picture.width, picture.height, SRCCOPY);
    GdiFlush();
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
  }
  if (from != nullptr) DeleteDC(from);
  if (to != nullptr) DeleteDC(to);
  if (source != nullptr) DeleteObject(source);
  if (!made && target != nullptr) {
    DeleteObject(target);
    target = nullptr;
  }
  return target;
}
#endif

}  // namespace

void FitLogoToFrame(HWND dialog, HINSTANCE instance, const bmp::Image* picture) {
  HWND logo = FindLogo(dialog);
  LONG width = 0, height = 0;
  if (logo == nullptr || !LogoFrame(dialog, logo, instance, &width, &height)) return;
  HANDLE fitted = nullptr;
#ifdef _WIN32
  if (picture != nullptr) fitted = MakeFittedPicture(*picture, width, height);
#else
  // The terminal draws the template's picture in characters; a team's
  // picture would be no clearer there.
  (void)picture;
#endif
  if (fitted == nullptr) {
    HGDIOBJ shown = reinterpret_cast<HGDIOBJ>(SendMessageA(logo, STM_GETIMAGE, IMAGE_BITMAP, 0));
    BITMAP size = {};
    if (shown != nullptr && GetObjectA(shown, sizeof(size), &size) == sizeof(size) &&
        size.bmWidth == width && size.bmHeight == height) {
      return;
    }
    // Loaded at the frame's size, the resource is scaled once, by the platform.
    fitted = LoadImageA(instance, MAKEINTRESOURCEA(IDB_LOGO), IMAGE_BITMAP, width, height,
                        LR_CREATEDIBSECTION);
  }
  if (fitted == nullptr) return;
  HGDIOBJ replaced = reinterpret_cast<HGDIOBJ>(
      SendMessageA(logo, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(fitted)));
  // The control loaded the template's bitmap itself and hands it back here;
  // it is ours to delete now.
  if (replaced != nullptr && replaced != fitted) DeleteObject(replaced);
  fittedLogo = fitted;
}

void ReleaseFittedLogo(HWND dialog) {
  if (fittedLogo == nullptr) return;
  if (HWND logo = FindLogo(dialog)) SendMessageA(logo, STM_SETIMAGE, IMAGE_BITMAP, 0);
  DeleteObject(fittedLogo);
  fittedLogo = nullptr;
}
