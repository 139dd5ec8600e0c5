// The dialog manager of the Linux dialog host: what the platform's
// IsDialogMessage does for a dialog's keyboard, so that the program's message
// loop is the same on both platforms and the front ends only send keys.
#include <vector>

#include "platform/dialog/window_system.h"

namespace dlghost {
namespace {

bool IsPushButton(const Window& window) {
  return window.kind == WindowKind::kButton &&
         static_cast<const Button&>(window).type() == Button::Type::kPush;
}

void MoveFocus(DialogWindow& dialog, bool backwards) {
  const std::vector<Window*> stops = TabStops(dialog);
  if (stops.empty()) return;
  const int count = static_cast<int>(stops.size());
  int index = -1;
  for (int i = 0; i < count; ++i) {
    if (stops[static_cast<size_t>(i)]->handle == dialog.focus) index = i;
  }
  int next;
  if (index < 0) {
    next = backwards ? count - 1 : 0;
  } else {
    next = ((index + (backwards ? -1 : 1)) % count + count) % count;
  }
  dialog.focus = stops[static_cast<size_t>(next)]->handle;
}

// A button as the user presses it; WM_COMMAND with `id` when no control of
// that identifier exists (IDOK and IDCANCEL without buttons of their own).
void Command(DialogWindow& dialog, int id) {
  HWND control = GetDlgItem(dialog.handle, id);
  SendMessageA(dialog.handle, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

void Key(DialogWindow& dialog, WPARAM key) {
  Window* focused = LookUp(dialog.focus);
  if (focused != nullptr && focused->parent != &dialog) focused = nullptr;
  switch (key) {
    case VK_TAB:
      MoveFocus(dialog, GetKeyState(VK_SHIFT) < 0);
      return;
    case VK_ESCAPE:
      Command(dialog, IDCANCEL);
      return;
    case VK_RETURN:
      // A focused push button is pressed; anywhere else Enter is the
      // dialog's default command.
      if (focused != nullptr && IsPushButton(*focused)) {
        SendMessageA(focused->handle, BM_CLICK, 0, 0);
      } else {
        Command(dialog, IDOK);
      }
      return;
    case VK_SPACE:
      if (focused != nullptr && focused->kind == WindowKind::kButton) {
        SendMessageA(focused->handle, BM_CLICK, 0, 0);
      }
      return;
    case VK_UP:
    case VK_DOWN: {
      if (focused == nullptr || focused->kind != WindowKind::kComboBox) return;
      const int selection = static_cast<ComboBox*>(focused)->selection();
      // With nothing chosen, either arrow chooses the first entry.
      const int next = selection < 0 ? 0 : selection + (key == VK_DOWN ? 1 : -1);
      if (next >= 0) SendMessageA(focused->handle, kUserPickEntry, static_cast<WPARAM>(next), 0);
      return;
    }
    default:
      return;
  }
}

}  // namespace
}  // namespace dlghost

BOOL WINAPI IsDialogMessageA(HWND dialogHandle, LPMSG message) {
  using dlghost::Window;
  Window* window = dlghost::LookUp(dialogHandle);
  if (message == nullptr || window == nullptr || window->kind != dlghost::WindowKind::kDialog) return FALSE;
  auto* dialog = static_cast<dlghost::DialogWindow*>(window);
  Window* target = dlghost::LookUp(message->hwnd);
  if (target == nullptr || (target != dialog && target->parent != dialog)) return FALSE;
  switch (message->message) {
    case WM_KEYDOWN:
      dlghost::Key(*dialog, message->wParam);
      return TRUE;
    case WM_KEYUP:
    case WM_CHAR:
      return TRUE;
    default:
      DispatchMessageA(message);
      return TRUE;
  }
}
