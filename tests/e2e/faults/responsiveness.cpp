#include "responsiveness.h"

namespace faults_e2e {

bool AnswersPromptly(HWND window, std::chrono::milliseconds limit) {
  DWORD_PTR ignored = 0;
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, static_cast<UINT>(limit.count()), &ignored) != 0;
}

}  // namespace faults_e2e
