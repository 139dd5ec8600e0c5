/*
 * Turns numbers, GUIDs and raw text into the strings that reports print. Names come from constant
 * tables searched by NameIn; a value without a row gives an empty string, and callers such as
 * CodeText test for that to fall back to the bare number. Hex codes and GUIDs have a fixed length
 * and are formatted into buffers of just that size. PackLines is the layout helper, joining
 * finished strings into indented lines of limited width. Nothing is kept between calls.
 */
#include "tools/devinfo/report_terms.h"

#include <cstdio>

namespace devinfo {

namespace {

// A template so that the DWORD and the HRESULT table can share one search.
template <class TValue>
struct Named {
  TValue value;
  const char* name;
};

constexpr Named<DWORD> kRequestNames[] = {
    {D3DX_DEFAULT, "D3DX_DEFAULT"},
    {LEVEL_HW_TRANSFORM_LIGHTING, "LEVEL_HW_TRANSFORM_LIGHTING"},
    {LEVEL_HW_RASTER, "LEVEL_HW_RASTER"},
    {LEVEL_SW_RGB, "LEVEL_SW_RGB"},
    {LEVEL_SW_REFERENCE, "LEVEL_SW_REFERENCE"},
    {LEVEL_NULL_DEVICE, "LEVEL_NULL_DEVICE"},
};

constexpr Named<HRESULT> kResultNames[] = {
    {RESULT_OK, "RESULT_OK"},
    {RESULT_OUT_OF_MEMORY, "RESULT_OUT_OF_MEMORY"},
    {RESULT_NULL_POINTER, "RESULT_NULL_POINTER"},
    {RESULT_BAD_HANDLE, "RESULT_BAD_HANDLE"},
    {RESULT_BAD_INDEX, "RESULT_BAD_INDEX"},
    {RESULT_DEVICE_LIST_FAILED, "RESULT_DEVICE_LIST_FAILED"},
    {RESULT_STARTUP_FAILED, "RESULT_STARTUP_FAILED"},
    {RESULT_NOT_INITIALIZED, "RESULT_NOT_INITIALIZED"},
    {RESULT_NO_DEPTH_FORMAT, "RESULT_NO_DEPTH_FORMAT"},
    {RESULT_BUSY, "RESULT_BUSY"},
    {RESULT_NO_HARDWARE_DEVICE, "RESULT_NO_HARDWARE_DEVICE"},
};

// The table's length is deduced from the array, so a new row needs no other change. The first row
// with the value wins.
template <class TValue, size_t kCount>
std::string NameIn(const Named<TValue> (&table)[kCount], TValue value) {
  for (const Named<TValue>& entry : table) {
    if (entry.value == value) return entry.name;
  }
  return "";
}

}  // namespace

std::string RequestName(DWORD value) { return NameIn(kRequestNames, value); }

std::string ResultName(HRESULT result) { return NameIn(kResultNames, result); }

std::string CodeText(HRESULT result) {
  const std::string name = ResultName(result);
  const std::string hex = HexCode(static_cast<uint32_t>(result));
  return name.empty() ? hex : hex + " (" + name + ")";
}

std::string Printable(const std::string& text) {
  std::string printable;
  for (const char c : text) {
    // Where char is signed, a byte such as 0xE9 is negative and would pass the test for being
    // below 0x20. As unsigned it is left as it is, and so are the bytes of UTF-8 text.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      // Four characters, such as \x1B, and the ending zero.
      char escaped[5];
      std::snprintf(escaped, sizeof(escaped), "\\x%02X", byte);
      printable += escaped;
    } else {
      printable += c;
    }
  }
  return printable;
}

std::string HexCode(uint32_t value) {
  // "0x", eight digits and the ending zero make 11.
  char text[11];
  std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(value));
  return text;
}

std::string GuidText(const GUID& guid) {
  // 32 digits, 4 hyphens and 2 braces make 38 characters, and the zero makes 39.
  char text[39];
  std::snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(guid.Data1), static_cast<unsigned>(guid.Data2),
                static_cast<unsigned>(guid.Data3), guid.Data4[0], guid.Data4[1], guid.Data4[2],
                guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  return text;
}

std::string ModeText(DWORD width, DWORD height, DWORD bitsPerPixel) {
  return std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(bitsPerPixel);
}

uint64_t MonitorNumber(HMONITOR monitor) { return reinterpret_cast<uintptr_t>(monitor); }

std::string PackLines(const std::vector<std::string>& items, const std::string& separator,
                      size_t indent, size_t width) {
  const std::string lineStart(indent, ' ');
  // What stays at the end of a broken line: "," for ", ", and nothing for a separator of spaces
  // alone.
  std::string breakSeparator = separator;
  while (!breakSeparator.empty() && breakSeparator.back() == ' ') breakSeparator.pop_back();
  // With no items this indent is the whole result, so a caller that wants other words for an empty
  // list must test for it first.
  std::string text = lineStart;
  size_t column = indent;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) {
      // Room for the separator a further break would leave after this item.
      const size_t after = i + 1 < items.size() ? breakSeparator.size() : 0;
      // With width 80, separator ", " and column 70, an item of 7 characters that is not the last
      // needs 70 + 2 + 7 + 1 = 80 and stays; one of 8 goes to the next line.
      if (column + separator.size() + items[i].size() + after > width) {
        text += breakSeparator + "\n" + lineStart;
        column = indent;
      } else {
        text += separator;
        column += separator.size();
      }
    }
    text += items[i];
    column += items[i].size();
  }
  return text;
}

}  // namespace devinfo
