// Machine files are written by hand, so every fault is reported with the
// place it sits at (a JSON pointer) rather than silently defaulted: a
// misspelt member or format name would otherwise give a machine that quietly
// differs from the one its author meant.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/pixel_formats.h"
#include "platform/dialog/excerpt.h"
#include "platform/sim/machine.h"

namespace sim {
namespace {

using nlohmann::json;

// Raised inside the reader, caught once in ParseMachine.
struct Fault {
  std::string at;
  std::string what;
};

[[noreturn]] void Fail(const std::string& at, std::string what) {
  throw Fault{at, std::move(what)};
}

// Text of the file quoted in a message, which may be huge or hold any bytes.
std::string Quoted(const std::string& text) { return "\"" + dlghost::Excerpt(text) + "\""; }

// JSON pointer escaping of one reference token, shown as an excerpt.
std::string Token(const std::string& key) {
  std::string out;
  for (char c : key) {
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else {
      out += c;
    }
  }
  return dlghost::Excerpt(out);
}

std::string Child(const std::string& at, const std::string& key) { return at + "/" + Token(key); }
std::string Child(const std::string& at, size_t index) { return at + "/" + std::to_string(index); }

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

[[noreturn]] void WrongType(const json& value, const std::string& at, const char* expected) {
  Fail(at, std::string("expected ") + expected + ", found " + value.type_name());
}

// Refuses anything but an object whose members are all in `known`.
void CheckObject(const json& value, const std::string& at,
                 std::initializer_list<const char*> known) {
  if (!value.is_object()) WrongType(value, at, "an object");
  for (auto it = value.begin(); it != value.end(); ++it) {
    bool found = false;
    for (const char* name : known) found = found || it.key() == name;
    if (found) continue;
    std::string list;
    for (const char* name : known) list += std::string(list.empty() ? "" : ", ") + name;
    Fail(Child(at, it.key()), "unknown member " + Quoted(it.key()) + " (known: " + list + ")");
  }
}

const json* Member(const json& object, const char* name) {
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

const json& Required(const json& object, const std::string& at, const char* name) {
  const json* member = Member(object, name);
  if (member == nullptr) Fail(at, std::string("missing required member ") + Quoted(name));
  return *member;
}

std::string TooMany(size_t count, const char* noun, size_t limit, const char* holder) {
  return std::to_string(count) + " " + noun + ", more than the " + std::to_string(limit) + " " +
         holder + " may list";
}

const json& Array(const json& value, const std::string& at) {
  if (!value.is_array()) WrongType(value, at, "an array");
  return value;
}

// Reads every element of an array with `read(element, place)`; more than
// `limit` elements of what `noun` names are refused.
template <class Read>
auto List(const json& value, const std::string& at, Read read,
          size_t limit = std::numeric_limits<size_t>::max(), const char* noun = "",
          const char* holder = "") {
  std::vector<decltype(read(value, at))> items;
  const json& array = Array(value, at);
  if (array.size() > limit) Fail(at, TooMany(array.size(), noun, limit, holder));
  items.reserve(array.size());
  for (size_t i = 0; i < array.size(); ++i) items.push_back(read(array[i], Child(at, i)));
  return items;
}

std::string Text(const json& value, const std::string& at) {
  if (!value.is_string()) WrongType(value, at, "a string");
  return value.get<std::string>();
}

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

uint32_t HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0');
  return static_cast<uint32_t>(std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
}

bool HasHexPrefix(const std::string& text) {
  return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

uint32_t HexText(const std::string& text, const std::string& at) {
  const size_t digits = text.size() - 2;
  bool ok = HasHexPrefix(text) && digits >= 1 && digits <= 8;
  uint32_t value = 0;
  for (size_t i = 2; ok && i < text.size(); ++i) {
    ok = IsHexDigit(text[i]);
    value = value << 4 | HexDigitValue(text[i]);
  }
  if (!ok) Fail(at, Quoted(text) + " is not a hex number of 1 to 8 digits like \"0x88760091\"");
  return value;
}

constexpr const char* kNumber = "a number or a hex string";
constexpr const char* kTooLarge = " is too large for a 32-bit field";

// A 32-bit word: an unsigned JSON number or a hex string.
uint32_t Word(const json& value, const std::string& at) {
  if (value.is_string()) return HexText(value.get<std::string>(), at);
  if (value.is_number_unsigned()) {
    const uint64_t number = value.get<uint64_t>();
    if (number > std::numeric_limits<uint32_t>::max()) Fail(at, std::to_string(number) + kTooLarge);
    return static_cast<uint32_t>(number);
  }
  if (value.is_number_integer()) {
    const int64_t number = value.get<int64_t>();
    // "-0" is read as a signed zero, which is no less a zero.
    if (number == 0) return 0;
    Fail(at, std::to_string(number) + " is negative; expected 0 to 4294967295");
  }
  if (value.is_number_float()) {
    // Integers beyond 64 bits are read as floating point too.
    const double number = value.get<double>();
    if (number >= 4294967296.0) Fail(at, value.dump() + kTooLarge);
    if (number <= -1.0) Fail(at, value.dump() + " is negative; expected 0 to 4294967295");
    Fail(at, value.dump() + " is not written as a whole number");
  }
  WrongType(value, at, kNumber);
}

// A result code: a word, or a negative decimal as results print signed.
HRESULT Result(const json& value, const std::string& at) {
  constexpr const char* kTooNegative = " is too far below zero for a 32-bit field";
  if (value.is_number_integer() && !value.is_number_unsigned()) {
    const int64_t number = value.get<int64_t>();
    if (number < std::numeric_limits<int32_t>::min()) {
      Fail(at, std::to_string(number) + kTooNegative);
    }
    return static_cast<HRESULT>(number);
  }
  if (value.is_number_float() && value.get<double>() < 0) {
    if (value.get<double>() <= -2147483649.0) Fail(at, value.dump() + kTooNegative);
    Fail(at, value.dump() + " is not written as a whole number");
  }
  return static_cast<HRESULT>(Word(value, at));
}

uint32_t WordInRange(const json& value, const std::string& at, uint32_t low, uint32_t high) {
  const uint32_t word = Word(value, at);
  if (word < low || word > high) {
    Fail(at, std::to_string(word) + " is outside " + std::to_string(low) + " to " +
                 std::to_string(high));
  }
  return word;
}

GUID Guid(const json& value, const std::string& at) {
  if (!value.is_string()) WrongType(value, at, "a GUID string");
  const std::string text = value.get<std::string>();
  // {8-4-4-4-12}: braces and dashes at fixed places, hex digits elsewhere.
  bool ok = text.size() == 38 && text.front() == '{' && text.back() == '}';
  for (size_t i = 1; ok && i + 1 < text.size(); ++i) {
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    ok = dash ? text[i] == '-' : IsHexDigit(text[i]);
  }
  if (!ok) {
    Fail(at, Quoted(text) + " is not a GUID like \"{8767DF22-BACC-11D1-8969-00A0C90629A8}\"");
  }
  auto field = [&text](size_t from, size_t length) {
    uint32_t value = 0;
    for (size_t i = from; i < from + length; ++i) value = value << 4 | HexDigitValue(text[i]);
    return value;
  };
  GUID guid{};
  guid.Data1 = field(1, 8);
  guid.Data2 = static_cast<WORD>(field(10, 4));
  guid.Data3 = static_cast<WORD>(field(15, 4));
  guid.Data4[0] = static_cast<BYTE>(field(20, 2));
  guid.Data4[1] = static_cast<BYTE>(field(22, 2));
  for (size_t i = 0; i < 6; ++i) guid.Data4[2 + i] = static_cast<BYTE>(field(25 + 2 * i, 2));
  return guid;
}

std::optional<GUID> OptionalGuid(const json& value, const std::string& at) {
  if (value.is_null()) return std::nullopt;
  return Guid(value, at);
}

// Word 2 of a pixel format is the FourCC, which reads best as its letters.
constexpr size_t kFourCCWord = 2;

DDPIXELFORMAT PixelFormat(const json& value, const std::string& at) {
  if (value.is_string()) {
    const std::string name = value.get<std::string>();
    const NamedPixelFormat* known = FindKnownPixelFormat(name.c_str());
    if (known == nullptr) Fail(at, "unknown format name " + Quoted(name));
    return known->format;
  }
  if (!value.is_array()) WrongType(value, at, "a format name or an array of 8 words");
  if (value.size() != 8) {
    Fail(at, "a pixel format has 8 words, found " + std::to_string(value.size()));
  }
  uint32_t words[8];
  for (size_t i = 0; i < 8; ++i) {
    const json& word = value[i];
    if (i == kFourCCWord && word.is_string() && !HasHexPrefix(word.get<std::string>())) {
      const std::string code = word.get<std::string>();
      if (code.size() != 4) Fail(Child(at, i), Quoted(code) + " is not a 4-character FourCC");
      words[i] = MAKEFOURCC(code[0], code[1], code[2], code[3]);
    } else {
      words[i] = Word(word, Child(at, i));
    }
  }
  DDPIXELFORMAT format;
  static_assert(sizeof format == sizeof words, "a pixel format is 8 words");
  std::memcpy(&format, words, sizeof format);
  return format;
}

// A capability block given as words by byte offset; `first` and `last` are
// the offsets a file may set.
template <size_t N>
void Words(const json& value, const std::string& at, size_t first, size_t last,
           std::array<uint32_t, N>* words) {
  if (!value.is_object()) WrongType(value, at, "an object of words by byte offset");
  for (auto it = value.begin(); it != value.end(); ++it) {
    const std::string& key = it.key();
    const std::string place = Child(at, key);
    bool digits = !key.empty() && key.size() <= 4;
    for (char c : key) digits = digits && c >= '0' && c <= '9';
    if (!digits) Fail(place, Quoted(key) + " is not a byte offset");
    const size_t offset = std::stoul(key);
    if (offset % 4 != 0) Fail(place, "byte offset " + key + " is not a multiple of 4");
    if (offset < first || offset > last) {
      Fail(place, "byte offset " + key + " is outside " + std::to_string(first) + " to " +
                      std::to_string(last));
    }
    (*words)[offset / 4] = Word(it.value(), place);
  }
}

void Failures(const json& value, const std::string& at, bool (*mayFail)(Operation),
              FailureTable* table) {
  if (!value.is_object()) WrongType(value, at, "an object of results by operation");
  for (auto it = value.begin(); it != value.end(); ++it) {
    const std::string place = Child(at, it.key());
    const std::optional<Operation> operation = OperationByName(it.key());
    if (!operation || !mayFail(*operation)) {
      std::string list;
      for (size_t i = 0; i < kOperationCount; ++i) {
        const Operation candidate = static_cast<Operation>(i);
        if (mayFail(candidate)) {
          list += std::string(list.empty() ? "" : ", ") + OperationName(candidate);
        }
      }
      Fail(place, "unknown operation " + Quoted(it.key()) + " (known here: " + list + ")");
    }
    const HRESULT result = Result(it.value(), place);
    // A "failure" that succeeded would hand the caller no object.
    if (SUCCEEDED(result)) {
      Fail(place, Hex(static_cast<uint32_t>(result)) + " is not a failure result");
    }
    (*table)[static_cast<size_t>(*operation)] = result;
  }
}

GUID DeviceType(const json& value, const std::string& at) {
  if (!value.is_string()) WrongType(value, at, "a device type");
  const std::string text = value.get<std::string>();
  if (text == "HAL") return IID_IDirect3DHALDevice;
  if (text == "TNLHAL") return IID_IDirect3DTnLHalDevice;
  if (text == "RGB") return IID_IDirect3DRGBDevice;
  if (text == "REF") return IID_IDirect3DRefDevice;
  if (text == "NULL") return IID_IDirect3DNullDevice;
  if (!text.empty() && text.front() == '{') return Guid(value, at);
  Fail(at,
       "unknown device type " + Quoted(text) + " (HAL, TNLHAL, RGB, REF, NULL or a GUID string)");
}

// The name Direct3D gives each device type beside its description.
std::string DefaultDeviceName(REFGUID type) {
  if (IsEqualGUID(type, IID_IDirect3DHALDevice)) return "Direct3D HAL";
  if (IsEqualGUID(type, IID_IDirect3DTnLHalDevice)) return "Direct3D T&L HAL";
  if (IsEqualGUID(type, IID_IDirect3DRGBDevice)) return "RGB Emulation";
  if (IsEqualGUID(type, IID_IDirect3DRefDevice)) return "Reference Rasterizer";
  if (IsEqualGUID(type, IID_IDirect3DNullDevice)) return "Null device";
  return "Direct3D device";
}

constexpr uint32_t kMaxModeSide = 16384;

DisplayMode Mode(const json& value, const std::string& at) {
  CheckObject(value, at, {"width", "height", "bpp", "rates"});
  DisplayMode mode;
  mode.width = WordInRange(Required(value, at, "width"), Child(at, "width"), 1, kMaxModeSide);
  mode.height = WordInRange(Required(value, at, "height"), Child(at, "height"), 1, kMaxModeSide);
  const std::string bppAt = Child(at, "bpp");
  mode.bpp = Word(Required(value, at, "bpp"), bppAt);
  if (mode.bpp != 4 && mode.bpp != 8 && mode.bpp != 16 && mode.bpp != 24 && mode.bpp != 32) {
    Fail(bppAt, std::to_string(mode.bpp) + " is not a colour depth (4, 8, 16, 24 or 32)");
  }
  if (const json* rates = Member(value, "rates"))
    mode.rates = List(*rates, Child(at, "rates"), Word);
  return mode;
}

D3dDeviceEntry D3dDevice(const json& value, const std::string& at) {
  CheckObject(value, at, {"type", "description", "name"});
  D3dDeviceEntry device;
  device.type = DeviceType(Required(value, at, "type"), Child(at, "type"));
  if (const json* text = Member(value, "description")) {
    device.description = Text(*text, Child(at, "description"));
  }
  const json* name = Member(value, "name");
  device.name = name ? Text(*name, Child(at, "name")) : DefaultDeviceName(device.type);
  return device;
}

Driver ReadDriver(const json& value, const std::string& at) {
  CheckObject(value, at,
              {"guid", "description", "name", "monitor", "deviceIdentifier", "modes", "d3dDevices",
               "failures"});
  Driver driver;
  if (const json* m = Member(value, "guid")) driver.guid = OptionalGuid(*m, Child(at, "guid"));
  if (const json* m = Member(value, "description")) {
    driver.description = Text(*m, Child(at, "description"));
  }
  if (const json* m = Member(value, "name")) driver.name = Text(*m, Child(at, "name"));
  if (const json* m = Member(value, "monitor")) driver.monitor = Word(*m, Child(at, "monitor"));
  if (const json* m = Member(value, "deviceIdentifier")) {
    driver.deviceIdentifier = Guid(*m, Child(at, "deviceIdentifier"));
  }
  if (const json* m = Member(value, "modes")) {
    const std::string modesAt = Child(at, "modes");
    driver.modes = List(*m, modesAt, Mode, kMaxModesPerDriver, "modes", "a driver");
    size_t reports = 0;
    for (const DisplayMode& mode : driver.modes) reports += std::max<size_t>(mode.rates.size(), 1);
    if (reports > kMaxModeReportsPerDriver) {
      Fail(modesAt, TooMany(reports, "(mode, refresh rate) reports", kMaxModeReportsPerDriver,
                            "a driver"));
    }
  }
  if (const json* m = Member(value, "d3dDevices")) {
    driver.d3dDevices = List(*m, Child(at, "d3dDevices"), D3dDevice);
  }
  if (const json* m = Member(value, "failures")) {
    Failures(*m, Child(at, "failures"), DriverMayFail, &driver.failures);
  }
  return driver;
}

// Byte offsets a file may give: dwSize of DDCAPS is the caller's, so the
// emulation block starts at 4; D3DDEVICEDESC7 has no size field.
constexpr size_t kFirstHelCapsOffset = 4;
constexpr size_t kLastHelCapsOffset = sizeof(DDCAPS) - 4;
constexpr size_t kLastDeviceCapsOffset = sizeof(D3DDEVICEDESC7) - 4;

Rasterizer ReadRasterizer(const json& value, const std::string& at) {
  CheckObject(value, at, {"createDevice", "caps", "zFormats", "textureFormats", "renderTargets"});
  Rasterizer rasterizer;
  if (const json* m = Member(value, "createDevice")) {
    rasterizer.createDevice = Result(*m, Child(at, "createDevice"));
  }
  if (const json* m = Member(value, "caps")) {
    Words(*m, Child(at, "caps"), 0, kLastDeviceCapsOffset, &rasterizer.caps);
  }
  if (const json* m = Member(value, "zFormats")) {
    rasterizer.zFormats = List(*m, Child(at, "zFormats"), PixelFormat);
  }
  if (const json* m = Member(value, "textureFormats")) {
    rasterizer.textureFormats = List(*m, Child(at, "textureFormats"), PixelFormat);
  }
  if (const json* m = Member(value, "renderTargets")) {
    rasterizer.renderTargets = List(*m, Child(at, "renderTargets"), PixelFormat);
  }
  return rasterizer;
}

Software ReadSoftware(const json& value, const std::string& at) {
  CheckObject(value, at, {"helCaps", "failures", "rasterizers"});
  Software software;
  if (const json* m = Member(value, "helCaps")) {
    Words(*m, Child(at, "helCaps"), kFirstHelCapsOffset, kLastHelCapsOffset, &software.helCaps);
  }
  if (const json* m = Member(value, "failures")) {
    Failures(*m, Child(at, "failures"), SoftwareMayFail, &software.failures);
  }
  if (const json* m = Member(value, "rasterizers")) {
    const std::string rasterizersAt = Child(at, "rasterizers");
    CheckObject(*m, rasterizersAt, {"RGB", "REF", "NULL"});
    const std::pair<const char*, RasterizerKind> kinds[] = {{"RGB", RasterizerKind::kRgb},
                                                            {"REF", RasterizerKind::kRef},
                                                            {"NULL", RasterizerKind::kNull}};
    for (const auto& [name, kind] : kinds) {
      if (const json* r = Member(*m, name)) {
        software.rasterizers[static_cast<size_t>(kind)] =
            ReadRasterizer(*r, Child(rasterizersAt, name));
      }
    }
  }
  return software;
}

SoundDevice ReadSoundDevice(const json& value, const std::string& at) {
  CheckObject(value, at, {"guid", "description", "module"});
  SoundDevice device;
  if (const json* m = Member(value, "guid")) device.guid = OptionalGuid(*m, Child(at, "guid"));
  if (const json* m = Member(value, "description")) {
    device.description = Text(*m, Child(at, "description"));
  }
  if (const json* m = Member(value, "module")) device.module = Text(*m, Child(at, "module"));
  return device;
}

Machine ReadMachine(const json& root) {
  const std::string top;
  CheckObject(root, top, {"directDraw", "software", "directSound"});
  Machine machine;
  const std::string ddAt = "/directDraw";
  const json& directDraw = Required(root, top, "directDraw");
  CheckObject(directDraw, ddAt, {"enumerateResult", "drivers", "desktop"});
  if (const json* m = Member(directDraw, "enumerateResult")) {
    machine.directDrawEnumerateResult = Result(*m, Child(ddAt, "enumerateResult"));
  }
  if (const json* m = Member(directDraw, "desktop")) {
    const std::string at = Child(ddAt, "desktop");
    CheckObject(*m, at, {"width", "height"});
    machine.desktopWidth = WordInRange(Required(*m, at, "width"), Child(at, "width"), 1, kMaxModeSide);
    machine.desktopHeight = WordInRange(Required(*m, at, "height"), Child(at, "height"), 1, kMaxModeSide);
  }
  machine.drivers = List(Required(directDraw, ddAt, "drivers"), Child(ddAt, "drivers"), ReadDriver,
                         kMaxDrivers, "drivers", "a machine");
  if (const json* m = Member(root, "software")) machine.software = ReadSoftware(*m, "/software");
  if (const json* m = Member(root, "directSound")) {
    const std::string dsAt = "/directSound";
    CheckObject(*m, dsAt, {"enumerateResult", "devices"});
    if (const json* r = Member(*m, "enumerateResult")) {
      machine.directSoundEnumerateResult = Result(*r, Child(dsAt, "enumerateResult"));
    }
    if (const json* d = Member(*m, "devices")) {
      machine.soundDevices = List(*d, Child(dsAt, "devices"), ReadSoundDevice);
    }
  }
  return machine;
}

// Machine files are a few levels deep; far deeper nesting is damage, and
// refusing it bounds the memory a hostile file can make the reader spend.
constexpr size_t kMaxDepth = 64;
// The parser's own wording of a fault, should it not quote its token.
constexpr size_t kMaxParseErrorBytes = 200;

// Builds the document from the parser's events. The parser alone would keep
// the last of two equal member names; a file that names a member twice is
// refused instead, since one of the two was surely meant. Each event costs
// the same whatever came before it, so reading is linear in the file.
class DocumentBuilder {
 public:
  bool null() { return Put(json(nullptr)); }
  bool boolean(bool value) { return Put(json(value)); }
  bool number_integer(json::number_integer_t value) { return Put(json(value)); }
  bool number_unsigned(json::number_unsigned_t value) { return Put(json(value)); }
  bool number_float(json::number_float_t value, const json::string_t& /*text*/) {
    return Put(json(value));
  }
  bool string(json::string_t& value) { return Put(json(std::move(value))); }
  bool binary(json::binary_t& /*value*/) {
    fault_ = Fault{Pointer(), "binary values are not JSON"};
    return false;
  }

  bool start_object(std::size_t /*elements*/) { return Open(json::object(), false); }
  bool start_array(std::size_t /*elements*/) { return Open(json::array(), true); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  bool key(json::string_t& name) {
    Frame& frame = frames_.back();
    frame.key = name;
    if (frame.value->contains(name)) {
      fault_ = Fault{Pointer(), "member " + Quoted(name) + " appears twice"};
      return false;
    }
    frame.member = &(*frame.value)[name];
    return true;
  }

  bool parse_error(std::size_t /*position*/, const std::string& token,
                   const nlohmann::detail::exception& e) {
    // A number beyond what a double holds is well-formed JSON, and no field
    // takes it: said where it is, as any number too large is.
    constexpr int kNumberOverflow = 406;
    if (e.id == kNumberOverflow) {
      fault_ = Fault{Pointer(), dlghost::Excerpt(token) + kTooLarge};
      return false;
    }
    // The library's text leads with its own tag, "[json.exception...] ",
    // and quotes the token it stopped at in full; the token may be a
    // megabyte string, and what went wrong is at its end.
    std::string what = e.what();
    const size_t tagEnd = what.find("] ");
    if (tagEnd != std::string::npos) what.erase(0, tagEnd + 2);
    const std::string quotedToken = "'" + token + "'";
    const size_t at = what.rfind(quotedToken);
    if (at != std::string::npos) {
      what.replace(at, quotedToken.size(), "'" + dlghost::ExcerptTail(token) + "'");
    } else {
      what = dlghost::Excerpt(what, kMaxParseErrorBytes);
    }
    fault_ = Fault{"", "malformed JSON: " + what};
    return false;
  }

  json& document() { return document_; }
  const std::optional<Fault>& fault() const { return fault_; }

 private:
  struct Frame {
    json* value;
    bool array;
    std::string key;  // objects: the member being read
    json* member;     // objects: where its value goes
  };

  // Places a value where the document stands; returns where it went.
  json* Place(json value) {
    if (frames_.empty()) {
      document_ = std::move(value);
      return &document_;
    }
    Frame& frame = frames_.back();
    if (frame.array) {
      frame.value->push_back(std::move(value));
      return &frame.value->back();
    }
    *frame.member = std::move(value);
    return frame.member;
  }

  bool Put(json value) {
    Place(std::move(value));
    return true;
  }

  bool Open(json empty, bool array) {
    if (frames_.size() >= kMaxDepth) {
      fault_ = Fault{Pointer(), "nested deeper than " + std::to_string(kMaxDepth) + " levels"};
      return false;
    }
    // Elements of an open array are only added once this one has closed,
    // so the place stays valid while it is open.
    json* value = Place(std::move(empty));
    frames_.push_back(Frame{value, array, {}, nullptr});
    return true;
  }

  bool Close() {
    frames_.pop_back();
    return true;
  }

  // Where the value being read sits: in the innermost array the element
  // after the last, in every outer one the last (the open one).
  std::string Pointer() const {
    std::string at;
    for (size_t i = 0; i < frames_.size(); ++i) {
      const Frame& frame = frames_[i];
      const bool open = i + 1 < frames_.size();
      at = frame.array ? Child(at, frame.value->size() - (open ? 1 : 0)) : Child(at, frame.key);
    }
    return at;
  }

  json document_;
  std::vector<Frame> frames_;
  std::optional<Fault> fault_;
};

std::string Place(const std::string& at) { return at.empty() ? "(top)" : at; }

}  // namespace

bool ParseMachine(const std::string& text, const std::string& sourceName, Machine* machine,
                  std::string* error) {
  std::string message;
  try {
    DocumentBuilder builder;
    if (!json::sax_parse(text, &builder)) {
      if (builder.fault()) throw *builder.fault();
      Fail("", "malformed JSON");
    }
    const json& root = builder.document();
    *machine = ReadMachine(root);
    return true;
  } catch (const Fault& fault) {
    message = sourceName + ": " + Place(fault.at) + ": " + fault.what;
  } catch (const std::bad_alloc&) {
    message = sourceName + ": out of memory while reading the machine";
  } catch (const std::exception& e) {
    message = sourceName + ": " + e.what();
  }
  if (error != nullptr) *error = message;
  return false;
}

}  // namespace sim
