/* Functions with clean-ups compiled as C with exceptions on: their unwind entries name the C personality
   routine, __gcc_personality_v0, the routine that functions with only clean-ups of a whole-program link name. */
#include "clean_ups_in_c.h"

static void CountCleanUp(int** counter) { ++**counter; }

static void Note(CleanUpOrder* order, int which) {
  if (order->count < 2) order->which[order->count] = which;
  ++order->count;
}

static void NoteInner(CleanUpOrder** order) { Note(*order, 1); }

static void NoteOuter(CleanUpOrder** order) { Note(*order, 2); }

void CallWithOneCleanUp(void (*call)(int), int value, int* cleanUps) {
  int* counter __attribute__((cleanup(CountCleanUp))) = cleanUps;
  call(value);
  *counter += 100; /* only when call returns */
}

static void Inner(void (*call)(int), int value, CleanUpOrder* order) {
  CleanUpOrder* mark __attribute__((cleanup(NoteInner))) = order;
  call(value);
  mark->count += 100; /* only when call returns */
}

void CallThroughTwoCleanUps(void (*call)(int), int value, CleanUpOrder* order) {
  CleanUpOrder* mark __attribute__((cleanup(NoteOuter))) = order;
  Inner(call, value, mark);
}
