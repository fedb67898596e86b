// The resource manager's image cache: images by name and the list of images a layout wants loaded
// at once. The cache holds bitmaps by pointer only; what needs the bitmap class itself, from
// making and loading images to the parallel download of those on the web, is the window layer's
// (kivlib/window/ResourceImagesBitmap.cpp).
#include <cwchar>

#include "kivlib/core/ImageReference.h"
#include "kivlib/core/ResourceManager.h"

namespace KivLib {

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
