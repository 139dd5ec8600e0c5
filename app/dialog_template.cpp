/*
 * Rebuilds an extended dialog template around another font face and character set. The header is
 * walked up to the font fields and each item is read through once before any output is made, and
 * the result is swapped into *out last, so a refusal leaves it alone.
 */
#include "app/dialog_template.h"

bool DialogTemplateWithFont(const BYTE* bytes, DWORD size, const WCHAR* face, BYTE charset,
                            std::vector<BYTE>* out) {
  size_t faceLength = 0;
  while (face[faceLength] != 0) {
    // Leaves room for the closing zero: 31 characters pass, 32 do not.
    if (++faceLength >= LF_FACESIZE) return false;
  }
  TemplateReader reader(bytes, size);
  WORD version = 0, signature = 0, items = 0, pointSize = 0, weight = 0;
  DWORD unused = 0, style = 0;
  if (!reader.Word(&version) || !reader.Word(&signature) || version != 1 || signature != 0xFFFF ||
      !reader.Dword(&unused) || !reader.Dword(&unused) || !reader.Dword(&style) ||
      !reader.Word(&items) || !reader.Skip(4 * sizeof(WORD)) || !reader.NameOrNumber() ||
      !reader.NameOrNumber() || !reader.Text() || (style & DS_SETFONT) == 0 ||
      !reader.Word(&pointSize) || !reader.Word(&weight) || !reader.Skip(1)) {
    return false;
  }
  const DWORD charsetAt = reader.At();
  if (!reader.Skip(1) || !reader.Text()) return false;
  const DWORD faceEnd = reader.At();
  // The items start at the next four-byte boundary, or the template ends;
  // each must be whole, for the dialog manager reads them all.
  DWORD itemsAt = faceEnd;
  if (items > 0) {
    if (!reader.AlignDword()) return false;
    itemsAt = reader.At();
  }
  for (WORD item = 0; item < items; ++item) {
    DWORD itemStyle = 0;
    WORD position[4] = {};
    if (!ReadTemplateItem(&reader, &itemStyle, position)) return false;
  }
  std::vector<BYTE> changed(bytes, bytes + charsetAt);
  changed.push_back(charset);
  // Runs through faceLength itself to write the closing zero, low byte first.
  for (size_t i = 0; i <= faceLength; ++i) {
    const WORD unit = static_cast<WORD>(face[i]);
    changed.push_back(static_cast<BYTE>(unit & 0xFF));
    changed.push_back(static_cast<BYTE>(unit >> 8));
  }
  while (items > 0 && changed.size() % 4 != 0) changed.push_back(0);
  // Both copies of the items start on a multiple of four, so the padding between them still fits.
  // With the face starting at byte 48, "Tahoma" ends at 62 and two zeros lead to 64.
  changed.insert(changed.end(), bytes + itemsAt, bytes + size);
  out->swap(changed);
  return true;
}
