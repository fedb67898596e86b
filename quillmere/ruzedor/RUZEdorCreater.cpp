/*
 * Registers as a control creator that makes nothing: both lookups return null and deletion reports
 * false.
 */
#include "quillmere/ruzedor/RUZEdorCreater.h"

CRUZEdorCreater::CRUZEdorCreater() = default;

KivLib::CControlUI* CRUZEdorCreater::CreateControlUI(const wchar_t*) { return nullptr; }

KivLib::CControlUI* CRUZEdorCreater::CreateControlUI(unsigned int) { return nullptr; }

bool CRUZEdorCreater::DeleteControlUI(KivLib::CControlUI*) { return false; }
