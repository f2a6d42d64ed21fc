#pragma once

#include <QtGlobal>

namespace norvale {

// The kit's fixed times. The constants are the product's values; MorvelTiming holds the values in
// force, which tests shorten or switch off so that no test waits in real time.
inline constexpr int kMorvelSheetTransitionMs = 120;
inline constexpr qint64 kMorvelDoubleClickMicros = 350'000;
inline constexpr int kMorvelSegmentSlideMs = 150;
inline constexpr int kMorvelSpinnerPeriodMs = 900;

struct MorvelTiming {
  int sheetTransitionMs = kMorvelSheetTransitionMs;
  qint64 doubleClickMicros = kMorvelDoubleClickMicros;
  int segmentSlideMs = kMorvelSegmentSlideMs;
  int spinnerPeriodMs = kMorvelSpinnerPeriodMs;
  // Off: transitions jump to their end and spinners stand still (tests, benchmarks).
  bool animations = true;

  static MorvelTiming &current();
};

} // namespace norvale
