/*
 * Runs a rich edit control whose pictures are OLE objects in the text, and converts between those
 * objects and text markers such as <:bo:>. Text going in is inserted as it stands, then
 * ReplaceImageTextToObject swaps markers for pictures; ExpandedText does the reverse when text is
 * read. A list of tagRBITEM records shadows the embedded objects, tied to them by the key in
 * REOBJECT.dwUser. OnUpdate refreshes positions and selection, OnChanged drops records whose
 * object has left the text, and painting relies on both. DoInit connects the OLE callback and
 * interface that all this needs.
 */
#include "kivlib/edit/RichEditExUI.h"

#include "kivlib/core/FileBytes.h"
#include "kivlib/core/Hash.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/edit/TxtWinHost.h"
#include "kivlib/window/GifPlayer.h"
#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/MemDC.h"
#include "kivlib/window/RenderEngine.h"

#include <new>

namespace KivLib {

namespace {

constexpr DWORD kFileKeyColor = 0xFFFFFF;
constexpr DWORD kFileReplacement = 0xFFFFFFFF;
constexpr DWORD kGifBackColor = 0xFFFFFFFF;
constexpr int kDefaultTextLimit = 12;
// Stands in when no default text is set. The part between <: and :> is the label, here bo, which
// tells the control's own markers from the names of reference files.
const wchar_t kDefaultMarker[] = L"<:bo:>";

// A null name makes OLE choose a temporary file, and STGM_DELETEONRELEASE removes that file with
// the last Release.
HRESULT MakeTemporaryRootStorage(IStorage** storage) {
  return ::StgCreateDocfile(
      nullptr, STGM_DELETEONRELEASE | STGM_TRANSACTED | STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE,
      0, storage);
}

CRichEditExUI::ROOTSTORAGEFUNC s_pfnMakeRootStorage = nullptr;

// Marker texts arrive with stored or received text; a file name in one must stay inside its
// folder.
bool IsPlainFileName(const CKivString& name) {
  // Any double dot is refused, so a..b.png fails while a.b.png passes. An empty name fails because
  // folder plus name would then be the folder itself.
  if (name.IsEmpty() || name.Find(L"..") >= 0) return false;
  return name.Find(L'/') < 0 && name.Find(L'\\') < 0 && name.Find(L':') < 0;
}

bool FileExists(const wchar_t* path) { return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// Joins resource path and folder, adding a backslash only where no separator is present. An empty
// result means that no folder is set, and the callers then leave caching or file lookup alone.
CKivString FolderPath(const wchar_t* folder) {
  if (CKivBaseClass::IsBufferEmpty(folder)) return CKivString();
  CKivString path = CResourceManager::GetApplicationResourcePath();
  const wchar_t last = path.IsEmpty() ? 0 : path.GetLast();
  if (last != L'/' && last != L'\\') path += L'\\';
  path += folder;
  const wchar_t end = path.GetLast();
  if (end != L'/' && end != L'\\') path += L'\\';
  return path;
}

}  // namespace

// Kept for the whole process and read in the constructor, so it affects only controls created
// after the call.
void CRichEditExUI::SetRootStorageFunction(ROOTSTORAGEFUNC make) { s_pfnMakeRootStorage = make; }

// ---- the OLE callback ----

CRichEditExUI::CRichEditOleCallback::CRichEditOleCallback(CRichEditExUI* owner) : m_pOwner(owner) {}

CRichEditExUI::CRichEditOleCallback::~CRichEditOleCallback() = default;

HRESULT STDMETHODCALLTYPE CRichEditExUI::CRichEditOleCallback::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IRichEditOleCallback) {
    *object = static_cast<IRichEditOleCallback*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CRichEditExUI::CRichEditOleCallback::AddRef() { return ++m_cRef; }

// The callback is a member of the control, so reaching 0 deletes nothing; its lifetime is the
// control's. The count stops at 0 instead of wrapping round.
ULONG STDMETHODCALLTYPE CRichEditExUI::CRichEditOleCallback::Release() {
  if (m_cRef > 0) --m_cRef;
  return m_cRef;
}

HRESULT STDMETHODCALLTYPE CRichEditExUI::CRichEditOleCallback::GetNewStorage(LPSTORAGE* storage) {
  // Each request gets a sub-storage of its own below the root. The counter rises even when
  // CreateStorage then fails, so a name such as TRWKREOLES5 is not used twice. Without a root
  // storage the request is refused.
  if (!storage || !m_pRootStorage) return E_FAIL;
  ++m_nStorageCount;
  CKivString name;
  name.Format(L"TRWKREOLES%d", m_nStorageCount);
  return m_pRootStorage->CreateStorage(
      name, STGM_TRANSACTED | STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_READWRITE, 0, 0, storage);
}

HRESULT STDMETHODCALLTYPE CRichEditExUI::CRichEditOleCallback::GetInPlaceContext(
    LPOLEINPLACEFRAME* frame, LPOLEINPLACEUIWINDOW* document, LPOLEINPLACEFRAMEINFO info) {
  // This callback and those below pass the question on to the control; the fixed answer counts
  // only when there is no owner.
  return m_pOwner ? m_pOwner->GetInPlaceContext(frame, document, info) : S_OK;
}

HRESULT STDMETHODCALLTYPE CRichEditExUI::CRichEditOleCallback::ShowContainerUI(BOOL show) {
  return m_pOwner ? m_pOwner->ShowContainerUI(show) : S_OK;
}

HRESULT STDMETHODCALLTYPE CRichEditExUI::CRichEditOleCallback::QueryInsertObject(LPCLSID classId,
                                                                                 LPSTORAGE storage, LONG cp) {
  return m_pOwner ? m_pOwner->QueryInsertObject(classId, storage, cp) : E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CRichEditExUI::CRichEditOleCallback::DeleteObject(LPOLEOBJECT object) {
  return m_pOwner ? m_pOwner->DeleteObject(object) : E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CRichEditExUI::CRichEditOleCallback::QueryAcceptData(LPDATAOBJECT data,
                                                                               CLIPFORMAT* format, DWORD reco,
                                                                               BOOL really,
                                                                               HGLOBAL metaPicture) {
  return m_pOwner ? m_pOwner->QueryAcceptData(data, format, reco, really, metaPicture) : E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CRichEditExUI::CRichEditOleCallback::ContextSensitiveHelp(BOOL enter) {
  return m_pOwner ? m_pOwner->ContextSensitiveHelp(enter) : E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CRichEditExUI::CRichEditOleCallback::GetClipboardData(CHARRANGE* range, DWORD reco,
                                                                                LPDATAOBJECT* data) {
  return m_pOwner ? m_pOwner->GetClipboardData(range, reco, data) : E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CRichEditExUI::CRichEditOleCallback::GetDragDropEffect(BOOL drag, DWORD keyState,
                                                                                 LPDWORD effect) {
  return m_pOwner ? m_pOwner->GetDragDropEffect(drag, keyState, effect) : E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CRichEditExUI::CRichEditOleCallback::GetContextMenu(WORD type, LPOLEOBJECT object,
                                                                              CHARRANGE* range, HMENU* menu) {
  return m_pOwner ? m_pOwner->GetContextMenu(type, object, range, menu) : S_OK;
}

// ---- the control ----

CRichEditExUI::CRichEditExUI() : m_callback(this) {
  IStorage* root = nullptr;
  // If the storage cannot be made, construction goes on with a null root, and the callback's
  // GetNewStorage then answers E_FAIL.
  const HRESULT hr = s_pfnMakeRootStorage ? s_pfnMakeRootStorage(&root) : MakeTemporaryRootStorage(&root);
  m_callback.SetRootStorage(SUCCEEDED(hr) ? root : nullptr);
}

// The services hold the callback, which lives inside this control: they are told to drop it
// before anything goes, so that nothing reaches it later. The root storage is released once,
// here, and nowhere else.
CRichEditExUI::~CRichEditExUI() {
  if (m_pHost) {
    LRESULT ignored = 0;
    CRichEditUI::TxSendMessage(EM_SETOLECALLBACK, 0, 0, &ignored);
  }
  ReleaseBuffer(&m_pstrImageDefaultText);
  ReleaseBuffer(&m_pstrImageCachePath);
  ReleaseBuffer(&m_pstrImageReferencePath);
  if (m_pRichEditOle) {
    m_pRichEditOle->Release();
    m_pRichEditOle = nullptr;
  }
  RemoveObjectAll();
  if (IStorage* root = m_callback.GetRootStorage()) {
    m_callback.SetRootStorage(nullptr);
    root->Release();
  }
  StopAnimation();
  // Comes last, since the interface, the objects and the storage released above are OLE objects
  // and need OLE still running. It is tied to the flag because each successful OleInitialize must
  // be balanced by exactly one OleUninitialize.
  if (m_bOleInitialized) ::OleUninitialize();
}

bool CRichEditExUI::IsClassID(UINT id) const { return id == UICLASSID_RICHEDITEX; }

UINT CRichEditExUI::GetClassID() const { return UICLASSID_RICHEDITEX; }

const wchar_t* CRichEditExUI::GetClass(int level) const {
  return level == 0 ? L"RichEditEx" : CRichEditUI::GetClass(level - 1);
}

LPVOID CRichEditExUI::GetInterface(const wchar_t* name) {
  if (name && (::wcscmp(name, L"RichEditEx") == 0 || ::wcscmp(name, L"RichEdit") == 0)) return this;
  return CRichEditUI::GetInterface(name);
}

// Pictures need rich text: the control is always rich.
void CRichEditExUI::SetRich(bool) { CRichEditUI::SetRich(true); }

bool CRichEditExUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  // The value is ignored: even a request for plain text leaves the control rich, and it is not
  // passed to the base class.
  if (name && ::wcscmp(name, L"rich") == 0) {
    SetRich(true);
    return true;
  }
  return CRichEditUI::SetAttribute(name, value);
}

void CRichEditExUI::DoInit() {
  // OLE's static pictures and the clipboard need OLE on the window's thread.
  if (!m_bOleInitialized) m_bOleInitialized = SUCCEEDED(::OleInitialize(nullptr));
  CRichEditUI::DoInit();
  if (!m_pHost) return;
  LRESULT ignored = 0;
  TxSendMessage(EM_SETOLECALLBACK, 0, LPARAM(static_cast<IRichEditOleCallback*>(&m_callback)), &ignored);
  // EM_GETOLEINTERFACE hands over a counted reference, which the destructor releases. The null
  // test keeps a second DoInit from overwriting, and so losing, the first one.
  if (!m_pRichEditOle) TxSendMessage(EM_GETOLEINTERFACE, 0, LPARAM(&m_pRichEditOle), &ignored);
  // Change notices are added to the mask already set, so events that were asked for earlier keep
  // coming.
  SetEventMask(GetEventMask() | ENM_CHANGE);
  SetRich(true);
}

// ---- settings ----

void CRichEditExUI::SetImageDefaultText(const wchar_t* text) {
  // Twelve characters pass; with thirteen the whole text is dropped, not cut. Marker building then
  // falls back to <:bo:>, while ExpandedText falls back to a single space.
  if (text && ::wcslen(text) > size_t(kDefaultTextLimit)) text = nullptr;
  SetTextBuffer(&m_pstrImageDefaultText, text);
}

void CRichEditExUI::SetImageCachePath(const wchar_t* path) {
  // Any dot clears the path. That rules out climbing with a double dot, but also a folder called
  // img.v2. A cleared path switches caching off. The reference path follows the same rule.
  SetTextBuffer(&m_pstrImageCachePath, path && ::wcschr(path, L'.') ? nullptr : path);
}

void CRichEditExUI::SetImageReferencePath(const wchar_t* path) {
  SetTextBuffer(&m_pstrImageReferencePath, path && ::wcschr(path, L'.') ? nullptr : path);
}

CKivString CRichEditExUI::GetDefaultLabelText() const {
  const CKivString text = IsBufferEmpty(m_pstrImageDefaultText) ? kDefaultMarker : m_pstrImageDefaultText;
  const int open = text.Find(L"<:");
  const int close = text.Find(L":>");
  // For <:bo:> open is 0 and close is 4, so Mid(2, 2) gives bo. Missing or overlapping delimiters,
  // as in <:>, lead to the fixed label instead.
  if (open < 0 || close < 0 || close < open + 2) return L"bo";
  return text.Mid(open + 2, close - open - 2);
}

CKivString CRichEditExUI::MakeCacheLabel(const wchar_t* name) const {
  if (IsBufferEmpty(name)) return L" ";
  CKivString text = IsBufferEmpty(m_pstrImageDefaultText) ? kDefaultMarker : m_pstrImageDefaultText;
  const int close = text.Find(L":>");
  if (close < 0) return L" ";
  // The name goes in front of the closing delimiter: <:bo:> and a.png give <:bo=a.png:>, the form
  // that InsertBitmap recognises as a cache file.
  text.Insert(close, (CKivString(L"=") + name).GetData());
  return text;
}

CKivString CRichEditExUI::MakeCachePath() const { return FolderPath(m_pstrImageCachePath); }

CKivString CRichEditExUI::MakeReferencePath() const { return FolderPath(m_pstrImageReferencePath); }

// ---- object items ----

tagRBITEM* CRichEditExUI::AddObject(DWORD key, CBitmapObject* object, UIRITEM_TYPE type,
                                    const wchar_t* label) {
  // The position starts at -1, which text reading and painting skip until OnUpdate records the
  // real place. No reference is added to the object here although RemoveItemAt releases one, so
  // the caller hands over its own. When null is returned, the object has not been taken.
  tagRBITEM* item = new (std::nothrow) tagRBITEM{1, 0, -1, key, nullptr, type, object};
  if (!item) return nullptr;
  SetTextBuffer(&item->label, label);
  m_aObjectItems.Add(item);
  return item;
}

void CRichEditExUI::RemoveItemAt(int index) {
  tagRBITEM* item = static_cast<tagRBITEM*>(m_aObjectItems.GetAt(index));
  // The item leaves the list before its object is released, so code run by that Release cannot
  // find an item that is being torn down.
  m_aObjectItems.Remove(index);
  if (!item) return;
  // The item's reference: an object the control made goes with its item, its bitmap and its
  // GIF player. An object the application added with a count of 0 stays alive, as it did.
  if (item->object) item->object->Release();
  ReleaseBuffer(&item->label);
  delete item;
}

void CRichEditExUI::RemoveObject(DWORD key) {
  for (int i = 0; i < m_aObjectItems.GetSize(); ++i) {
    if (static_cast<tagRBITEM*>(m_aObjectItems.GetAt(i))->key == key) {
      RemoveItemAt(i);
      return;
    }
  }
}

int CRichEditExUI::RemoveObject(long start, long end) {
  for (int i = m_aObjectItems.GetSize() - 1; i >= 0; --i) {
    const tagRBITEM* item = static_cast<tagRBITEM*>(m_aObjectItems.GetAt(i));
    // The range is half-open: with 3 and 6, items at 3, 4 and 5 go. Walking backwards keeps the
    // indexes still to be visited valid after a removal. Only the records are touched; changing
    // the text is left to the caller.
    if (start <= item->position && item->position < end) RemoveItemAt(i);
  }
  return 0;
}

void CRichEditExUI::RemoveObjectAll() {
  while (m_aObjectItems.GetSize() > 0) RemoveItemAt(m_aObjectItems.GetSize() - 1);
}

// First half of the mark and sweep that OnChanged runs. RemoveUnmarkObject is the second half: it
// deletes the items without a mark and clears the mark on the others, ready for the next round.
void CRichEditExUI::MarkObjectWithKey(DWORD key) {
  for (int i = 0; i < m_aObjectItems.GetSize(); ++i) {
    tagRBITEM* item = static_cast<tagRBITEM*>(m_aObjectItems.GetAt(i));
    if (item->key == key) item->marked = 1;
  }
}

void CRichEditExUI::RemoveUnmarkObject() {
  for (int i = m_aObjectItems.GetSize() - 1; i >= 0; --i) {
    tagRBITEM* item = static_cast<tagRBITEM*>(m_aObjectItems.GetAt(i));
    if (item->marked)
      item->marked = 0;
    else
      RemoveItemAt(i);
  }
}

tagRBITEM* CRichEditExUI::GetRichItemAt(int index) const {
  return static_cast<tagRBITEM*>(m_aObjectItems.GetAt(index));
}

tagRBITEM* CRichEditExUI::GetRichItem(DWORD key) const {
  for (int i = 0; i < m_aObjectItems.GetSize(); ++i) {
    tagRBITEM* item = static_cast<tagRBITEM*>(m_aObjectItems.GetAt(i));
    if (item->key == key) return item;
  }
  return nullptr;
}

const wchar_t* CRichEditExUI::GetRichItemAttachedFile(DWORD key) const {
  const tagRBITEM* item = GetRichItem(key);
  return item && item->object ? item->object->GetFile() : nullptr;
}

UIRITEM_TYPE CRichEditExUI::GetRichItemType(DWORD key) const {
  const tagRBITEM* item = GetRichItem(key);
  return item ? item->type : UIRITEM_NONE;
}

// ---- embedded objects ----

long CRichEditExUI::GetRichObjectCount() const {
  return m_pRichEditOle ? m_pRichEditOle->GetObjectCount() : 0;
}

long CRichEditExUI::GetRichObjectPos(long index, DWORD& user) const {
  // Gives the character position, or -1 with user left untouched. REO_GETOBJ_NO_INTERFACES asks
  // for no pointers, so there is nothing to release.
  if (!m_pRichEditOle || index < 0 || index >= GetRichObjectCount()) return -1;
  REOBJECT record = {};
  record.cbStruct = sizeof(REOBJECT);
  if (FAILED(m_pRichEditOle->GetObject(index, &record, REO_GETOBJ_NO_INTERFACES))) return -1;
  user = record.dwUser;
  return record.cp;
}

long CRichEditExUI::GetRichObjectPos(IOleObject* object, DWORD& user) const {
  if (!object || !m_pRichEditOle) return -1;
  const long count = GetRichObjectCount();
  for (long i = 0; i < count; ++i) {
    REOBJECT record = {};
    record.cbStruct = sizeof(REOBJECT);
    if (FAILED(m_pRichEditOle->GetObject(i, &record, REO_GETOBJ_POLEOBJ))) continue;
    const bool match = record.poleobj == object;
    // GetObject returns a counted reference for each object looked at, matching or not, so it is
    // given back before the result is acted on. Only the pointer's identity is compared.
    if (record.poleobj) record.poleobj->Release();
    if (match) {
      user = record.dwUser;
      return record.cp;
    }
  }
  return -1;
}

// ---- putting text in ----

void CRichEditExUI::SetText(const wchar_t* text) {
  CKivPtrArray none;
  SetText(text, none);
}

void CRichEditExUI::SetText(const wchar_t* text, CKivPtrArray& bitmaps) {
  if (!m_pHost) {
    CRichEditUI::SetText(text);
    return;
  }
  const bool locked = LockInvalidate();
  // The records of the old text go first. The new text is then set with its markers as plain
  // characters, and since ReplaceImageTextToObject counts from the selection start, nothing may
  // move the selection between those two calls.
  RemoveObjectAll();
  CRichEditUI::SetText(text);
  ReplaceImageTextToObject(text, bitmaps);
  if (!locked) UnLockInvalidate();
}

void CRichEditExUI::ReplaceSel(const wchar_t* text, bool canUndo) {
  CKivPtrArray none;
  ReplaceSel(text, none, canUndo);
}

void CRichEditExUI::ReplaceSel(const wchar_t* text, CKivPtrArray& bitmaps, bool canUndo) {
  const bool locked = LockInvalidate();
  CHARRANGE range = {0, 0};
  GetSel(range);
  if (range.cpMin != range.cpMax) {
    // An end of -1 would match no position in the range test of RemoveObject, so it is handled
    // apart.
    if (range.cpMax == -1)
      RemoveObjectAll();
    else
      RemoveObject(range.cpMin, range.cpMax);
  }
  CRichEditUI::ReplaceSel(text, canUndo);
  const long end = range.cpMin + long(text ? ::wcslen(text) : 0);
  // Selects the inserted text, because ReplaceImageTextToObject takes the selection start as the
  // place of the first character.
  SetSel(range.cpMin, end);
  const int shrink = ReplaceImageTextToObject(text, bitmaps);
  // Inserting a<:bo:>b at 10 gives an end of 18. Once the marker has become one object character,
  // shrink is 5 and the caret lands at 13, just behind the b.
  SetSel(end - shrink, end - shrink);
  if (!locked) UnLockInvalidate();
}

int CRichEditExUI::InsertText(long position, const wchar_t* text, bool canUndo) {
  CKivPtrArray none;
  return InsertText(position, text, none, canUndo);
}

int CRichEditExUI::InsertText(long position, const wchar_t* text, CKivPtrArray& bitmaps, bool canUndo) {
  const bool locked = LockInvalidate();
  SetSel(position, position);
  long start = 0;
  long end = 0;
  // Read back after SetSel, because AppendText passes -1 and the marker positions need a real
  // character index to count from.
  GetSel(start, end);
  CRichEditUI::ReplaceSel(text, canUndo);
  SetSel(start, -1);
  ReplaceImageTextToObject(text, bitmaps);
  // The caret ends in front of the inserted text, unlike in ReplaceSel, which puts it behind.
  // AppendText comes through here and does the same.
  SetSel(start, start);
  if (!locked) UnLockInvalidate();
  return 0;
}

int CRichEditExUI::AppendText(const wchar_t* text, bool canUndo) {
  CKivPtrArray none;
  return AppendText(text, none, canUndo);
}

int CRichEditExUI::AppendText(const wchar_t* text, CKivPtrArray& bitmaps, bool canUndo) {
  return InsertText(-1, text, bitmaps, canUndo);
}

void CRichEditExUI::Clear() {
  CHARRANGE range = {0, 0};
  // The range has to be read before the base class deletes the text; afterwards the selection no
  // longer tells which records to drop.
  GetSel(range);
  if (range.cpMax == -1)
    RemoveObjectAll();
  else if (range.cpMin != range.cpMax)
    RemoveObject(range.cpMin, range.cpMax);
  CRichEditUI::Clear();
}

void CRichEditExUI::ClearAll() {
  RemoveObjectAll();
  CRichEditUI::ClearAll();
}

// The 4 stands for the two characters of <: and the two of :>, so for bo six characters go.
// Calling the base ReplaceSel avoids the override, which would drop records and scan for markers
// again. The caret stays at position, where the picture is inserted next.
void CRichEditExUI::RemoveMarker(long position, int markerLength) {
  SetSel(position, position + markerLength + 4);
  CRichEditUI::ReplaceSel(L"", false);
}

// Looks for markers in the string that was just inserted, not in the control, whose content shifts
// with each replacement. The selection start is taken as the place of the string's first
// character. The result is the number of characters saved by the inserted pictures, which
// ReplaceSel needs to place its caret.
int CRichEditExUI::ReplaceImageTextToObject(const wchar_t* text, CKivPtrArray& bitmaps) {
  if (!text || !m_pHost) return 0;
  const CKivString all(text);
  int open = all.Find(L"<:");
  if (open < 0) return 0;
  long start = 0;
  long end = 0;
  GetSel(start, end);
  long position = start + open;
  const CKivString label = GetDefaultLabelText();
  int shrink = 0;
  int listIndex = 0;
  while (open >= 0) {
    const int close = all.Find(L":>", open + 2);
    // An opening delimiter without a closing one ends the scan, and the rest stays ordinary text.
    if (close < 0) break;
    const CKivString marker = all.Mid(open + 2, close - open - 2);
    // Only markers of the list form use up an entry of bitmaps. They do so even when the insertion
    // fails, so the second such marker still gets the second bitmap.
    const bool listForm =
        marker.IsStartWith(label) && marker.GetAt(label.GetLength()) != L'=' && marker.GetAt(0) != L'@';
    // The marker and its delimiters, length + 4 characters, become one object character, hence +
    // 3: <:bo:> saves 5.
    if (InsertBitmap(marker, position, listIndex, bitmaps)) shrink += marker.GetLength() + 3;
    if (listForm) ++listIndex;
    const int next = all.Find(L"<:", close + 2);
    if (next < 0) break;
    position += (next - (close + 2)) + 1;
    open = next;
  }
  return shrink;
}

// Chooses the source by the marker's form: a leading @ names a resource image, the label with = a
// file in the cache folder, the label alone the bitmap at index, and anything else a file in the
// reference folder. The = test has to come before the plain label test, which would match such a
// marker too.
bool CRichEditExUI::InsertBitmap(const CKivString& marker, long position, int index, CKivPtrArray& bitmaps) {
  const CKivString label = GetDefaultLabelText();
  const int length = marker.GetLength();
  if (length > 0 && marker.GetAt(0) == L'@') {
    RemoveMarker(position, length);
    CKivBitmap* image = m_pResourceManager ? m_pResourceManager->GetImage(marker, false) : nullptr;
    if (!image) return false;
    // An image of the resource manager may not have its bitmap yet, so it is loaded on first use.
    // What goes into the text is a copy, which leaves the manager's own bitmap alone.
    if (!image->GetHBITMAP()) image->LoadBitmapFromResource(m_pResourceManager);
    HBITMAP copy = CBitmapObject::CopyBitmap(image->GetHBITMAP(), 0);
    return copy && CBitmapObject::InsertBitmap(this, copy, nullptr);
  }
  if (marker.IsStartWith(label) && marker.GetAt(label.GetLength()) == L'=') {
    const CKivString name = marker.Mid(label.GetLength() + 1);
    const CKivString folder = MakeCachePath();
    // Tested before RemoveMarker, so a marker with a refused name, or one met while no cache
    // folder is set, stays in the text as it was.
    if (folder.IsEmpty() || !IsPlainFileName(name)) return false;
    RemoveMarker(position, length);
    // Position -1 keeps the caret where RemoveMarker left it, and cache is false because the file
    // already lies in the cache folder.
    return InsertImageFormFile(folder + name, -1, nullptr, false);
  }
  if (marker.IsStartWith(label)) {
    HBITMAP bitmap = index < bitmaps.GetSize() ? static_cast<HBITMAP>(bitmaps.GetAt(index)) : nullptr;
    // The handles come from the caller. A list that is too short, a null entry or a handle that is
    // not a bitmap leaves the marker in the text.
    if (!bitmap || ::GetObjectType(bitmap) != OBJ_BITMAP) return false;
    RemoveMarker(position, length);
    SetSel(position, position);
    return CBitmapObject::InsertBitmap(this, bitmap, nullptr) != nullptr;
  }
  const CKivString folder = MakeReferencePath();
  if (folder.IsEmpty() || !IsPlainFileName(marker)) return false;
  RemoveMarker(position, length);
  return InsertImageFormFile(folder + marker, -1, nullptr, false);
}

// ---- inserting pictures ----

CKivString CRichEditExUI::CacheBitmap(HBITMAP bitmap) const {
  const CKivString folder = MakeCachePath();
  if (folder.IsEmpty() || !bitmap) return CKivString();
  // The name is the MD5 of the pixels, so a file of that name already holds this picture:
  // writing it again keeps the name instead of losing it to "file exists".
  const CKivString name = CKivBitmap::SaveToPngFile(bitmap, folder, nullptr, true, true);
  return !name.IsEmpty() && FileExists(folder + name) ? name : CKivString();
}

bool CRichEditExUI::InsertImageFormFile(const wchar_t* file, long position, const wchar_t* label,
                                        bool cache) {
  CKivString path = m_pResourceManager ? m_pResourceManager->GetResourceFilePath(file) : CKivString();
  // A name for which the resource manager gives no path is used as it was passed.
  if (path.IsEmpty()) path = file ? file : L"";
  if (!IsFocused()) SetFocus();
  if (position >= 0) SetSel(position, position);
  CBitmapObject* object = CBitmapObject::InsertBitmap(this, path, kFileKeyColor, kFileReplacement, label);
  if (!object) return false;
  const bool gif = object->GetFileType() == UIBITMAPFILE_GIF;
  if (gif) object->EnableCustomBackColor(true, kGifBackColor);
  const CKivString folder = MakeCachePath();
  // From here on only caching can fail. The answer stays true, because the picture is already in
  // the text.
  if (!cache || folder.IsEmpty()) return true;
  BYTE* data = nullptr;
  DWORD size = 0;
  if (!ReadFileBytes(path, data, size, 0) || !data) return true;
  const CKivString md5 = HASH::MakeMD5(data, size, true);
  delete[] data;
  // A GIF is cached as a copy of its file, named by the MD5 of the file's bytes, since a PNG of
  // its bitmap would lose the animation. Other types are saved as PNG by CacheBitmap.
  if (gif) {
    const CKivString name = md5 + L".gif";
    const CKivString copy = folder + name;
    // A copy of that name is this file already (same MD5).
    ::CopyFileW(path, copy, TRUE);
    // Looks for the file instead of testing the result of CopyFileW, which, with TRUE as its last
    // argument, also fails when the copy is already there.
    if (FileExists(copy)) {
      object->SetFile(copy);
      object->SetCacheName(name);
    }
    return true;
  }
  object->SetFile(path);
  object->SetCacheName(CacheBitmap(object->GetBitmap()));
  return true;
}

bool CRichEditExUI::InsertBitmap(HBITMAP bitmap, long position, const wchar_t* label, bool cache) {
  if (position >= 0) SetSel(position, position);
  CBitmapObject* object = CBitmapObject::InsertBitmap(this, bitmap, label);
  if (!object) return false;
  // A failed save gives an empty cache name and does not undo the insertion; the result stays
  // true.
  if (cache) object->SetCacheName(CacheBitmap(object->GetBitmap()));
  return true;
}

// ---- reading text back ----

CKivString CRichEditExUI::ExpandedText(CKivPtrArray* bitmaps) {
  const CKivString plain = CRichEditUI::GetText();
  const CKivString fallback = IsBufferEmpty(m_pstrImageDefaultText) ? L" " : m_pstrImageDefaultText;
  CKivString out;
  long c = 0;
  for (int i = 0; i < m_aObjectItems.GetSize(); ++i) {
    const tagRBITEM* item = static_cast<tagRBITEM*>(m_aObjectItems.GetAt(i));
    // Items whose place is not known yet, or lies behind text already written, are skipped.
    if (item->position < c || item->position >= plain.GetLength()) continue;
    out += plain.Mid(int(c), int(item->position - c));
    // The item's own label wins, then a marker for its cache file, then the default text. Only the
    // last case hands out the bitmap, so the bitmaps come in the order of the default texts and
    // both can be given to SetText again.
    if (!IsBufferEmpty(item->label)) {
      out += item->label;
    } else if (item->object && item->object->IsFileCached()) {
      out += MakeCacheLabel(item->object->GetCacheName());
    } else {
      out += fallback;
      if (bitmaps && item->object && item->object->GetBitmap()) bitmaps->Add(item->object->GetBitmap());
    }
    // Steps over the one character the object takes in the plain text: for aXb with an object at 1
    // labelled <:p:>, the result is a<:p:>b.
    c = item->position + 1;
  }
  if (c < plain.GetLength()) out += plain.Mid(int(c));
  return out;
}

int CRichEditExUI::GetText(wchar_t* buffer, int n) {
  if (!buffer || n < 0) return 0;
  const CKivString text = ExpandedText(nullptr);
  const int count = text.GetLength() < n ? text.GetLength() : n;
  if (count > 0) ::memcpy(buffer, text.GetData(), size_t(count) * sizeof(wchar_t));
  // n does not count the terminator: with n = 10 up to ten characters are copied and the zero may
  // go to buffer[10], so the buffer needs room for n + 1.
  buffer[count] = L'\0';
  return count;
}

CKivString CRichEditExUI::GetText(CKivPtrArray& bitmaps) { return ExpandedText(&bitmaps); }

int CRichEditExUI::GetTextLength() const {
  int length = int(CRichEditUI::GetTextLength(GTL_DEFAULT));
  const int fallback = IsBufferEmpty(m_pstrImageDefaultText) ? 0 : int(::wcslen(m_pstrImageDefaultText)) - 1;
  for (int i = 0; i < m_aObjectItems.GetSize(); ++i) {
    const tagRBITEM* item = static_cast<tagRBITEM*>(m_aObjectItems.GetAt(i));
    if (IsBufferEmpty(item->label))
      length += fallback;
    else
      length += int(::wcslen(item->label)) - 1;
  }
  return length;
}

// ---- update passes ----

void CRichEditExUI::StopAnimation() {
  // The flag makes repeated calls harmless: KillTimer runs only for a timer that OnUpdate has
  // started.
  if (!m_bAnimating) return;
  KillTimer(UIRICHEDITEX_ANIMATION_TIMERID);
  m_bAnimating = false;
}

long CRichEditExUI::OnUpdate() {
  // Converting a foreign object edits the text, which reports another update.
  if (!m_pRichEditOle || m_bUpdating) return 0;
  m_bUpdating = true;
  const long count = m_pRichEditOle->GetObjectCount();
  bool animated = false;
  for (long i = 0; i < count; ++i) {
    REOBJECT record = {};
    record.cbStruct = sizeof(REOBJECT);
    if (FAILED(m_pRichEditOle->GetObject(i, &record, REO_GETOBJ_POLEOBJ))) continue;
    CHARRANGE range = {0, 0};
    GetSel(range);
    // dwUser carries the key of the object's record in the list; 0 means the object came from
    // elsewhere and has no record.
    if (record.dwUser != 0) {
      if (tagRBITEM* item = GetRichItem(record.dwUser)) {
        item->position = record.cp;
        // The object counts as selected when its character lies inside the half-open selection: 3
        // to 5 covers objects at 3 and 4, not at 5. A bare caret covers none.
        item->selected = range.cpMax > 0 && range.cpMin <= record.cp && record.cp < range.cpMax;
        if (item->type == UIRITEM_GIF) animated = true;
      }
      if (record.poleobj) record.poleobj->Release();
      continue;
    }
    // Pasted or dropped: replaced by a picture of its bitmap.
    SetSel(record.cp, record.cp);
    LRESULT ignored = 0;
    // Removes the foreign object the way the Delete key would. The reference held in record keeps
    // it alive, so its picture can still be taken afterwards; if the insertion fails, that
    // reference is released here.
    TxSendMessage(WM_KEYDOWN, VK_DELETE, 1, &ignored);
    if (!CBitmapObject::InsertBitmap(this, &record, nullptr) && record.poleobj) record.poleobj->Release();
    SetSel(range);
  }
  // One timer serves all GIFs. It starts with the pass that first finds one and stops with the
  // pass that finds none.
  if (animated) {
    if (!m_bAnimating) m_bAnimating = SetTimer(UIRICHEDITEX_ANIMATION_TIMERID, UIRICHEDITEX_ANIMATION_PERIOD);
  } else {
    StopAnimation();
  }
  m_bUpdating = false;
  return 0;
}

long CRichEditExUI::OnChanged() {
  if (!m_pRichEditOle) return 0;
  const long count = m_pRichEditOle->GetObjectCount();
  if (count == 0) {
    RemoveObjectAll();
    StopAnimation();
    return 0;
  }
  // Marks the record of each object still in the text, so the sweep below deletes the records
  // whose object has been erased. No interfaces are requested, so nothing needs releasing.
  for (long i = 0; i < count; ++i) {
    REOBJECT record = {};
    record.cbStruct = sizeof(REOBJECT);
    if (SUCCEEDED(m_pRichEditOle->GetObject(i, &record, REO_GETOBJ_NO_INTERFACES)))
      MarkObjectWithKey(record.dwUser);
  }
  RemoveUnmarkObject();
  return 0;
}

// ---- callback answers ----

HRESULT CRichEditExUI::GetNewStorage(IStorage**) { return S_OK; }

HRESULT CRichEditExUI::GetInPlaceContext(IOleInPlaceFrame**, IOleInPlaceUIWindow**, OLEINPLACEFRAMEINFO*) {
  return S_OK;
}

HRESULT CRichEditExUI::ShowContainerUI(BOOL) { return S_OK; }

HRESULT CRichEditExUI::QueryInsertObject(CLSID*, IStorage*, LONG) { return S_OK; }

HRESULT CRichEditExUI::DeleteObject(IOleObject* object) {
  DWORD user = 0;
  // The record is found through the object's pointer, and user holds a usable key only when the
  // position is not -1.
  if (GetRichObjectPos(object, user) >= 0) RemoveObject(user);
  return S_OK;
}

HRESULT CRichEditExUI::QueryAcceptData(IDataObject* data, CLIPFORMAT* format, DWORD, BOOL, HGLOBAL) {
  // Refusing here keeps pasted and dropped data out of a read-only or disabled control.
  if (IsReadOnly() || !IsEnabled()) return E_FAIL;
  if (format) *format = GetAcceptableClipFormat(data, *format);
  return S_OK;
}

HRESULT CRichEditExUI::ContextSensitiveHelp(BOOL) { return S_OK; }

HRESULT CRichEditExUI::GetClipboardData(CHARRANGE*, DWORD, IDataObject**) { return E_NOTIMPL; }

HRESULT CRichEditExUI::GetDragDropEffect(BOOL, DWORD, DWORD*) { return S_OK; }

HRESULT CRichEditExUI::GetContextMenu(WORD, IOleObject*, CHARRANGE*, HMENU*) { return S_OK; }

CLIPFORMAT CRichEditExUI::GetAcceptableClipFormat(IDataObject* data, CLIPFORMAT format) {
  // Tried in this order, so a bitmap wins over text: with CF_UNICODETEXT requested and CF_BITMAP
  // also on offer, the answer is CF_BITMAP. The requested format is accepted at its turn without
  // asking the data. When nothing fits, the answer is CF_TEXT.
  static const CLIPFORMAT kCandidates[] = {CF_BITMAP, CF_TEXT, CF_UNICODETEXT, CF_DIB};
  for (CLIPFORMAT candidate : kCandidates) {
    if (format != 0 && format == candidate) return format;
    FORMATETC query = {
        candidate, nullptr, DVASPECT_CONTENT, -1,
        TYMED_HGLOBAL | TYMED_FILE | TYMED_ISTREAM | TYMED_ISTORAGE | TYMED_GDI | TYMED_MFPICT | TYMED_ENHMF};
    if (data && data->QueryGetData(&query) == S_OK) return candidate;
  }
  return CF_TEXT;
}

// ---- events and painting ----

void CRichEditExUI::DoEvent(tagUIEVENT& event) {
  // The tick only asks for a repaint; the GIF frames themselves are drawn in DoPaintImageObject.
  if (event.type == UIEVENT_TIMER && event.wParam == UIRICHEDITEX_ANIMATION_TIMERID) {
    Invalidate();
    return;
  }
  CRichEditUI::DoEvent(event);
}

void CRichEditExUI::DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) {
  // The base class paints first, so the GIF frames and selection marks land on top of the text.
  CRichEditUI::DoPaint(dc, paintRect, flag, origin);
  DoPaintImageObject(dc, paintRect);
}

void CRichEditExUI::DoPaint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin) {
  CRichEditUI::DoPaint(dc, paintRect, flag, origin);
  DoPaintImageObject(dc, paintRect);
}

bool CRichEditExUI::DoPaintImageObject(CMemDC* dc, RECT paintRect) {
  if (!dc) return false;
  const LONG limit = m_pHost ? m_pHost->GetClientRect().bottom : m_rcItem.bottom;
  long line = -1;
  int lineHeight = 0;
  for (int i = 0; i < m_aObjectItems.GetSize(); ++i) {
    tagRBITEM* item = static_cast<tagRBITEM*>(m_aObjectItems.GetAt(i));
    // Still pictures that are not selected need nothing from this pass. Items without a known
    // position or without an object are skipped as well.
    if ((item->type != UIRITEM_GIF && !item->selected) || item->position < 0 || !item->object) continue;
    const POINTL at = PosFromChar(UINT(item->position));
    if (at.y > limit) continue;
    const long itemLine = LineFromChar(item->position);
    // Neighbouring objects on one line share a single height lookup.
    if (itemLine != line) {
      line = itemLine;
      lineHeight = GetLineHeight(int(line));
    }
    // The line ends above the visible area, so nothing of the object can show.
    if (at.y + lineHeight < 0) continue;
    const SIZE size = item->object->GetImageSize();
    const int x = int(at.x);
    const int y = int(at.y);
    if (item->selected && lineHeight > size.cy)
      dc->FillColor(x, y, size.cx, lineHeight - size.cy, paintRect, 0xFFFFFFFF, false);
    if (item->type != UIRITEM_GIF) continue;
    // Pictures stand on the bottom of their line: with y 100, a line height of 60 and a picture 40
    // high, the GIF starts at 120. The fill above covers the 20 pixels between for a selected
    // object.
    const int top = y + lineHeight - size.cy;
    if (top > limit) continue;
    item->object->PaintFrameImage(dc, x, top, paintRect.right - x, paintRect.bottom - top, true, true);
    if (item->selected) {
      const DWORD frame = 0xFF010101;
      dc->DrawLine(x, top, x + size.cx - 1, top, 1, frame, &paintRect);
      dc->DrawLine(x + 1, top + size.cy - 1, x + size.cx, top + size.cy - 1, 1, frame, &paintRect);
      dc->DrawLine(x, top + 1, x, top + size.cy, 1, frame, &paintRect);
      dc->DrawLine(x + size.cx - 1, top, x + size.cx - 1, top + size.cy - 1, 1, frame, &paintRect);
    }
  }
  return true;
}

bool CRichEditExUI::DoPaintImageObject(HDC dc, RECT paintRect) {
  if (!dc) return false;
  const LONG limit = m_pHost ? m_pHost->GetClientRect().bottom : m_rcItem.bottom;
  for (int i = 0; i < m_aObjectItems.GetSize(); ++i) {
    tagRBITEM* item = static_cast<tagRBITEM*>(m_aObjectItems.GetAt(i));
    // Unlike the CMemDC version, this one handles GIFs only, fills no strip above selected
    // pictures and looks up the line height for each object.
    if (item->type != UIRITEM_GIF || item->position < 0 || !item->object) continue;
    const POINTL at = PosFromChar(UINT(item->position));
    if (at.y > limit) continue;
    const int lineHeight = GetLineHeight(int(LineFromChar(item->position)));
    if (at.y + lineHeight < 0) continue;
    const SIZE size = item->object->GetImageSize();
    // The same bottom alignment as in the CMemDC version, so a GIF keeps its place whichever way
    // it is painted.
    const int top = int(at.y) + lineHeight - size.cy;
    if (top > limit) continue;
    item->object->PaintFrameImage(dc, int(at.x), top, paintRect.right - int(at.x), paintRect.bottom - top,
                                  true, true);
    if (item->selected) {
      const RECT frame = {int(at.x), top, int(at.x) + size.cx, top + size.cy};
      CRenderEngine::DrawRect(dc, frame, 1, 0xFF000000);
    }
  }
  return true;
}

}  // namespace KivLib
