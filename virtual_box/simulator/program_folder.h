#pragma once
// The folder of the running program, where the box finds its scenario folder. The platform part lives in
// program_folder_posix.cpp and program_folder_win.cpp.
#include <string>

namespace qv590::box {

// The folder without a separator at its end; empty when the system does not tell.
std::string ProgramFolder();

}  // namespace qv590::box
