// The one reader and writer of the INI files of both programs. The whole file is kept as a list of
// lines and edited in place, so that comments, blank lines and the order of everything else survive
// a save byte for byte.
#pragma once

#include "kivlib/core/KivArray.h"
#include "kivlib/core/KivBaseClass.h"

namespace KivLib {
class CAtomicFileWriter;
class CResourceManager;
}  // namespace KivLib

class CIniFile : public KivLib::CKivBaseClass {
 public:
  // Encodings: 0 UTF-8, 1 UTF-16, 2 ANSI, 3 detect on load. With a resource manager the file name
  // is a resource name; nothing is read yet.
  CIniFile(const wchar_t* fileName, bool readOnly, int encoding, KivLib::CResourceManager* manager = nullptr);
  CIniFile(const CIniFile&) = delete;
  CIniFile& operator=(const CIniFile&) = delete;
  virtual ~CIniFile();

  // The character that starts a comment line.
  enum CommentType : unsigned char { COMMENT_SLASH = 1, COMMENT_HASH = 2, COMMENT_SEMICOLON = 3 };
  // What stands between a name and its value: "=" or one space.
  enum DelimiterType : unsigned char { DELIMITER_EQUALS = 1, DELIMITER_SPACE = 2 };
  // How a section is marked: a "[name]" line, or a "<name>" line closed by "</name>".
  enum SectionType : unsigned char { SECTION_BRACKETS = 1, SECTION_TAGS = 2 };

  // Each answers the type in force; a value out of range changes nothing.
  unsigned char SetCommentLineHeaderCharType(unsigned char type);
  unsigned char SetNameValueDelimiterType(unsigned char type);
  unsigned char SetSectionHeaderCharType(unsigned char type);

  bool IsIniFileLoaded() const;
  int GetLineCount() const;
  // Null for a blank line or an index out of range.
  const wchar_t* GetStringLineFromCache(int index) const;
  // The kinds of line GetLineType returns.
  enum LineType {
    LINE_COMMENT = 0,  // a comment or blank line
    LINE_SECTION_START = 1,
    LINE_SECTION_END = 2,  // the "</name>" line of a <name> section
    LINE_PARAM = 3,
  };
  int GetLineType(int index) const;

  // ---- loading ----
  bool LoadIniFile();
  // The bytes must be followed by two bytes the object may overwrite; big-endian UTF-16 is swapped in
  // place. A negative encoding means the stored one.
  bool LoadIniFileFromBuffer(BYTE* data, DWORD size, int encoding);
  bool LoadIniFileFromBuffer(const wchar_t* text, int length);

  // ---- reading ----
  const wchar_t* GetStringLineFromCache(const wchar_t* section, const wchar_t* name, int& index) const;
  int GetParamValue(const wchar_t* section, const wchar_t* name, int def) const;
  bool GetParamValue(const wchar_t* section, const wchar_t* name, bool def) const;
  unsigned int GetParamValue(const wchar_t* section, const wchar_t* name, unsigned int def) const;
  POINT GetParamValue(const wchar_t* section, const wchar_t* name, const POINT& def) const;
  SIZE GetParamValue(const wchar_t* section, const wchar_t* name, const SIZE& def) const;
  RECT GetParamValue(const wchar_t* section, const wchar_t* name, const RECT& def) const;
  unsigned long GetParamValue(const wchar_t* section, const wchar_t* name, unsigned long def) const;
  KivLib::CKivString GetParamValue(const wchar_t* section, const wchar_t* name, const wchar_t* def) const;

  KivLib::CKivString GetSectionName(int index) const;
  KivLib::CKivString GetParamName(int index) const;
  KivLib::CKivString GetParamValue(int index) const;
  int GetSectionPos(const wchar_t* section) const;
  int GetSectionLineCount(const wchar_t* section, int& firstLine) const;
  int GetSectionParamLineCount(const wchar_t* section, int& firstLine) const;
  KivLib::CKivString GetSectionParamName(int firstLine, int n) const;
  KivLib::CKivString GetSectionParamValue(int firstLine, int n) const;
  bool GetSectionNextParam(int& position, KivLib::CKivString& name, KivLib::CKivString& value) const;

