set(CMAKE_C_COMPILER ${QV590_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QV590_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QV590_MINGW_TRIPLE}-windres)
set(CMAKE_DLLTOOL ${QV590_MINGW_TRIPLE}-dlltool)
set(CMAKE_FIND_ROOT_PATH /usr/${QV590_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# No MinGW runtime DLL beside the programs: only system DLLs and QV590Device.dll are imported.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# ctest runs Windows test programs through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine-exec.sh)
