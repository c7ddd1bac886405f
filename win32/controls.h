#pragma once
// One-line helpers over the standard controls' messages, keeping the API's own vocabulary.
#include <windows.h>

#include <string>
#include <string_view>

namespace win32 {

std::wstring GetText(HWND control);
void SetText(HWND control, std::wstring_view text);

bool IsChecked(HWND button);
void SetChecked(HWND button, bool checked);  // no BN_CLICKED: the parent is not told

void ComboAddItem(HWND combo, std::wstring_view text);
void ComboSelect(HWND combo, int item);
int ComboSelection(HWND combo);  // -1 when no list item is selected

}  // namespace win32
