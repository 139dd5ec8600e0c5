// The resources of a Linux program of ours: its dialog templates, bitmaps
// and string tables, as the resource script gives them. A source generated from the
// script at build time (rc_compile) defines them and registers them before
// the program's entry runs, as the platform would load them from the
// program's file.
#ifndef PLATFORM_DIALOG_RESOURCES_H_
#define PLATFORM_DIALOG_RESOURCES_H_

#include <cstddef>

#include "platform/platform.h"

namespace dlghost {

struct ControlTemplate {
  const char* text;    // null when the text is a resource number
  int textResourceId;  // the resource a picture control shows
  int id;
  const char* className;
  DWORD style;
  DWORD exStyle;
  int x, y, width, height;  // dialog units
};

struct DialogTemplate {
  int id;
  DWORD style;
  DWORD exStyle;
  int x, y, width, height;  // dialog units
  const char* caption;
  int fontPointSize;
  const char* fontName;
  const ControlTemplate* controls;
  size_t controlCount;
};

// A bitmap as its .bmp file holds it, headers included.
struct BitmapResource {
  int id;
  const unsigned char* bytes;
  size_t size;
};

// A string of the program's string tables, UTF-8.
struct StringResource {
  int id;
  const char* text;
};

struct ResourceSet {
  const DialogTemplate* dialogs;
  size_t dialogCount;
  const BitmapResource* bitmaps;
  size_t bitmapCount;
  const StringResource* strings = nullptr;
  size_t stringCount = 0;
};

// Makes a program's resources known; one set per program.
struct ResourceRegistration {
  explicit ResourceRegistration(const ResourceSet* resources);
};

const DialogTemplate* FindDialogTemplate(int id);
const BitmapResource* FindBitmap(int id);
const StringResource* FindString(int id);

}  // namespace dlghost

#endif  // PLATFORM_DIALOG_RESOURCES_H_
