// The host's picture control and bitmap objects, held to the platform's
// answers: the control shows its template's bitmap, STM_SETIMAGE hands back
// the one it replaced, bitmaps have the size they were loaded at, and a
// window's rectangle is its template's mapped to cells.
#include <gtest/gtest.h>

#include "platform/dialog/resources.h"
#include "platform/dialog/window_system.h"

namespace {

constexpr int kPictureDialog = 920;
constexpr int kPicture = 921;
constexpr int kBitmap = 922;

// A 2x2 picture, 24 bits per pixel: file header, info header, two rows of
// six bytes padded to eight.
const unsigned char kTwoByTwo[] = {
    'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
    40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 255, 255, 255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0};

const dlghost::ControlTemplate kControls[] = {
    {nullptr, kBitmap, kPicture, "Static", WS_CHILD | WS_VISIBLE | SS_BITMAP, 0, 35, 165, 53, 49},
    {"Text", 0, -1, "Static", WS_CHILD | WS_VISIBLE | SS_CENTER, 0, 100, 165, 40, 10},
};
const dlghost::DialogTemplate kDialogs[] = {
    {kPictureDialog, WS_POPUP | WS_CAPTION, 0, 0, 0, 256, 255, "Picture", 8, "MS Sans Serif", kControls,
     sizeof(kControls) / sizeof(kControls[0])},
};
const dlghost::BitmapResource kBitmaps[] = {{kBitmap, kTwoByTwo, sizeof(kTwoByTwo)}};
const dlghost::ResourceSet kResources = {kDialogs, 1, kBitmaps, 1};
const dlghost::ResourceRegistration kRegistration(&kResources);

INT_PTR CALLBACK QuietDialogProc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

SIZE BitmapSize(HANDLE bitmap) {
  BITMAP described = {};
  if (GetObjectA(bitmap, sizeof(described), &described) != static_cast<int>(sizeof(described))) {
    return SIZE{-1, -1};
  }
  return SIZE{described.bmWidth, described.bmHeight};
}

}  // namespace

TEST(PictureControl, ShowsItsTemplatesBitmapAndHandsBackTheOneItReplaces) {
  dlghost::ResetWindowSystem();
  HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(kPictureDialog), nullptr, QuietDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  HWND picture = GetWindow(dialog, GW_CHILD);
  ASSERT_EQ(picture, GetDlgItem(dialog, kPicture));
  EXPECT_EQ(GetWindowLongA(picture, GWL_STYLE) & SS_TYPEMASK, SS_BITMAP);
  HWND text = GetWindow(picture, GW_HWNDNEXT);
  EXPECT_EQ(GetWindowLongA(text, GWL_STYLE) & SS_TYPEMASK, SS_CENTER);
  EXPECT_EQ(GetWindow(text, GW_HWNDNEXT), nullptr);

  // 53 x 49 dialog units: 13 cells across, 6 down.
  RECT frame = {};
  ASSERT_TRUE(GetClientRect(picture, &frame));
  EXPECT_EQ(frame.right, 13);
  EXPECT_EQ(frame.bottom, 6);

  HANDLE original = reinterpret_cast<HANDLE>(SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
  EXPECT_EQ(BitmapSize(original).cx, 2);
  EXPECT_EQ(BitmapSize(original).cy, 2);

  HANDLE fitted = LoadImageA(nullptr, MAKEINTRESOURCEA(kBitmap), IMAGE_BITMAP, 13, 6, LR_CREATEDIBSECTION);
  EXPECT_EQ(BitmapSize(fitted).cx, 13);
  EXPECT_EQ(BitmapSize(fitted).cy, 6);
  EXPECT_EQ(SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(fitted)),
            reinterpret_cast<LRESULT>(original));
  EXPECT_EQ(SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(fitted));
  // Its size is the template's whatever the bitmap's.
  ASSERT_TRUE(GetClientRect(picture, &frame));
  EXPECT_EQ(frame.right, 13);

  EXPECT_TRUE(DeleteObject(original));
  EXPECT_FALSE(DeleteObject(original)) << "deleted twice";
  EXPECT_EQ(GetObjectA(original, sizeof(BITMAP), nullptr), 0);
  EXPECT_EQ(LoadImageA(nullptr, MAKEINTRESOURCEA(kBitmap + 1), IMAGE_BITMAP, 0, 0, 0), nullptr);
  EXPECT_EQ(SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(fitted));
  EXPECT_TRUE(DeleteObject(fitted));
  DestroyWindow(dialog);
}
