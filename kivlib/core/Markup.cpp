/*
 * Turns XML text into a tree without copying its pieces: names, attribute values and contents are
 * NUL-terminated stretches of one private buffer, which the parser cuts up and decodes in place.
 * The loaders convert their input to wide characters and end in AdoptText, which parses it into a
 * flat array of elements linked by index, where 0 stands for "none". Attributes are not stored; a
 * node finds them on first use by walking the start tag again, and so depends on the blanks and
 * NULs the parser left there. Nodes and the strings they return refer to the document's buffers
 * and lose their meaning when it is reloaded or destroyed.
 */
#include "kivlib/core/Markup.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <memory>

#include "kivlib/core/FileBytes.h"
#include "kivlib/core/Utf16Bytes.h"

namespace KivLib {

namespace {

const wchar_t kExpectedStartTag[] = L"Expected start tag";
const wchar_t kElementName[] = L"Error parsing element name";
const wchar_t kStartTagClosing[] = L"Expected start-tag closing";
const wchar_t kEndTagStart[] = L"Expected end-tag start";
const wchar_t kUnmatchedClosingTag[] = L"Unmatched closing tag";
const wchar_t kAttributes[] = L"Error while parsing attributes";
const wchar_t kAttributeValue[] = L"Expected attribute value";
const wchar_t kAttributeString[] = L"Error while parsing attribute string";

// Positions are 32-bit, so a document stays below 2^31 characters.
const size_t kMaxDocumentChars = 0x7FFFFFF0;

// Zero is excluded, so loops over whitespace stop at the text's terminator.
bool IsWhitespace(wchar_t ch) { return ch >= 1 && ch <= 32; }

// A hyphen, underscore or dot ends a name. An attribute written min-width="5" thus fails at the
// hyphen, where an equals sign is expected.
bool IsNameChar(wchar_t ch) { return ch != 0 && (iswalnum(ch) || ch == L'@' || ch == L':'); }

// Copies at most size - 1 characters and terminates; answers whether the whole text fitted.
bool CopyTerminated(wchar_t* buffer, unsigned long size, const wchar_t* text) {
  if (!buffer || size == 0) return false;
  size_t length = wcslen(text);
  // One place is kept for the NUL: "abcd" into a buffer of 4 becomes "abc" and the answer is
  // false.
  size_t copied = length < size ? length : size - 1;
  wmemcpy(buffer, text, copied);
  buffer[copied] = 0;
  return copied == length;
}

}  // namespace

CMarkup::CMarkup(const wchar_t* text)
    : m_pText(nullptr),
      m_pElements(nullptr),
      m_nElements(0),
      m_nCapacity(0),
      m_szErrorMessage(),
      m_szErrorLocation(),
      m_bPreserveWhitespace(true) {
  if (text) LoadFromXmlBuffer(text);
}

CMarkup::~CMarkup() { Release(); }

// Leaves the error texts alone, so they can still be read after a failed load. Both buffers come
// from malloc or realloc, which is why free is used.
void CMarkup::Release() {
  free(m_pText);
  free(m_pElements);
  m_pText = nullptr;
  m_pElements = nullptr;
  m_nElements = 0;
  m_nCapacity = 0;
}

// Tells that a parse succeeded, not that there is a root: an empty text is valid and has no
// elements.
bool CMarkup::IsValid() const { return m_pElements != nullptr; }

// Takes effect at the next load, since text already parsed has been compacted in place.
void CMarkup::SetPreserveWhitespace(bool preserve) { m_bPreserveWhitespace = preserve; }

void CMarkup::GetLastErrorMessage(wchar_t* buffer, unsigned long size) const {
  CopyTerminated(buffer, size, m_szErrorMessage);
}

void CMarkup::GetLastErrorLocation(wchar_t* buffer, unsigned long size) const {
  CopyTerminated(buffer, size, m_szErrorLocation);
}

// Entry 0 is the reserved one, so the first real element is number 1 and needs a count of at least
// 2.
CMarkupNode CMarkup::GetRoot() { return m_nElements > 1 ? CMarkupNode(this, 1) : CMarkupNode(); }

void CMarkup::ClearError() {
  m_szErrorMessage[0] = 0;
  m_szErrorLocation[0] = 0;
}

bool CMarkup::LoadFromXmlBuffer(const wchar_t* text) {
  // The old buffer goes first, so the text passed in must not be a string obtained from this same
  // document.
  Release();
  ClearError();
  if (!text) return false;
  size_t length = wcslen(text);
  if (length > kMaxDocumentChars) return false;
  wchar_t* copy = static_cast<wchar_t*>(malloc((length + 1) * sizeof(wchar_t)));
  if (!copy) return false;
  wmemcpy(copy, text, length + 1);
  return AdoptText(copy);
}

bool CMarkup::LoadFromMemBuffer(unsigned char* bytes, unsigned long size, int encoding) {
  Release();
  ClearError();
  // Null bytes with size 0 count as an empty document, not as an error.
  if (!bytes && size != 0) return false;
  if (size > kMaxDocumentChars) return false;

  wchar_t* text = nullptr;
  if (encoding == XML_ENCODING_UTF8 || encoding == XML_ENCODING_ANSI) {
    UINT codePage = CP_ACP;
    if (encoding == XML_ENCODING_UTF8) {
      codePage = CP_UTF8;
      // The UTF-8 byte order mark is dropped; otherwise it would become a character in front of
      // the first tag and the parser would refuse the text.
      if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        bytes += 3;
        size -= 3;
      }
    }
    const char* source = reinterpret_cast<const char*>(bytes);
    // The first call measures and the second converts. Size 0 is kept away from
    // MultiByteToWideChar, which treats it as an error. The limit checked above keeps the cast to
    // int in range.
    int chars =
        size != 0 ? ::MultiByteToWideChar(codePage, 0, source, static_cast<int>(size), nullptr, 0) : 0;
    if (chars < 0) chars = 0;
    text = static_cast<wchar_t*>(malloc((static_cast<size_t>(chars) + 1) * sizeof(wchar_t)));
    if (!text) return false;
    if (chars != 0) chars = ::MultiByteToWideChar(codePage, 0, source, static_cast<int>(size), text, chars);
    // A failed conversion leaves an empty text, which then parses as a document without a root.
    text[chars > 0 ? chars : 0] = 0;
  } else {
    size_t units = 0;
    // Any encoding other than UTF-8 and ANSI is handled as UTF-16; the prepared text is counted in
    // units, not bytes.
    const BYTE* first = PrepareUtf16Text(bytes, size, units);
    text = static_cast<wchar_t*>(malloc((units + 1) * sizeof(wchar_t)));
    if (!text) return false;
    memcpy(text, first, units * sizeof(wchar_t));
    text[units] = 0;
  }
  return AdoptText(text);
}

