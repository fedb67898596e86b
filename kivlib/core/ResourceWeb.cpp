// Web transfers of the resource manager. Until the transfers are in, nothing is fetched: every
// load from the web fails and leaves the caller's buffer as it was.
#include "kivlib/core/ResourceManager.h"

namespace KivLib {

bool CResourceManager::LoadFileFromWeb(const wchar_t*, BYTE*&, DWORD&) { return false; }

}  // namespace KivLib
