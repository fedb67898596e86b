// The file picker without dialogs: the factory row, the path helpers, the dialog filter, the
// attributes and the change of another control's attribute after a new path.
#include <gtest/gtest.h>

#include <string>

#include "kivlib/basic/ButtonUI.h"
#include "kivlib/control/LinearPanelUI.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/edit/EditBoxUI.h"
#include "kivlib/edit/FileUI.h"
#include "support/TestText.h"

using namespace KivLib;
using kivtest::Text;

namespace {

// Checks the file picker through its static helpers, its attributes and its own notification, so
// no dialog opens. The path and filter tests are tables of input and exact output, and they fix
// the odd results along with the plain ones. The last test builds a small panel of named controls,
// sends the picker the note that a file was chosen and reads what that did to a neighbour's
// attribute. Strings without data are compared as empty ones.
std::wstring S(const CKivString& text) { return text.GetData() ? text.GetData() : L""; }

TEST(FilePicker, FactoryMakesItByNameAndClassId) {
  CResourceManager resources;
  for (CControlUI* made : {resources.CreateControlUI(L"File"), resources.CreateControlUI(29u)}) {
    ASSERT_NE(made, nullptr);
    auto* file = static_cast<CFileUI*>(made->GetInterface(L"File"));
    ASSERT_EQ(static_cast<CControlUI*>(file), made);
    // Asking for the base class by name must give the same address, because callers cast the
    // untyped result straight to the type they named.
    EXPECT_EQ(made->GetInterface(L"HorizPanel"), static_cast<void*>(file));
    EXPECT_EQ(Text(made->GetClass(0)), L"File");
    EXPECT_EQ(Text(made->GetClass(1)), L"HorizPanel");
    EXPECT_EQ(Text(made->GetClass(3)), L"Control");
    EXPECT_EQ(made->GetFlags(), 1u);
    ASSERT_NE(file->GetFileEditBox(), nullptr);
    ASSERT_NE(file->GetFileSelButton(), nullptr);
    // The names matter beyond this test: a prefix such as "@editbox:" in an attribute picks the
    // child by its name.
    EXPECT_EQ(Text(file->GetFileEditBox()->GetName()), L"editbox");
    EXPECT_EQ(Text(file->GetFileSelButton()->GetName()), L"button");
    EXPECT_EQ(file->GetModel(), UIFILE_OPENFILE);
    EXPECT_EQ(file->GetDialogFlag(), 4u);
    delete made;
  }
}

TEST(FilePicker, PathHelpers) {
  struct Case {
    const wchar_t* path;
    const wchar_t* folder;
    const wchar_t* name;
    const wchar_t* bareName;
    const wchar_t* extension;
  };
  // Forward slashes become backslashes before the split. A path with no dot anywhere counts as a
  // folder as a whole, so C:\dir\file has no name. The extension follows the last dot of the
  // entire path, which gives d\file for C:\dir.d\file. A backslash in first position does not
  // split, so \a.txt keeps it in its name.
  const Case cases[] = {
      {L"C:/dir/file.txt", L"C:\\dir\\", L"file.txt", L"file", L"txt"},
      {L"C:\\dir", L"C:\\dir", L"", L"", L""},
      {L"file.txt", L"", L"file.txt", L"file", L"txt"},
      {L"C:\\dir.d\\file", L"C:\\dir.d\\", L"file", L"file", L"d\\file"},
      {L"C:\\dir\\file", L"C:\\dir\\file", L"", L"", L""},
      {L"\\a.txt", L"", L"\\a.txt", L"\\a", L"txt"},
      {L"C:\\dir\\file.tar.gz", L"C:\\dir\\", L"file.tar.gz", L"file.tar", L"gz"},
      {L"", L"", L"", L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.path)));
    EXPECT_EQ(S(CFileUI::GetFilePath(c.path)), c.folder);
    EXPECT_EQ(S(CFileUI::GetFileName(c.path, false)), c.name);
    EXPECT_EQ(S(CFileUI::GetFileName(c.path, true)), c.bareName);
    EXPECT_EQ(S(CFileUI::GetFileExtName(c.path)), c.extension);
  }
  // A backslash is added unless the folder already ends in one, so an empty folder yields \a.txt.
  // One that begins the file name is kept, which leaves two in the next row.
  EXPECT_EQ(S(CFileUI::MakeFileFullPath(L"", L"a.txt", false)), L"\\a.txt");
  EXPECT_EQ(S(CFileUI::MakeFileFullPath(L"C:\\x\\", L"\\a", false)), L"C:\\x\\\\a");
  EXPECT_EQ(S(CFileUI::MakeFileFullPath(L"C:\\dir", L"a.txt", false)), L"C:\\dir\\a.txt");
  EXPECT_EQ(S(CFileUI::MakeFileFullPath(L"C:\\dir/", L"", true)), L"C:\\dir\\");
  EXPECT_EQ(S(CFileUI::MakeFileLocalPath(L"C:\\app", L"C:\\ap", false, false)), L"");
  EXPECT_EQ(S(CFileUI::MakeFileLocalPath(L"C:\\app", L"D:\\data\\x", true, false)), L"D:\\data\\x");
  // The base C:\app is cut off the front, leaving \skin\a.png. With false as the third argument
  // the leading backslash goes too; the next row passes true and keeps it, and its last true adds
  // the closing one.
  EXPECT_EQ(S(CFileUI::MakeFileLocalPath(L"C:\\app", L"C:\\app\\skin\\a.png", false, false)), L"skin\\a.png");
  EXPECT_EQ(S(CFileUI::MakeFileLocalPath(L"C:\\app", L"C:\\app\\skin", true, true)), L"\\skin\\");
  EXPECT_EQ(S(CFileUI::MakeFileLocalPath(nullptr, L"", false, true)), L"\\");
}

