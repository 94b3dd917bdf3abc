/*
 * Holds the single shared Facades, built on first call with a silent beep.
 */
#include "platform/core/Facades.h"

Facades& facades() {
  static Facades instance{makeFprintdBiometrics(), [] {}};
  return instance;
}
