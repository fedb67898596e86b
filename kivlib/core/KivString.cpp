/*
 * Keeps a zero-terminated wide string in one of two places: a fixed buffer the object always owns,
 * or a separate malloc block for text that outgrows it. m_pstr points at whichever holds the text,
 * and the length is found by scanning rather than stored. Assign, Splice and Delete choose the
 * place as the length changes; a positive grow step makes the fixed buffer larger instead of using
 * a block. Assign, Splice and text replacement first copy an argument that lies in the string's
 * own storage, since the edit could overwrite or release it.
 */
#include "kivlib/core/KivString.h"

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

namespace KivLib {

namespace {

// Counted in characters without the terminator; the buffers are allocated one larger.
constexpr int kDefaultCapacity = 32;

// Length of the first n characters of text (all of it when n is negative), without reading past
// either the n-th character or the terminator.
int CountChars(const wchar_t* text, int n) {
  if (!text) return 0;
  if (n < 0) return static_cast<int>(wcslen(text));
  int length = 0;
  while (length < n && text[length]) ++length;
  return length;
}

// Only space and tab count, so trimming leaves line breaks in place.
bool IsBlank(wchar_t ch) { return ch == L' ' || ch == L'\t'; }

}  // namespace

CKivString::CKivString(int capacity) : m_nCapacity(0), m_nGrowStep(0), m_pstr(nullptr), m_pFixed(nullptr) {
  AllocFixed(capacity);
}

CKivString::CKivString(wchar_t ch) : CKivString(kDefaultCapacity) {
  m_pFixed[0] = ch;
  m_pFixed[1] = L'\0';
}

CKivString::CKivString(const wchar_t* text, int n) : CKivString(kDefaultCapacity) {
  if (text && *text) Assign(text, n);
}

// Here n counts bytes, not characters, and zero or a negative n takes the whole text; in the wide
// constructor zero gives an empty string.
CKivString::CKivString(const char* text, int n) : CKivString(kDefaultCapacity) {
  if (!text || !*text) return;
  int bytes = static_cast<int>(strlen(text));
  if (n > 0 && n < bytes) bytes = n;
  StoreAnsi(text, bytes, 1);
}

// Only the text is copied. The new string starts with the default capacity and no grow step,
// whatever the source was set to.
CKivString::CKivString(const CKivString& other) : CKivString(kDefaultCapacity) { Assign(other.m_pstr); }

CKivString::~CKivString() {
  // The two buffers come from different allocators: the block goes back through free, the fixed
  // buffer through delete[].
  FreeSeparate();
  delete[] m_pFixed;
}

// ---- storage ----------------------------------------------------------------------------------

void CKivString::AllocFixed(int capacity) {
  // A fixed buffer always has room for at least one character, so no edit can overrun it.
  m_nCapacity = capacity > 0 ? capacity : kDefaultCapacity;
  m_pFixed = new wchar_t[m_nCapacity + 1]();
  m_pstr = m_pFixed;
}

// The fixed buffer becomes current with whatever it last held, so callers either fill it
// beforehand or terminate it straight after.
void CKivString::FreeSeparate() {
  if (IsSeparate()) {
    free(m_pstr);
    m_pstr = m_pFixed;
  }
}

void CKivString::GrowFixed(int needed) {
  int capacity = m_nCapacity;
  // The shortfall is rounded up to whole steps: capacity 32, step 16 and 50 needed add (18 + 15) /
  // 16 * 16 = 32, giving 64. The step must be positive whenever needed exceeds the capacity.
  if (needed > capacity) capacity += (needed - capacity + m_nGrowStep - 1) / m_nGrowStep * m_nGrowStep;
  wchar_t* fixed = new wchar_t[capacity + 1]();
  wcscpy(fixed, m_pstr);
  FreeSeparate();
  delete[] m_pFixed;
  m_pFixed = fixed;
  m_pstr = fixed;
  m_nCapacity = capacity;
}

// Only the address where text starts is tested, as integers because ordering pointers to unrelated
// buffers is not defined. The fixed buffer is checked even while a block is in use. The block is
// checked up to its terminator, since its allocated size is not recorded.
bool CKivString::Overlaps(const wchar_t* text) const {
  const auto at = reinterpret_cast<uintptr_t>(text);
  const auto fixed = reinterpret_cast<uintptr_t>(m_pFixed);
  if (at >= fixed && at <= fixed + m_nCapacity * sizeof(wchar_t)) return true;
  if (!IsSeparate()) return false;
  const auto block = reinterpret_cast<uintptr_t>(m_pstr);
  return at >= block && at <= block + wcslen(m_pstr) * sizeof(wchar_t);
}

// Converts bytes (no terminator among them) into the emptied string; a separate block gets
// spare characters beyond the text.
void CKivString::StoreAnsi(const char* text, int bytes, int spare) {
  // The first call only measures. As the byte count is passed explicitly, the conversion writes no
  // terminator, so each branch below adds its own.
  const int chars = MultiByteToWideChar(CP_ACP, 0, text, bytes, nullptr, 0);
  if (chars <= 0) return;
  if (chars < m_nCapacity) {
    MultiByteToWideChar(CP_ACP, 0, text, bytes, m_pFixed, chars);
    m_pFixed[chars] = L'\0';
    return;
  }
  if (m_nGrowStep > 0) {
    GrowFixed(chars + 1);
    MultiByteToWideChar(CP_ACP, 0, text, bytes, m_pFixed, chars);
    m_pFixed[chars] = L'\0';
    return;
  }
  auto* block = static_cast<wchar_t*>(malloc((chars + spare) * sizeof(wchar_t)));
  if (!block) return;
  MultiByteToWideChar(CP_ACP, 0, text, bytes, block, chars);
  block[chars] = L'\0';
  // The old m_pstr is not freed here, which is why the string must have been emptied before the
  // call.
  m_pstr = block;
}

// Discards the current text. A positive growStep selects growth of the fixed buffer; any other
// value selects separate blocks for long text.
void CKivString::SetTextBuffer(int capacity, int growStep) {
  FreeSeparate();
  delete[] m_pFixed;
  AllocFixed(capacity);
  m_nGrowStep = growStep > 0 ? growStep : 0;
}

// Ends the growing mode and trims unused room. Text in the fixed buffer gets a buffer of its own
// length, but at least the default capacity: 50 characters in a buffer of 100 leave a capacity of
// 50. Pointers taken earlier from GetData or GetBuffer may dangle afterwards.
void CKivString::ReleaseFreeBuffer() {
  if (m_nGrowStep > 0) m_nGrowStep = 0;
  if (!IsSeparate()) {
    const int length = GetLength();
    if (length >= m_nCapacity) return;
    const int capacity = length > kDefaultCapacity ? length : kDefaultCapacity;
    wchar_t* fixed = new wchar_t[capacity + 1]();
    wcscpy(fixed, m_pFixed);
    delete[] m_pFixed;
    m_pFixed = fixed;
    m_pstr = fixed;
    m_nCapacity = capacity;
    return;
  }
  // The text lives in the separate block here, so the fixed buffer holds nothing needed and can be
  // replaced and cleared.
  if (m_nCapacity > kDefaultCapacity) {
    delete[] m_pFixed;
    m_nCapacity = kDefaultCapacity;
    m_pFixed = new wchar_t[m_nCapacity + 1];
  }
  wmemset(m_pFixed, L'\0', m_nCapacity + 1);
}

void CKivString::Empty() {
  FreeSeparate();
  m_pFixed[0] = L'\0';
}

// ---- access -----------------------------------------------------------------------------------

int CKivString::GetLength() const { return static_cast<int>(wcslen(m_pstr)); }

bool CKivString::IsEmpty() const { return m_pstr[0] == L'\0'; }

const wchar_t* CKivString::GetData() const { return m_pstr; }

// Text written through this pointer counts at once because the length is scanned, but it must stay
// terminated and within the current buffer. An edit that changes buffers invalidates the pointer.
wchar_t* CKivString::GetBuffer() { return m_pstr; }

CKivString::operator const wchar_t*() const { return m_pstr; }

wchar_t CKivString::GetAt(int index) const {
  if (index < 0 || index >= GetLength()) return L'\0';
  return m_pstr[index];
}

wchar_t CKivString::operator[](int index) const { return GetAt(index); }

// The caller must keep index inside the text, as no check is made here; storing a zero character
// shortens the string.
void CKivString::SetAt(int index, wchar_t ch) { m_pstr[index] = ch; }

wchar_t CKivString::GetLast() const {
  const int length = GetLength();
  return length > 0 ? m_pstr[length - 1] : L'\0';
}

// Answers a pointer into the string itself, so the field is not terminated and is only meaningful
// with length. In "a,,b" split at commas, index 1 has length 0, index 2 is "b", and index 3 gives
// null with length -1.
const wchar_t* CKivString::GetAt(int index, wchar_t separator, int& length) const {
  length = -1;
  if (index < 0) return nullptr;
  const wchar_t* field = m_pstr;
  for (int i = 0; i < index; ++i) {
    const wchar_t* next = wcschr(field, separator);
    // wcschr finds the terminator when asked for a zero character, so without the second test the
    // scan would step past the end of the text.
    if (!next || separator == L'\0') return nullptr;
    field = next + 1;
  }
  const wchar_t* end = separator ? wcschr(field, separator) : nullptr;
  length = static_cast<int>(end ? end - field : wcslen(field));
  return field;
}

// Counts separators plus one, so "a,,b" has 3 fields, empty ones included; an empty string has 0.
int CKivString::GetArraySize(wchar_t separator) const {
  if (IsEmpty()) return 0;
  int count = 1;
  for (const wchar_t* p = m_pstr; *p; ++p) {
    if (*p == separator) ++count;
  }
  return count;
}

// ---- editing ----------------------------------------------------------------------------------

void CKivString::Assign(const wchar_t* text, int n) {
  const int count = CountChars(text, n);
  if (text == m_pstr && count == GetLength()) return;
  // The copy lies in other storage, so the nested call does not come back here.
  if (text && Overlaps(text)) {
    const CKivString copy(text, count);
    Assign(copy.m_pstr, count);
    return;
  }
  // Text that fits returns to the fixed buffer, and only then is the block freed. The comparison
  // is strict: with capacity 32, 31 characters stay here and 32 go on to the growing or block
  // path.
  if (count < m_nCapacity) {
    if (count > 0) wmemcpy(m_pFixed, text, count);
    m_pFixed[count] = L'\0';
    FreeSeparate();
    return;
  }
  if (m_nGrowStep > 0) {
    FreeSeparate();
    // Clearing the text first keeps GrowFixed from carrying the old contents over.
    m_pFixed[0] = L'\0';
    GrowFixed(count);
  } else if (!IsSeparate() || static_cast<int>(wcslen(m_pstr)) < count) {
    // A block is reused as it is when its present text is at least as long as the new one, because
    // that length is the only size known to fit. If realloc fails, the old text remains intact.
    void* old = IsSeparate() ? m_pstr : nullptr;
    auto* block = static_cast<wchar_t*>(realloc(old, (count + 1) * sizeof(wchar_t)));
    if (!block) return;
    m_pstr = block;
  }
  wmemcpy(m_pstr, text, count);
  m_pstr[count] = L'\0';
}

void CKivString::Append(const wchar_t* text, int n) {
  if (text) Splice(GetLength(), text, n, true);
}

void CKivString::Insert(int position, const wchar_t* text, int n) {
  if (text) Splice(position, text, n, false);
}

// An append may fill the fixed buffer to its last character; an insertion stops one short.
void CKivString::Splice(int position, const wchar_t* text, int n, bool appending) {
  const int count = CountChars(text, n);
  // Moving the tail or reallocating would shift or release the source while it is still needed.
  if (Overlaps(text)) {
    const CKivString copy(text, count);
    Splice(position, copy.m_pstr, count, appending);
    return;
  }
  const int length = GetLength();
  if (position < 0) position = 0;
  if (position > length) position = length;
  const int total = length + count;
  // With capacity 32 and 30 characters, appending 2 stays in the fixed buffer, while inserting 2
  // needs a larger one.
  const bool fits = appending ? total <= m_nCapacity : total < m_nCapacity;
  if (fits) {
    if (IsSeparate()) {
      wcscpy(m_pFixed, m_pstr);
      FreeSeparate();
    }
  } else if (m_nGrowStep > 0) {
    GrowFixed(total);
  } else {
    void* old = IsSeparate() ? m_pstr : nullptr;
    auto* block = static_cast<wchar_t*>(realloc(old, (total + 1) * sizeof(wchar_t)));
    if (!block) return;
    // realloc of a null pointer returns uninitialised memory, so text leaving the fixed buffer
    // must be copied by hand; a block that was enlarged already carries its text.
    if (!old) wcscpy(block, m_pFixed);
    m_pstr = block;
  }
  // The extra character moves the terminator along. Inserting "cd" at 2 in "abef" shifts "ef" and
  // its terminator to 4, then fills the gap to give "abcdef".
  wmemmove(m_pstr + position + count, m_pstr + position, length - position + 1);
  if (count > 0) wmemcpy(m_pstr + position, text, count);
}

void CKivString::Delete(int position, int n) {
  if (n == 0) return;
  if (position < 0) position = 0;
  const int length = GetLength();
  if (position >= length) return;
  // A negative n means up to the end. Comparing with length - position avoids the overflow that
  // position + n could cause for a huge n.
  if (n < 0 || n > length - position) n = length - position;
  wmemmove(m_pstr + position, m_pstr + position + n, length - position - n + 1);
  if (!IsSeparate()) return;
  const int remaining = length - n;
  // The text returns to the fixed buffer only below 70 percent of its capacity: with 32, 22
  // characters move back, while 23 stay in a block cut to size.
  if (static_cast<float>(m_nCapacity) * 0.7f > static_cast<float>(remaining)) {
    wcscpy(m_pFixed, m_pstr);
    FreeSeparate();
    return;
  }
  auto* block = static_cast<wchar_t*>(realloc(m_pstr, (remaining + 1) * sizeof(wchar_t)));
  if (block) m_pstr = block;
}

CKivString& CKivString::operator=(const CKivString& other) {
  if (this != &other) Assign(other.m_pstr);
  return *this;
}

CKivString& CKivString::operator=(const wchar_t* text) {
  Assign(text);
  return *this;
}

CKivString& CKivString::operator=(wchar_t ch) {
  FreeSeparate();
  m_pFixed[0] = ch;
  m_pFixed[1] = L'\0';
  return *this;
}

CKivString& CKivString::operator=(const char* text) {
  // Emptying first releases any block, as StoreAnsi requires.
  Empty();
  if (text && *text) StoreAnsi(text, static_cast<int>(strlen(text)), 2);
  return *this;
}

CKivString& CKivString::operator+=(const CKivString& other) {
  // Appending a string to itself works, because Splice notices the overlap and copies first.
  Append(other.m_pstr);
  return *this;
}

CKivString& CKivString::operator+=(const wchar_t* text) {
  Append(text);
  return *this;
}

CKivString& CKivString::operator+=(wchar_t ch) {
  const wchar_t text[2] = {ch, L'\0'};
  Append(text);
  return *this;
}

CKivString CKivString::operator+(const CKivString& other) const {
  CKivString result(*this);
  result.Append(other.m_pstr);
  return result;
}

CKivString CKivString::operator+(const wchar_t* text) const {
  CKivString result(*this);
  result.Append(text);
  return result;
}

CKivString operator+(const wchar_t* a, const CKivString& b) {
  // The buffer is sized for both parts together; since an append may fill it to the last
  // character, neither one needs a separate block.
  CKivString result(CountChars(a, -1) + b.GetLength());
  result.Append(a);
  result.Append(b.m_pstr);
  return result;
}

void CKivString::MakeUpper() {
  for (wchar_t* p = m_pstr; *p; ++p) *p = towupper(*p);
}

void CKivString::MakeLower() {
  for (wchar_t* p = m_pstr; *p; ++p) *p = towlower(*p);
}

CKivString& CKivString::Trim() {
  // Cutting the right end first leaves fewer characters for TrimLeft to move; a string of blanks
  // is already empty by then.
  TrimRight();
  return TrimLeft();
}

CKivString& CKivString::TrimLeft() {
  int count = 0;
  while (IsBlank(m_pstr[count])) ++count;
  if (count > 0) Delete(0, count);
  return *this;
}

CKivString& CKivString::TrimRight() {
  const int length = GetLength();
  int keep = length;
  while (keep > 0 && IsBlank(m_pstr[keep - 1])) --keep;
  if (keep < length) Delete(keep, -1);
  return *this;
}

// ---- comparison -------------------------------------------------------------------------------

bool CKivString::operator==(const wchar_t* text) const { return IsEqual(text); }

bool CKivString::operator!=(const wchar_t* text) const { return !IsEqual(text); }

bool CKivString::operator<(const wchar_t* text) const { return Compare(text) < 0; }

bool CKivString::operator<=(const wchar_t* text) const { return Compare(text) <= 0; }

bool CKivString::operator>(const wchar_t* text) const { return Compare(text) > 0; }

bool CKivString::operator>=(const wchar_t* text) const { return Compare(text) >= 0; }

bool CKivString::IsEqual(const wchar_t* text) const {
  // Null and empty text are equivalent here: both equal an empty string.
  if (!text || !*text) return IsEmpty();
  return wcscmp(m_pstr, text) == 0;
}

int CKivString::Compare(const wchar_t* text) const {
  if (!text || !*text) return IsEmpty() ? 0 : -1;
  const wchar_t* a = m_pstr;
  const wchar_t* b = text;
  while (*a && *a == *b) {
    ++a;
    ++b;
  }
  // Both characters are compared as unsigned 16-bit values, and a terminator counts as 0, so "ab"
  // sorts before "abc".
  const auto ua = static_cast<unsigned short>(*a);
  const auto ub = static_cast<unsigned short>(*b);
  return ua < ub ? -1 : (ua > ub ? 1 : 0);
}

int CKivString::CompareNoCase(const wchar_t* text) const {
  if (!text || !*text) return IsEmpty() ? 0 : -1;
  return _wcsicmp(m_pstr, text);
}

namespace {

// Both texts must hold at least count characters, which the callers ensure by checking lengths
// first.
bool SameChars(const wchar_t* a, const wchar_t* b, int count, bool ignoreCase) {
  for (int i = 0; i < count; ++i) {
    const wchar_t ca = ignoreCase ? towlower(a[i]) : a[i];
    const wchar_t cb = ignoreCase ? towlower(b[i]) : b[i];
    if (ca != cb) return false;
  }
  return true;
}

}  // namespace

bool CKivString::IsStartWith(const wchar_t* text, bool ignoreCase) const {
  // Empty text is never a match here or in IsEndWith, although Find reports it as found.
  if (!text || !*text) return false;
  const int count = static_cast<int>(wcslen(text));
  if (count > GetLength()) return false;
  return SameChars(m_pstr, text, count, ignoreCase);
}

bool CKivString::IsEndWith(const wchar_t* text, bool ignoreCase) const {
  if (!text || !*text) return false;
  const int count = static_cast<int>(wcslen(text));
  const int length = GetLength();
  if (count > length) return false;
  return SameChars(m_pstr + length - count, text, count, ignoreCase);
}

// ---- slicing and searching --------------------------------------------------------------------

CKivString CKivString::Left(int n) const {
  const int length = GetLength();
  if (n < 0) n = 0;
  if (n > length) n = length;
  return CKivString(m_pstr, n);
}

CKivString CKivString::Mid(int start, int n) const {
  const int length = GetLength();
  if (start < 0) start = 0;
  if (start > length) start = length;
  // After this n is never negative, so the constructor copies exactly n characters: Mid(4, 10) of
  // "abcdef" is "ef".
  if (n < 0 || n > length - start) n = length - start;
  return CKivString(m_pstr + start, n);
}

CKivString CKivString::Right(int n) const {
  const int length = GetLength();
  if (n < 0) n = 0;
  if (n > length) n = length;
  return CKivString(m_pstr + length - n, n);
}

int CKivString::Find(wchar_t ch, int start) const {
  if (start < 0 || (start != 0 && start >= GetLength())) return -1;
  const wchar_t* at = wcschr(m_pstr + start, ch);
  // Searching for a zero character would find the terminator; testing *at turns that into -1.
  return at && *at ? static_cast<int>(at - m_pstr) : -1;
}

int CKivString::Find(const wchar_t* text, int start) const {
  // A start equal to the length is accepted, so empty text is found there, at the very end.
  if (!text || start < 0 || start > GetLength()) return -1;
  if (!*text) return start;
  const wchar_t* at = wcsstr(m_pstr + start, text);
  return at ? static_cast<int>(at - m_pstr) : -1;
}

int CKivString::ReverseFind(wchar_t ch) const {
  const wchar_t* at = wcsrchr(m_pstr, ch);
  return at && *at ? static_cast<int>(at - m_pstr) : -1;
}

int CKivString::Replace(wchar_t oldCh, wchar_t newCh, int start, int max) {
  const int length = GetLength();
  if (start < 0 || start > length || max == 0) return 0;
  int replaced = 0;
  for (wchar_t* p = m_pstr + start; *p; ++p) {
    if (*p != oldCh) continue;
    *p = newCh;
    // A negative max never equals the count, so it means no limit.
    if (++replaced == max) break;
  }
  return replaced;
}

int CKivString::Replace(const wchar_t* oldText, const wchar_t* newText, int start, int max) {
  if (!oldText || !*oldText || max == 0) return 0;
  if (start < 0 || start > GetLength()) return 0;
  if (Overlaps(oldText) || (newText && Overlaps(newText))) {
    const CKivString oldCopy(oldText);
    const CKivString newCopy(newText);
    // Null is passed on as null, so the occurrences are simply removed.
    return Replace(oldCopy.m_pstr, newText ? newCopy.m_pstr : nullptr, start, max);
  }
  const int oldLength = static_cast<int>(wcslen(oldText));
  const int newLength = CountChars(newText, -1);
  int replaced = 0;
  int resume = start;
  for (;;) {
    const int at = Find(oldText, resume);
    if (at < 0) break;
    CKivString rebuilt = Left(at);
    if (newText) rebuilt.Append(newText);
    rebuilt.Append(m_pstr + at + oldLength);
    Assign(rebuilt.m_pstr);
    ++replaced;
    // The search resumes after the inserted text, so a replacement containing the old text does
    // not loop: "a" to "aa" in "a-a" gives "aa-aa" and answers 2.
    resume = at + newLength;
    if (replaced == max || resume > GetLength()) break;
  }
  return replaced;
}

int CKivString::Replace(wchar_t oldCh, const wchar_t* newText, int start, int max) {
  if (start < 0 || (start != 0 && start >= GetLength())) return 0;
  const wchar_t oldText[2] = {oldCh, L'\0'};
  return Replace(oldText, newText, start, max);
}

// ---- formatting -------------------------------------------------------------------------------

// The Microsoft runtime's own formatter is called on purpose: with it %s and %c in a wide format
// take wide text, as every format text of the library and its layouts expects.
int CKivString::Format(const wchar_t* format, ...) {
  if (!format) {
    Empty();
    return 0;
  }
  va_list args;
  va_start(args, format);
  va_list measure;
  // Measuring uses up an argument list, so it runs on a copy and leaves args for the real
  // formatting.
  va_copy(measure, args);
  const int length = _vscwprintf(format, measure);
  va_end(measure);
  if (length < 0) {
    va_end(args);
    Empty();
    return -1;
  }
  // The result is built in a buffer apart because arguments may point into this very string; it is
  // assigned only once formatting is finished.
  auto* buffer = static_cast<wchar_t*>(malloc((length + 1) * sizeof(wchar_t)));
  if (!buffer) {
    va_end(args);
    Empty();
    return -1;
  }
  _vsnwprintf(buffer, length + 1, format, args);
  va_end(args);
  buffer[length] = L'\0';
  Assign(buffer, length);
  free(buffer);
  return length;
}

int CKivString::SmallFormat(const wchar_t* format, ...) {
  if (!format) {
    Empty();
    return 0;
  }
  constexpr int kSmall = 64;
  wchar_t buffer[kSmall];
  va_list args;
  va_start(args, format);
  // At most 63 characters are written. Output of more than that answers -1 but keeps its first 63
  // characters, whereas Format allocates to fit. The runtime adds no terminator when the room is
  // used up, so the last element is set by hand.
  int length = _vsnwprintf(buffer, kSmall - 1, format, args);
  va_end(args);
  buffer[kSmall - 1] = L'\0';
  if (length < 0 || length > kSmall - 1) length = -1;
  if (length >= 0) buffer[length] = L'\0';
  Assign(buffer);
  return length;
}

}  // namespace KivLib
