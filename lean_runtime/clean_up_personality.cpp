// Linked as one whole program, the window programs' functions whose only exception regions are clean-ups
// (destructors run on the way out) name the C personality routine in their unwind entries, and the runtime links
// it beside the C++ one. The C++ routine reads the same tables and runs clean-ups the same way, so the C one is
// this forwarder instead. PE32 only: that build unwinds with DWARF tables, whose routines these are.
#include <unwind.h>

extern "C" _Unwind_Reason_Code __gxx_personality_v0(int version, _Unwind_Action actions,
                                                    _Unwind_Exception_Class exceptionClass,
                                                    _Unwind_Exception* exception, _Unwind_Context* context);

extern "C" _Unwind_Reason_Code __gcc_personality_v0(int version, _Unwind_Action actions,
                                                    _Unwind_Exception_Class exceptionClass,
                                                    _Unwind_Exception* exception, _Unwind_Context* context) {
  return __gxx_personality_v0(version, actions, exceptionClass, exception, context);
}