bool CMarkup::LoadFromLocalFile(const wchar_t* path, int encoding) {
  Release();
  ClearError();
  if (!path) return false;
  BYTE* data = nullptr;
  DWORD size = 0;
  if (!ReadFileBytes(path, data, size, 2)) return false;
  // Owns the file's bytes from here on, so each return below frees them; the parser works on its
  // own converted copy.
  std::unique_ptr<BYTE[]> buffer(data);
  if (size > kMaxDocumentChars) return false;
  return LoadFromMemBuffer(buffer.get(), size, encoding);
}

// Takes over the malloc'ed text whatever the outcome. On failure the buffers go, but the message
// and location stay readable because _Failed copied them.
bool CMarkup::AdoptText(wchar_t* text) {
  m_pText = text;
  if (_Parse()) return true;
  Release();
  return false;
}

bool CMarkup::_Parse() {
  m_nElements = 0;
  m_nCapacity = 0;
  free(m_pElements);
  m_pElements = nullptr;
  // Uses up entry 0, so that index 0 can mean "no parent, child or sibling" in every link.
  tagXMLELEMENT* reserved = _ReserveElement();
  if (!reserved) return false;
  memset(reserved, 0, sizeof(*reserved));
  ClearError();
  uint32_t pos = 0;
  return _Parse(pos, 0);
}

