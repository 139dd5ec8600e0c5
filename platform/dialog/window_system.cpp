// The Win32 window, dialog and message calls of the Linux dialog host.
#include "platform/dialog/window_system.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>

#include "platform/dialog/resources.h"

namespace dlghost {
namespace {

// State shared by every call in the host. `live` owns the windows; `parent` and `children` are
// plain pointers into it, so a window leaves `live` only through Unregister.
struct WindowSystem {
  std::map<HWND, std::unique_ptr<Window>> live;
  // Destroyed windows wait here until no window procedure can be running on
  // them any more: a dialog may well destroy itself from inside a
  // notification that one of its controls is still sending.
  std::vector<std::unique_ptr<Window>> destroyed;
  // In posting order. GetMessageA may take a message from the middle when its filter passes over
  // earlier ones.
  std::deque<MSG> queue;
  // A flag rather than a queue entry, so that messages still waiting are read before the quit.
  bool quitPosted = false;
  int quitCode = 0;
  uintptr_t nextHandle = 0x10000;
  FrontEnd* frontEnd = nullptr;
  std::vector<const ResourceSet*> resources;
  // Keys down as of the last key message taken from the queue.
  bool keyDown[256] = {};
};

// Built at the first call, so a ResourceRegistration constructed during static initialisation
// already has a system to register with.
WindowSystem& System() {
  static WindowSystem system;
  return system;
}

// Takes ownership and gives the window its handle. The object itself does not move, so a raw
// pointer taken before the call stays good. Handles rise by 4 from 0x10004, which also keeps
// `live` in order of creation.
HWND Register(std::unique_ptr<Window> window) {
  WindowSystem& system = System();
  // Handles are never reused, so a stale one is always recognised.
  system.nextHandle += 4;
  HWND handle = reinterpret_cast<HWND>(system.nextHandle);
  window->handle = handle;
  system.live[handle] = std::move(window);
  return handle;
}

// Makes a control from its template entry, or returns null for a class the host does not model.
// The caller still has to set the parent, register the control and add it to the dialog's
// children.
std::unique_ptr<Window> MakeControl(const ControlTemplate& source) {
  std::unique_ptr<Window> control;
  if (strcasecmp(source.className, "ComboBox") == 0) {
    control = std::make_unique<ComboBox>();
  } else if (strcasecmp(source.className, "Button") == 0) {
    control = std::make_unique<Button>();
  } else if (strcasecmp(source.className, "Static") == 0) {
    control = std::make_unique<StaticControl>();
  } else {
    return nullptr;
  }
  control->id = source.id;
  control->style = source.style;
  control->exStyle = source.exStyle;
  control->x = source.x;
  control->y = source.y;
  control->width = source.width;
  control->height = source.height;
  if (source.text != nullptr) control->text = source.text;
  control->textResourceId = source.textResourceId;
  // Kept apart from the style bit: ShowWindow changes only this flag, and TabStops reads it.
  control->visible = (source.style & WS_VISIBLE) != 0;
  return control;
}

void SendDestroy(Window* window) {
  window->Procedure(WM_DESTROY, 0, 0);
  for (Window* child : window->children) SendDestroy(child);
}

// Moves a window and everything below it from `live` to `destroyed`, children first. Nothing is
// freed here, so a procedure still running on one of them keeps a valid object, though its handle
// no longer resolves.
void Unregister(Window* window) {
  for (Window* child : window->children) Unregister(child);
  WindowSystem& system = System();
  auto found = system.live.find(window->handle);
  if (found == system.live.end()) return;
  system.destroyed.push_back(std::move(found->second));
  system.live.erase(found);
}

// A null window accepts every message, and two zero limits switch the range test off; otherwise
// both limits are inclusive. The window must be the same one: a message for a control does not
// match its dialog's handle.
bool Matches(const MSG& message, HWND window, UINT filterMin, UINT filterMax) {
  if (window != nullptr && message.hwnd != window) return false;
  if (filterMin == 0 && filterMax == 0) return true;
  return message.message >= filterMin && message.message <= filterMax;
}

}  // namespace

// Keeps only the pointer, so the set must outlive its use here. Sets are searched in order of
// registration, and the first entry with a given number wins.
ResourceRegistration::ResourceRegistration(const ResourceSet* resources) {
  System().resources.push_back(resources);
}

const DialogTemplate* FindDialogTemplate(int id) {
  for (const ResourceSet* set : System().resources) {
    for (size_t i = 0; i < set->dialogCount; ++i) {
      if (set->dialogs[i].id == id) return &set->dialogs[i];
    }
  }
  return nullptr;
}

const BitmapResource* FindBitmap(int id) {
  for (const ResourceSet* set : System().resources) {
    for (size_t i = 0; i < set->bitmapCount; ++i) {
      if (set->bitmaps[i].id == id) return &set->bitmaps[i];
    }
  }
  return nullptr;
}

const StringResource* FindString(int id) {
  for (const ResourceSet* set : System().resources) {
    for (size_t i = 0; i < set->stringCount; ++i) {
      if (set->strings[i].id == id) return &set->strings[i];
    }
  }
  return nullptr;
}

Window* LookUp(HWND handle) {
  WindowSystem& system = System();
  auto found = system.live.find(handle);
  return found == system.live.end() ? nullptr : found->second.get();
}

// The map is ordered by handle and handles only rise, which gives oldest first. The result is a
// copy of the pointers, so a caller may destroy dialogs while walking it.
std::vector<DialogWindow*> LiveDialogs() {
  std::vector<DialogWindow*> dialogs;
  for (auto& entry : System().live) {
    if (entry.second->kind == WindowKind::kDialog) {
      dialogs.push_back(static_cast<DialogWindow*>(entry.second.get()));
    }
  }
  return dialogs;
}

// The front end is not owned; it must stay alive until another, or null, is set.
void SetFrontEnd(FrontEnd* frontEnd) { System().frontEnd = frontEnd; }

std::vector<Window*> TabStops(const DialogWindow& dialog) {
  std::vector<Window*> stops;
  for (Window* child : dialog.children) {
    if ((child->style & WS_TABSTOP) != 0 && child->visible && child->Enabled()) stops.push_back(child);
  }
  return stops;
}

// The order matters: GetMessageA updates the key state as each message is read, so Shift must go
// down before the key and come up after it for GetKeyState to report it while the key is handled.
void PostKeyStroke(HWND target, WPARAM key, bool shift) {
  if (shift) PostMessageA(target, WM_KEYDOWN, VK_SHIFT, 0);
  PostMessageA(target, WM_KEYDOWN, key, 0);
  PostMessageA(target, WM_KEYUP, key, 0);
  if (shift) PostMessageA(target, WM_KEYUP, VK_SHIFT, 0);
}

void ResetWindowSystem() {
  std::fill(std::begin(System().keyDown), std::end(System().keyDown), false);
  // Comes before the clearing below, because WM_DESTROY handlers may post messages or a quit,
  // which must not survive. If one dialog's handler destroys another, that object still waits in
  // `destroyed`, so its handle can be read and DestroyWindow merely returns FALSE.
  for (DialogWindow* dialog : LiveDialogs()) DestroyWindow(dialog->handle);
  WindowSystem& system = System();
  system.destroyed.clear();
  system.queue.clear();
  system.quitPosted = false;
  system.quitCode = 0;
}

// Offers the message to the dialog procedure first. A nonzero result means handled and is returned
// as the answer; zero falls through to the defaults.
LRESULT DialogWindow::Procedure(UINT message, WPARAM wParam, LPARAM lParam) {
  const INT_PTR handled = dialogProc != nullptr ? dialogProc(handle, message, wParam, lParam) : 0;
  if (handled != 0) return handled;
  // What the platform's default dialog handling does with a message the
  // dialog procedure leaves alone.
  switch (message) {
    case WM_SYSCOMMAND:
      // The platform uses the low four bits of the command itself, so they are masked off: 0xF063
      // still counts as SC_CLOSE, 0xF060.
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(handle, WM_CLOSE, 0, 0);
      return 0;
    case WM_CLOSE:
      // Closing is turned into a press of Cancel, leaving the dialog procedure to decide whether
      // to end. It is posted, so it runs from the message loop after the current handler returns.
      // Without a Cancel button the command still goes out, with a null control handle.
      PostMessageA(handle, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(handle, IDCANCEL)));
      return 0;
    default:
      return 0;
  }
}

}  // namespace dlghost

