/*
 * Holds the description of a font and creates the GDI handle for it only when one is needed.
 * GetHFONT returns the cached handle, or builds one through Create when there is none or when the
 * device resolution differs. A setter that changes the face, size, style, weight or quality drops
 * the handle, and the next GetHFONT builds a new one from the fields. The resolution and text
 * metrics cached with the handle are cleared along with it. Screen resolution, the adapt switch
 * and the creating function are shared by all fonts. Attribute lists and markup nodes end up in
 * the same setters.
 */
#include "kivlib/core/KivFont.h"

#include <cstring>
#include <cwchar>

#include "kivlib/core/AttributeRows.h"
#include "kivlib/core/Markup.h"
#include "kivlib/core/SystemLibrary.h"

namespace KivLib {

bool CKivFont::m_bAdaptScreenDPI = true;
// 0 means the screen has not been asked yet; EnsureScreenDPI fills it in before anything divides
// by it.
int CKivFont::m_iScreenVertDPI = 0;
CKivFont::CreateFontFunc CKivFont::s_pfnCreateFont = ::CreateFontIndirectW;

namespace {

// lfFaceName need not be terminated when it fills all 32 characters.
CKivString FaceOf(const LOGFONTW& lf) {
  return CKivString(lf.lfFaceName, static_cast<int>(wcsnlen(lf.lfFaceName, LF_FACESIZE)));
}

}  // namespace

CKivFont::CKivFont()
    : m_iSize(12),
      m_iLogPixelsY(0),
      m_bBold(false),
      m_bItalic(false),
      m_bStrikeOut(false),
      m_bUnderline(false),
      m_bAlphaAntiAlias(false),
      m_byQuality(0),
      m_lWeight(0),
      m_hFont(nullptr),
      m_pstrAliasName(nullptr),
      m_pstrFaceName(nullptr),
      m_pFontSet(nullptr),
      m_hMetricsDC(nullptr),
      m_tm() {}

// The font owns its handle, so callers must neither delete what GetHFONT gave them nor use it
// after the font is gone.
CKivFont::~CKivFont() {
  ReleaseFontHandle();
  ReleaseBuffer(&m_pstrAliasName);
  ReleaseBuffer(&m_pstrFaceName);
}

// Everything derived from the handle goes with it. If the metrics were kept, GetTextMetric would
// go on answering for the old font.
void CKivFont::ReleaseFontHandle() {
  if (m_hFont) ::DeleteObject(m_hFont);
  m_hFont = nullptr;
  m_iLogPixelsY = 0;
  m_hMetricsDC = nullptr;
  memset(&m_tm, 0, sizeof(m_tm));
}

// ---- class-wide ----

CKivFont::CreateFontFunc CKivFont::SetCreateFontFunc(CreateFontFunc create) {
  // Null restores the GDI function, and the previous function is returned so that a caller can put
  // it back. Handles already created stay; they are released with DeleteObject, so a replacement
  // must return handles that call accepts.
  const CreateFontFunc previous = s_pfnCreateFont;
  s_pfnCreateFont = create ? create : ::CreateFontIndirectW;
  return previous;
}

void CKivFont::EnableAdaptDPI(bool on) {
  // Fonts that already have a handle keep their height, as no handle is dropped here; the switch
  // counts from the next creation.
  m_bAdaptScreenDPI = on;
  if (on) return;
  // Looked up by name: the call does not exist before Vista.
  using SetProcessDPIAwareFunc = BOOL(WINAPI*)();
  auto setAware = SystemFunctionAs<SetProcessDPIAwareFunc>(L"user32.dll", "SetProcessDPIAware");
  if (setAware) setAware();
}

void CKivFont::InitScreenDPI() {
  HDC screen = ::GetDC(nullptr);
  const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen) ::ReleaseDC(nullptr, screen);
  // The fallback of 96 keeps the value from staying 0, which would divide by zero in the height
  // calculations.
  m_iScreenVertDPI = dpi != 0 ? dpi : 96;
}

void CKivFont::EnsureScreenDPI() {
  if (m_iScreenVertDPI == 0) InitScreenDPI();
}

