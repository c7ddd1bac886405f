/*
 * Shows a history it does not own in a virtual list view: the control knows only a row count and
 * asks for each cell's text when it draws it. list_ says which call stands in which row. A new
 * filter or a folded row can move calls to other rows, so both paths note the selected calls,
 * change list_, give the control the new count and then select the same calls again. Marking calls
 * done and opening pages go to the host; the export is written here. The controls exist only once
 * WM_CREATE has run, so what can be called earlier checks Handle() first.
 */
#include "logger/app/history_window.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <array>

#include "base/decimal_text.h"
#include "base/utf8.h"
#include "logger/app/resource.h"
#include "logger/app/win32_files.h"
#include "logger/history/history_cells.h"
#include "logger/history/history_export.h"
#include "win32/control_table.h"

namespace qv590::logger {
namespace {

constexpr wchar_t kClassName[] = L"RingbookCallHistory";
constexpr wchar_t kCaption[] = L"Call history";
constexpr int kDefaultWidth = 900, kDefaultHeight = 560;
constexpr int kMargin = 8, kButtonWidth = 84, kButtonHeight = 26, kTop = 38;

struct Column {
  const wchar_t* caption;
  int width;
};
// The index here is the control's subitem, which is cast straight to history::HistoryColumn: the
// order must match that enumeration, or captions stand over the wrong cells.
constexpr std::array<Column, history::kHistoryColumns> kColumns = {{
    {L"Date/time", 140},
    {L"Line", 40},
    {L"Desk", 100},
    {L"Number", 140},
    {L"Name", 170},
    {L"Outcome", 80},
    {L"Talk", 60},
    {L"Done by", 100},
}};

// Places are set again at every WM_SIZE: the table only makes the controls.
constexpr win32::ControlSpec kControls[] = {
    {IDC_HISTORY_SEARCH_LABEL, L"STATIC", L"Search:", 0, kMargin, 12, 50, 18, SS_LEFT, 0},
    {IDC_HISTORY_SEARCH, L"EDIT", L"", 0, 62, 8, 240, 22, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
    {IDC_HISTORY_MISSED, L"BUTTON", L"Missed, not done", 0, 320, 9, 150, 20, WS_TABSTOP | BS_AUTOCHECKBOX, 0},
    {IDC_HISTORY_LIST, WC_LISTVIEWW, L"", 0, kMargin, kTop, 100, 100,
     WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, WS_EX_CLIENTEDGE},
    {IDC_HISTORY_STATUS, L"STATIC", L"", 0, kMargin, 0, 100, 18, SS_LEFT | SS_NOPREFIX, 0},
    {IDC_HISTORY_DONE, L"BUTTON", L"Done", 0, 0, 0, kButtonWidth, kButtonHeight, WS_TABSTOP | BS_PUSHBUTTON, 0},
    {IDC_HISTORY_OPEN_PAGE, L"BUTTON", L"Open page", 0, 0, 0, kButtonWidth, kButtonHeight, WS_TABSTOP | BS_PUSHBUTTON,
     0},
    {IDC_HISTORY_EXPORT, L"BUTTON", L"Export...", 0, 0, 0, kButtonWidth, kButtonHeight, WS_TABSTOP | BS_PUSHBUTTON, 0},
};

HICON LoadProgramIcon(HINSTANCE instance, int widthMetric, int heightMetric) {
  // LR_SHARED leaves the icon to the system, so it must not be destroyed here.
  return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                       GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric),
                                       LR_DEFAULTCOLOR | LR_SHARED));
}

// A place on a screen there is now: the screen it was on may be gone (a laptop off its dock).
bool OnSomeScreen(const history::WindowPlace& place) {
  // The title bar must be reachable: a strip along the window's top.
  const RECT top{place.left, place.top, place.left + place.width, place.top + 24};
  // MONITOR_DEFAULTTONULL gives null when the strip touches no screen, where the other defaults
  // would name a screen anyway. On a single screen starting at 0, a window 900 wide at left -800
  // still passes, as 100 pixels of its strip are visible.
  return MonitorFromRect(&top, MONITOR_DEFAULTTONULL) != nullptr;
}

}  // namespace