using dlghost::LookUp;
using dlghost::System;
using dlghost::Window;

HWND WINAPI CreateDialogIndirectParamW(HINSTANCE, LPCDLGTEMPLATEW, HWND, DLGPROC, LPARAM) {
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

HWND WINAPI CreateDialogParamA(HINSTANCE, LPCSTR templateName, HWND owner, DLGPROC dialogProc,
                               LPARAM initParam) {
  // Only numbered templates can be found; a name given as text has address bits above the low 16
  // and ends in the error below.
  const dlghost::DialogTemplate* source =
      IS_INTRESOURCE(templateName)
          ? dlghost::FindDialogTemplate(static_cast<int>(reinterpret_cast<ULONG_PTR>(templateName)))
          : nullptr;
  if (source == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  auto dialog = std::make_unique<dlghost::DialogWindow>();
  // `dialog` is empty once Register has taken it, so this pointer is what the rest of the function
  // uses.
  dlghost::DialogWindow* created = dialog.get();
  dialog->dialogProc = dialogProc;
  dialog->style = source->style;
  dialog->exStyle = source->exStyle;
  dialog->x = source->x;
  dialog->y = source->y;
  dialog->width = source->width;
  dialog->height = source->height;
  dialog->text = source->caption;
  dialog->fontName = source->fontName;
  dialog->fontPointSize = source->fontPointSize;
  dialog->parent = LookUp(owner);
  HWND handle = dlghost::Register(std::move(dialog));

  HWND firstTabStop = nullptr;
  for (size_t i = 0; i < source->controlCount; ++i) {
    std::unique_ptr<Window> control = dlghost::MakeControl(source->controls[i]);
    if (control == nullptr) {
      // Removes the half-built dialog with the controls made so far. The error is set afterwards
      // so that nothing done during the destruction can replace it.
      DestroyWindow(handle);
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    control->parent = created;
    Window* child = control.get();
    dlghost::Register(std::move(control));
    created->children.push_back(child);
    if (firstTabStop == nullptr && (child->style & WS_TABSTOP) != 0 && child->Enabled()) {
      firstTabStop = child->handle;
    }
  }

  // Sent once all controls exist, so the dialog procedure can fill them in. wParam carries the
  // control that gets the focus by default.
  const LRESULT focusDefault =
      created->Procedure(WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTabStop), initParam);
  // The procedure may have destroyed the dialog while initialising it; the check goes by handle
  // because `created` alone cannot tell.
  if (LookUp(handle) == nullptr) return nullptr;
  // A nonzero answer accepts the default focus; after zero the host sets none.
  if (focusDefault != 0) created->focus = firstTabStop;
  created->visible = (source->style & WS_VISIBLE) != 0;
  return handle;
}

BOOL WINAPI ShowWindow(HWND window, int showCommand) {
  Window* target = LookUp(window);
  if (target == nullptr) return FALSE;
  const bool wasVisible = target->visible;
  // Every command but SW_HIDE simply shows the window. The return value is the earlier state, not
  // success.
  target->visible = showCommand != SW_HIDE;
  return wasVisible ? TRUE : FALSE;
}

BOOL WINAPI DestroyWindow(HWND window) {
  Window* target = LookUp(window);
  if (target == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Every window learns of its end first, the parent before its children,
  // while all of them can still be reached.
  dlghost::SendDestroy(target);
  if (LookUp(window) == nullptr) return TRUE;  // destroyed from inside WM_DESTROY
  if (target->parent != nullptr) {
    auto& siblings = target->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), target), siblings.end());
  }
  // `target` now waits in `destroyed`, so a call made from inside one of its own notifications can
  // still return through it.
  dlghost::Unregister(target);
  return TRUE;
}

