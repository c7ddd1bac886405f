#include "logger/app/ringbook_dialog.h"

#include "device/device_event.h"
#include "device/device_library.h"
#include "logger/app/resource.h"
#include "logger/app/settings_file.h"

namespace qv590::logger {
namespace {

constexpr wchar_t kTrayTooltip[] = L"Ringbook";

HICON LoadProgramIcon(HINSTANCE instance, int widthMetric, int heightMetric) {
  return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                       GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric),
                                       LR_DEFAULTCOLOR | LR_SHARED));
}

}  // namespace

CRingbookDlg::CRingbookDlg(DeviceApi& device, LoggerPlatform& platform)
    : device_(device),
      platform_(platform),
      url_(platform),
      logger_(device, platform, view_, url_),
      tip_(kTrayTooltip),
      mqtt_(platform, logger_, tray_, tip_),
      phonebook_(tray_),
      history_(platform, logger_) {}

CRingbookDlg::~CRingbookDlg() {
  // However the dialog's loop ended, the window goes and the library is released while the members live.
  if (!initialised_) return;  // the library was never opened
  if (Handle() != nullptr) DestroyWindow(Handle());
  Shutdown();
}

INT_PTR CRingbookDlg::DoModal(HINSTANCE instance) {
  instance_ = instance;
  return Dialog::DoModal(instance, IDD_RINGBOOK_DIALOG);
}

LRESULT CRingbookDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return OnInitDialog();
    case WM_DEVICE_EVENT: OnDeviceEvent(wParam, lParam); return 0;
    case WM_TRAY_NOTIFY: OnTrayNotify(lParam); return 0;
    // Enter and Esc reach a dialog as IDOK and IDCANCEL; swallowed here, they neither end the dialog nor press
    // anything. The close request comes as WM_CLOSE, handled on its own.
    case WM_COMMAND: return 0;
    case WM_CLOSE: OnClose(); return 0;
    case WM_PAINT:
      if (!IsIconic(Handle())) break;
      OnPaint();
      return 0;
    case WM_QUERYDRAGICON: return reinterpret_cast<LRESULT>(icon_);
    case WM_ENDSESSION: OnEndSession(wParam); return 0;
    case WM_TIMER:
      if (history_.OnTimer(wParam)) return 0;
      if (wParam != kPhonebookTimerId) break;
      phonebook_.OnTimer();
      return 0;
    case WM_SHOW_HISTORY: OnShowHistory(); return 0;
    case WM_PHONEBOOK_LOADED: phonebook_.OnLoaded(lParam); return 0;
    case WM_PHONEBOOK_NOTICE: phonebook_.OnNotice(); return 0;
    case WM_DESTROY: return OnDestroy();
    default: break;
  }
  return DefaultProcedure(message, wParam, lParam);
}

BOOL CRingbookDlg::OnInitDialog() {
  initialised_ = true;
  if (mark_[0] != L'\0') SetPropW(Handle(), mark_, Handle());
  view_.Attach(*this);
  view_.Field(LoggerField::OpenUrl).onTextChanged = [this] { url_.Save(view_.FieldText(LoggerField::OpenUrl)); };
  icon_ = LoadProgramIcon(instance_, SM_CXICON, SM_CYICON);
  smallIcon_ = LoadProgramIcon(instance_, SM_CXSMICON, SM_CYSMICON);
  SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
  // Without a device the window still runs: the library tells it when a box comes (and goes).
  tip_.SetInitResult(device_.InitDevice(Handle()));
  // A refused icon is tried again whenever the taskbar comes (back); the setting loads either way.
  tray_.onIconLost = [this] { OnTrayIconLost(); };
  tray_.Create(Handle(), kTrayIconId, WM_TRAY_NOTIFY, smallIcon_, kTrayTooltip);
  if (!tip_.HasBox()) tray_.SetTooltip(tip_.Text());
  url_.Load(view_);
  StartOffice();
  if (showHistory_ && history_.On()) PostMessageW(Handle(), WM_SHOW_HISTORY, 0, 0);
  return TRUE;
}

