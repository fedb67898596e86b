// A minimal OLE data object: one format and one storage medium, handed out as a copy of the
// bitmap it holds. It counts its own references and deletes itself when the count falls from 1 to
// 0; a count that starts at 0 and is released once stays alive, as objects that an application
// hands the rich edit without a reference need.
#pragma once

#include "kivlib/core/KivBaseClass.h"
#include "kivlib/edit/TextServices.h"

namespace KivLib {

class CDataObject : public IDataObject, public CKivBaseClass {
 public:
  CDataObject();
  CDataObject(const CDataObject&) = delete;
  CDataObject& operator=(const CDataObject&) = delete;

  // ---- IUnknown and IDataObject, in slot order ----
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // Whatever format is asked for, a copy of the stored bitmap; E_HANDLE without one.
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override;
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink,
                                    DWORD* connection) override;
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) override;
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** advises) override;
  virtual ~CDataObject();

  LONG GetRefCount() const { return m_cRef; }

 protected:
  LONG m_cRef = 0;
  // When set the destructor releases the stored medium; nothing sets it, since the medium holds
  // the owner's own bitmap.
  BOOL m_bReleaseMedium = FALSE;
  STGMEDIUM m_medium = {};
  FORMATETC m_format = {};
};

}  // namespace KivLib
