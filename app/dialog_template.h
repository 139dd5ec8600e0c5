// Extended dialog templates (DLGTEMPLATEEX, the form our resource script
// makes), read and changed within their bounds.
#ifndef APP_DIALOG_TEMPLATE_H_
#define APP_DIALOG_TEMPLATE_H_

#include <cstring>
#include <vector>

#include "platform/platform.h"

// Reads an extended dialog template (the form our resource script makes)
// within `size` bytes; every read is checked against the end, so a damaged
// resource yields false rather than a read past it.
class TemplateReader {
 public:
  TemplateReader(const BYTE* bytes, DWORD size) : bytes_(bytes), size_(size) {}

  bool Word(WORD* value) { return Copy(value, sizeof(*value)); }
  bool Dword(DWORD* value) { return Copy(value, sizeof(*value)); }
  bool Skip(DWORD count) {
    if (count > size_ - at_) return false;
    at_ += count;
    return true;
  }
  bool AlignDword() { return Skip((4 - at_ % 4) % 4); }
  DWORD At() const { return at_; }
  // A name or number field: none (0), a number (0xFFFF then the number) or a
  // text ending in a zero character.
  bool NameOrNumber() {
    WORD first = 0;
    if (!Word(&first)) return false;
    if (first == 0) return true;
    if (first == 0xFFFF) return Skip(sizeof(WORD));
    return Text();
  }
  bool Text() {
    for (WORD character = 1; character != 0;) {
      if (!Word(&character)) return false;
    }
    return true;
  }

 private:
  bool Copy(void* value, DWORD count) {
    if (count > size_ - at_) return false;
    std::memcpy(value, bytes_ + at_, count);
    at_ += count;
    return true;
  }

  const BYTE* bytes_;
  DWORD size_;
  DWORD at_ = 0;
};

// Reads one item (DLGITEMTEMPLATEEX) from its four-byte boundary: its style
// and its x, y, width and height in dialog units.
inline bool ReadTemplateItem(TemplateReader* reader, DWORD* style, WORD position[4]) {
  DWORD unused = 0;
  WORD extra = 0;
  return reader->AlignDword() && reader->Dword(&unused) && reader->Dword(&unused) &&
         reader->Dword(style) && reader->Word(&position[0]) && reader->Word(&position[1]) &&
         reader->Word(&position[2]) && reader->Word(&position[3]) && reader->Dword(&unused) &&
         reader->NameOrNumber() && reader->NameOrNumber() && reader->Word(&extra) && reader->Skip(extra);
}

// A copy of the template [bytes, bytes + size) into *out with the dialog's
// font's face and character set replaced (point size and weight kept), so
// the dialog is laid out in that font as the dialog manager lays out any.
// False, *out untouched, for a template that is damaged, not extended or
// names no font, or a face of LF_FACESIZE characters or more.
bool DialogTemplateWithFont(const BYTE* bytes, DWORD size, const WCHAR* face, BYTE charset,
                            std::vector<BYTE>* out);

#endif  // APP_DIALOG_TEMPLATE_H_
