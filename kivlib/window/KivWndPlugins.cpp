// Plug-in DLLs a window loads by path and finds by path, by type and name, or by asking each
// whether it supports a request. The window owns the records and unloads them with itself.
#include <cwchar>

#include "kivlib/window/KivWnd.h"

namespace KivLib {

namespace {

// The exports, plain C calls with no arguments unless named.
using GETPLUGINVER = int (*)();
using GETPLUGINTYPE = BYTE (*)();
using GETPLUGINNAME = const wchar_t* (*)();
using PLUGINSTARTUP = void (*)();
using PLUGINSHUTDOWN = void (*)();
using ISPLUGINSUPPORT = bool (*)(const wchar_t* text, DWORD value);

template <class Function>
Function Export(HINSTANCE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

tagPLUGIN* PluginAt(const CKivPtrArray& list, int index) {
  return static_cast<tagPLUGIN*>(list.GetAt(index));
}

}  // namespace

tagPLUGIN* CKivWnd::LoadPlugin(const wchar_t* path) {
  if (!path) return nullptr;
  const int listed = FindPlugin(path);
  if (listed >= 0) return PluginAt(m_aPlugins, listed);
  const HINSTANCE module = ::LoadLibraryW(path);
  if (!module) return nullptr;

  // The handle is kept from the start, so that every way out below unloads the DLL again.
  tagPLUGIN* plugin = new tagPLUGIN();
  plugin->hModule = module;
  SetTextBuffer(&plugin->pstrPath, path);
  const auto version = Export<GETPLUGINVER>(module, "GetPluginVer");
  const auto type = Export<GETPLUGINTYPE>(module, "GetPluginType");
  const auto name = Export<GETPLUGINNAME>(module, "GetPluginName");
  if (!version || !type || !name) {
    // Its start-up never ran, so neither does its shut-down.
    ::FreeLibrary(module);
    plugin->hModule = nullptr;
    ReleasePlugin(&plugin);
    return nullptr;
  }
  plugin->nVersion = version();
  plugin->byType = type();
  SetTextBuffer(&plugin->pstrName, name());
  const auto startup = Export<PLUGINSTARTUP>(module, "PluginStartup");
  if (startup) startup();
  if (!startup || !m_aPlugins.Add(plugin)) {
    ReleasePlugin(&plugin);
    return nullptr;
  }
  return plugin;
}

int CKivWnd::FindPlugin(const wchar_t* path) {
  if (!path) return -1;
  for (int i = 0; i < m_aPlugins.GetSize(); ++i) {
    const tagPLUGIN* plugin = PluginAt(m_aPlugins, i);
    if (plugin->pstrPath && wcscmp(plugin->pstrPath, path) == 0) return i;
  }
  return -1;
}

tagPLUGIN* CKivWnd::FindPlugin(BYTE type, const wchar_t* name) {
  if (!name) return nullptr;
  for (int i = 0; i < m_aPlugins.GetSize(); ++i) {
    tagPLUGIN* plugin = PluginAt(m_aPlugins, i);
    if (plugin->byType == type && IsTextEqual(plugin->pstrName, name)) return plugin;
  }
  return nullptr;
}

tagPLUGIN* CKivWnd::FindPlugin(BYTE type, const wchar_t* text, DWORD value) {
  if (!text) return nullptr;
  for (int i = 0; i < m_aPlugins.GetSize(); ++i) {
    tagPLUGIN* plugin = PluginAt(m_aPlugins, i);
    if (plugin->byType != type) continue;
    const auto supports = Export<ISPLUGINSUPPORT>(plugin->hModule, "IsPluginSupport");
    if (supports && supports(text, value)) return plugin;
  }
  return nullptr;
}

bool CKivWnd::ReleasePlugin(tagPLUGIN** plugin) {
  if (!plugin || !*plugin) return true;
  tagPLUGIN* record = *plugin;
  if (record->hModule) {
    if (const auto shutdown = Export<PLUGINSHUTDOWN>(record->hModule, "PluginShutdown")) shutdown();
    ::FreeLibrary(record->hModule);
  }
  ReleaseBuffer(&record->pstrPath);
  ReleaseBuffer(&record->pstrName);
  delete record;
  *plugin = nullptr;
  return true;
}

void CKivWnd::RemoveAllPlugin() {
  for (int i = 0; i < m_aPlugins.GetSize(); ++i) {
    tagPLUGIN* plugin = PluginAt(m_aPlugins, i);
    ReleasePlugin(&plugin);
  }
  m_aPlugins.Empty();
}

}  // namespace KivLib
