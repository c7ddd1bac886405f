#pragma once
/* C functions with clean-ups between a C++ throw and its catch (clean_ups_in_c.c). */
#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  int count;    /* clean-ups run */
  int which[2]; /* the first two in the order they ran: 1 the inner function's, 2 the outer's */
} CleanUpOrder;

/* Calls call(value) with one clean-up that adds 1 to *cleanUps; adds 100 more only if call returns. */
void CallWithOneCleanUp(void (*call)(int), int value, int* cleanUps);
/* Calls call(value) two functions deep, each with a clean-up that notes itself in *order. */
void CallThroughTwoCleanUps(void (*call)(int), int value, CleanUpOrder* order);

#ifdef __cplusplus
}
#endif