CMarkup::tagXMLELEMENT* CMarkup::_ReserveElement() {
  if (m_nElements >= m_nCapacity) {
    // Grows by half plus 500: 0, 500, 1250, 2375 and so on. The sum is done in 64 bits so that it
    // can be checked before it is narrowed.
    uint64_t wanted = uint64_t(m_nCapacity) + m_nCapacity / 2 + 500;
    if (wanted > UINT32_MAX || wanted > SIZE_MAX / sizeof(tagXMLELEMENT)) return nullptr;
    // The array may move, so element pointers held across a reservation go stale; indexes do not.
    // If it fails, the old array is still in place for Release to free.
    void* grown = realloc(m_pElements, static_cast<size_t>(wanted) * sizeof(tagXMLELEMENT));
    if (!grown) return nullptr;
    m_pElements = static_cast<tagXMLELEMENT*>(grown);
    m_nCapacity = static_cast<uint32_t>(wanted);
  }
  return &m_pElements[m_nElements++];
}

uint32_t CMarkup::NextChar(uint32_t pos) const {
  // CharNextW may pass more than one wchar_t at a time, and it stays put on the terminator.
  return static_cast<uint32_t>(::CharNextW(m_pText + pos) - m_pText);
}

void CMarkup::_SkipWhitespace(uint32_t& pos) const {
  while (IsWhitespace(m_pText[pos])) pos = NextChar(pos);
}

void CMarkup::_SkipIdentifier(uint32_t& pos) const {
  while (IsNameChar(m_pText[pos])) pos = NextChar(pos);
}

// The result is always false so that callers can report and return in one statement. The location
// is the text from the failing point on, cut to the buffer.
bool CMarkup::_Failed(const wchar_t* message, const wchar_t* location) {
  CopyTerminated(m_szErrorMessage, sizeof(m_szErrorMessage) / sizeof(wchar_t), message);
  CopyTerminated(m_szErrorLocation, sizeof(m_szErrorLocation) / sizeof(wchar_t), location ? location : L"");
  return false;
}

// Reads the elements of one level, calling itself for children, so stack use follows the nesting
// depth. It returns true at an end tag with the position still on its "<", leaving the caller to
// match the name, or at the end of the text.
bool CMarkup::_Parse(uint32_t& pos, unsigned long parent) {
  wchar_t* text = m_pText;
  uint32_t previous = 0;
  _SkipWhitespace(pos);
  for (;;) {
    // The text may end inside the root or inside a child of the root.
    if (text[pos] == 0 && parent <= 1) return true;
    _SkipWhitespace(pos);
    // Also refuses text that follows a child element: content is kept only up to the first child.
    if (text[pos] != L'<') return _Failed(kExpectedStartTag, text + pos);
    if (text[pos + 1] == L'/') return true;
    // The NUL over "<" ends the text in front of it.
    text[pos++] = 0;
    _SkipWhitespace(pos);

    if (text[pos] == L'!' || text[pos] == L'?') {
      // Comments end at "->" and instructions at "?>". Neither makes an element, and one left open
      // runs to the end of the text.
      wchar_t closing = text[pos] == L'!' ? L'-' : L'?';
      while (text[pos] != 0 && !(text[pos] == closing && text[pos + 1] == L'>')) pos = NextChar(pos);
      if (text[pos] != 0) pos += 2;
      _SkipWhitespace(pos);
      continue;
    }

    _SkipWhitespace(pos);
    // The pointer is used just for the fields below. After a nested _Parse the array may have
    // moved, so later code goes through the index.
    tagXMLELEMENT* element = _ReserveElement();
    if (!element) return false;
    uint32_t index = m_nElements - 1;
    element->iStart = pos;
    element->iParent = static_cast<uint32_t>(parent);
    element->iChild = 0;
    element->iNext = 0;
    element->iData = 0;
    // The first element of a level hangs on its parent, the others on the one before. The very
    // first top-level element gets no link; GetRoot finds it by its number.
    if (previous != 0)
      m_pElements[previous].iNext = index;
    else if (parent != 0)
      m_pElements[parent].iChild = index;
    previous = index;

    uint32_t nameStart = pos;
    _SkipIdentifier(pos);
    // The character here may be the ">" or "/" still to be tested, so the NUL that ends the name
    // is written only after the tag has been passed.
    uint32_t nameEnd = pos;
    if (text[pos] == 0) return _Failed(kElementName, text + pos);
    if (text[pos] != L'/' && !_ParseAttributes(pos)) return false;
    _SkipWhitespace(pos);

    if (text[pos] == L'/' && text[pos + 1] == L'>') {
      // The data position falls on the "/", which becomes a NUL: the value is empty, and the
      // attribute walk ends there.
      m_pElements[index].iData = pos;
      text[pos] = 0;
      pos += 2;
    } else {
      if (text[pos] != L'>') return _Failed(kStartTagClosing, text + pos);
      m_pElements[index].iData = ++pos;
      uint32_t dest = pos;
      if (!_ParseData(pos, dest, L'<')) return false;
      if (text[pos] == 0 && parent <= 1) {
        // An unclosed element still gets its name and content terminated.
        text[dest] = 0;
        text[nameEnd] = 0;
        return true;
      }
      // Reached with the text at its end when the element lies deeper than a child of the root;
      // there a missing end tag is an error.
      if (text[pos] != L'<') return _Failed(kEndTagStart, text + pos);
      if (text[pos + 1] != L'/' && !_Parse(pos, index)) return false;
      // Without children the content may end right at the end tag's "<".
      bool atEndTag = text[pos] == L'<' && text[pos + 1] == L'/';
      text[dest] = 0;
      if (atEndTag) {
        text[pos] = 0;
        pos += 2;
        _SkipWhitespace(pos);
        // Stops at the first difference, so it never reads past the text's terminator.
        for (uint32_t i = 0; i < nameEnd - nameStart; ++i) {
          if (text[pos + i] != text[nameStart + i]) return _Failed(kUnmatchedClosingTag, text + pos);
        }
        pos += nameEnd - nameStart;
        _SkipWhitespace(pos);
        if (text[pos] == 0) return _Failed(kUnmatchedClosingTag, text + pos);
        // Catches an end tag that merely begins with the right name: for element "a", an end tag
        // "ab" passes the loop and fails here on the "b".
        if (text[pos] != L'>') return _Failed(kUnmatchedClosingTag, text + NextChar(pos));
        ++pos;
      }
    }
    text[nameEnd] = 0;
    _SkipWhitespace(pos);
  }
}

