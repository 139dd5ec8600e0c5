// The Setup dialog: a hardware display driver, one of its allowed modes and a
// sound device (or none). OK writes setup.cfg and closes; Cancel and the
// close box close without writing.
#include <cstdio>
#include <cstring>

#include "app/branding.h"
#include "app/dialog_texts.h"
#include "app/resource.h"
#include "app/setup_state.h"
#include "enum/setup_names.h"
#ifndef _WIN32
#include "platform/dialog/windows_1252.h"
#endif

namespace {

// Posted to the dialog when a driver was chosen: the list sets its field's
// text only after it has told the dialog of the choice.
constexpr UINT kShowDriverFromStart = WM_APP + 1;

// Tells the player that the choice was not saved, naming where it was to go.
void ShowWriteFailure(HWND dialog, const SetupWriteReport& report) {
  if (report.outcome == SetupWriteOutcome::kFailed) {
    ShowInfoMessage(dialog, IDS_WRITE_FAILED);
    return;
  }
  if (report.outcome == SetupWriteOutcome::kNoCopyPlace) {
    ShowInfoMessage(dialog, IDS_NO_COPY_PLACE, report.folderFile);
    return;
  }
  const UINT text =
      report.outcome == SetupWriteOutcome::kCopyPlaceTaken ? IDS_COPY_PLACE_TAKEN : IDS_NEITHER_PLACE;
  ShowInfoMessage(dialog, text, report.folderFile, report.playerCopy);
}

LRESULT SendItem(HWND dialog, int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendDlgItemMessageA(dialog, id, message, wParam, lParam);
}

void AppendEntry(HWND dialog, int id, const char* text) {
  SendItem(dialog, id, CB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
}

// Two driver names often differ only at their end, past the field's edge:
// the open list is made as wide as its longest entry so that each can be
// read whole. The field itself keeps the template's width.
void WidenDroppedList(HWND dialog, int id) {
  HWND list = GetDlgItem(dialog, id);
  HDC context = GetDC(list);
  if (context == nullptr) return;
  HGDIOBJ previousFont =
      SelectObject(context, reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0)));
  LONG widest = 0;
  const LRESULT count = SendMessageA(list, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    char text[kTextSize];
    const LRESULT length = SendMessageA(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    if (length < 0 || length >= static_cast<LRESULT>(sizeof(text))) continue;
    SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    SIZE extent = {};
    if (GetTextExtentPoint32A(context, text, static_cast<int>(length), &extent) && extent.cx > widest) {
      widest = extent.cx;
    }
  }
  SelectObject(context, previousFont);
  ReleaseDC(list, context);
  // Room for the list's scroll bar and the margins beside each entry.
  const LONG margins = GetSystemMetrics(SM_CXVSCROLL) + 4 * GetSystemMetrics(SM_CXEDGE);
  SendMessageA(list, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(widest + margins), 0);
}

// Lists the hardware devices (hardware rasterisation, or hardware transform
// and lighting); each entry carries its device handle.
void FillDriverList(HWND dialog) {
  D3DXInitialize();
  deviceCount = D3DXQueryDeviceCount();
  for (DWORD i = 0; i < deviceCount && i < static_cast<DWORD>(kMaxDescribedDevices); ++i) {
    D3DXGetDeviceDescription(i, &deviceDescriptions[i]);
    if (SetupDeviceOffer(i, deviceDescriptions[i].hardwareLevel) != DeviceOffer::kListed) continue;
    const LRESULT position = SendItem(dialog, IDC_DRIVER_LIST, CB_INSERTSTRING,
                                      static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>(deviceDescriptions[i].name));
    SendItem(dialog, IDC_DRIVER_LIST, CB_SETITEMDATA, static_cast<WPARAM>(position),
             static_cast<LPARAM>(i));
  }
  WidenDroppedList(dialog, IDC_DRIVER_LIST);
}

// A driver entry became the list's selection, by the user or from setup.cfg:
// the mode list is refilled with that driver's allowed modes, none chosen.
void OnDriverChosen(HWND dialog) {
  const LRESULT position = SendItem(dialog, IDC_DRIVER_LIST, CB_GETCURSEL);
  selectedDriver = position < 0 ? -1
                                : static_cast<int>(SendItem(dialog, IDC_DRIVER_LIST,
                                                            CB_GETITEMDATA,
                                                            static_cast<WPARAM>(position)));
  selectedMode = -1;
  SendItem(dialog, IDC_MODE_LIST, CB_RESETCONTENT);
  modeCount = 0;
  listedModeCount = 0;
  // No entry means no driver, not the layer's default device.
  if (selectedDriver < 0) return;

  modeCount = D3DXQueryVideoModeCount(static_cast<DWORD>(selectedDriver), 0);
  for (DWORD i = 0; i < modeCount && i < static_cast<DWORD>(FetchedModeLimit()); ++i) {
    // A mode that cannot be fetched stays zero and so is never offered,
    // rather than keeping the previous driver's mode in its place.
    modeRecords[i] = VideoMode{};
    D3DXGetVideoMode(static_cast<DWORD>(selectedDriver), 0, i, &modeRecords[i]);
    if (SetupModeOffer(i, modeRecords[i]) != ModeOffer::kListed) continue;
    char text[48];
    std::snprintf(text, sizeof(text), "%dx%dx%d", static_cast<int>(modeRecords[i].width),
                  static_cast<int>(modeRecords[i].height),
                  static_cast<int>(modeRecords[i].bitsPerPixel));
    AppendEntry(dialog, IDC_MODE_LIST, text);
    listedModeIndex[listedModeCount] = static_cast<int>(i);
    ++listedModeCount;
  }
}

// A driver's name reads from its start, where its adapter is named: the
// field's caret (and so its view) goes to the first character, the whole
// name still selected as the list selects it.
void ShowDriverFromStart(HWND dialog) {
  const LRESULT position = SendItem(dialog, IDC_DRIVER_LIST, CB_GETCURSEL);
  if (position < 0) return;
  const LRESULT length = SendItem(dialog, IDC_DRIVER_LIST, CB_GETLBTEXTLEN, static_cast<WPARAM>(position));
  if (length < 0 || length > 0x7FFF) return;
  SendItem(dialog, IDC_DRIVER_LIST, CB_SETEDITSEL, 0, MAKELPARAM(static_cast<WORD>(length), 0));
}

void OnModeChosen(HWND dialog) {
  const LRESULT position = SendItem(dialog, IDC_MODE_LIST, CB_GETCURSEL);
  selectedMode = (position >= 0 && position < listedModeCount) ? listedModeIndex[position] : -1;
}

// Shows the choice the game would start from the setup.cfg it reads: the
// device and mode the game's own resolution finds, and the sound device by
// the game's name comparison. Whatever the game would not find as chosen (a
// device gone, a mode not offered) stays unselected, as does everything
// for a file the game refuses.
void PreselectFromSetupFile(HWND dialog) {
  const SetupFileContents& saved = parsedSetup;
  if (!saved.read) return;
  static SetupResolution found;
  if (SUCCEEDED(D3DXResolveSetupChoice(saved.choice, &found)) &&
      found.deviceMatch != D3DX_DEVICE_MATCH_DEFAULT) {
    const LRESULT drivers = SendItem(dialog, IDC_DRIVER_LIST, CB_GETCOUNT);
    for (LRESULT position = 0; position < drivers; ++position) {
      const LRESULT handle =
          SendItem(dialog, IDC_DRIVER_LIST, CB_GETITEMDATA, static_cast<WPARAM>(position));
      if (handle != static_cast<LRESULT>(found.device.handle)) continue;
      SendItem(dialog, IDC_DRIVER_LIST, CB_SETCURSEL, static_cast<WPARAM>(position));
      OnDriverChosen(dialog);
      // The dialog manager gives the list the focus once the dialog is made,
      // which selects its field's text and so scrolls it to its end.
      PostMessageA(dialog, kShowDriverFromStart, 0, 0);
      for (int listed = 0; listed < listedModeCount && found.modeOffered; ++listed) {
        if (listedModeIndex[listed] != static_cast<int>(found.modeIndex)) continue;
        SendItem(dialog, IDC_MODE_LIST, CB_SETCURSEL, static_cast<WPARAM>(listed));
        OnModeChosen(dialog);
        break;
      }
      break;
    }
  }

  if (!saved.choice.soundEnabled) return;
  SendItem(dialog, IDC_ENABLE_SOUNDS, BM_SETCHECK, BST_CHECKED);
  // Of entries with the same description, the one at the saved position.
  const LRESULT sounds = SendItem(dialog, IDC_SOUND_LIST, CB_GETCOUNT);
  LRESULT match = -1;
  for (LRESULT position = 0; position < sounds; ++position) {
    const LRESULT data =
        SendItem(dialog, IDC_SOUND_LIST, CB_GETITEMDATA, static_cast<WPARAM>(position));
    const SoundDeviceRecord* record = reinterpret_cast<const SoundDeviceRecord*>(data);
    if (data == CB_ERR || record == nullptr ||
        !SetupNamesMatch(record->description, saved.choice.soundName)) {
      continue;
    }
    if (match < 0 || position == saved.choice.soundPosition) match = position;
  }
  if (match >= 0) SendItem(dialog, IDC_SOUND_LIST, CB_SETCURSEL, static_cast<WPARAM>(match));
}

branding::Branding shownBranding;

// A text of setup.ini (UTF-8) as the window's, in Unicode whatever the
// dialog's language.
std::wstring WideText(const std::string& text) {
  std::u32string codePoints;
  setup_ini::DecodeUtf8(text, &codePoints);
  std::wstring wide;
  for (char32_t codePoint : codePoints) {
    if (sizeof(WCHAR) == 2 && codePoint > 0xFFFF) {
      const char32_t above = codePoint - 0x10000;
      wide.push_back(static_cast<WCHAR>(0xD800 + (above >> 10)));
      wide.push_back(static_cast<WCHAR>(0xDC00 + (above & 0x3FF)));
    } else {
      wide.push_back(static_cast<WCHAR>(codePoint));
    }
  }
  return wide;
}

// The game team's title, credit lines and logo from setup.ini beside the
// program; whatever it does not give, or gives in a way that is refused,
// stays the template's. Its title captions the message boxes too.
void ShowBranding(HWND dialog, HINSTANCE instance) {
  const branding::Branding& shown = shownBranding;
  if (shown.hasTitle) {
    SetWindowTextW(dialog, WideText(shown.title).c_str());
    SetMessageCaption(WideText(shown.title));
  }
  static const int kCredits[setup_ini::kCreditLines] = {ITEM_CREDIT1, ITEM_CREDIT2, ITEM_CREDIT3, ITEM_CREDIT4};
  for (int i = 0; i < setup_ini::kCreditLines; ++i) {
    HWND credit = TemplateItem(dialog, kCredits[i]);
    if (shown.hasCredit[i] && credit != nullptr) {
      SetWindowTextW(credit, WideText(branding::AsControlText(shown.credits[i])).c_str());
    }
  }
  FitLogoToFrame(dialog, instance, shown.hasLogo ? &shown.logo : nullptr);
}

INT_PTR OnInitDialog(HWND dialog, HINSTANCE instance) {
  ShowDialogTexts(dialog);
  ShowBranding(dialog, instance);
  // The game team's display modes (Modes= in setup.ini beside the
  // program), else the built-in six.
  UseProgramsModeTable();
  FillDriverList(dialog);
  const HRESULT soundResult =
      DirectSoundEnumerateA(SoundDeviceCallback, GetDlgItem(dialog, IDC_SOUND_LIST));
  WidenDroppedList(dialog, IDC_SOUND_LIST);
  PreselectFromSetupFile(dialog);
  return FAILED(soundResult) ? static_cast<INT_PTR>(soundResult) : TRUE;
}

void OnOk(HWND dialog) {
  selectedSoundPosition = static_cast<int>(SendItem(dialog, IDC_SOUND_LIST, CB_GETCURSEL));
  soundEnabled = static_cast<int>(SendItem(dialog, IDC_ENABLE_SOUNDS, BM_GETCHECK));
  if (selectedDriver == -1 || selectedMode == -1 ||
      (selectedSoundPosition == -1 && soundEnabled != 0)) {
    ShowInfoMessage(dialog, IDS_NOT_ALL_SELECTED);
    return;
  }
  if (soundEnabled != 0) {
    const LRESULT data = SendItem(dialog, IDC_SOUND_LIST, CB_GETITEMDATA,
                                  static_cast<WPARAM>(selectedSoundPosition));
    selectedSoundRecord = data == CB_ERR ? nullptr : reinterpret_cast<SoundDeviceRecord*>(data);
  }
  static SetupWriteReport report;
  if (!WriteSetupFile(&report)) {
    // The dialog stays open: nothing the player chose is lost.
    ShowWriteFailure(dialog, report);
    return;
  }
  if (report.outcome == SetupWriteOutcome::kCopyStays) {
    ShowInfoMessage(dialog, IDS_COPY_STAYS, report.playerCopy);
  }
  SendMessageA(dialog, WM_CLOSE, 0, 0);
}

}  // namespace

