// The resource manager's image cache: images by name, their sizes and files, making, renaming and
// deleting them, and the list of images a layout wants loaded at once, the web ones in one parallel
// download. The cache sees the bitmap class by declaration only and asks each image through the
// interface the bitmap implements (UpperClasses.h).
#include <cwchar>
#include <new>

#include "kivlib/core/ImageReference.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/core/UpperClasses.h"
#include "kivlib/core/WebAddress.h"

namespace KivLib {

namespace {

// One address of the image batch and the image its bytes are for. The batch reads only the
// leading download item, whose address is also the record's.
struct ImageDownload {
  tagDOWNLOADITEM item;
  IResourceImage* image;
};

}  // namespace

// ---- lookups ----

SIZE CResourceManager::GetImageSize(const wchar_t* name) {
  SIZE size = {0, 0};
  IResourceImage* image = ResourceImageTurn::Of(GetImage(name, true));
  if (!image) return size;
  if (!image->IsLoaded() && !image->LoadBitmapFromResource(this)) return size;
  size.cx = image->GetWidth();
  size.cy = image->GetHeight();
  ImageReference reference;
  if (!ParseImageReference(name, reference) || !reference.part) return size;
  // A part without a source rectangle paints the whole image, so the whole image is its size.
  RECT source;
  if (!image->GetPaintSourceRect(name, source)) return size;
  if (source.right == source.left || source.bottom == source.top) return size;
  size.cx = source.right - source.left;
  size.cy = source.bottom - source.top;
  return size;
}

CKivString CResourceManager::GetImageResourceFilePath(const wchar_t* name) const {
  if (IsBufferEmpty(name)) return CKivString();
  if (name[0] != L'@') return GetResourceFilePath(name);
  const IResourceImage* image = ResourceImageTurn::Of(GetImage(name, true));
  if (!image || IsBufferEmpty(image->GetFile())) return CKivString();
  CKivString file = image->GetFile();
  if (image->IsSkined()) {
    const CKivString skin = GetSkinPath(false);
    if (!skin.IsEmpty()) file = skin + file;
  }
  return GetResourceFilePath(file);
}

bool CResourceManager::IsHttpImageFile(const CKivBitmap* bitmap) const {
  const IResourceImage* image = ResourceImageTurn::Of(bitmap);
  if (!image || image->IsMemoryBitmap()) return false;
  const wchar_t* file = image->GetFile();
  if (IsBufferEmpty(file) || file[0] == L'@' || file[1] == L':') return false;
  return IsWebAddress(file, WebAddressRule::HtSchemeAnyCase) ||
         IsWebAddress(GetResourceRootPath(), WebAddressRule::HtSchemeAnyCase);
}

// ---- additions ----

bool CResourceManager::AddImage(CKivBitmap* image, const wchar_t* name) {
  // A name beginning with '@' could never be found: lookups read it as a reference.
  if (!image || IsBufferEmpty(name) || name[0] == L'@' || m_mImages.Find(name)) return false;
  IResourceImage* cached = ResourceImageTurn::Of(image);
  if (!cached || !m_mImages.Insert(name, image)) return false;
  cached->SetCached(true);
  return true;
}

CKivBitmap* CResourceManager::AddImage(const wchar_t* name) {
  if (IsBufferEmpty(name) || name[0] == L'@') return nullptr;
  if (auto* own = static_cast<CKivBitmap*>(m_mImages.Find(name))) return own;
  CKivBitmap* image = ResourceImageTurn::Make();
  IResourceImage* made = ResourceImageTurn::Of(image);
  if (!made) return nullptr;
  made->SetAttribute(L"name", name);
  made->SetAttribute(L"file", name);
  if (AddImage(image, name)) return image;
  delete made;
  return nullptr;
}

CKivBitmap* CResourceManager::AddImageFromBuffer(const wchar_t* xml) {
  CKivBitmap* image = ResourceImageTurn::Make();
  IResourceImage* made = ResourceImageTurn::Of(image);
  if (made && made->LoadBitmapFromTemplate(xml) && AddImage(image, made->GetName())) return image;
  delete made;
  return nullptr;
}

bool CResourceManager::RenameImage(const wchar_t* newName, const wchar_t* oldName) {
  if (IsBufferEmpty(newName) || IsBufferEmpty(oldName) || newName[0] == L'@' || m_mImages.Find(newName))
    return false;
  auto* image = static_cast<CKivBitmap*>(m_mImages.Find(oldName));
  IResourceImage* renamed = ResourceImageTurn::Of(image);
  // Copied: either name may be the image's own text, which renaming reallocates.
  const CKivString name(newName);
  if (!renamed || !m_mImages.Insert(name, image)) return false;
  m_mImages.Remove(oldName);
  renamed->SetName(name);
  return true;
}

// ---- removals ----

void CResourceManager::DeleteImage(CKivBitmap* image) {
  for (int i = m_aImagesToLoad.GetSize() - 1; i >= 0; --i) {
    if (m_aImagesToLoad.GetAt(i) == image) m_aImagesToLoad.Remove(i);
  }
  delete ResourceImageTurn::Of(image);
}

bool CResourceManager::RemoveImage(CKivBitmap* image) {
  const IResourceImage* named = ResourceImageTurn::Of(image);
  if (!named || IsBufferEmpty(named->GetName())) return false;
  // Another image may be cached under this one's name; that one is not the caller's to remove.
  return RemoveOwnImage(ImageKeyOf(named->GetName()), image);
}

// ---- loading ----

int CResourceManager::LoadImagesFromArray() {
  if (m_aImagesToLoad.IsEmpty()) return 0;
  CKivPtrArray downloads;
  for (int i = 0; i < m_aImagesToLoad.GetSize(); ++i) {
    IResourceImage* image = ResourceImageTurn::Of(static_cast<CKivBitmap*>(m_aImagesToLoad.GetAt(i)));
    if (!image || image->IsLoaded()) continue;
    CKivString path = GetImageResourceFilePath(image->GetFile());
    if (!IsWebAddress(path, WebAddressRule::HtScheme)) {
      image->LoadBitmapFromResource(this);
      continue;
    }
    path.Replace(L'\\', L'/');
    auto* download = new (std::nothrow) ImageDownload{{CKivString::WtoA(path), nullptr, 0}, image};
    if (download && download->item.url && downloads.Add(&download->item)) continue;
    if (download) CKivString::DeleteBuffer(const_cast<char*>(download->item.url));
    delete download;
  }

  int decoded = 0;
  if (!downloads.IsEmpty()) LoadFileFromWeb(downloads);
  for (int i = 0; i < downloads.GetSize(); ++i) {
    auto* download = reinterpret_cast<ImageDownload*>(downloads.GetAt(i));
    tagDOWNLOADITEM& item = download->item;
    if (item.data && item.size > 0) {
      DWORD size = item.size;
      if (download->image->CreateBitmapFromBuffer(reinterpret_cast<BYTE*>(item.data), size) &&
          download->image->IsLoaded())
        ++decoded;
    }
    ReleaseWebBody(item.data);
    CKivString::DeleteBuffer(const_cast<char*>(item.url));
    delete download;
  }
  m_aImagesToLoad.Empty();
  return decoded;
}

int CResourceManager::ReloadImages(bool skinOnly) {
  int reloaded = 0;
  for (int i = 0; i < m_mImages.GetSize(); ++i) {
    IResourceImage* image = ResourceImageTurn::Of(static_cast<CKivBitmap*>(m_mImages.Find(m_mImages.GetAt(i))));
    if (!image || !image->IsLoaded() || (skinOnly && !image->IsSkined())) continue;
    if (image->LoadBitmapFromResource(this)) ++reloaded;
  }
  return reloaded;
}

CKivString CResourceManager::ImageKeyOf(const wchar_t* name) {
  if (CKivBaseClass::IsBufferEmpty(name)) return CKivString();
  ImageReference reference;
  if (!ParseImageReference(name, reference)) return CKivString(name);
  return CKivString(reference.name, reference.nameLength);
}

// ---- lookups ----

CKivBitmap* CResourceManager::GetImage(const wchar_t* name, bool inherit) const {
  return static_cast<CKivBitmap*>(FindCached(&CResourceManager::m_mImages, ImageKeyOf(name), inherit));
}

// ---- removals ----

bool CResourceManager::RemoveOwnImage(const wchar_t* key, const CKivBitmap* expected) {
  auto* image = static_cast<CKivBitmap*>(m_mImages.Find(key));
  if (!image || (expected && image != expected)) return false;
  m_mImages.Remove(key);
  DeleteImage(image);
  return true;
}

bool CResourceManager::RemoveImage(const wchar_t* name) { return RemoveOwnImage(ImageKeyOf(name), nullptr); }

void CResourceManager::RemoveAllImages() {
  for (int i = 0; i < m_mImages.GetSize(); ++i) {
    DeleteImage(static_cast<CKivBitmap*>(m_mImages.Find(m_mImages.GetAt(i))));
  }
  m_mImages.RemoveAll();
}

// ---- loading ----

bool CResourceManager::AddImageToLoadArray(CKivBitmap* image) { return image && m_aImagesToLoad.Add(image); }

void CResourceManager::ClearImageLoadArray() { m_aImagesToLoad.Empty(); }

bool CResourceManager::HasImagesInLoadArray() const { return !m_aImagesToLoad.IsEmpty(); }

int CResourceManager::ReloadAllImages() { return ReloadImages(false); }

int CResourceManager::ReloadAllSkinedImages() { return ReloadImages(true); }

}  // namespace KivLib
