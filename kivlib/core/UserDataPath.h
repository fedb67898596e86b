// The per-user data folder both programs keep their settings in: "VEROZO\Quillmere\" inside the
// user's local application-data folder.
#pragma once

#include "kivlib/core/KivString.h"

namespace KivLib {

// Empty when the shell gives no folder. Creates nothing on disk.
CKivString GetUserDataPath();
// The local application-data folder the path above lies in, as the shell gives it; empty when it
// gives none.
CKivString GetLocalAppDataPath();
// base + "\VEROZO\Quillmere\", with no second separator after a base that ends in one.
CKivString MakeUserDataPath(const wchar_t* base);

}  // namespace KivLib
