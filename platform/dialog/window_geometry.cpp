// Where windows are and how they are related, in the Linux dialog host. A
// window's size is its template's in dialog units, mapped to cells as the
// terminal lays a dialog out: four units to a cell across, eight down.
#include "platform/dialog/window_system.h"

namespace {

constexpr LONG kUnitsPerCellAcross = 4;
constexpr LONG kUnitsPerCellDown = 8;

LONG Across(LONG units) { return (units + kUnitsPerCellAcross / 2) / kUnitsPerCellAcross; }
LONG Down(LONG units) { return (units + kUnitsPerCellDown / 2) / kUnitsPerCellDown; }

}  // namespace

HWND WINAPI GetWindow(HWND window, UINT relation) {
  const dlghost::Window* found = dlghost::LookUp(window);
  if (found == nullptr) return nullptr;
  if (relation == GW_CHILD) return found->children.empty() ? nullptr : found->children.front()->handle;
  if (relation != GW_HWNDNEXT || found->parent == nullptr) return nullptr;
  const std::vector<dlghost::Window*>& siblings = found->parent->children;
  for (size_t i = 0; i + 1 < siblings.size(); ++i) {
    if (siblings[i] == found) return siblings[i + 1]->handle;
  }
  return nullptr;
}

LONG WINAPI GetWindowLongA(HWND window, int index) {
  const dlghost::Window* found = dlghost::LookUp(window);
  if (found == nullptr || index != GWL_STYLE) return 0;
  return static_cast<LONG>(found->style);
}

BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect) {
  if (rect == nullptr || dlghost::LookUp(dialog) == nullptr) return FALSE;
  rect->left = Across(rect->left);
  rect->right = Across(rect->right);
  rect->top = Down(rect->top);
  rect->bottom = Down(rect->bottom);
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND window, LPRECT rect) {
  const dlghost::Window* found = dlghost::LookUp(window);
  if (found == nullptr || rect == nullptr) return FALSE;
  *rect = RECT{0, 0, Across(found->width), Down(found->height)};
  return TRUE;
}

HRSRC WINAPI FindResourceA(HMODULE, LPCSTR, LPCSTR) { return nullptr; }
HGLOBAL WINAPI LoadResource(HMODULE, HRSRC) { return nullptr; }
LPVOID WINAPI LockResource(HGLOBAL) { return nullptr; }
DWORD WINAPI SizeofResource(HMODULE, HRSRC) { return 0; }
