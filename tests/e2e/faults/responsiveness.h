#pragma once
// Whether a program's window still answers: a sent WM_NULL is handled before any posted backlog, so a window
// that does not answer it within a short limit is hung, not merely busy.
#include <windows.h>

#include <chrono>

namespace qv590::e2e {

inline constexpr std::chrono::milliseconds kPromptAnswer{1000};
// The system itself calls a window that has not taken a message for 5 s "Not Responding".
inline constexpr std::chrono::milliseconds kNotResponding{5000};

bool AnswersPromptly(HWND window, std::chrono::milliseconds limit = kPromptAnswer);

}  // namespace qv590::e2e
