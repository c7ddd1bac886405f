# How the Windows release files are built: what every target gets, the flavours a target may have, and which
# target has which, all here. Sizes and their history are in docs/PERFORMANCE.md and the commit messages.

# Every Windows release target: -O2 rather than -O3 (its unrolling and inlining grow the files, and the event
# path is bound by the window system's messages, not by our loops); one section per function and per object, so
# the linker drops what nothing uses; no symbol table in the shipped files.
if(WIN32)
  string(REPLACE "-O3" "-O2" CMAKE_C_FLAGS_RELEASE "${CMAKE_C_FLAGS_RELEASE}")
  string(REPLACE "-O3" "-O2" CMAKE_CXX_FLAGS_RELEASE "${CMAKE_CXX_FLAGS_RELEASE}")
  add_compile_options(-ffunction-sections -fdata-sections)
  add_link_options($<$<CONFIG:Release>:-Wl,--gc-sections> $<$<CONFIG:Release>:-s>)
  # Links take the ordinary code of the objects that also carry link-time optimisation's (the whole-program
  # flavour below); only that flavour's programs use the linker plugin, which, given both kinds of object in one
  # link, reports the functions that both instantiated as defined twice.
  add_link_options($<$<AND:$<CONFIG:Release>,$<CXX_COMPILER_ID:GNU>>:-fno-use-linker-plugin>)
endif()

# The flavours, by name:
#   size                  -Os: code that runs once per start or per user action (windows, dialogs, our Win32
#                         layer) or a few times per call (the caller logger, the MQTT client and its use, the
#                         phonebook: loaded when a file changes, looked up once per call), not the console's
#                         logic on the event path
#   no-type-information   no run-time type information: nothing there asks an object for its type (no
#                         dynamic_cast, no typeid), and without it the vtables of classes with several bases stop
#                         pulling in the runtime's class-hierarchy walker; exceptions still carry and match their
#                         types. Not the device library and the box, which grow without it.
#   lean-runtime          linked with lean_runtime/'s terminate handler and library throws
#   lean-threads          linked with lean_runtime/'s thread functions: only programs that start no std::thread
#                         (one that does fails to link with "multiple definition of `pthread_once'")
#   whole-program         link-time optimisation: the compiler sees the whole program at its link, inlines across
#                         files and drops what that leaves unused. The objects carry ordinary code beside it
#                         (-ffat-lto-objects), which what links them without it (the device library, the box, the
#                         test programs) takes as before. One partition: this MinGW GCC 12 stops with an internal
#                         compiler error (binds_to_current_def_p) when it splits the program into several.
function(qv590_build_flavour flavour)
  set(release_gnu "$<AND:$<CONFIG:Release>,$<CXX_COMPILER_ID:GNU>>")
  foreach(target IN LISTS ARGN)
    if(flavour STREQUAL "size")
      target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-Os>)
    elseif(flavour STREQUAL "no-type-information")
      target_compile_options(${target} PRIVATE $<$<AND:$<CONFIG:Release>,$<COMPILE_LANGUAGE:CXX>>:-fno-rtti>)
    elseif(flavour STREQUAL "lean-runtime")
      target_link_libraries(${target} PRIVATE qv590_lean_terminate qv590_lean_throws)
    elseif(flavour STREQUAL "whole-program")
      target_compile_options(${target} PRIVATE $<${release_gnu}:-flto -ffat-lto-objects>)
      target_link_options(${target} PRIVATE $<${release_gnu}:-fuse-linker-plugin -flto -flto-partition=one>)
    elseif(flavour STREQUAL "lean-threads")
      target_link_libraries(${target} PRIVATE qv590_lean_threads)
    else()
      message(FATAL_ERROR "qv590_build_flavour: no flavour named '${flavour}'")
    endif()
  endforeach()
endfunction()

# Which target has which flavour. Called from the top level once every target exists. The floor programs of
# perf/ are built like the shipped files they are measured against.
function(qv590_apply_build_flavours)
  qv590_build_flavour(size QV590Demo Ringbook qv590_base qv590_win32 qv590_bare qv590_logger_core qv590_logger_settings
                      qv590_logger_desk qv590_tls_records qv590_mqtt qv590_phonebook
                      qv590_history qv590_device_binding)
  qv590_build_flavour(no-type-information QV590Demo Ringbook qv590_console qv590_logger_core qv590_logger_settings qv590_logger_desk qv590_tls_records qv590_mqtt
                      qv590_history qv590_win32 qv590_device_binding qv590_phonebook)
  qv590_build_flavour(lean-runtime QV590Demo Ringbook QV590Device qv590box qv590_floor)
  qv590_build_flavour(lean-threads QV590Demo Ringbook)
  qv590_build_flavour(whole-program QV590Demo Ringbook qv590_console qv590_logger_core qv590_logger_settings qv590_logger_desk qv590_tls_records qv590_mqtt
                      qv590_phonebook qv590_history qv590_win32 qv590_device_binding qv590_device qv590_base qv590_bare
                      qv590_lean_terminate qv590_lean_throws qv590_lean_threads)
endfunction()