bool CMarkup::_ParseAttributes(uint32_t& pos) {
  wchar_t* text = m_pText;
  if (text[pos] == L'>') return true;
  // Overwrites the character after the element's name, which ends the name in place.
  text[pos++] = 0;
  _SkipWhitespace(pos);
  while (text[pos] != 0 && text[pos] != L'>' && text[pos] != L'/') {
    _SkipIdentifier(pos);
    uint32_t nameEnd = pos;
    _SkipWhitespace(pos);
    if (text[pos] != L'=') return _Failed(kAttributes, text + pos);
    // The order matters: in a="1" the equals sign sits right at the end of the name, so the blank
    // is written first and the NUL then replaces it. In a ="1" the blank stays and lets the
    // attribute walk reach the quote.
    text[pos++] = L' ';
    text[nameEnd] = 0;
    _SkipWhitespace(pos);
    wchar_t quote = text[pos];
    if (quote != L'"' && quote != L'\'') return _Failed(kAttributeValue, text + pos);
    uint32_t dest = ++pos;
    if (!_ParseData(pos, dest, quote)) return false;
    if (text[pos] == 0) return _Failed(kAttributeString, text + pos);
    // If nothing shrank, this NUL replaces the closing quote itself.
    text[dest] = 0;
    // The mapping walk must not meet the quote once the value has shrunk.
    if (dest != pos) text[pos] = L' ';
    ++pos;
    _SkipWhitespace(pos);
  }
  return true;
}

// Decodes in place up to the given end character. Writing never overtakes reading, as an entity is
// longer than its character. The end is looked for in the source alone, so a decoded &quot; does
// not close a value.
bool CMarkup::_ParseData(uint32_t& src, uint32_t& dest, wchar_t end) {
  wchar_t* text = m_pText;
  while (text[src] != 0 && text[src] != end) {
    if (text[src] == L'&') {
      while (text[src] == L'&') {
        ++src;
        _ParseMetaChar(src, dest);
      }
      if (text[src] == end) break;
    }
    if (text[src] == L' ') {
      text[dest++] = text[src++];
      // Collapses a run that starts with a space to that one space; a run starting with a tab or
      // line break has that character copied first.
      if (!m_bPreserveWhitespace) _SkipWhitespace(src);
    } else {
      uint32_t next = NextChar(src);
      while (src < next) text[dest++] = text[src++];
    }
  }
  // Keeps the text between the decoded end and the source walkable for the attribute mapping.
  for (uint32_t i = dest + 1; i < src; ++i) text[i] = L' ';
  return true;
}

