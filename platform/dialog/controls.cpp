// The control models: combo box, button (push button, check box, group
// box) and static control, answering the messages the platform's controls
// answer, with the platform's results.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/dialog/window_system.h"

namespace dlghost {

// One order with lstrcmpiA, so that a program can tell without a list where
// a text would stand in one.
int CompareListText(const std::string& a, const std::string& b) {
  return lstrcmpiA(a.c_str(), b.c_str());
}

LRESULT Window::Procedure(UINT, WPARAM, LPARAM) { return 0; }

void Window::NotifyParent(WORD code) {
  if (parent == nullptr) return;
  SendMessageA(parent->handle, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(handle));
}

bool ComboBox::Valid(WPARAM index) const {
  const INT_PTR position = static_cast<INT_PTR>(index);
  return position >= 0 && static_cast<size_t>(position) < items_.size();
}

LRESULT ComboBox::Insert(size_t position, const char* text) {
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(position), Item{text, 0});
  // The selected entry stays selected when others are inserted before it.
  if (selection_ >= 0 && static_cast<size_t>(selection_) >= position) ++selection_;
  return static_cast<LRESULT>(position);
}

int ComboBox::DroppedWidth() const {
  // Never narrower than the field; a host pixel is a terminal cell, which is
  // four dialog units across.
  return std::max(droppedWidth_, (width + 3) / 4);
}

LRESULT ComboBox::Procedure(UINT message, WPARAM wParam, LPARAM lParam) {
  const char* text = reinterpret_cast<const char*>(lParam);
  switch (message) {
    case CB_ADDSTRING: {
      if (text == nullptr) return CB_ERR;
      size_t position = items_.size();
      if ((style & CBS_SORT) != 0) {
        // After every entry that does not sort behind the new one.
        position = static_cast<size_t>(
            std::upper_bound(items_.begin(), items_.end(), std::string(text),
                             [](const std::string& value, const Item& item) {
                               return CompareListText(value, item.text) < 0;
                             }) -
            items_.begin());
      }
      return Insert(position, text);
    }
    case CB_INSERTSTRING: {
      if (text == nullptr) return CB_ERR;
      const INT_PTR position = static_cast<INT_PTR>(wParam);
      if (position == -1) return Insert(items_.size(), text);
      if (position < 0 || static_cast<size_t>(position) > items_.size()) return CB_ERR;
      return Insert(static_cast<size_t>(position), text);
    }
    case CB_SETITEMDATA:
      if (!Valid(wParam)) return CB_ERR;
      items_[wParam].data = lParam;
      return TRUE;
    case CB_GETITEMDATA:
      return Valid(wParam) ? items_[wParam].data : CB_ERR;
    case CB_GETCURSEL:
      return selection_;
    case CB_SETCURSEL:
      // An index out of range (or -1) clears the selection.
      if (!Valid(wParam)) {
        selection_ = -1;
        return CB_ERR;
      }
      selection_ = static_cast<int>(wParam);
      return selection_;
    case CB_RESETCONTENT:
      items_.clear();
      selection_ = -1;
      return CB_OKAY;
    case CB_GETCOUNT:
      return static_cast<LRESULT>(items_.size());
    case CB_SETEDITSEL:
      return (style & CBS_DROPDOWNLIST) == CBS_DROPDOWNLIST ? CB_ERR : TRUE;
    case CB_GETLBTEXTLEN:
      return Valid(wParam) ? static_cast<LRESULT>(items_[wParam].text.size()) : CB_ERR;
    case CB_GETLBTEXT: {
      if (!Valid(wParam) || lParam == 0) return CB_ERR;
      const std::string& entry = items_[wParam].text;
      std::memcpy(reinterpret_cast<char*>(lParam), entry.c_str(), entry.size() + 1);
      return static_cast<LRESULT>(entry.size());
    }
    case CB_SETDROPPEDWIDTH:
      if (static_cast<INT_PTR>(wParam) < 0) return CB_ERR;
      droppedWidth_ = static_cast<int>(wParam);
      return DroppedWidth();
    case CB_GETDROPPEDWIDTH:
      return DroppedWidth();
    case kUserPickEntry:
      if (!Enabled() || !Valid(wParam)) return FALSE;
      selection_ = static_cast<int>(wParam);
      NotifyParent(CBN_SELCHANGE);
      return TRUE;
    default:
      return 0;
  }
}

Button::Type Button::type() const {
  switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
      return Type::kCheckBox;
    case BS_AUTOCHECKBOX:
      return Type::kAutoCheckBox;
    case BS_GROUPBOX:
      return Type::kGroupBox;
    default:
      return Type::kPush;
  }
}

LRESULT Button::Procedure(UINT message, WPARAM wParam, LPARAM) {
  const bool checkable = type() == Type::kCheckBox || type() == Type::kAutoCheckBox;
  switch (message) {
    case BM_GETCHECK:
      return checkable ? check_ : BST_UNCHECKED;
    case BM_SETCHECK:
      if (checkable) check_ = wParam == BST_UNCHECKED ? BST_UNCHECKED : BST_CHECKED;
      return 0;
    case BM_CLICK:
      if (!Enabled() || type() == Type::kGroupBox) return 0;
      if (type() == Type::kAutoCheckBox) check_ = check_ == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
      NotifyParent(BN_CLICKED);
      return 0;
    default:
      return 0;
  }
}

int StaticControl::ShownBitmapResource() const {
  if (!loaded_) return textResourceId;
  return BitmapResourceOf(image_);
}

LRESULT StaticControl::Procedure(UINT message, WPARAM wParam, LPARAM lParam) {
  if ((style & SS_TYPEMASK) != SS_BITMAP) return 0;
  // The template's bitmap, loaded when first asked for, as the platform's
  // control holds it from its creation.
  if (!loaded_) {
    loaded_ = true;
    image_ = textResourceId == 0
                 ? nullptr
                 : LoadImageA(nullptr, MAKEINTRESOURCEA(textResourceId), IMAGE_BITMAP, 0, 0, 0);
  }
  switch (message) {
    case STM_GETIMAGE:
      return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(image_) : 0;
    case STM_SETIMAGE: {
      if (wParam != IMAGE_BITMAP) return 0;
      // The previous bitmap is the caller's to delete now.
      HGDIOBJ previous = image_;
      image_ = reinterpret_cast<HGDIOBJ>(lParam);
      return reinterpret_cast<LRESULT>(previous);
    }
    default:
      return 0;
  }
}

}  // namespace dlghost
