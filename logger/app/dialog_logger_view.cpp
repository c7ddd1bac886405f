/*
 * Carries the logger's reads and writes of its fields to the dialog's text boxes, with the
 * LoggerField value as the index into both the control ids and the boxes. Attach has to run first,
 * as it binds the boxes that the other calls use.
 */
#include "logger/app/dialog_logger_view.h"

#include "logger/app/resource.h"

namespace qv590::logger {
namespace {

// The dialog's control of each field, in LoggerField order.
constexpr std::array<int, 5> kFieldControls = {IDC_CALLER_ID, IDC_LINE_ID, IDC_CALL_DATETIME, IDC_LOG_FILE,
                                               IDC_OPEN_URL};
// Ties the table's length to the last field.
static_assert(static_cast<std::size_t>(LoggerField::OpenUrl) == kFieldControls.size() - 1);

}  // namespace

void DialogLoggerView::Attach(win32::Window& dialog) {
  for (std::size_t field = 0; field < fields_.size(); ++field) dialog.Attach(fields_[field], kFieldControls[field]);
}

void DialogLoggerView::SetFieldText(LoggerField field, const std::wstring& text) { Field(field).SetWindowText(text); }

std::wstring DialogLoggerView::FieldText(LoggerField field) const { return Field(field).GetWindowText(); }

void DialogLoggerView::EnableField(LoggerField field, bool enabled) {
  Field(field).EnableWindow(enabled ? TRUE : FALSE);
}

}  // namespace qv590::logger