HistoryWindow::~HistoryWindow() = default;

bool HistoryWindow::Show(HINSTANCE instance, const std::optional<history::WindowPlace>& place) {
  // Made once: closing only hides the window, so later calls find it with its filter and size, and
  // place no longer matters.
  if (Handle() == nullptr) {
    win32::TopLevelPlace at{static_cast<int>(CW_USEDEFAULT), static_cast<int>(CW_USEDEFAULT), kDefaultWidth,
                            kDefaultHeight};
    if (place && OnSomeScreen(*place)) at = {place->left, place->top, place->width, place->height};
    if (!CreateTopLevel(instance, kClassName, kCaption, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, at)) return false;
    icon_ = LoadProgramIcon(instance, SM_CXICON, SM_CYICON);
    smallIcon_ = LoadProgramIcon(instance, SM_CXSMICON, SM_CYSMICON);
    SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
  }
  // SW_RESTORE is kept for a minimised window, since it would also shrink a maximised one to its
  // normal size.
  ShowWindow(Handle(), IsIconic(Handle()) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(Handle());
  SetFocus(search_.Handle());
  return true;
}

LRESULT HistoryWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: return OnCreate();
    case WM_SIZE: OnSize(LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_NOTIFY: return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_CLOSE: OnClose(); return 0;
    // The least width leaves room for the check box, which ends at 470.
    case WM_GETMINMAXINFO: reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{520, 240}; return 0;
    default: return DefaultProcedure(message, wParam, lParam);
  }
}

LRESULT HistoryWindow::OnCreate() {
  const auto font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  // Returning -1 from WM_CREATE makes Windows destroy the window, so its creation fails.
  if (!win32::CreateControls(Handle(), kControls, font)) return -1;
  Attach(search_, IDC_HISTORY_SEARCH);
  Attach(missedOnly_, IDC_HISTORY_MISSED);
  Attach(done_, IDC_HISTORY_DONE);
  Attach(openPage_, IDC_HISTORY_OPEN_PAGE);
  Attach(export_, IDC_HISTORY_EXPORT);
  listView_ = GetDlgItem(Handle(), IDC_HISTORY_LIST);
  status_ = GetDlgItem(Handle(), IDC_HISTORY_STATUS);
  search_.onTextChanged = [this] { Filter(); };
  missedOnly_.onClick = [this] { Filter(); };
  done_.onClick = [this] { host_.MarkDone(SelectedCalls()); };
  openPage_.onClick = [this] { OpenSelectedPage(); };
  export_.onClick = [this] { Export(); };
  SendMessageW(listView_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES,
               LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  for (int column = 0; column < history::kHistoryColumns; ++column) {
    LVCOLUMNW entry{};
    entry.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    // The structure wants a writable pointer, but inserting a column only reads the text.
    entry.pszText = const_cast<wchar_t*>(kColumns[static_cast<std::size_t>(column)].caption);
    entry.cx = kColumns[static_cast<std::size_t>(column)].width;
    entry.iSubItem = column;
    SendMessageW(listView_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&entry));
  }
  // list_ may already hold calls folded before the window was made; the control learns of them
  // here.
  SendMessageW(listView_, LVM_SETITEMCOUNT, list_.Count(), 0);
  ShowCount();
  return 0;
}