int CKivFont::DeviceDPI(HDC dc) {
  if (!dc) return 0;
  const DWORD type = ::GetObjectType(dc);
  // 0 stands for no usable resolution, and callers then go by the screen. Other kinds of DC, such
  // as metafile DCs, end up here.
  if (type != OBJ_DC && type != OBJ_MEMDC) return 0;
  return ::GetDeviceCaps(dc, LOGPIXELSY);
}

// Turns a point size into a negative lfHeight, which GDI takes as character height rather than
// cell height. Size 12 on a 96 DPI screen gives -(12 * 96) / 72 = -16. For a 120 DPI device it
// first becomes MulDiv(12, 120, 96) = 15 and then -(15 * 96) / 72 = -20. Without adaptation the
// screen counts as 96 DPI.
int CKivFont::CalcFontHeight(int size, int screenDPI, int dcDPI, bool adaptScreenDPI) {
  // MulDiv rounds; the divisions by 72 truncate towards zero.
  if (dcDPI != 0 && dcDPI != screenDPI) return -(::MulDiv(size, dcDPI, screenDPI) * screenDPI) / 72;
  if (adaptScreenDPI) return -(size * screenDPI) / 72;
  return -(size * 96) / 72;
}

bool CKivFont::GetDefaultGuiFont(LOGFONTW& lf) {
  // Zeroing first means that callers who ignore the result get an empty face name after a failure,
  // not stack contents.
  memset(&lf, 0, sizeof(lf));
  HGDIOBJ stock = ::GetStockObject(DEFAULT_GUI_FONT);
  return stock && ::GetObjectW(stock, sizeof(lf), &lf) == sizeof(lf);
}

// ---- handle and metrics ----

HFONT CKivFont::GetHFONT(HDC dc) {
  if (m_hFont) {
    const int dpi = DeviceDPI(dc);
    // A null DC accepts whatever handle exists. A DC of another resolution forces a rebuild, which
    // deletes the handle given out earlier, so callers should ask again rather than keep it.
    if (dpi == 0 || dpi == m_iLogPixelsY) return m_hFont;
    ReleaseFontHandle();
  }
  Create(dc);
  return m_hFont;
}

bool CKivFont::Create(HDC dc) {
  // An existing handle is kept whatever the DC; callers that want a new one must release it first.
  if (m_hFont) return true;
  LOGFONTW lf;
  // The stock GUI font supplies the fields not set below, such as the character set, and also the
  // face when none is stored.
  GetDefaultGuiFont(lf);
  if (m_pstrFaceName) {
    // Face names longer than 31 characters are cut, leaving room for the terminator.
    wcsncpy(lf.lfFaceName, m_pstrFaceName, LF_FACESIZE - 1);
    lf.lfFaceName[LF_FACESIZE - 1] = L'\0';
  }
  lf.lfQuality = m_byQuality;
  lf.lfPitchAndFamily = VARIABLE_PITCH | FF_MODERN;
  EnsureScreenDPI();
  const int dcDPI = DeviceDPI(dc);
  lf.lfHeight = CalcFontHeight(m_iSize, m_iScreenVertDPI, dcDPI, m_bAdaptScreenDPI);
  // Bold wins over a stored weight, which comes back into force once bold is switched off.
  lf.lfWeight = m_bBold ? FW_BOLD : m_lWeight;
  lf.lfItalic = m_bItalic ? 1 : 0;
  lf.lfUnderline = m_bUnderline ? 1 : 0;
  lf.lfStrikeOut = m_bStrikeOut ? 1 : 0;
  m_hFont = s_pfnCreateFont(&lf);
  if (!m_hFont) return false;
  // GetHFONT compares this with the DC's resolution to decide whether the handle still fits.
  m_iLogPixelsY = dcDPI != 0 ? dcDPI : m_iScreenVertDPI;
  return true;
}

