/*
 * Keeps a manager's fonts and default colours, with lookups that can fall back on the parent
 * manager. The fonts sit in one owned list, searched by index, alias or description; the default
 * font is a separate object, made on first demand when no parent supplies one. Callers get plain
 * pointers, which end with the font when it is removed or the default is replaced. A colour of 0
 * counts as unset and lets the parent's value or a built-in one through.
 */
#include <cwchar>
#include <new>

#include "kivlib/core/KivFont.h"
#include "kivlib/core/ResourceManager.h"

namespace KivLib {

// ---- default font ----

CKivFont* CResourceManager::GetDefaultFont() {
  if (m_pDefaultFont) return m_pDefaultFont;
  // The parent's font is returned but not stored, because this manager deletes whatever
  // m_pDefaultFont holds. When no manager on the way up has a default, the topmost one reached
  // makes it and the chain shares it.
  if (m_bParentResource && m_pParentManager) return m_pParentManager->GetDefaultFont();
  m_pDefaultFont = CreateSystemDefaultFont();
  return m_pDefaultFont;
}

CKivFont* CResourceManager::CreateSystemDefaultFont() {
  auto* font = new (std::nothrow) CKivFont;
  if (!font) return nullptr;
  LOGFONTW lf;
  CKivFont::GetDefaultGuiFont(lf);
  // A font whose handle could not be made yet still tries again when it is drawn with.
  font->Create(lf, nullptr);
  return font;
}

int CResourceManager::GetDefaultTextMetricHeight(HDC dc) {
  CKivFont* font = GetDefaultFont();
  return font ? font->GetTextMetricHeight(dc) : 0;
}

// The old default goes first, so a failed call leaves none set and the next GetDefaultFont turns
// to the parent or the system font. Null or empty text does just that and returns false.
bool CResourceManager::SetDefaultFont(const wchar_t* text) {
  delete m_pDefaultFont;
  m_pDefaultFont = nullptr;
  if (text && text[0] != L'@' && wcschr(text, L'=')) {
    auto* font = new (std::nothrow) CKivFont;
    if (!font) return false;
    font->ApplyAttributes(text);
    m_pDefaultFont = font;
    return true;
  }
  CKivFont* source = GetFont(text, nullptr, true);
  if (!source) return false;
  auto* font = new (std::nothrow) CKivFont;
  if (!font) return false;
  // The default must be a font of its own: the source stays in a font list, perhaps a parent's,
  // and deleting it there would leave a shared pointer dangling.
  if (!font->CopyFont(source)) {
    delete font;
    return false;
  }
  m_pDefaultFont = font;
  return true;
}

// ---- the font list ----

int CResourceManager::AddFont(CKivFont* font) {
  // On success the list owns the font; on -1 it still belongs to the caller, which is why the
  // functions below delete it then. Duplicates are not looked for here.
  if (!font || !m_aFonts.Add(font)) return -1;
  return m_aFonts.GetLastIndex();
}

CKivFont* CResourceManager::AddFontFromBuffer(const wchar_t* xml) {
  auto* font = new (std::nothrow) CKivFont;
  if (!font) return nullptr;
  if (font->LoadTemplate(xml) && AddFont(font) >= 0) return font;
  delete font;
  return nullptr;
}

CKivFont* CResourceManager::AddFont(const wchar_t* face, int size, bool bold, bool italic, bool underline) {
  if (CKivFont* own = FindOwnFont(face, size, bold, italic, underline)) return own;
  // A null alias passes the duplicate test, since GetFont answers null for an empty alias.
  return AddFont(nullptr, face, size, bold, italic, underline);
}

CKivFont* CResourceManager::AddFont(const wchar_t* alias, const wchar_t* face, int size, bool bold,
                                    bool italic, bool underline) {
  // Only the own list is checked, so a child may reuse an alias of its parent and then hides the
  // parent's font.
  if (GetFont(alias, nullptr, false)) return nullptr;
  auto* font = new (std::nothrow) CKivFont;
  if (!font) return nullptr;
  font->SetAliasName(alias);
  font->Create(face, size, bold, italic, underline, false, nullptr);
  if (AddFont(font) >= 0) return font;
  delete font;
  return nullptr;
}

CKivFont* CResourceManager::GetFont(int index) {
  if (auto* font = static_cast<CKivFont*>(m_aFonts.GetAt(index))) return font;
  return GetDefaultFont();
}

CKivFont* CResourceManager::GetFont(const wchar_t* alias, int* index, bool inherit) {
  if (IsBufferEmpty(alias)) return nullptr;
  for (int i = 0; i < m_aFonts.GetSize(); ++i) {
    auto* font = static_cast<CKivFont*>(m_aFonts[i]);
    if (!font->IsFontAliasName(alias)) continue;
    // Written only for a hit in this list, since a position in the parent's list would mean
    // nothing to GetFont(int) here. On a miss the caller's value stays untouched.
    if (index) *index = i;
    return font;
  }
  if (inherit && m_bParentResource && m_pParentManager)
    return m_pParentManager->GetFont(alias, nullptr, true);
  return nullptr;
}

CKivFont* CResourceManager::FindOwnFont(const wchar_t* face, int size, bool bold, bool italic,
                                        bool underline) const {
  for (int i = 0; i < m_aFonts.GetSize(); ++i) {
    auto* font = static_cast<CKivFont*>(m_aFonts[i]);
    if (font->IsEqual(face, size, bold, italic, underline)) return font;
  }
  return nullptr;
}

CKivFont* CResourceManager::GetFont(const wchar_t* face, int size, bool bold, bool italic, bool underline,
                                    bool inherit) {
  if (CKivFont* own = FindOwnFont(face, size, bold, italic, underline)) return own;
  // One level only, unlike the lookup by alias.
  if (inherit && m_bParentResource && m_pParentManager) {
    return m_pParentManager->FindOwnFont(face, size, bold, italic, underline);
  }
  return nullptr;
}

int CResourceManager::GetFontIndex(CKivFont* font) const { return font ? m_aFonts.Find(font) : -1; }

bool CResourceManager::RemoveFont(CKivFont* font) { return RemoveFontAt(GetFontIndex(font)); }

bool CResourceManager::RemoveFontAt(int index) {
  auto* font = static_cast<CKivFont*>(m_aFonts.GetAt(index));
  if (!font) return false;
  m_aFonts.Remove(index);
  delete font;
  return true;
}

// The default font is not in this list and survives; ReleaseResources deletes it separately.
void CResourceManager::RemoveAllFonts() {
  for (int i = m_aFonts.GetLastIndex(); i >= 0; --i) {
    auto* font = static_cast<CKivFont*>(m_aFonts[i]);
    if (!font->GetFontSet()) delete font;
  }
  m_aFonts.Empty();
}

// ---- default colours ----

unsigned long CResourceManager::GetDefaultColor(unsigned long CResourceManager::*color,
                                                unsigned long fallback) const {
  // With 0 here and 0xFF112233 in the parent, the walk stops at the parent and returns its value.
  // With 0 in both it still ends at the parent, whose 0 then selects the fallback. So 0 itself can
  // never be a default colour.
  const unsigned long value =
      FindInChain([color](const CResourceManager& m) { return m.*color != 0; })->*color;
  return value != 0 ? value : fallback;
}

unsigned long CResourceManager::GetDefaultTextColor() const {
  return GetDefaultColor(&CResourceManager::m_dwDefaultFontColor, 0xFF000000);
}

unsigned long CResourceManager::GetDefaultDisabledTextColor() const {
  return GetDefaultColor(&CResourceManager::m_dwDefaultDisabledColor, 0xFFA7A6AA);
}

unsigned long CResourceManager::GetDefaultLinkFontColor() const {
  return GetDefaultColor(&CResourceManager::m_dwDefaultLinkFontColor, 0xFF0000FF);
}

unsigned long CResourceManager::GetDefaultLinkHoverFontColor() const {
  return GetDefaultColor(&CResourceManager::m_dwDefaultLinkHoverFontColor, 0xFFD3215F);
}

unsigned long CResourceManager::GetDefaultSelFontBackColor() const {
  return GetDefaultColor(&CResourceManager::m_dwDefaultSelFontBackColor, 0xFFBAE4FF);
}

void CResourceManager::SetDefaultFontColor(unsigned long color) { m_dwDefaultFontColor = color; }

void CResourceManager::SetDefaultDisabledColor(unsigned long color) { m_dwDefaultDisabledColor = color; }

void CResourceManager::SetDefaultLinkFontColor(unsigned long color) { m_dwDefaultLinkFontColor = color; }

void CResourceManager::SetDefaultLinkHoverFontColor(unsigned long color) {
  m_dwDefaultLinkHoverFontColor = color;
}

void CResourceManager::SetDefaultSelFontBackColor(unsigned long color) {
  m_dwDefaultSelFontBackColor = color;
}

}  // namespace KivLib
