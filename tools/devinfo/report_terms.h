// The printed forms of the layer's values that both renderings of a device
// report share.
#ifndef TOOLS_DEVINFO_REPORT_TERMS_H_
#define TOOLS_DEVINFO_REPORT_TERMS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "enum/d3dx.h"

namespace devinfo {

// "LEVEL_HW_RASTER", "D3DX_DEFAULT": the constant's name for a hardware
// level or a request value; empty for anything else.
std::string RequestName(DWORD value);

// "RESULT_BAD_HANDLE" for one of the layer's own result codes, empty for
// any other (a platform code is passed on unchanged by the layer).
std::string ResultName(HRESULT result);

// "0xC8770BC5 (RESULT_DEVICE_LIST_FAILED)": the code with the layer's name
// for it, when it has one.
std::string CodeText(HRESULT result);

// The text with each control character written as \xNN, so that a driver's
// text cannot move the cursor or change a terminal's state.
std::string Printable(const std::string& text);

// "0xC8770BBA": the code's 32 bits as eight upper-case hex digits.
std::string HexCode(uint32_t value);

// "{84E63DE0-46AA-11CF-816F-0000C020156E}", upper case.
std::string GuidText(const GUID& guid);

// "640x480x16": a mode's width, height and bits per pixel.
std::string ModeText(DWORD width, DWORD height, DWORD bitsPerPixel);

// The monitor handle as the number it carries; 0 for none.
uint64_t MonitorNumber(HMONITOR monitor);

// Lays `items` out as lines of at most `width` columns (an item longer than
// that stands on a line of its own), each line starting with `indent`
// spaces, items separated by `separator`; a line break drops the
// separator's trailing spaces. No newline after the last line.
std::string PackLines(const std::vector<std::string>& items, const std::string& separator,
                      size_t indent, size_t width);

}  // namespace devinfo

#endif  // TOOLS_DEVINFO_REPORT_TERMS_H_
