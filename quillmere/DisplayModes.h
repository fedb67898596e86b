// The rules of the calendar window's display modes that do not need a window: which mode a
// request gives, and how an embedded window is hosted on the Windows it runs on.
#pragma once

#include "kivlib/core/Platform.h"

// The mode a request gives when the window is in current (0 when there is none): a negative
// request keeps the current mode, the current mode again gives normal, anything else is used.
int ResolveDisplayMode(int current, int requested);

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