void CRingbookDlg::StartOffice() {
  // Read once; the password it may hold is wiped when it goes, at the end of this function.
  SettingsFile file = ReadSettingsFile(platform_);
  mqtt_.Start(instance_, Handle(), file.settings.mqtt, file.path, file.directory);
  phonebook_.Start(Handle(), file.settings.phonebook, file.path);
  history_.Start(instance_, Handle(), file);
  Office office{file.settings.Desk(), file.settings.present, &phonebook_, phonebook_.Notifier(), {}};
  // The history first: its row is written before the call goes to the broker.
  if (CallListener* history = history_.Listener()) office.listeners.push_back(history);
  if (CallListener* desk = mqtt_.Listener()) office.listeners.push_back(desk);
  // The office's history: this desk's outcomes and done marks out, the other desks' in.
  if (history_.On()) {
    history_.SetLink(mqtt_.Link());
    mqtt_.SetHistory(&history_);
  }
  logger_.SetOffice(std::move(office));
  if (tip_.HasBox()) logger_.AnnounceBox(true);  // a box there from the start sends no event of its own
}

void CRingbookDlg::OnDeviceEvent(WPARAM wParam, LPARAM lParam) {
  const DeviceEvent event = DecodeDeviceEvent(wParam, lParam);
  logger_.OnDeviceEvent(event);
  if (tip_.OnDeviceEvent(event)) tray_.SetTooltip(tip_.Text());
}

void CRingbookDlg::OnTrayNotify(LPARAM lParam) {
  switch (LOWORD(lParam)) {
    case WM_LBUTTONDBLCLK: return ShowDialog();
    case WM_RBUTTONUP:
      if (history_.On()) ShowTrayMenu();
      return;
    default: return;
  }
}

void CRingbookDlg::ShowDialog() {
  ShowWindow(Handle(), IsIconic(Handle()) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(Handle());
}

void CRingbookDlg::ShowTrayMenu() {
  const HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return;
  AppendMenuW(menu, MF_STRING, IDM_TRAY_HISTORY, L"Call history");
  AppendMenuW(menu, MF_STRING, IDM_TRAY_SHOW, L"Show Ringbook");
  SetMenuDefaultItem(menu, IDM_TRAY_HISTORY, FALSE);
  POINT at{};
  GetCursorPos(&at);
  // The menu closes when the user clicks elsewhere only if its owner is in front.
  SetForegroundWindow(Handle());
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, Handle(), nullptr));
  PostMessageW(Handle(), WM_NULL, 0, 0);
  DestroyMenu(menu);
  if (chosen == IDM_TRAY_HISTORY) history_.ShowWindow();
  if (chosen == IDM_TRAY_SHOW) ShowDialog();
}

void CRingbookDlg::OnShowHistory() {
  // A second start with /history while the history is off: what a second start does.
  if (!history_.On()) return ShowDialog();
  history_.ShowWindow();
}

void CRingbookDlg::OnClose() {
  // Hidden, the window comes back through its tray icon; without one, it stays reachable minimised.
  ShowWindow(Handle(), tray_.IsShown() ? SW_HIDE : SW_MINIMIZE);
}

void CRingbookDlg::OnTrayIconLost() {
  // A hidden window whose icon the shell no longer takes would be out of reach: bring it back minimised.
  if (!IsWindowVisible(Handle())) ShowWindow(Handle(), SW_SHOWMINNOACTIVE);
}

void CRingbookDlg::OnPaint() {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(Handle(), &paint);
  SendMessageW(Handle(), WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT client{};
  GetClientRect(Handle(), &client);
  const int left = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int top = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
  DrawIcon(dc, left, top, icon_);
  EndPaint(Handle(), &paint);
}

void CRingbookDlg::OnEndSession(WPARAM ending) {
  // The system may end the process soon after this returns: shut down now, so the icon goes and the
  // device is released, then let the dialog end the ordinary way.
  if (!ending) return;
  Shutdown();
  EndDialog(Handle(), 0);
}

LRESULT CRingbookDlg::OnDestroy() {
  if (mark_[0] != L'\0') RemovePropW(Handle(), mark_);
  const LRESULT result = DefaultProcedure(WM_DESTROY, 0, 0);  // the dialog manager's own destroy handling first
  Shutdown();
  return result;
}

void CRingbookDlg::Shutdown() {
  if (shutDown_) return;  // once only: no library call may follow QV590_FreeDevice
  shutDown_ = true;
  logger_.SetOffice({});      // nothing below hears of a call any more
  history_.SetLink(nullptr);  // the link goes with the desk below
  history_.Stop();
  mqtt_.Stop();
  phonebook_.Stop();
  tray_.Destroy();
  device_.FreeDevice();
}

}  // namespace qv590::logger
