// The Resources element of a layout: its groups fill the resource manager's caches.
#include <cwchar>
#include <new>

#include "kivlib/core/KivFont.h"
#include "kivlib/core/KivTemplate.h"
#include "kivlib/core/LayoutParser.h"
#include "kivlib/core/MenuTemplate.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/core/Style.h"
#include "kivlib/core/TextTable.h"
#include "kivlib/core/UpperClasses.h"

namespace KivLib {

namespace {

// A Templ or Menu member: a new entry read from the element and registered under its name, unless
// the name is missing or already taken here (the first definition stays); a failed one is dropped.
template <class Entry, typename Taken, typename Add>
void RegisterNamedMember(CMarkupNode& member, Taken taken, Add add) {
  // The name is tested before anything is allocated, so a nameless or repeated member never needs
  // cleaning up.
  const wchar_t* name = member.GetAttributeValue(L"name");
  if (CKivBaseClass::IsBufferEmpty(name) || taken(name)) return;
  auto* entry = new (std::nothrow) Entry;
  // LoadTemplate runs first and add follows only when it succeeds, so a half-read entry is never
  // registered. Once add answers true the entry is no longer owned here; if either call fails it
  // still is, and is freed.
  if (entry && !(entry->LoadTemplate(&member) && add(name, entry))) delete entry;
}

}  // namespace

// The included root is read by the parser that opened it, so that includes further down see the
// whole chain of open documents; it reads with this parser's skin flag.
template <typename ReadGroup>
void CUIParser::ParseGroupInclude(CMarkupNode* include, ReadGroup read) {
  CUIParser reader(this);
  // The including constructor takes over the managers and the include chain but not the skin flag.
  // Without this copy an Include inside a skin would also bring in members that lack skin="true".
  reader.m_bSkin = m_bSkin;
  CMarkupNode root = OpenIncludedRoot(reader, include);
  // An invalid root just ends the include, and the caller goes on with its next member. The root
  // points into the reader's document, so it must be used up before the reader goes out of scope.
  if (root.IsValid()) read(reader, &root);
}

bool CUIParser::TakesMember(CMarkupNode& member) const {
  // A missing attribute reads as an empty string, so under the skin flag an unmarked member is
  // skipped. The comparison is exact: "True" or "1" does not count.
  return !m_bSkin || ::wcscmp(member.GetAttributeValue(L"skin"), L"true") == 0;
}

bool CUIParser::ParseResources() {
  if (!m_pResourceManager || !m_xml.IsValid()) return false;
  CMarkupNode root = m_xml.GetRoot();
  // A document rooted in "Include" is a fragment whose children are already the groups, so the
  // root itself takes the place of the Resources element.
  if (root.IsName(L"Include")) return ParseResources(&root);
  CMarkupNode resources = FindTopLevel(L"Resources");
  return resources.IsValid() && ParseResources(&resources);
}

bool CUIParser::ParseResources(CMarkupNode* resources) {
  if (!resources || !m_pResourceManager) return false;
  // Groups are handled in document order and unknown names are passed over. The groups' own
  // results are ignored, so one that registers nothing does not stop those after it.
  for (CMarkupNode group = resources->GetChild(); group.IsValid(); group = group.GetSibling()) {
    if (group.IsName(L"Include")) {
      ParseGroupInclude(&group, [](CUIParser& reader, CMarkupNode* root) { reader.ParseResources(root); });
    } else if (group.IsName(L"Params")) {
      ParseParams(&group, nullptr);
    } else if (group.IsName(L"Images")) {
      ParseImages(&group);
    } else if (group.IsName(L"Fonts")) {
      ParseFonts(&group);
    } else if (group.IsName(L"Styles")) {
      ParseStyles(&group);
    } else if (group.IsName(L"Strings")) {
      ParseStrings(&group);
    } else if (group.IsName(L"Templates")) {
      ParseTemplates(&group);
    } else if (group.IsName(L"Menus")) {
      ParseMenus(&group);
    }
  }
  return true;
}

// The list says where the parameters go: null from the Resources level, or the items of an array
// parameter when the method calls itself. A Param "b" nested in an array Param "a" is therefore
// added to the items of "a", to whatever depth the document nests them.
bool CUIParser::ParseParams(CMarkupNode* group, void* list) {
  auto* params = static_cast<CKivPtrArray*>(list);
  for (CMarkupNode member = group->GetChild(); member.IsValid(); member = member.GetSibling()) {
    if (member.IsName(L"Include")) {
      // The list travels along with the include, so parameters from a fragment named inside an
      // array land in that same array.
      ParseGroupInclude(&member,
                        [list](CUIParser& reader, CMarkupNode* root) { reader.ParseParams(root, list); });
      continue;
    }
    if (!member.IsName(L"Param") || !member.HasAttributes()) continue;
    const wchar_t* name = member.GetAttributeValue(L"name");
    if (CKivBaseClass::IsBufferEmpty(name)) continue;
    const wchar_t* type = member.GetAttributeValue(L"type");
    const wchar_t* value = member.GetAttributeValue(L"value");
    // An empty or missing value is handed over as null, and a missing type as "string".
    tagUICUSTOMPARAM* param =
        m_pResourceManager->AddCustomParam(name, CKivBaseClass::IsBufferEmpty(value) ? nullptr : value,
                                           CKivBaseClass::IsBufferEmpty(type) ? L"string" : type, params);
    if (param && param->type == CUSTOMPARAM_ARRAY && param->items) ParseParams(&member, param->items);
  }
  return true;
}

bool CUIParser::ParseImages(CMarkupNode* group) {
  const wchar_t* zip = group->GetAttributeValue(L"zip");
  // The archive is set before the loop because the images below are read against the manager's
  // current settings.
  if (!CKivBaseClass::IsBufferEmpty(zip)) {
    m_pResourceManager->SetImagesZip(zip,
                                     CKivString::GetBoolValue(group->GetAttributeValue(L"zipcached"), false));
  }
  for (CMarkupNode member = group->GetChild(); member.IsValid(); member = member.GetSibling()) {
    if (member.IsName(L"Include")) {
      ParseGroupInclude(&member, [](CUIParser& reader, CMarkupNode* root) { reader.ParseImages(root); });
      continue;
    }
    if (!member.IsName(L"Image") || !member.HasAttributes() || !TakesMember(member)) continue;
    const wchar_t* name = member.GetAttributeValue(L"name");
    if (CKivBaseClass::IsBufferEmpty(name)) continue;
    CKivBitmap* image = ResourceImageTurn::Make();
    IResourceImage* made = ResourceImageTurn::Of(image);
    if (!made) continue;
    // Registering comes after the template is read; while either step fails the image is still
    // owned here, and is deleted through the interface that Of returned.
    if (!made->LoadBitmapFromTemplate(&member) || !m_pResourceManager->AddImage(image, name)) {
      delete made;
      continue;
    }
    // Queued only once registered, so the load array never holds an image that the branch above
    // has deleted.
    if (!made->IsLoaded()) m_pResourceManager->AddImageToLoadArray(image);
  }
  // The queue belongs to the manager, not to this call. An included Images group reaches this line
  // first and so also loads what the outer group had queued before the Include.
  if (m_pResourceManager->HasImagesInLoadArray()) m_pResourceManager->LoadImagesFromArray();
  return true;
}

bool CUIParser::ParseFonts(CMarkupNode* group) {
  for (CMarkupNode member = group->GetChild(); member.IsValid(); member = member.GetSibling()) {
    if (member.IsName(L"Include")) {
      ParseGroupInclude(&member, [](CUIParser& reader, CMarkupNode* root) { reader.ParseFonts(root); });
      continue;
    }
    // Neither the element's name nor the skin flag is checked here, unlike in the image, menu and
    // template groups.
    if (!member.HasAttributes()) continue;
    auto* font = new (std::nothrow) CKivFont;
    if (!font) continue;
    // The font is added while still at its defaults and filled in afterwards, in place. A negative
    // answer means the list did not take it, so it is still owned here.
    if (m_pResourceManager->AddFont(font) < 0) {
      delete font;
      continue;
    }
    // Only a "Font" element sets anything; any other name leaves a default font in the list.
    font->LoadTemplate(&member);
  }
  return true;
}

bool CUIParser::ParseStyles(CMarkupNode* group) {
  for (CMarkupNode member = group->GetChild(); member.IsValid(); member = member.GetSibling()) {
    if (member.IsName(L"Include")) {
      ParseGroupInclude(&member, [](CUIParser& reader, CMarkupNode* root) { reader.ParseStyles(root); });
      continue;
    }
    // The element name is itself the class name: a member "Button" feeds the style table of
    // "Button". "Style" is therefore not accepted as a class.
    if (member.IsName(L"Style") || !TakesMember(member)) continue;
    const wchar_t* className = member.GetName();
    // An existing table is reused, so a second member for the same class, or one from a skin, is
    // loaded into the table already there.
    CStyleTable* table = m_pResourceManager->GetStyleTable(className, false);
    if (!table) table = m_pResourceManager->AddStyleTable(className);
    if (table) table->LoadTableTemplate(&member);
  }
  return true;
}

bool CUIParser::ParseStrings(CMarkupNode* group) {
  for (CMarkupNode member = group->GetChild(); member.IsValid(); member = member.GetSibling()) {
    if (member.IsName(L"Include")) {
      ParseGroupInclude(&member, [](CUIParser& reader, CMarkupNode* root) { reader.ParseStrings(root); });
      continue;
    }
    if (!member.IsName(L"Table")) continue;
    // Base 0 lets the prefix choose the notation: "0x10" gives 16, "010" gives 8 and "10" gives
    // 10. A missing id gives 0.
    const unsigned long id = ::wcstoul(member.GetAttributeValue(L"id"), nullptr, 0);
    // The first table with an id stays; a later one is skipped whole, not merged.
    if (m_pResourceManager->IsTextTable(id)) continue;
    CTextTable* table = m_pResourceManager->AddTextTable(id);
    if (!table) continue;
    table->SetTableName(member.GetAttributeValue(L"name"));
    table->LoadTemplate(&member);
  }
  return true;
}

bool CUIParser::ParseTemplates(CMarkupNode* group) {
  for (CMarkupNode member = group->GetChild(); member.IsValid(); member = member.GetSibling()) {
    if (member.IsName(L"Include")) {
      // Includes are read where they stand, so their templates win over equal names further down
      // and lose to those above.
      ParseGroupInclude(&member, [](CUIParser& reader, CMarkupNode* root) { reader.ParseTemplates(root); });
      continue;
    }
    if (!member.IsName(L"Templ") || !TakesMember(member)) continue;
    RegisterNamedMember<CKivTemplate>(
        member,
        [this](const wchar_t* name) { return m_pResourceManager->GetTemplate(name, false) != nullptr; },
        [this](const wchar_t* name, CKivTemplate* templ) {
          return m_pResourceManager->AddTemplate(name, templ);
        });
  }
  return true;
}

bool CUIParser::ParseMenus(CMarkupNode* group) {
  for (CMarkupNode member = group->GetChild(); member.IsValid(); member = member.GetSibling()) {
    if (member.IsName(L"Include")) {
      ParseGroupInclude(&member, [](CUIParser& reader, CMarkupNode* root) { reader.ParseMenus(root); });
      continue;
    }
    // Under the skin flag an unmarked menu is dropped before its name is looked at, so it does not
    // block a later one of that name.
    if (!member.IsName(L"Menu") || !TakesMember(member)) continue;
    RegisterNamedMember<CMenuTemplate>(
        member,
        [this](const wchar_t* name) { return m_pResourceManager->GetMenuTemplate(name, false) != nullptr; },
        [this](const wchar_t* name, CMenuTemplate* menu) {
          return m_pResourceManager->AddMenuTemplate(name, menu);
        });
  }
  return true;
}

}  // namespace KivLib
