/*
 * Describes the form's child controls as one constant table and hands it out as a span. Each row
 * gives an identifier, window class, caption, enclosing frame (0 for none), position, size, style
 * and extended style. Positions inside a frame add to the frame's own: GroupBox3 at 8, -80 and
 * ListView1 at 1, 80 put the list at 9, 0 in the window. Row order carries meaning, as Tab order
 * and radio grouping follow it, so moving a row changes how the keyboard behaves.
 */
#include "console/app/form1_controls.h"

#include <commctrl.h>

namespace qv590::console {
namespace {

// No WS_TABSTOP, so Tab passes over frames.
constexpr DWORD kFrame = BS_GROUPBOX;
// SS_NOPREFIX draws an ampersand as typed instead of turning it into an underlined access key.
constexpr DWORD kLabel = SS_LEFT | SS_NOPREFIX;
// ES_AUTOHSCROLL lets the text grow past the narrow box. ES_NUMBER is left out, so signs and the
// "$" or "0x" that StrToInt accepts can be typed; bad text is caught only at conversion.
constexpr DWORD kEdit = ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
// The automatic style flips the check mark before the click is notified, so a handler reads the
// new state.
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
// Checking one button clears the others of its group. Only RadioButton1's row adds WS_TABSTOP; the
// arrow keys move within the group.
constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
// An extended style: it belongs in a row's last column, since the same bit among the ordinary
// styles means something else.
constexpr DWORD kSunken = WS_EX_CLIENTEDGE;
// The selected row stays marked when the focus moves elsewhere, and only one row can be selected.
constexpr DWORD kListView = LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_TABSTOP;
// The drop-down height includes its list of four lines.
constexpr DWORD kCombo = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;

// Frames lead their contents; a frame's contents follow it, placed relative to it. The radio buttons form one
// group (WS_GROUP on the first, and on the next control after the last to close it).
constexpr win32::ControlSpec kControls[] = {
    {GroupBox3, WC_BUTTONW, L"", 0, 8, -80, 793, 209, kFrame, 0},
    {ListView1, WC_LISTVIEWW, L"", GroupBox3, 1, 80, 776, 121, kListView, kSunken},
    {Label1, WC_STATICW, L"Current Line", 0, 9, 152, 0, 0, kLabel, 0},
    {ComboBox1, WC_COMBOBOXW, L"", 0, 80, 152, 97, 120, kCombo, 0},
    {BtnLineBusy, WC_BUTTONW, L"Line Busy", 0, 192, 152, 97, 25, kButton, 0},
    {BtnLineFree, WC_BUTTONW, L"Line Free", 0, 288, 152, 73, 25, kButton, 0},
    {CheckBoxSHOWPHONENUMBER, WC_BUTTONW, L"Show Collateral Phone Dialed Number", 0, 376, 152, 225, 25, kCheck, 0},
    {CheckBoxSHOWNUMBER, WC_BUTTONW, L"Show Collateral Phone Dialed Number", 0, 608, 152, 185, 25, kCheck, 0},
    {GroupBox2, WC_BUTTONW, L"LED Control", 0, 16, 184, 777, 129, kFrame, 0},
    {RadioButton1, WC_BUTTONW, L"LED Off", GroupBox2, 10, 16, 113, 17, kRadio | WS_GROUP | WS_TABSTOP, 0},
    {RadioButton2, WC_BUTTONW, L"Red LED On", GroupBox2, 10, 36, 113, 17, kRadio, 0},
    {RadioButton16, WC_BUTTONW, L"GREEN LED ON", GroupBox2, 10, 65, 113, 17, kRadio, 0},
    {RadioButton17, WC_BUTTONW, L"Yellow LED On", GroupBox2, 10, 96, 119, 17, kRadio, 0},
    {RadioButton10, WC_BUTTONW, L"Red LED Flash Slowly", GroupBox2, 294, 30, 147, 17, kRadio, 0},
    {RadioButton4, WC_BUTTONW, L"Green LED Flash Slowly", GroupBox2, 296, 64, 153, 17, kRadio, 0},
    {RadioButton14, WC_BUTTONW, L"Yellow LED Flash Slowly", GroupBox2, 296, 96, 161, 17, kRadio, 0},
    {RadioButton5, WC_BUTTONW, L"Red LED Flash Quickly", GroupBox2, 544, 32, 153, 17, kRadio, 0},
    {RadioButton6, WC_BUTTONW, L"Green LED Flash Quickly", GroupBox2, 544, 64, 161, 17, kRadio, 0},
    {RadioButton8, WC_BUTTONW, L"Yellow LED Flash Quickly", GroupBox2, 544, 96, 161, 17, kRadio, 0},
    {GroupBox1, WC_BUTTONW, L"System Parameter Setting(Time Unit: 10ms) (Set Range: 10-255) ", 0, 9, 328, 784, 97,
     kFrame | WS_GROUP, 0},
    {Label2, WC_STATICW, L"Ring (on / off)", GroupBox1, 8, 40, 0, 0, kLabel, 0},
    {IDC_EDIT1, WC_EDITW, L"", GroupBox1, 184, 32, 49, 23, kEdit, kSunken},
    {IDC_EDIT2, WC_EDITW, L"", GroupBox1, 237, 32, 52, 23, kEdit, kSunken},
    {Label3, WC_STATICW, L"Hook time(on / off)", GroupBox1, 8, 63, 0, 0, kLabel, 0},
    {IDC_EDIT3, WC_EDITW, L"", GroupBox1, 184, 64, 49, 23, kEdit, kSunken},
    {IDC_EDIT4, WC_EDITW, L"", GroupBox1, 238, 64, 51, 23, kEdit, kSunken},
    {Label4, WC_STATICW, L"Caller ID Over Regconized Time:", GroupBox1, 320, 32, 0, 0, kLabel, 0},
    {IDC_EDIT5, WC_EDITW, L"", GroupBox1, 495, 27, 50, 23, kEdit, kSunken},
    {Label8, WC_STATICW, L"No Line Regconized Time:", GroupBox1, 320, 56, 0, 0, kLabel, 0},
    {Edit1, WC_EDITW, L"", GroupBox1, 496, 56, 49, 23, kEdit, kSunken},
    {btnREAD, WC_BUTTONW, L"&Read", GroupBox1, 632, 32, 145, 25, kButton, 0},
    {btnSet, WC_BUTTONW, L"&Set", GroupBox1, 632, 64, 145, 25, kButton, 0},
    // Below the frame's height: clipped away, never seen, no handler.
    {Button1, WC_BUTTONW, L"Read", GroupBox1, 8, 170, 75, 25, kButton, 0},
    {Button2, WC_BUTTONW, L"Write", GroupBox1, 178, 168, 75, 25, kButton, 0},
    {Label5, WC_STATICW, L"Outgoing Talking Wait Time:", 0, 16, 440, 0, 0, kLabel, 0},
    {IDC_EDIT6, WC_EDITW, L"3", 0, 184, 440, 65, 23, kEdit, kSunken},
    {Label7, WC_STATICW, L"(Time Unit: Second)", 0, 272, 448, 0, 0, kLabel, 0},
    {BitBtn2, WC_BUTTONW, L"&Set", 0, 408, 452, 121, 29, kButton, 0},
    {Label6, WC_STATICW, L"Missed Call Wait Time:", 0, 16, 472, 0, 0, kLabel, 0},
    {IDC_EDIT7, WC_EDITW, L"7", 0, 184, 472, 65, 23, kEdit, kSunken},
    {Button3, WC_BUTTONW, L"&Exit", 0, 632, 464, 137, 25, kButton, 0},
};

}  // namespace

// The span views static storage, so it stays valid for the whole run and the caller owns nothing.
// Button3 must remain the last row, because kLastControl names it as the sign that the form is
// complete.
std::span<const win32::ControlSpec> Form1Controls() { return kControls; }

}  // namespace qv590::console