void HistoryWindow::OnSize(int width, int height) {
  // Laid out from the bottom up: at height 560 the buttons start at 526 and the list is 480 high,
  // ending 8 above them. A minimised window reports a size of 0, hence the floors at 0 below.
  const int buttonsTop = height - kMargin - kButtonHeight;
  MoveWindow(listView_, kMargin, kTop, std::max(0, width - 2 * kMargin), std::max(0, buttonsTop - kMargin - kTop),
             TRUE);
  // At width 900 this is 624: the buttons stand at 624, 716 and 808, and the last ends at 892, one
  // margin from the edge.
  const int buttonsLeft = width - kMargin - 3 * kButtonWidth - 2 * kMargin;
  MoveWindow(status_, kMargin, buttonsTop + 5, std::max(0, buttonsLeft - 2 * kMargin), 18, TRUE);
  const HWND buttons[] = {done_.Handle(), openPage_.Handle(), export_.Handle()};
  for (int i = 0; i < 3; ++i)
    MoveWindow(buttons[i], buttonsLeft + i * (kButtonWidth + kMargin), buttonsTop, kButtonWidth, kButtonHeight, TRUE);
}

LRESULT HistoryWindow::OnNotify(const NMHDR& header) {
  if (header.hwndFrom != listView_) return 0;
  switch (header.code) {
    case LVN_GETDISPINFOW: OnGetDispInfo(*reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header))); return 0;
    case NM_DBLCLK: OpenSelectedPage(); return 0;
    default: return 0;
  }
}

void HistoryWindow::OnGetDispInfo(NMLVDISPINFOW& info) {
  LVITEMW& item = info.item;
  if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0) return;
  // Empty first, so a request for a row that list_ does not have shows a blank cell instead of
  // whatever the buffer held.
  item.pszText[0] = L'\0';
  if (item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= list_.Count() || item.iSubItem < 0 ||
      item.iSubItem >= history::kHistoryColumns)
    return;
  const std::string text = history::CellText(calls_, list_.CallAt(static_cast<std::size_t>(item.iItem)),
                                             static_cast<history::HistoryColumn>(item.iSubItem));
  cell_ = WideFromUtf8(text).value_or(std::wstring());
  // One place is kept for the terminator: a buffer of 260 takes at most 259 characters, and longer
  // text is cut.
  const std::size_t length = std::min<std::size_t>(cell_.size(), static_cast<std::size_t>(item.cchTextMax - 1));
  std::copy_n(cell_.c_str(), length, item.pszText);
  item.pszText[length] = L'\0';
}

void HistoryWindow::OnClose() {
  // The default handling of WM_CLOSE would destroy the window; this tells the host the place and
  // hides it.
  if (const std::optional<history::WindowPlace> place = Place()) host_.OnHidden(*place);
  ShowWindow(Handle(), SW_HIDE);
}