BOOL WINAPI IsWindow(HWND window) { return LookUp(window) != nullptr ? TRUE : FALSE; }

// Looks at direct children only, in template order, so the first of several controls with the same
// identifier is found.
HWND WINAPI GetDlgItem(HWND dialog, int id) {
  Window* parent = LookUp(dialog);
  if (parent != nullptr) {
    for (Window* child : parent->children) {
      if (child->id == id) return child->handle;
    }
  }
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return nullptr;
}

BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text) {
  Window* target = LookUp(window);
  if (target == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  target->text = text == nullptr ? "" : text;
  return TRUE;
}

BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  // A missing control yields a null handle, which is never registered, so the call fails with
  // FALSE.
  return SetWindowTextA(GetDlgItem(dialog, id), text);
}

// Runs the window's procedure at once, ahead of anything in the queue, and returns its answer.
LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* target = LookUp(window);
  if (target == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return target->Procedure(message, wParam, lParam);
}

LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam,
                                   LPARAM lParam) {
  return SendMessageA(GetDlgItem(dialog, id), message, wParam, lParam);
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null window is allowed: such a message is read by an unfiltered GetMessageA, and
  // DispatchMessageA then drops it.
  if (window != nullptr && LookUp(window) == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  System().queue.push_back(MSG{window, message, wParam, lParam, 0, POINT{0, 0}});
  return TRUE;
}

void WINAPI PostQuitMessage(int exitCode) {
  System().quitPosted = true;
  System().quitCode = exitCode;
}

// Looks for the first matching message in the queue, then for a quit request, and only then asks
// the front end for input. Returns FALSE for WM_QUIT and -1 when no input can come; -1 is nonzero,
// so a loop that tests only for zero would carry on.
BOOL WINAPI GetMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax) {
  dlghost::WindowSystem& system = System();
  // No window procedure runs between two messages of the loop.
  system.destroyed.clear();
  for (;;) {
    for (auto it = system.queue.begin(); it != system.queue.end(); ++it) {
      if (dlghost::Matches(*it, window, filterMin, filterMax)) {
        *message = *it;
        system.queue.erase(it);
        // As on the platform, a key counts as down once its message is read,
        // so GetKeyState answers for the message being handled.
        if (message->message == WM_KEYDOWN || message->message == WM_KEYUP) {
          // The mask keeps the index inside the 256 entries, whatever wParam a program posts.
          system.keyDown[message->wParam & 0xFF] = message->message == WM_KEYDOWN;
        }
        return message->message == WM_QUIT ? FALSE : TRUE;
      }
    }
    // As on the platform, the quit request is seen once the queue is empty.
    if (system.quitPosted) {
      // One request ends one loop; a later loop can then run normally.
      system.quitPosted = false;
      *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(system.quitCode), 0, 0, POINT{0, 0}};
      return FALSE;
    }
    // The queue may hold messages the filter passed over, so new input shows as growth, not as a
    // queue that is no longer empty. With two such messages waiting, there must be three
    // afterwards, or a quit request; input that does not match leads to another wait.
    const size_t waiting = system.queue.size();
    if (system.frontEnd == nullptr) {
      std::fprintf(stderr, "dialog host: no front end to wait for input from\n");
      return -1;
    }
    system.frontEnd->AwaitInput();
    if (system.queue.size() == waiting && !system.quitPosted) {
      std::fprintf(stderr, "dialog host: the front end returned without input\n");
      return -1;
    }
  }
}

// No control takes typed text, so there are no characters to make.
BOOL WINAPI TranslateMessage(const MSG*) { return FALSE; }

SHORT WINAPI GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 0xFF) return 0;
  // 0x8000 makes the SHORT negative, so callers may test the sign or the bit. The low toggle bit
  // is not kept and stays 0.
  return System().keyDown[virtualKey] ? static_cast<SHORT>(0x8000) : 0;
}

LRESULT WINAPI DispatchMessageA(const MSG* message) {
  Window* target = LookUp(message->hwnd);
  // The window may have been destroyed after the message was posted; the message is then dropped.
  return target == nullptr ? 0 : target->Procedure(message->message, message->wParam, message->lParam);
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  const std::string body = text != nullptr ? text : "";
  // The platform's caption for a box that names none.
  const std::string title = caption != nullptr ? caption : "Error";
  dlghost::FrontEnd* frontEnd = System().frontEnd;
  // With nobody to answer, the text goes to stderr and the box counts as confirmed, so the program
  // continues.
  if (frontEnd == nullptr) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), body.c_str());
    return IDOK;
  }
  return frontEnd->ShowMessageBox(owner, body, title, type);
}