// Adopts a ready LOGFONTW and may rewrite its lfHeight for the device, so the caller sees the
// height actually used.
bool CKivFont::Create(LOGFONTW& lf, HDC dc) {
  ReleaseFontHandle();
  EnsureScreenDPI();
  const int screenDPI = m_iScreenVertDPI;
  // The reverse of CalcFontHeight: a height of -16 at 96 DPI gives -16 * -72 / 96 = 12 points.
  int size = lf.lfHeight * -72 / screenDPI;
  const int dcDPI = DeviceDPI(dc);
  if (dcDPI != 0) {
    if (dcDPI != screenDPI) {
      size = ::MulDiv(size, dcDPI, screenDPI);
      lf.lfHeight = size * screenDPI / -72;
    }
  } else {
    lf.lfHeight = m_bAdaptScreenDPI ? size * screenDPI / -72 : size * -96 / 72;
  }
  m_hFont = s_pfnCreateFont(&lf);
  // The description is taken over even if creation failed, so a later GetHFONT can try again from
  // the fields.
  SetTextBuffer(&m_pstrFaceName, FaceOf(lf));
  m_bBold = lf.lfWeight >= FW_BOLD;
  m_bItalic = lf.lfItalic == 1;
  m_bUnderline = lf.lfUnderline == 1;
  m_bStrikeOut = lf.lfStrikeOut == 1;
  m_iSize = size;
  // Whether a handle now exists, like the other forms: a failed creation is no success.
  if (!m_hFont) return false;
  m_iLogPixelsY = dcDPI != 0 ? dcDPI : screenDPI;
  return true;
}

bool CKivFont::Create(const wchar_t* face, int size, bool bold, bool italic, bool underline, bool strikeOut,
                      HDC dc) {
  // SetFaceName drops the handle only when the face changes, so it is released here in any case;
  // otherwise Create(dc) would return at once with the old font. Weight and quality keep their
  // earlier values.
  ReleaseFontHandle();
  SetFaceName(face);
  m_iSize = size;
  m_bBold = bold;
  m_bItalic = italic;
  m_bUnderline = underline;
  m_bStrikeOut = strikeOut;
  return Create(dc);
}

TEXTMETRICW* CKivFont::GetTextMetric(HDC dc) {
  // Metrics are cached for the last DC measured, and a height of 0 marks them as missing. With a
  // null DC the caller gets whatever is cached, possibly all zeros, but never a null pointer.
  if (dc && (dc != m_hMetricsDC || m_tm.tmHeight == 0)) {
    HFONT font = GetHFONT(dc);
    // Without a handle the DC's own font would be measured, which is not this font.
    if (font) {
      // The previous font is put back after measuring, because GDI cannot properly delete a font
      // that is still selected into a DC.
      HGDIOBJ previous = ::SelectObject(dc, font);
      if (!::GetTextMetricsW(dc, &m_tm)) memset(&m_tm, 0, sizeof(m_tm));
      ::SelectObject(dc, previous);
      m_hMetricsDC = dc;
    }
  }
  return &m_tm;
}

int CKivFont::GetTextMetricHeight(HDC dc) { return GetTextMetric(dc)->tmHeight; }

// ---- description ----

bool CKivFont::SetFaceName(const wchar_t* face) {
  CKivString text;
  if (face) {
    text = face;
  } else {
    LOGFONTW lf;
    GetDefaultGuiFont(lf);
    text = FaceOf(lf);
  }
  // An empty name is stored as null, so a null field and an empty text count as the same face. An
  // unchanged face keeps the handle and answers false.
  const bool same = m_pstrFaceName ? text == m_pstrFaceName : text.IsEmpty();
  if (same) return false;
  SetTextBuffer(&m_pstrFaceName, text);
  ReleaseFontHandle();
  return true;
}

// Answers whether the flag changed; setting the same value again costs no new handle.
bool CKivFont::ChangeFlag(bool& field, bool value) {
  if (field == value) return false;
  ReleaseFontHandle();
  field = value;
  return true;
}

bool CKivFont::SetFontSize(int size) {
  if (m_iSize == size) return false;
  ReleaseFontHandle();
  m_iSize = size;
  return true;
}

bool CKivFont::SetFontBold(bool bold) { return ChangeFlag(m_bBold, bold); }