std::optional<history::WindowPlace> HistoryWindow::Place() const {
  if (Handle() == nullptr) return std::nullopt;
  WINDOWPLACEMENT placement{};
  // GetWindowPlacement needs the length set beforehand.
  placement.length = sizeof placement;
  if (!GetWindowPlacement(Handle(), &placement)) return std::nullopt;
  // The restored place, also for a window now minimised or maximised; workspace coordinates, which are the
  // screen's when the taskbar is not on the left or the top.
  const RECT& rect = placement.rcNormalPosition;
  return history::WindowPlace{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

void HistoryWindow::Filter() {
  // Taken as calls, before the filter changes, because row numbers do not survive it: a call in
  // row 5 stands in row 2 once three rows above it are filtered out.
  const std::vector<std::uint32_t> selected = SelectedCalls();
  list_.SetFilter(Utf8FromWide(search_.GetWindowText()), missedOnly_.GetCheck() == BST_CHECKED);
  SendMessageW(listView_, LVM_SETITEMCOUNT, list_.Count(), 0);
  Reselect(selected);
  // The same row may now be another call, so the visible cells must be asked for again even when
  // the count is unchanged.
  InvalidateRect(listView_, nullptr, FALSE);
  ShowCount();
}

void HistoryWindow::OnFolded(const history::CallHistory::Change& change) {
  if (change.call == history::CallHistory::kNone) return;
  // Without a window there is no control to ask for a selection, but list_ still has to follow the
  // history.
  const std::vector<std::uint32_t> selected = Handle() != nullptr ? SelectedCalls() : std::vector<std::uint32_t>();
  list_.OnFolded(change);
  if (Handle() == nullptr) return;
  // LVSICF_NOSCROLL keeps the user's scroll position when a call comes in.
  SendMessageW(listView_, LVM_SETITEMCOUNT, list_.Count(), LVSICF_NOSCROLL);
  Reselect(selected);
  InvalidateRect(listView_, nullptr, FALSE);
  ShowCount();
}

void HistoryWindow::SetSkipped(std::size_t skipped) {
  skipped_ = skipped;
  // Before the window is made the number is only stored; OnCreate shows it.
  if (Handle() != nullptr) ShowCount();
}

// Gives, for example, "12 calls (1 row skipped: cut or unreadable)"; the part in brackets appears
// only when rows were skipped.
void HistoryWindow::ShowCount() {
  std::wstring text;
  std::string number;
  AppendDecimal(number, static_cast<long long>(list_.Count()));
  text.assign(number.begin(), number.end());
  text += list_.Count() == 1 ? L" call" : L" calls";
  if (skipped_ > 0) {
    number.clear();
    AppendDecimal(number, static_cast<long long>(skipped_));
    text += L" (" + std::wstring(number.begin(), number.end()) +
            (skipped_ == 1 ? L" row skipped: cut or unreadable)" : L" rows skipped: cut or unreadable)");
  }
  SetWindowTextW(status_, text.c_str());
}

std::vector<std::uint32_t> HistoryWindow::SelectedCalls() const {
  std::vector<std::uint32_t> calls;
  for (int item = -1;;) {
    // Searches after the given row, so -1 starts at the top; the answer -1 ends the loop.
    item = static_cast<int>(SendMessageW(listView_, LVM_GETNEXTITEM, static_cast<WPARAM>(item), LVNI_SELECTED));
    if (item < 0 || static_cast<std::size_t>(item) >= list_.Count()) break;
    calls.push_back(list_.CallAt(static_cast<std::size_t>(item)));
  }
  return calls;
}

void HistoryWindow::Reselect(const std::vector<std::uint32_t>& calls) {
  LVITEMW clear{};
  clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  // Item -1 means all rows. The control remembers selection by row number, so without this the old
  // rows would stay selected with other calls in them.
  SendMessageW(listView_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
  // A few selected calls keep their selection wherever they now stand; many are let go.
  if (calls.size() > 100) return;
  for (const std::uint32_t call : calls) {
    const std::size_t row = list_.RowOf(call);
    // A call the list does not show now is passed over, and so comes back unselected when a later
    // filter shows it again.
    if (row >= list_.Count()) continue;
    LVITEMW select{};
    select.stateMask = LVIS_SELECTED;
    select.state = LVIS_SELECTED;
    SendMessageW(listView_, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&select));
  }
}

void HistoryWindow::OpenSelectedPage() {
  // With several rows selected, only the topmost one is opened.
  const int item = static_cast<int>(SendMessageW(listView_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (item < 0 || static_cast<std::size_t>(item) >= list_.Count()) return;
  host_.OpenPage(list_.CallAt(static_cast<std::size_t>(item)));
}

void HistoryWindow::Export() {
  wchar_t file[MAX_PATH] = L"calls.csv";
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = Handle();
  // The filter list must end in two nulls: the one written here and the literal's own.
  dialog.lpstrFilter = L"CSV files (*.csv)\0*.csv\0All files\0*.*\0";
  dialog.lpstrFile = file;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrDefExt = L"csv";
  // OFN_NOCHANGEDIR keeps the dialog from leaving the process in another current folder.
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  if (!GetSaveFileNameW(&dialog)) return;
  // What the list shows, oldest first.
  if (ReplaceFileAtomically(file, history::ExportCsv(calls_, list_.OldestFirst()))) return;
  MessageBoxW(Handle(), L"The file could not be written.", kCaption, MB_OK | MB_ICONWARNING);
}

}  // namespace qv590::logger
