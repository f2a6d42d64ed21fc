/*
 * Keeps one changeable set of times that callers of current() share by reference.
 */
#include "kit/morvel_timing.h"

namespace norvale {

MorvelTiming &MorvelTiming::current() {
  static MorvelTiming timing;
  return timing;
}

} // namespace norvale