bool CKivFont::SetFontItalic(bool italic) { return ChangeFlag(m_bItalic, italic); }

bool CKivFont::SetFontUnderline(bool underline) { return ChangeFlag(m_bUnderline, underline); }

bool CKivFont::SetFontStrikeOut(bool strikeOut) { return ChangeFlag(m_bStrikeOut, strikeOut); }

unsigned char CKivFont::SetFontQuality(unsigned char quality) {
  const unsigned char previous = m_byQuality;
  if (quality != previous) {
    ReleaseFontHandle();
    m_byQuality = quality;
  }
  return previous;
}

long CKivFont::SetFontWeight(long weight) {
  const long previous = m_lWeight;
  if (weight != previous) {
    ReleaseFontHandle();
    m_lWeight = weight;
  }
  return previous;
}

void CKivFont::EnableAlphaAnitAlias(bool on) {
  if (m_bAlphaAntiAlias == on) return;
  m_bAlphaAntiAlias = on;
  // This replaces a quality set earlier, while SetFontQuality does not touch the flag. When both
  // are set, the later call decides the quality.
  SetFontQuality(on ? ANTIALIASED_QUALITY : DEFAULT_QUALITY);
}

void CKivFont::SetAliasName(const wchar_t* alias) { SetTextBuffer(&m_pstrAliasName, alias); }

void CKivFont::SetFontSet(void* fontSet) { m_pFontSet = fontSet; }

int CKivFont::GetFontSize() const { return m_iSize; }
int CKivFont::GetDeviceLogPixelsY() const { return m_iLogPixelsY; }
bool CKivFont::IsBold() const { return m_bBold; }
bool CKivFont::IsItalic() const { return m_bItalic; }
bool CKivFont::IsUnderline() const { return m_bUnderline; }
bool CKivFont::IsStrikeOut() const { return m_bStrikeOut; }
unsigned char CKivFont::GetFontQuality() const { return m_byQuality; }
long CKivFont::GetFontWeight() const { return m_lWeight; }
bool CKivFont::IsAlphaAntiAlias() const { return m_bAlphaAntiAlias; }
const wchar_t* CKivFont::GetAliasName() const { return m_pstrAliasName; }
const wchar_t* CKivFont::GetFaceName() const { return m_pstrFaceName; }
void* CKivFont::GetFontSet() const { return m_pFontSet; }

// An empty alias matches no font, not even one without an alias.
bool CKivFont::IsFontAliasName(const wchar_t* alias) const {
  return !IsBufferEmpty(alias) && m_pstrAliasName && wcscmp(m_pstrAliasName, alias) == 0;
}

bool CKivFont::IsFaceName(const wchar_t* face) const {
  return !IsBufferEmpty(face) && m_pstrFaceName && wcscmp(m_pstrFaceName, face) == 0;
}

// Strike-out, weight and quality take no part, so fonts differing only in those compare as equal.
bool CKivFont::IsEqual(const wchar_t* face, int size, bool bold, bool italic, bool underline) const {
  if (!face || !m_pstrFaceName || wcscmp(m_pstrFaceName, face) != 0) return false;
  return m_iSize == size && m_bBold == bold && m_bUnderline == underline && m_bItalic == italic;
}

bool CKivFont::CopyFont(const CKivFont* other) {
  // A source without a stored face is refused and this font stays unchanged. Alias, weight,
  // quality and font set are not carried over.
  if (!other || !other->m_pstrFaceName) return false;
  return CopyFont(other->m_pstrFaceName, other->m_iSize, other->m_bBold, other->m_bItalic,
                  other->m_bUnderline, other->m_bStrikeOut);
}

bool CKivFont::CopyFont(const wchar_t* face, int size, bool bold, bool italic, bool underline,
                        bool strikeOut) {
  if (!face) return false;
  // A copy first: the face may be this font's own block, which storing reallocates.
  const CKivString faceCopy(face);
  ReleaseFontHandle();
  SetTextBuffer(&m_pstrFaceName, faceCopy);
  m_iSize = size;
  m_bBold = bold;
  m_bItalic = italic;
  m_bUnderline = underline;
  m_bStrikeOut = strikeOut;
  return true;
}