// The caller has already passed the ampersand. An unknown entity keeps it and the rest follows as
// plain text, so &#65; stays as written. The result is not decoded again: &amp;lt; gives &lt;.
void CMarkup::_ParseMetaChar(uint32_t& src, uint32_t& dest) {
  static const struct {
    const wchar_t* name;
    wchar_t ch;
  } kEntities[] = {{L"amp;", L'&'}, {L"lt;", L'<'}, {L"gt;", L'>'}, {L"quot;", L'"'}, {L"apos;", L'\''}};
  for (const auto& entity : kEntities) {
    size_t length = wcslen(entity.name);
    if (wcsncmp(m_pText + src, entity.name, length) == 0) {
      m_pText[dest++] = entity.ch;
      src += static_cast<uint32_t>(length);
      return;
    }
  }
  m_pText[dest++] = L'&';
}

CMarkupNode::CMarkupNode() : m_iPos(0), m_nAttributes(0), m_aAttributes(), m_pOwner(nullptr) {}

CMarkupNode::CMarkupNode(CMarkup* owner, int position)
    : m_iPos(position), m_nAttributes(0), m_aAttributes(), m_pOwner(owner) {}

const CMarkup::tagXMLELEMENT* CMarkupNode::Element() const {
  // Position 0 is the reserved entry and is refused like one past the end, so the getters built on
  // this answer null or an invalid node.
  if (!m_pOwner || !m_pOwner->m_pElements || m_iPos <= 0 ||
      static_cast<uint32_t>(m_iPos) >= m_pOwner->m_nElements) {
    return nullptr;
  }
  return &m_pOwner->m_pElements[m_iPos];
}

// Looks at the owner alone; it does not check that the position still exists in the document.
bool CMarkupNode::IsValid() const { return m_pOwner != nullptr; }

CMarkupNode CMarkupNode::NodeAt(uint32_t position) const {
  return position != 0 ? CMarkupNode(m_pOwner, static_cast<int>(position)) : CMarkupNode();
}

const wchar_t* CMarkupNode::GetName() const {
  const CMarkup::tagXMLELEMENT* element = Element();
  return element ? m_pOwner->m_pText + element->iStart : nullptr;
}

const wchar_t* CMarkupNode::GetValue() const {
  const CMarkup::tagXMLELEMENT* element = Element();
  return element ? m_pOwner->m_pText + element->iData : nullptr;
}

CMarkupNode CMarkupNode::GetParent() const {
  const CMarkup::tagXMLELEMENT* element = Element();
  return element ? NodeAt(element->iParent) : CMarkupNode();
}

CMarkupNode CMarkupNode::GetSibling() const {
  const CMarkup::tagXMLELEMENT* element = Element();
  return element ? NodeAt(element->iNext) : CMarkupNode();
}

CMarkupNode CMarkupNode::GetChild() const {
  const CMarkup::tagXMLELEMENT* element = Element();
  return element ? NodeAt(element->iChild) : CMarkupNode();
}

// Exact, case-sensitive match; the first child of that name wins.
CMarkupNode CMarkupNode::GetChild(const wchar_t* name) const {
  const CMarkup::tagXMLELEMENT* element = Element();
  if (!element || !name) return CMarkupNode();
  for (uint32_t child = element->iChild; child != 0; child = m_pOwner->m_pElements[child].iNext) {
    if (wcscmp(m_pOwner->m_pText + m_pOwner->m_pElements[child].iStart, name) == 0) return NodeAt(child);
  }
  return CMarkupNode();
}

bool CMarkupNode::HasSiblings() const {
  const CMarkup::tagXMLELEMENT* element = Element();
  return element && element->iNext != 0;
}

bool CMarkupNode::HasChildren() const {
  const CMarkup::tagXMLELEMENT* element = Element();
  return element && element->iChild != 0;
}

bool CMarkupNode::IsName(const wchar_t* name) const {
  const wchar_t* own = GetName();
  if (!own || !name || own[0] == 0) return false;
  return wcscmp(own, name) == 0;
}

