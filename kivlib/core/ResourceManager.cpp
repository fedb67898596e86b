/*
 * Holds the settings that decide where resource bytes come from (application root, resource and
 * skin folders, resource DLL, two ZIP slots) and links managers into a parent chain. Lookups of
 * folders, DLL and resource ZIP ask the parent when nothing is set here and parent resources are
 * enabled; the images ZIP getters answer for this manager alone. GetResourceFilePath turns a name
 * into a full path, which LoadFileFromDir reads from disk or the web. The instance, main window
 * and application path are static, so a change to them affects every manager at once.
 */
#include "kivlib/core/ResourceManager.h"

#include <cstring>
#include <new>

#include "kivlib/core/FileBytes.h"
#include "kivlib/core/KivFont.h"
#include "kivlib/core/ParentLink.h"
#include "kivlib/core/UpperClasses.h"
#include "kivlib/core/WebAddress.h"

namespace KivLib {

HINSTANCE CResourceManager::m_hInstance = nullptr;
CKivWnd* CResourceManager::m_pMainWnd = nullptr;
CKivString CResourceManager::m_strAppResPath;

namespace {

bool IsSeparator(wchar_t ch) { return ch == L'\\' || ch == L'/'; }

// Stores a folder text with a closing '/' unless it already ends in a separator.
void StoreFolder(wchar_t** slot, const wchar_t* path) {
  // An empty path frees the text, which the path getters read as not set.
  if (CKivBaseClass::IsBufferEmpty(path)) {
    CKivBaseClass::ReleaseBuffer(slot);
    return;
  }
  CKivString text(path);
  // "skin" is stored as "skin/", while "skin\" stays as it is. The getters rely on the closing
  // separator, because they append names without adding one.
  if (!IsSeparator(text.GetLast())) text += L'/';
  CKivBaseClass::SetTextBuffer(slot, text);
}

// Every manager that has an owner window, so that the main window's manager is found by its
// owner alone, without asking the window class.
CKivPtrArray& OwnedManagers() {
  static CKivPtrArray managers;
  return managers;
}

void ForgetOwnedManager(const CResourceManager* manager) {
  CKivPtrArray& managers = OwnedManagers();
  // Walking from the end, a removal cannot move entries that are still to be compared.
  for (int i = managers.GetSize() - 1; i >= 0; --i) {
    if (managers.GetAt(i) == manager) managers.Remove(i);
  }
}

}  // namespace

// Parent resources start enabled but matter little until SetParentManager gives a parent. The
// colours start at 0, which their getters treat as unset.
CResourceManager::CResourceManager()
    : m_bWebCookie(false),
      m_bParentResource(true),
      m_dwDefaultDisabledColor(0),
      m_dwDefaultFontColor(0),
      m_dwDefaultLinkFontColor(0),
      m_dwDefaultLinkHoverFontColor(0),
      m_dwDefaultSelFontBackColor(0),
      m_pDefaultFont(nullptr),
      m_mTemplates(63),
      m_mMenuTemplates(63),
      m_mImages(63),
      m_mStyleTables(63),
      m_hTextMeasureDC(nullptr),
      m_nWebConnectTimeout(3),
      m_pstrCookieFile(nullptr),
      m_pstrResourceZip(nullptr),
      m_pstrImagesZip(nullptr),
      m_pstrResourcePath(nullptr),
      m_pstrSkinPath(nullptr),
      m_bCachedResourceZip(false),
      m_bCachedImagesZip(false),
      m_hResourceZip(nullptr),
      m_hImagesZip(nullptr),
      m_hResourceDll(nullptr),
      m_pOwner(nullptr),
      m_pLocalOwner(nullptr),
      m_pParentManager(nullptr) {}

// The manager leaves the owner list and the parent chain before its resources go, so that no
// lookup can reach it half destroyed. The resource path and the text tables are released here
// because ReleaseResources leaves them alone.
CResourceManager::~CResourceManager() {
  ForgetOwnedManager(this);
  CParentLink<CResourceManager>::Cut(this);
  ReleaseBuffer(&m_pstrResourcePath);
  ReleaseResources();
  RemoveAllTextTable();
}

// Can also be called on a manager that lives on: the owner, parent link, resource path, text
// tables and default colours are kept. Pointers to fonts, images or templates obtained from this
// manager are invalid afterwards.
void CResourceManager::ReleaseResources() {
  m_hResourceDll = nullptr;
  ReleaseBuffer(&m_pstrImagesZip);
  ReleaseBuffer(&m_pstrResourceZip);
  ReleaseBuffer(&m_pstrSkinPath);
  ReleaseBuffer(&m_pstrCookieFile);
  RemoveAllFonts();
  RemoveAllMenuTemplate();
  RemoveAllImages();
  RemoveAllStyleTable();
  RemoveAllTemplates();
  RemoveAllCustomParam();
  delete m_pDefaultFont;
  m_pDefaultFont = nullptr;
  if (m_bCachedResourceZip) CloseSlot(ResourceZipSlot());
  if (m_bCachedImagesZip) CloseSlot(ImagesZipSlot());
}

// ---- application-wide ----

void CResourceManager::SetInstance(HINSTANCE instance) { m_hInstance = instance; }

HINSTANCE CResourceManager::GetInstance() { return m_hInstance; }

void CResourceManager::SetMainWindow(CKivWnd* window) { m_pMainWnd = window; }

CKivWnd* CResourceManager::GetMainWindow() { return m_pMainWnd; }

// Null or empty text clears the path, and ApplicationRoot then uses the folder of the instance's
// module instead.
void CResourceManager::SetApplicationResourcePath(const wchar_t* path) {
  m_strAppResPath = path ? path : L"";
  if (m_strAppResPath.IsEmpty() || IsSeparator(m_strAppResPath.GetLast())) return;
  m_strAppResPath += IsWebAddress(m_strAppResPath, WebAddressRule::Scheme) ? L'/' : L'\\';
}

CKivString CResourceManager::GetApplicationResourcePath() { return m_strAppResPath; }

CKivString CResourceManager::GetInstanceFile() {
  if (!m_hInstance) return CKivString();
  wchar_t file[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(m_hInstance, file, MAX_PATH);
  // GetModuleFileNameW returns the buffer size when it had to cut the path, so a length of
  // MAX_PATH means a truncated name, which is given up rather than used.
  if (length == 0 || length >= MAX_PATH) return CKivString();
  return CKivString(file, static_cast<int>(length));
}

CKivString CResourceManager::GetInstancePath() {
  const CKivString file = GetInstanceFile();
  const int cut = file.ReverseFind(L'\\');
  if (cut < 0) return CKivString();
  // The cut keeps the closing '\', so a module "D:\app\x.exe" gives "D:\app\", ready for a name to
  // be appended.
  return ResolveParentSteps(file.Left(cut + 1));
}

// Each round removes one "\..\" with the folder before it. In "D:\a\b\..\c\" the step is at 6:
// before is "D:\a\b", after is "c\", the cut at 4 keeps "D:\a\", and the result is "D:\a\c\". The
// loop ends because every round shortens the text; a step at position 0 has nothing before it and
// stops the loop.
CKivString CResourceManager::ResolveParentSteps(const CKivString& path) {
  CKivString text(path);
  for (;;) {
    const int step = text.Find(L"\\..\\");
    if (step <= 0) break;
    const CKivString before = text.Left(step);
    const CKivString after = text.Mid(step + 4);
    const int cut = before.ReverseFind(L'\\');
    // A step above a drive root stays at the root.
    text = cut < 0 ? before + L"\\" + after : before.Left(cut + 1) + after;
  }
  return text;
}

CKivString CResourceManager::ApplicationRoot() {
  return m_strAppResPath.IsEmpty() ? GetInstancePath() : m_strAppResPath;
}

// ---- links between managers ----

void CResourceManager::SetOwner(CKivWnd* owner) {
  // Forgetting first keeps a manager in the list at most once, and a null owner takes it out
  // altogether.
  ForgetOwnedManager(this);
  m_pOwner = owner;
  if (owner) OwnedManagers().Add(this);
}

CResourceManager* CResourceManager::MainWindowManager() {
  if (!m_pMainWnd) return nullptr;
  CKivPtrArray& managers = OwnedManagers();
  for (int i = 0; i < managers.GetSize(); ++i) {
    auto* manager = static_cast<CResourceManager*>(managers.GetAt(i));
    // Local managers are passed over because one may have the same owner window as the window's
    // own manager.
    if (manager->m_pOwner == m_pMainWnd && !manager->IsLocalManager()) return manager;
  }
  return nullptr;
}

// The owner is seen by declaration only; its handle comes through the interface it implements.
HWND CResourceManager::GetOwnerHWND() const {
  const IResourceOwner* owner = OwnerWindowTurn::Of(m_pOwner);
  return owner ? owner->GetHWND() : nullptr;
}

void CResourceManager::SetParentManager(CResourceManager* parent) {
  CParentLink<CResourceManager>::Set(this, parent);
}

CResourceManager* CResourceManager::GetParentManager() const { return m_pParentManager; }

void CResourceManager::EnableParentResource(bool enable) { m_bParentResource = enable; }

void CResourceManager::SetLocalManagerOwner(CPanelUI* panel) { m_pLocalOwner = panel; }

CPanelUI* CResourceManager::GetLocalManagerOwner() const { return m_pLocalOwner; }

bool CResourceManager::IsLocalManager() const { return m_pLocalOwner != nullptr; }

// The null test matters: without it a null panel would match a manager that is not local.
bool CResourceManager::IsLocalManagerOwner(CPanelUI* panel) const {
  return m_pLocalOwner != nullptr && m_pLocalOwner == panel;
}

HDC CResourceManager::GetTextMeasureDC() const { return m_hTextMeasureDC; }

// The DC is only stored; neither the destructor nor ReleaseResources frees it, so it stays the
// caller's to release.
void CResourceManager::SetTextMeasureDC(HDC dc) { m_hTextMeasureDC = dc; }

// ---- paths ----

void CResourceManager::SetResourcePath(const wchar_t* path) { StoreFolder(&m_pstrResourcePath, path); }

void CResourceManager::SetSkinPath(const wchar_t* path) { StoreFolder(&m_pstrSkinPath, path); }

CKivString CResourceManager::GetResourcePath() const {
  if (!IsBufferEmpty(m_pstrResourcePath)) {
    // A ':' marks a drive or a web scheme, so the path stands alone. Otherwise it lies below the
    // application root: "res/" under "D:\app\" gives "D:\app\res/".
    if (wcschr(m_pstrResourcePath, L':')) return CKivString(m_pstrResourcePath);
    return ApplicationRoot() + m_pstrResourcePath;
  }
  if (m_bParentResource && m_pParentManager) return m_pParentManager->GetResourcePath();
  return ApplicationRoot();
}

CKivString CResourceManager::GetResourceRootPath() const {
  const CKivString path = GetResourcePath();
  return path.IsEmpty() ? ApplicationRoot() : path;
}

CKivString CResourceManager::GetSkinPath(bool full) const {
  if (!IsBufferEmpty(m_pstrSkinPath)) {
    if (full && !wcschr(m_pstrSkinPath, L':')) return GetResourcePath() + m_pstrSkinPath;
    return CKivString(m_pstrSkinPath);
  }
  // With parent resources enabled but no parent, the answer is empty even for a full path. Only a
  // manager with them disabled falls back on its resource path.
  if (m_bParentResource) return m_pParentManager ? m_pParentManager->GetSkinPath(full) : CKivString();
  return full ? GetResourcePath() : CKivString();
}

// The order of the tests decides: a drive path or web address is returned unchanged, an image
// reference gives nothing, a leading separator means below the application root, and anything else
// goes below the resource path. Reading name[1] is valid for a single character, where it is the
// terminating zero.
CKivString CResourceManager::GetResourceFilePath(const wchar_t* name) const {
  if (IsBufferEmpty(name)) return CKivString();
  if (name[1] == L':') return CKivString(name);
  if (IsWebAddress(name, WebAddressRule::SchemeAndSlashes)) return CKivString(name);
  if (name[0] == L'@') return CKivString();
  if (IsSeparator(name[0])) return ApplicationRoot() + name;
  const CKivString root = GetResourceRootPath();
  return root.IsEmpty() ? CKivString() : root + name;
}

bool CResourceManager::SplitWebPath(const CKivString& path, CKivString& local, CKivString& url) {
  // Filled in even when the answer is false, because LoadFileFromDir then reads the file under
  // this name. The address is taken from the original path instead, since case can matter on a web
  // server.
  local = path;
  local.MakeLower();
  if (!IsWebAddress(local, WebAddressRule::Http)) return false;
  url = path;
  url.Replace(L'\\', L'/');
  return true;
}

// ---- resource DLL and type ----

void CResourceManager::SetResourceDll(HINSTANCE dll) { m_hResourceDll = dll; }

HINSTANCE CResourceManager::GetResourceDll() const {
  if (m_hResourceDll) return m_hResourceDll;
  return m_bParentResource && m_pParentManager ? m_pParentManager->GetResourceDll() : nullptr;
}

// A DLL outranks a ZIP even when the DLL is the parent's and the ZIP is this manager's own.
BYTE CResourceManager::GetResourceType() const {
  if (m_hResourceDll) return RESOURCE_TYPE_DLL;
  if (m_bParentResource && m_pParentManager && m_pParentManager->GetResourceDll()) return RESOURCE_TYPE_DLL;
  return GetResourceZipFile() ? RESOURCE_TYPE_ZIP : RESOURCE_TYPE_FOLDER;
}

// ---- ZIP settings ----

CResourceManager::ZipSlot CResourceManager::ResourceZipSlot() {
  // The slot holds references, so although it is passed by value, SetZip and CloseSlot change this
  // manager's members.
  return ZipSlot{m_pstrResourceZip, m_bCachedResourceZip, m_hResourceZip};
}

CResourceManager::ZipSlot CResourceManager::ImagesZipSlot() {
  return ZipSlot{m_pstrImagesZip, m_bCachedImagesZip, m_hImagesZip};
}

void CResourceManager::CloseSlot(ZipSlot slot) {
  // Nulled at once, so that no later walk up the chain hands out a closed archive.
  CloseZipHandle(slot.handle);
  slot.handle = nullptr;
}

// An unchanged name and flag leave an open archive alone. The same name with keepOpen turned off
// just closes the handle and keeps the name for opening per call. Everything else closes the old
// archive and stores the new settings.
void CResourceManager::SetZip(ZipSlot slot, const wchar_t* name, bool keepOpen) {
  if (IsBufferEmpty(name)) {
    CloseSlot(slot);
    ReleaseBuffer(&slot.name);
    slot.keepOpen = false;
    return;
  }
  // Copied first, because the name may be the slot's own text, as GetResourceZipFile returns it,
  // and SetTextBuffer replaces that text.
  const CKivString newName(name);
  if (slot.name && newName == slot.name) {
    if (keepOpen == slot.keepOpen) return;
    if (slot.handle && !keepOpen) {
      CloseSlot(slot);
      slot.keepOpen = false;
      return;
    }
  }
  CloseSlot(slot);
  SetTextBuffer(&slot.name, newName);
  slot.keepOpen = keepOpen;
  // The flag stays set when the open fails; the loaders then fall back along the chain.
  if (keepOpen) slot.handle = GetZipHandle(newName);
}

void CResourceManager::SetZip(ZipSlot slot, const void* data, DWORD size) {
  CloseSlot(slot);
  // The placeholder name makes the name getters and GetResourceType see an archive. It is no file
  // to open, so the handle has to be kept.
  SetTextBuffer(&slot.name, L"membuffer");
  slot.keepOpen = true;
  slot.handle = GetZipHandleFromBuffer(data, size);
}

void CResourceManager::SetResourceZip(const wchar_t* name, bool keepOpen) {
  SetZip(ResourceZipSlot(), name, keepOpen);
}

void CResourceManager::SetResourceZip(const void* data, DWORD size) { SetZip(ResourceZipSlot(), data, size); }

void CResourceManager::SetImagesZip(const wchar_t* name, bool keepOpen) {
  SetZip(ImagesZipSlot(), name, keepOpen);
}

void CResourceManager::SetImagesZip(const void* data, DWORD size) { SetZip(ImagesZipSlot(), data, size); }

// This walk and the two below are independent and may stop at different managers: with a name set
// here but not kept open, and an open archive in the parent, the name is this manager's and the
// handle is the parent's.
const wchar_t* CResourceManager::GetResourceZipFile() const {
  return FindInChain([](const CResourceManager& m) { return !IsBufferEmpty(m.m_pstrResourceZip); })
      ->m_pstrResourceZip;
}

bool CResourceManager::IsCachedResourceZip() const {
  return FindInChain([](const CResourceManager& m) { return m.m_bCachedResourceZip; })->m_bCachedResourceZip;
}

void* CResourceManager::GetResourceZipHandle() const {
  return FindInChain([](const CResourceManager& m) { return m.m_hResourceZip != nullptr; })->m_hResourceZip;
}

const wchar_t* CResourceManager::GetImagesZipFile() const { return m_pstrImagesZip; }

bool CResourceManager::IsCachedImagesZip() const { return m_bCachedImagesZip; }

void* CResourceManager::GetImagesZipHandle() const { return m_hImagesZip; }

// ---- folder and DLL loaders ----

bool CResourceManager::LoadFileFromDir(const wchar_t* name, BYTE*& data, DWORD& size) {
  if (IsBufferEmpty(name)) return false;
  CKivString local;
  CKivString url;
  if (SplitWebPath(GetResourceFilePath(name), local, url)) return LoadFileFromWeb(url, data, size);
  return ReadFileBytes(local, data, size, 2);
}

bool CResourceManager::LoadFileFromDLL(const wchar_t* name, const wchar_t* type, BYTE*& data, DWORD& size) {
  if (!name || !type) return false;
  // A null module is the program's own executable.
  HMODULE module = GetResourceDll();
  HRSRC resource = ::FindResourceW(module, name, type);
  if (!resource) return false;
  const DWORD length = ::SizeofResource(module, resource);
  // MAXDWORD is refused because length + 1 below would wrap to 0.
  if (length == 0 || length == MAXDWORD) return false;
  HGLOBAL loaded = ::LoadResource(module, resource);
  const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
  if (!bytes) return false;
  // The resource memory belongs to the module, so the caller gets a copy it can delete[]. Ten
  // bytes take a buffer of eleven with a closing zero, and size still says 10. The outputs are
  // written only on success.
  BYTE* buffer = new (std::nothrow) BYTE[length + 1];
  if (!buffer) return false;
  memcpy(buffer, bytes, length);
  buffer[length] = 0;
  data = buffer;
  size = length;
  return true;
}

// ---- files ----

bool CResourceManager::CreateFilePath(const wchar_t* folder) {
  if (IsBufferEmpty(folder)) return false;
  // Three characters or fewer, such as "D:\" or "D:", count as a root that exists; this also ends
  // the recursion.
  if (wcslen(folder) <= 3) return true;
  if (::CreateDirectoryW(folder, nullptr)) return true;
  const DWORD error = ::GetLastError();
  if (error == ERROR_ALREADY_EXISTS) return true;
  if (error != ERROR_PATH_NOT_FOUND) return false;
  const CKivString text(folder);
  const int cut = text.ReverseFind(L'\\');
  // For "D:\a\b" with "D:\a" missing, the cut at 4 makes "D:\a" first. The result is ignored
  // because the second attempt below decides.
  if (cut > 0) CreateFilePath(text.Left(cut));
  // With a closing '\' the recursion has already made the folder itself, so "already exists" is
  // success here.
  return ::CreateDirectoryW(folder, nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

CKivString CResourceManager::NormalizeFilePath(const wchar_t* path) {
  CKivString text(path);
  text.Replace(L"\\\\", L"\\");
  // Must come before the single '/' step, which would otherwise turn "//" into a "\\" pair that
  // nothing collapses any more.
  text.Replace(L"//", L"\\");
  text.Replace(L'/', L'\\');
  return text;
}

bool CResourceManager::CopyFileW(const wchar_t* source, const wchar_t* target, bool overwrite) {
  if (IsBufferEmpty(source) || IsBufferEmpty(target)) return false;
  const CKivString folder = NormalizeFilePath(target);
  const int cut = folder.ReverseFind(L'\\');
  // A target without a folder part, such as a bare file name, is refused.
  if (cut <= 0) return false;
  CreateFilePath(folder.Left(cut));
  // The "::" reaches the Windows function instead of calling this method again. Its last argument
  // means fail if the target exists, hence the inverted flag.
  return ::CopyFileW(source, target, overwrite ? FALSE : TRUE) != FALSE;
}

}  // namespace KivLib
