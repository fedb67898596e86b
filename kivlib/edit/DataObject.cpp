/*
 * Wraps one bitmap as an OLE data object: SetData stores the medium and format, and GetData hands
 * out duplicates of the bitmap. The object manages its own lifetime through its reference count,
 * and the remaining data and advise calls report that they are not implemented.
 */
#include "kivlib/edit/DataObject.h"

namespace KivLib {

CDataObject::CDataObject() = default;

CDataObject::~CDataObject() {
  if (m_bReleaseMedium) ::ReleaseStgMedium(&m_medium);
}

HRESULT STDMETHODCALLTYPE CDataObject::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (riid != IID_IUnknown && riid != IID_IDataObject) return E_NOINTERFACE;
  *object = static_cast<IDataObject*>(this);
  AddRef();
  return S_OK;
}

// The count is a plain number without interlocking, so references must be taken and dropped on one
// thread.
ULONG STDMETHODCALLTYPE CDataObject::AddRef() { return ULONG(++m_cRef); }

ULONG STDMETHODCALLTYPE CDataObject::Release() {
  const LONG count = --m_cRef;
  if (count == 0) {
    delete this;
    return 0;
  }
  return ULONG(count);
}

HRESULT STDMETHODCALLTYPE CDataObject::GetData(FORMATETC*, STGMEDIUM* medium) {
  if (!medium) return E_INVALIDARG;
  // The receiver gets a duplicate and owns it, which is what the null pUnkForRelease tells it.
  HANDLE copy = m_medium.hBitmap ? ::OleDuplicateData(m_medium.hBitmap, CF_BITMAP, 0) : nullptr;
  if (!copy) return E_HANDLE;
  medium->tymed = TYMED_GDI;
  medium->hBitmap = static_cast<HBITMAP>(copy);
  medium->pUnkForRelease = nullptr;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CDataObject::GetDataHere(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE CDataObject::QueryGetData(FORMATETC*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE CDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE CDataObject::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL) {
  if (format) m_format = *format;
  // The handle is copied, not the bitmap, so the caller's bitmap must outlive later GetData calls.
  if (medium) m_medium = *medium;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CDataObject::EnumFormatEtc(DWORD, IEnumFORMATETC**) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE CDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE CDataObject::DUnadvise(DWORD) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE CDataObject::EnumDAdvise(IEnumSTATDATA**) { return E_NOTIMPL; }

}  // namespace KivLib