void CMarkupNode::EnsureMapped() const {
  // A count of 0 also stands for "not walked yet", so an element without attributes is walked
  // again on each query. The map is held by the node, not the document.
  if (m_nAttributes == 0) _MapAttributes();
}

void CMarkupNode::_MapAttributes() const {
  m_nAttributes = 0;
  const CMarkup::tagXMLELEMENT* element = Element();
  if (!element) return;
  const wchar_t* text = m_pOwner->m_pText;
  const uint32_t end = element->iData;
  // Starts behind the name's NUL. With no attributes that is already at or past the end, and the
  // loop does not run.
  uint32_t pos = element->iStart + static_cast<uint32_t>(wcslen(text + element->iStart)) + 1;
  // Every read stays before the element's data position, inside the start tag.
  auto skipWhitespace = [&] {
    while (pos < end && IsWhitespace(text[pos])) ++pos;
  };
  auto passTerminator = [&] {
    while (pos < end && text[pos] != 0) ++pos;
    // Steps over the NUL and may land past the end, which is why each use of the position compares
    // it with the end first.
    ++pos;
  };
  while (pos < end) {
    skipWhitespace();
    if (pos >= end || text[pos] == 0 || text[pos] == L'>' || text[pos] == L'/') break;
    uint32_t name = pos;
    passTerminator();
    skipWhitespace();
    if (pos >= end || (text[pos] != L'"' && text[pos] != L'\'')) break;
    m_aAttributes[m_nAttributes].iName = name;
    m_aAttributes[m_nAttributes].iValue = ++pos;
    // Attributes beyond the array's capacity are not mapped, and lookups treat them as missing.
    if (++m_nAttributes == MAX_XML_ATTRIBUTES) break;
    passTerminator();
  }
}

bool CMarkupNode::HasAttributes() const { return GetAttributeCount() > 0; }

bool CMarkupNode::HasAttribute(const wchar_t* name) const { return FindAttribute(name) != nullptr; }

int CMarkupNode::GetAttributeCount() const {
  if (!Element()) return 0;
  EnsureMapped();
  return m_nAttributes;
}

const wchar_t* CMarkupNode::GetAttributeName(int index) const {
  if (!m_pOwner) return nullptr;
  // A bad index gives an empty string, while null is kept for a node without a document.
  if (index < 0 || index >= GetAttributeCount()) return L"";
  return m_pOwner->m_pText + m_aAttributes[index].iName;
}

const wchar_t* CMarkupNode::GetAttributeValue(int index) const {
  if (!m_pOwner) return nullptr;
  if (index < 0 || index >= GetAttributeCount()) return L"";
  return m_pOwner->m_pText + m_aAttributes[index].iValue;
}

// Null means the attribute is absent, unlike an empty value. If a name is repeated, the first one
// counts.
const wchar_t* CMarkupNode::FindAttribute(const wchar_t* name) const {
  if (!name) return nullptr;
  int count = GetAttributeCount();
  for (int i = 0; i < count; ++i) {
    if (wcscmp(m_pOwner->m_pText + m_aAttributes[i].iName, name) == 0) {
      return m_pOwner->m_pText + m_aAttributes[i].iValue;
    }
  }
  return nullptr;
}

const wchar_t* CMarkupNode::GetAttributeValue(const wchar_t* name) const {
  if (!m_pOwner) return nullptr;
  const wchar_t* value = FindAttribute(name);
  // Absent and empty look the same here; HasAttribute tells them apart.
  return value ? value : L"";
}

bool CMarkupNode::GetAttributeValue(int index, wchar_t* buffer, unsigned long size) const {
  if (!Element() || index < 0 || index >= GetAttributeCount()) return false;
  // False can also mean the value was cut to fit, in which case the buffer holds its beginning.
  return CopyTerminated(buffer, size, m_pOwner->m_pText + m_aAttributes[index].iValue);
}

bool CMarkupNode::GetAttributeValue(const wchar_t* name, wchar_t* buffer, unsigned long size) const {
  const wchar_t* value = FindAttribute(name);
  // For a missing attribute the buffer is left untouched.
  return value != nullptr && CopyTerminated(buffer, size, value);
}

}  // namespace KivLib
