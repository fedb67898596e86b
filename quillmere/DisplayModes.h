// The rules of the calendar window's display modes that do not need a window: which mode a
// request gives, and how an embedded window is hosted on the Windows it runs on.
#pragma once

#include "kivlib/core/Platform.h"

// The mode a request gives when the window is in current (0 when there is none): a negative
// request keeps the current mode, the current mode again gives normal, anything else is used.
int ResolveDisplayMode(int current, int requested);

// A run of requests for a mode that the same request switches off again, as display modes and
// mouse modes are: asking for the mode in force gives 0, any other request gives that mode, and a
// negative request keeps the mode. Requests held while the program is busy fold into one run that
// gives, from any starting mode, what carrying them out one by one would give; after a request
// that names a mode the outcome depends only on whether the start was that mode.
struct tagMODEREQUESTS {
  int nFirst = -1;     // the first request that names a mode; -1 while none has
  int nIfFirst = 0;    // the outcome from a start equal to nFirst
  int nOtherwise = 0;  // the outcome from any other start
  int nRequests = 0;   // the requests folded in
  bool bKeep = false;  // one of them kept the mode, which still counts as a change
};
void AddModeRequest(tagMODEREQUESTS& run, int request);
int ModeAfterRequests(const tagMODEREQUESTS& run, int start);
// True when the run comes back to where it started by switching a mode on and off again: two
// requests or more, none that merely kept the mode, and the outcome is the start. Such a run
// changes nothing, the way two clicks on one checked menu item change nothing.
bool ModeRequestsCancel(const tagMODEREQUESTS& run, int start);

// The facts of the system that decide how an embedded window is hosted.
struct tagEMBEDFACTS {
  DWORD dwMajorVersion;  // as GetVersionExW reports it, 6.2 at most without a manifest section
  DWORD dwMinorVersion;
  BYTE wProductType;  // VER_NT_WORKSTATION or a server type
  bool bNative64Bit;
};

// The desktop window an embedded calendar goes into.
enum EmbedHost {
  EMBEDHOST_LISTVIEW,   // the desktop's icon list view
  EMBEDHOST_DESKTOP,    // the desktop host window
  EMBEDHOST_FRAME,      // no desktop window: owned by the main frame, not reparented
  EMBEDHOST_SHELLVIEW,  // the desktop's shell view window
};

struct tagEMBEDPLAN {
  const wchar_t* pstrCaption;
  EmbedHost host;
  bool bLayered;  // false switches layering off once the window exists
};

tagEMBEDPLAN PlanEmbedding(const tagEMBEDFACTS& facts);
// The facts of the running system.
tagEMBEDFACTS ReadEmbedFacts();
