#pragma once
// The broker password kept in ringbook.ini only in the form that Windows protects for the current user
// (DPAPI), written as hex: another user or another computer cannot read it back.
#include <optional>
#include <string>

namespace qv590::logger {

std::optional<std::wstring> ProtectPassword(const std::string& password);
std::optional<std::string> UnprotectPassword(const std::wstring& stored);

}  // namespace qv590::logger
