// The layout parser: reads layout documents (application layouts, frame files, included fragments
// and skins) from files, archives, memory or a resource DLL, makes their controls through the
// resource manager's control factory, fills the manager's caches and applies window attributes.
// A parser is short-lived: callers make one on the stack for each document.
#pragma once

#include "kivlib/core/KivString.h"
#include "kivlib/core/Markup.h"

namespace KivLib {

class CControlUI;
class CPanelUI;
class CPaintManager;
class CResourceManager;

class CUIParser {
 public:
  CUIParser(CPaintManager* paintManager, CResourceManager* resourceManager);
  CUIParser(const CUIParser&) = delete;
  CUIParser& operator=(const CUIParser&) = delete;
  ~CUIParser();

  // How deep documents may include one another; an Include past it reads nothing.
  static constexpr int kMaxIncludeDepth = 16;

  void SetManager(CPaintManager* paintManager, CResourceManager* resourceManager);
  CMarkup* GetMarkup() { return &m_xml; }
  void GetLastErrorMessage(wchar_t* buffer, unsigned long size) const;
  void GetLastErrorLocation(wchar_t* buffer, unsigned long size) const;

  // ---- reading a document ----
  bool LoadXmlFromFile(const wchar_t* file);
  bool LoadXmlFromBuffer(unsigned char* bytes, const unsigned long& size, int encoding);
  bool LoadXmlFromDLL(const wchar_t* name, const wchar_t* type);

  // ---- application layouts: the window's root control, or null ----
  CControlUI* ParseFromFile(const wchar_t* file);
  CControlUI* ParseFromDLL(const wchar_t* name, const wchar_t* type);
  CControlUI* ParseFromBuffer(unsigned char* bytes, const unsigned long& size, int encoding);
  CControlUI* ParseAppLayout();

  // ---- bare window layouts: the first top-level "Window" element ----
  CControlUI* ParseWindowLayout();
  bool ParseWindowAttributes();
  // The Window element's first child alone, without window attributes or style.
  CControlUI* ParseClientLayout();
  // Every top-level element into the panel.
  bool ParseClientLayout(CPanelUI* panel);
  // A negative length means the text ends with its NUL.
  bool ParseControlFromBuffer(const wchar_t* text, int length, CPanelUI* panel);

  // ---- frame files and included fragments, built into a panel ----
  bool ParseFrameFromFile(const wchar_t* file, CPanelUI* panel);
  bool ParseControlFromIncludeFile(const wchar_t* file, CPanelUI* panel);
  bool ParseFrameLayout(CPanelUI* panel);
  bool ParseFrameClientLayout(CMarkupNode* framePanel, CPanelUI* panel);
  bool ParseIncludeControlLayout(CPanelUI* panel);

  bool ParseResources();

  // ---- skins: restyle controls that already exist ----
  bool LoadSkinFromFile(const wchar_t* file);
  bool LoadSkin();

 private:
  // A parser for a document that the includer's document names: the same managers, no skin flag,
  // and the chain of documents open above it.
  explicit CUIParser(const CUIParser* includer);

  // Whether a document of that key may be opened here: not past the depth limit and not already
  // open anywhere in the chain of includers.
  bool MayOpen(const CKivString& key) const;
  CKivString FileKey(const wchar_t* file) const;
  bool LoadXmlFromInclude(CMarkupNode* include);
  // Reads the document an Include element names with the given parser; the root when it is an
  // "Include" element, else an invalid node.
  CMarkupNode OpenIncludedRoot(CUIParser& reader, CMarkupNode* include) const;
  CMarkupNode FindTopLevel(const wchar_t* name);

  CControlUI* ParseWindowLayout(CMarkupNode* window);
  bool ParseWindowAttributes(CMarkupNode* window);
  CControlUI* ParseClientLayout(CMarkupNode* element, CControlUI* parent);
  bool _ParseClientFromInclude(CMarkupNode* element, CControlUI* control);
  // Shows the wrong-root message of an operation, in a box owned by the window it interrupts,
  // which takes no input while the box is open.
  void ShowWrongRoot(const wchar_t* text);
  // The window the layout is read for, as the owner of a box: the top-level window, or the
  // nearest shown window that owns it; null without a window.
  HWND BoxOwner() const;

  bool ParseResources(CMarkupNode* resources);
  bool ParseStyles(CMarkupNode* group);
  bool ParseStrings(CMarkupNode* group);
  bool ParseFonts(CMarkupNode* group);
  bool ParseImages(CMarkupNode* group);
  bool ParseMenus(CMarkupNode* group);
  bool ParseTemplates(CMarkupNode* group);
  bool ParseParams(CMarkupNode* group, void* list);
  // Reads a group's Include member as more members of the same group.
  template <typename ReadGroup>
  void ParseGroupInclude(CMarkupNode* include, ReadGroup read);
  // Whether a member is read: always, or under the skin flag only with skin="true".
  bool TakesMember(CMarkupNode& member) const;

  bool _ParseSkin(CMarkupNode* node);

  CMarkup m_xml;
  bool m_bSkin;
  CPaintManager* m_pManager;
  CResourceManager* m_pResourceManager;
  const CUIParser* m_pIncluder;
  int m_nIncludeDepth;
  // The lower-cased location of the document read, empty for one read from memory.
  CKivString m_strDocumentKey;
};

}  // namespace KivLib
