// The library's XML reader. It keeps its own UTF-16 copy of the document and parses it in place,
// recording each element as character positions in one flat table; CMarkupNode is a copyable
// view of one element. No namespaces, character references, CDATA or validation; the first
// error stops the parse with a short message and the text where it happened.
#pragma once

#include <cstdint>

#include "kivlib/core/KivBaseClass.h"

namespace KivLib {

// The encoding codes of LoadFromMemBuffer and LoadFromLocalFile; any code other than UTF-8 and
// ANSI reads UTF-16.
enum {
  XML_ENCODING_UTF8 = 0,
  XML_ENCODING_UTF16 = 1,
  XML_ENCODING_ANSI = 2,
};

class CMarkupNode;

class CMarkup : public CKivBaseClass {
 public:
  explicit CMarkup(const wchar_t* text = nullptr);
  CMarkup(const CMarkup&) = delete;
  CMarkup& operator=(const CMarkup&) = delete;
  ~CMarkup();

  // Every load replaces the previous document; a failed one leaves the document empty with
  // the error message and location readable.
  bool LoadFromXmlBuffer(const wchar_t* text);
  // A big-endian UTF-16 text is byte-swapped in the caller's buffer.
  bool LoadFromMemBuffer(unsigned char* bytes, unsigned long size, int encoding);
  bool LoadFromLocalFile(const wchar_t* path, int encoding);
  void Release();
  bool IsValid() const;

  void SetPreserveWhitespace(bool preserve = true);
  // The copies are always terminated (nothing is written for size 0).
  void GetLastErrorMessage(wchar_t* buffer, unsigned long size) const;
  void GetLastErrorLocation(wchar_t* buffer, unsigned long size) const;

  CMarkupNode GetRoot();

 private:
  friend class CMarkupNode;

  // Character positions in the text and table indices; entry 0 of the table is reserved.
  struct tagXMLELEMENT {
    uint32_t iStart;
    uint32_t iChild;
    uint32_t iNext;
    uint32_t iParent;
    uint32_t iData;
  };

  bool _Parse();
  bool _Parse(uint32_t& pos, unsigned long parent);
  tagXMLELEMENT* _ReserveElement();
  void _SkipWhitespace(uint32_t& pos) const;
  void _SkipIdentifier(uint32_t& pos) const;
  bool _ParseAttributes(uint32_t& pos);
  bool _ParseData(uint32_t& src, uint32_t& dest, wchar_t end);
  void _ParseMetaChar(uint32_t& src, uint32_t& dest);
  bool _Failed(const wchar_t* message, const wchar_t* location);

  uint32_t NextChar(uint32_t pos) const;
  bool AdoptText(wchar_t* text);
  void ClearError();

  wchar_t* m_pText;
  tagXMLELEMENT* m_pElements;
  uint32_t m_nElements;
  uint32_t m_nCapacity;
  wchar_t m_szErrorMessage[100];
  wchar_t m_szErrorLocation[50];
  bool m_bPreserveWhitespace;
};

// Valid only while the document it came from stays loaded.
class CMarkupNode {
 public:
  enum { MAX_XML_ATTRIBUTES = 64 };

  CMarkupNode();

  bool IsValid() const;

  const wchar_t* GetName() const;
  const wchar_t* GetValue() const;

  CMarkupNode GetParent() const;
  CMarkupNode GetSibling() const;
  CMarkupNode GetChild() const;
  CMarkupNode GetChild(const wchar_t* name) const;
  bool HasSiblings() const;
  bool HasChildren() const;
  bool IsName(const wchar_t* name) const;

  // Only the first 64 attributes of an element are visible.
  bool HasAttributes() const;
  bool HasAttribute(const wchar_t* name) const;
  int GetAttributeCount() const;
  // "" for an index out of range or an absent name, never null.
  const wchar_t* GetAttributeName(int index) const;
  const wchar_t* GetAttributeValue(int index) const;
  const wchar_t* GetAttributeValue(const wchar_t* name) const;
  // The copy is always terminated; false when the attribute is missing or its value does not
  // fit in size characters with the terminator.
  bool GetAttributeValue(int index, wchar_t* buffer, unsigned long size) const;
  bool GetAttributeValue(const wchar_t* name, wchar_t* buffer, unsigned long size) const;

 private:
  friend class CMarkup;

  struct XMLATTRIBUTE {
    uint32_t iName;
    uint32_t iValue;
  };

  CMarkupNode(CMarkup* owner, int position);

  const CMarkup::tagXMLELEMENT* Element() const;
  CMarkupNode NodeAt(uint32_t position) const;
  void EnsureMapped() const;
  void _MapAttributes() const;
  const wchar_t* FindAttribute(const wchar_t* name) const;

  int m_iPos;
  // Mapping is lazy: 0 also means "not mapped yet".
  mutable int m_nAttributes;
  mutable XMLATTRIBUTE m_aAttributes[MAX_XML_ATTRIBUTES];
  CMarkup* m_pOwner;
};

}  // namespace KivLib
