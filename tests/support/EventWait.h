// The outer bound of every wait for an event in the test programs (a window gone, a thread ended,
// a quit posted, a reply read): long enough never to matter on a slow, busy machine, and never
// the evidence that something happened or did not.
#pragma once

namespace kivtest {

constexpr unsigned long kEventWaitMs = 60000;

}  // namespace kivtest