// ---- attributes and templates ----

bool CKivFont::SetAttribute(const wchar_t* name, const wchar_t* value) {
  // "name" sets the alias, while the face comes from "font".
  static const tagATTRIBUTEROW<CKivFont> kRows[] = {
      {L"name", [](CKivFont& f, const wchar_t* v) { f.SetAliasName(v); }},
      {L"font", [](CKivFont& f, const wchar_t* v) { f.SetFaceName(v); }},
      {L"size", [](CKivFont& f, const wchar_t* v) { f.SetFontSize(CKivString::GetIntValue(v, 12)); }},
      {L"bold", [](CKivFont& f, const wchar_t* v) { f.SetFontBold(CKivString::GetBoolValue(v, false)); }},
      {L"italic", [](CKivFont& f, const wchar_t* v) { f.SetFontItalic(CKivString::GetBoolValue(v, false)); }},
      {L"underline",
       [](CKivFont& f, const wchar_t* v) { f.SetFontUnderline(CKivString::GetBoolValue(v, false)); }},
      {L"strikeout",
       [](CKivFont& f, const wchar_t* v) { f.SetFontStrikeOut(CKivString::GetBoolValue(v, false)); }},
      {L"quality",
       [](CKivFont& f, const wchar_t* v) { f.SetFontQuality(CKivString::GetByteValue(v, 0, 10)); }},
      {L"weight", [](CKivFont& f, const wchar_t* v) { f.SetFontWeight(CKivString::GetLongValue(v, 0)); }},
      {L"alphaantialias",
       [](CKivFont& f, const wchar_t* v) { f.EnableAlphaAnitAlias(CKivString::GetBoolValue(v, false)); }},
  };
  // A null value is passed on as an empty text, so a null "font" clears the stored face instead of
  // storing the default GUI face, as SetFaceName(nullptr) would.
  return ApplyAttributeRow(kRows, *this, name, value ? value : L"");
}

// Reads pairs such as size="14" bold='true', which returns 2, and stops at the first malformed
// one; pairs before it stay applied. A null list gives -1, an empty one 0.
int CKivFont::ApplyAttributes(const wchar_t* list) {
  if (!list) return -1;
  // Either quote character ends a value, whichever one opened it, so a value can contain neither.
  auto isQuote = [](wchar_t ch) { return ch == L'"' || ch == L'\''; };
  int count = 0;
  const wchar_t* p = list;
  while (*p) {
    const wchar_t* nameStart = p;
    while (*p && *p != L'=') ++p;
    if (!*p) break;
    const CKivString name(nameStart, static_cast<int>(p - nameStart));
    ++p;
    // The quote must follow the equals sign directly. At the end of the text this test meets the
    // terminator and stops as well.
    if (!isQuote(*p)) break;
    const wchar_t* valueStart = ++p;
    while (*p && !isQuote(*p)) ++p;
    if (!*p) break;
    const CKivString value(valueStart, static_cast<int>(p - valueStart));
    ++p;
    SetAttribute(name, value);
    // Counts the pairs read, whether or not SetAttribute knew the name.
    ++count;
    // Exactly one space is skipped; a second one becomes part of the next name.
    if (*p != L' ') break;
    ++p;
  }
  return count;
}

bool CKivFont::LoadTemplate(CMarkupNode* node) {
  if (!node || !node->IsName(L"Font")) return false;
  const int count = node->GetAttributeCount();
  // Attributes apply in document order, so a later one can override an earlier one. Unknown names
  // do not make the load fail.
  for (int i = 0; i < count; ++i) SetAttribute(node->GetAttributeName(i), node->GetAttributeValue(i));
  return true;
}

bool CKivFont::LoadTemplate(const wchar_t* xml) {
  CMarkup markup;
  if (!xml || !markup.LoadFromXmlBuffer(xml)) return false;
  CMarkupNode root = markup.GetRoot();
  // Only the root element is tried, so a Font element nested inside another is not found.
  return root.IsValid() && LoadTemplate(&root);
}

}  // namespace KivLib