std::wstring Filter(const wchar_t* typed) {
  int chars = 0;
  wchar_t* filter = CFileUI::MakeDialogFilter(typed, chars);
  // Built from the count, because the list has NULs inside and a plain copy would stop at the
  // first. The copy is made before the filter is freed.
  std::wstring list(filter, size_t(chars));
  CFileUI::FreeDialogFilter(filter);
  return list;
}

TEST(FilePicker, DialogFilterEndsInTwoNuls) {
  using namespace std::string_literals;
  EXPECT_EQ(Filter(nullptr), L"All Files(*.*)\0*.*\0\0"s);
  // A backslash and a zero typed as two characters separate the parts just as a bar does.
  EXPECT_EQ(Filter(L"Text\\0*.txt\\0"), Filter(L"Text|*.txt|"));
  EXPECT_EQ(Filter(L"Text|*.txt|"), L"Text\0*.txt\0\0"s);
  // Without a closing bar the list still ends in two NULs.
  EXPECT_EQ(Filter(L"Text|*.txt"), L"Text\0*.txt\0\0"s);
  // The empty part between two bars is dropped. Kept, it would put two NULs after A and end the
  // list there.
  EXPECT_EQ(Filter(L"A||*.a|"), L"A\0*.a\0\0"s);
  // A leading bar stays where it is and the conversion ends.
  EXPECT_EQ(Filter(L"|*.txt"), L"|*.txt\0\0"s);
}

TEST(FilePicker, AttributesReachTheChildren) {
  CFileUI file;
  EXPECT_TRUE(file.SetAttribute(L"model", L"FilePath"));
  EXPECT_EQ(file.GetModel(), UIFILE_FOLDER);
  EXPECT_EQ(file.GetDialogFlag(), 0x51u);
  file.SetAttribute(L"model", L"save");
  // An unknown word falls back to opening a file: "save" is not "savefile", and the folder model
  // set before does not stay.
  EXPECT_EQ(file.GetModel(), UIFILE_OPENFILE);
  file.SetAttribute(L"model", L"savefile");
  EXPECT_EQ(file.GetModel(), UIFILE_SAVEFILE);
  file.SetDialogFlag(0x100, 4);
  // The first argument is in the result and the bit given as the second, 4, is not.
  EXPECT_EQ(file.GetDialogFlag(), 0x100u);
  file.SetAttribute(L"buttonwidth", L"64");
  file.SetAttribute(L"buttontext", L"浏览");
  file.SetAttribute(L"selectonly", L"true");
  file.SetAttribute(L"@editbox:maxchar", L"7");
  file.SetAttribute(L"text", L"C:\\a\\b.txt");
  EXPECT_EQ(file.GetFileSelButton()->GetFixedWidth(), 64);
  EXPECT_EQ(Text(file.GetFileSelButton()->GetText()), L"浏览");
  EXPECT_TRUE(file.GetFileEditBox()->IsReadOnly());
  EXPECT_EQ(file.GetFileEditBox()->GetLimitText(), 7);
  EXPECT_EQ(Text(file.GetFileEditBox()->GetText()), L"C:\\a\\b.txt");
  EXPECT_EQ(S(file.GetFilePath()), L"C:\\a\\");
  // Text set by hand fills only the box; the list of selected files stays empty, and asking for an
  // entry gives null.
  EXPECT_EQ(file.GetSelectedFile(0), nullptr);
}