  // ---- editing in memory ----
  void SetParamValue(const wchar_t* section, const wchar_t* name, int value);
  void SetParamValue(const wchar_t* section, const wchar_t* name, unsigned int value);
  void SetParamValue(const wchar_t* section, const wchar_t* name, bool value);
  void SetParamValue(const wchar_t* section, const wchar_t* name, const POINT& value);
  void SetParamValue(const wchar_t* section, const wchar_t* name, const SIZE& value);
  void SetParamValue(const wchar_t* section, const wchar_t* name, const RECT& value);
  void SetParamValue(const wchar_t* section, const wchar_t* name, unsigned long value);
  void SetParamValue(const wchar_t* section, const wchar_t* name, const wchar_t* value);

  KivLib::CKivString MakeParamLine(const wchar_t* name, const wchar_t* value) const;
  KivLib::CKivString MakeSectionLine(const wchar_t* name, bool closing) const;
  bool AddLineToCache(int index, const wchar_t* text, int length);
  // Answers the index of the new parameter line.
  int AddLineToCache(const wchar_t* section, const wchar_t* name, const wchar_t* value, bool sortSections,
                     bool sortParams);
  bool RemoveSection(const wchar_t* section);
  // The parameter name comes first.
  bool RemoveParam(const wchar_t* name, const wchar_t* section);

  // ---- saving ----
  // Writes a temporary file beside the target and moves it over the target only when every byte
  // was written, so a failed save leaves the old file as it was.
  bool SaveIniFile(const wchar_t* path, int encoding);

 protected:
  bool LoadIniFile(BYTE*& data, DWORD& size);
  bool GetValueStringFromLine(const wchar_t* line, const wchar_t* name, const wchar_t*& value) const;
  void SaveStringLineToCache(const wchar_t* section, const wchar_t* name, const wchar_t* value);
  void AddStringLine(const wchar_t* text, int length);
  void InsertStringLine(int index, const wchar_t* text, int length);
  bool UpdateStringLine(int index, const wchar_t* text, int length);
  bool RemoveStringLine(int index);
  void RemoveAllStringLine();

 private:
  wchar_t CommentChar() const;
  const wchar_t* Delimiter() const;
  const wchar_t* LineAt(int index) const;
  // Inserts at the index, or appends for -1; a text that fails to go in is freed.
  bool PutLine(int index, const wchar_t* text, int length);
  void AddLoadedLine(const wchar_t* text, int length);
  int FindHeader(const wchar_t* section) const;
  int SkipNestedBlock(int open) const;
  const wchar_t* FindValue(const wchar_t* section, const wchar_t* name) const;
  int CountSectionLines(const wchar_t* section, int& firstLine, bool paramsOnly) const;
  int SectionParamLine(int firstLine, int n) const;
  int AddSectionAt(int index, const wchar_t* section, const wchar_t* param);
  int CommentRunStart(int index) const;
  bool SortsAfter(int index, const wchar_t* name, const wchar_t* value) const;
  int FindParamInsertPoint(int header, const wchar_t* name, const wchar_t* value, bool sortParams) const;
  bool IsCommentLine(int index) const;
  void RemoveWithComments(int first, int end);
  bool WriteLines(KivLib::CAtomicFileWriter& file, int encoding) const;

  bool m_bLoaded;
  bool m_bReadOnly;
  int m_nEncoding;
  unsigned char m_nCommentType;
  unsigned char m_nDelimiterType;
  unsigned char m_nSectionType;
  KivLib::CKivString m_strFileName;
  KivLib::CResourceManager* m_pManager;
  KivLib::CKivPtrArray m_aLines;
};