bool LoadSetupBranding() {
  FolderName folder;
  shownBranding =
      ProgramFolder(&folder) ? branding::Load(folder, ChosenDialogLanguage().tag) : branding::Branding();
  bool texts = shownBranding.hasTitle;
  for (bool credit : shownBranding.hasCredit) texts = texts || credit;
  return texts;
}

INT_PTR CALLBACK SetupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(dialog, reinterpret_cast<HINSTANCE>(lParam));
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_DRIVER_LIST:
          if (HIWORD(wParam) == CBN_SELCHANGE) {
            OnDriverChosen(dialog);
            PostMessageA(dialog, kShowDriverFromStart, 0, 0);
          }
          break;
        case IDC_MODE_LIST:
          if (HIWORD(wParam) == CBN_SELCHANGE) OnModeChosen(dialog);
          break;
        // Enter and Esc arrive as the dialog manager's IDOK and IDCANCEL.
        case IDC_OK:
        case IDOK:
          OnOk(dialog);
          break;
        case IDC_CANCEL:
        case IDCANCEL:
          SendMessageA(dialog, WM_CLOSE, 0, 0);
          break;
        default:
          break;
      }
      return TRUE;
    case kShowDriverFromStart:
      ShowDriverFromStart(dialog);
      return TRUE;
    case WM_CLOSE:
      D3DXUninitialize();
      DestroyWindow(dialog);
      return TRUE;
    case WM_DESTROY:
      ReleaseFittedLogo(dialog);
      PostQuitMessage(0);
      return TRUE;
    default:
      return FALSE;
  }
}