// A control whose attribute "value" has a chosen kind, for the target of the update.
class ValueControl : public CControlUI {
 public:
  bool GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) override {
    if (::wcscmp(name, L"value") != 0) return CControlUI::GetAttributeValue(name, value);
    value->type = kind;
    // Points into this control's own string, so it is good only until the text is next changed.
    value->text = text.c_str();
    return true;
  }
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override {
    if (::wcscmp(name, L"value") != 0) return CControlUI::SetAttribute(name, value);
    text = value;
    return true;
  }
  // Only the reported type changes with this; the value is kept as text for every kind.
  unsigned char kind = XVALUE_INT;
  std::wstring text;
};

TEST(FilePicker, NewPathChangesTheTargetAttribute) {
  struct Case {
    const char* name;
    // Null leaves the source attribute unset.
    const wchar_t* source;
    const wchar_t* target;
    unsigned char kind;
    const wchar_t* before;
    const wchar_t* after;
  };
  // A sign after the equals sign computes with the target's old value: 3 - 5 is -2, which an
  // unsigned target stores as 0. Text adds as a number too, 3 + 4 giving 7 and not 34. A sign with
  // no number takes it from the source, so 10 + 6 is 16. A boolean cannot be subtracted from and
  // keeps its value.
  const Case cases[] = {
      {"minus on unsigned floors at 0", nullptr, L"@box:value=-5", XVALUE_UINT, L"3", L"0"},
      {"minus on signed", nullptr, L"@box:value=-5", XVALUE_INT, L"3", L"-2"},
      {"plus on text", nullptr, L"@box:value=+ 4", XVALUE_TEXT, L"3", L"7"},
      {"not of a boolean source", L"@flag:value", L"@box:value=!", XVALUE_BOOL, L"true", L"false"},
      {"plain copy of the path", L"text", L"@box:value", XVALUE_TEXT, L"x", L"C:\\a.txt"},
      {"plus by the source number", L"@count:value", L"@box:value=+", XVALUE_INT, L"10", L"16"},
      {"minus on a boolean ends", nullptr, L"@box:value=-1", XVALUE_BOOL, L"true", L"true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPaintManager paint;
    CResourceManager resources;
    auto* root = new CHorizPanelUI;
    auto* file = new CFileUI;
    auto* box = new ValueControl;
    auto* flag = new ValueControl;
    auto* count = new ValueControl;
    root->Add(file);
    root->Add(box);
    root->Add(flag);
    root->Add(count);
    box->SetName(L"box");
    flag->SetName(L"flag");
    flag->kind = XVALUE_BOOL;
    flag->text = L"true";
    count->SetName(L"count");
    count->text = L"6";
    box->kind = c.kind;
    box->text = c.before;
    file->SetText(L"C:\\a.txt");
    file->SetAttribute(L"changeaction", L"true");
    if (c.source) file->SetAttribute(L"targetsourceattribute", c.source);
    file->SetAttribute(L"targetcontrolattribute", c.target);
    // Stands in for a finished dialog. Source, target and path must all be set by now, as the
    // change is made during this call and checked right after it.
    file->Notify(UINOTIFY_FILECHOSEN, 0, 0);
    EXPECT_EQ(box->text, c.after);
    delete root;
  }
}

}  // namespace
