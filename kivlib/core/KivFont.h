// A font described by face, size in points and style flags, owning the GDI handle made from that
// description. The handle is made lazily for the device it is first used on, made again for a
// device of another resolution, and kept until a property really changes.
#pragma once

#include "kivlib/core/KivBaseClass.h"

namespace KivLib {

class CMarkupNode;

class CKivFont : public CKivBaseClass {
 public:
  CKivFont();
  CKivFont(const CKivFont&) = delete;
  CKivFont& operator=(const CKivFont&) = delete;
  ~CKivFont();

  void ReleaseFontHandle();

  // ---- handle and metrics ----
  HFONT GetHFONT(HDC dc);
  bool Create(HDC dc);
  // The caller's lf gets the height the handle was made with.
  bool Create(LOGFONTW& lf, HDC dc);
  bool Create(const wchar_t* face, int size, bool bold, bool italic, bool underline, bool strikeOut, HDC dc);
  // A null dc answers the cached record without measuring.
  TEXTMETRICW* GetTextMetric(HDC dc);
  int GetTextMetricHeight(HDC dc);

  // ---- description: the setters answer whether the value changed ----
  // Null takes the face of DEFAULT_GUI_FONT; an empty face removes the name.
  bool SetFaceName(const wchar_t* face);
  bool SetFontSize(int size);
  bool SetFontBold(bool bold);
  bool SetFontItalic(bool italic);
  bool SetFontUnderline(bool underline);
  bool SetFontStrikeOut(bool strikeOut);
  // These two answer the previous value.
  unsigned char SetFontQuality(unsigned char quality);
  long SetFontWeight(long weight);
  void EnableAlphaAnitAlias(bool on);
  void SetAliasName(const wchar_t* alias);
  void SetFontSet(void* fontSet);

  int GetFontSize() const;
  int GetDeviceLogPixelsY() const;
  bool IsBold() const;
  bool IsItalic() const;
  bool IsUnderline() const;
  bool IsStrikeOut() const;
  unsigned char GetFontQuality() const;
  long GetFontWeight() const;
  bool IsAlphaAntiAlias() const;
  const wchar_t* GetAliasName() const;
  const wchar_t* GetFaceName() const;
  void* GetFontSet() const;

  bool IsFontAliasName(const wchar_t* alias) const;
  bool IsFaceName(const wchar_t* face) const;
  // Strike-out is not compared.
  bool IsEqual(const wchar_t* face, int size, bool bold, bool italic, bool underline) const;
  // Takes face, size and the four style flags; quality, weight, alias and font set stay.
  bool CopyFont(const CKivFont* other);
  bool CopyFont(const wchar_t* face, int size, bool bold, bool italic, bool underline, bool strikeOut);

  // ---- attributes and templates ----
  bool SetAttribute(const wchar_t* name, const wchar_t* value);
  // Pairs of name='value' separated by one space; answers how many pairs were handed to
  // SetAttribute, recognised or not, and -1 for a null list.
  int ApplyAttributes(const wchar_t* list);
  bool LoadTemplate(CMarkupNode* node);
  bool LoadTemplate(const wchar_t* xml);

  // ---- class-wide ----
  // Turning adaptation off also declares the process DPI-aware, which cannot be undone.
  static void EnableAdaptDPI(bool on);
  static void InitScreenDPI();
  // The LOGFONTW height (negative: character height) of a size in points. dcDPI is the
  // resolution of a display or memory DC the font is made for, 0 when there is none.
  static int CalcFontHeight(int size, int screenDPI, int dcDPI, bool adaptScreenDPI);
  // The description of the stock DEFAULT_GUI_FONT; false, with lf zeroed, when it cannot be read.
  static bool GetDefaultGuiFont(LOGFONTW& lf);

  static bool m_bAdaptScreenDPI;
  static int m_iScreenVertDPI;

 private:
  friend struct KivFontInspector;

  using CreateFontFunc = HFONT(WINAPI*)(const LOGFONTW*);
  // Replaces how handles are made (CreateFontIndirectW unless replaced); answers the previous.
  static CreateFontFunc SetCreateFontFunc(CreateFontFunc create);
  static CreateFontFunc s_pfnCreateFont;

  static void EnsureScreenDPI();
  // The resolution of a display or memory DC, 0 for any other DC or none.
  static int DeviceDPI(HDC dc);
  // Stores a changed flag and releases the handle; false when the value is already set.
  bool ChangeFlag(bool& field, bool value);

  int m_iSize;
  int m_iLogPixelsY;
  bool m_bBold;
  bool m_bItalic;
  bool m_bStrikeOut;
  bool m_bUnderline;
  bool m_bAlphaAntiAlias;
  unsigned char m_byQuality;
  long m_lWeight;
  HFONT m_hFont;
  wchar_t* m_pstrAliasName;
  wchar_t* m_pstrFaceName;
  void* m_pFontSet;
  HDC m_hMetricsDC;
  TEXTMETRICW m_tm;
};

}  // namespace KivLib
