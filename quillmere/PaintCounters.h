// The paint counters a test build of Quillmere keeps for tools/bench-quillmere, in a named shared
// memory block that the window probe of another process opens by the program's process id: one
// layout and one name for the program that writes them and the probe that reads them.
#pragma once

#include <wchar.h>

#include "kivlib/core/Platform.h"

// How many paints reached the screen (written last, so a reader that sees a count sees that
// paint's figures), the microseconds from the process's creation to the end of the first paint,
// the cost of the first (the whole window), of the latest (a clock tick) and of the dearest paint,
// and the part of the first and of the latest spent before the picture went to the system. Then
// the clock's record: the ticks of its timer, those that found a second other than the tick
// before (by the system clock, not the clock's own record), and the paints that brought a new
// image of the seconds' units digit to the screen.
struct tagPAINTCOUNTERS {
  LONG paints;
  LONG reserved;
  LONGLONG firstPaintAt, firstPaint, lastPaint, maxPaint, firstRender, lastRender;
  LONG clockTicks, newSecondTicks, secondPaints;
};

// The block's name for a process.
inline void PaintCountersName(DWORD processId, wchar_t (&name)[64]) {
  swprintf(name, 64, L"QuillmerePaintCounters.%lu", static_cast<unsigned long>(processId));
}
