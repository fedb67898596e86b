/*
 * Tests how a template element becomes a tree of control nodes, and how that tree is edited,
 * copied and released. Two helpers flatten nodes into one line of text, so a test can compare a
 * whole tree at once, nesting, order and pairs included. Trees come either from markup through
 * LoadTemplate or node by node through Add and AddAt; both end up in the same child lists.
 * Attributes of the template itself either set a field or land in a property list that follows
 * other rules than the pairs of a node.
 */
#include <gtest/gtest.h>

#include "kivlib/core/KivTemplate.h"
#include "kivlib/core/Markup.h"
#include "tests/support/TestText.h"

#include <string>

namespace {

using KivLib::CControlTemplate;
using KivLib::CKivTemplate;
using KivLib::CMarkupNode;
using KivLib::tagUINAMEVALUE;

using kivtest::Text;

// "name=value;name=value" of a node's pairs in order.
std::wstring Pairs(const CControlTemplate* node) {
  std::wstring text;
  for (int i = 0; i < node->GetPropertyCount(); ++i) {
    const tagUINAMEVALUE* pair = node->GetPropertyItem(i);
    // Testing the text rather than the index works because a pair adds at least its "=", so the
    // text is empty only before the first pair.
    if (!text.empty()) text += L";";
    text += Text(pair->name) + L"=" + Text(pair->value);
  }
  return text;
}

// A node with its pairs and children, "[pairs]" after it and children in brackets; the class is
// read back through IsClass against the names a test uses.
std::wstring Tree(const CControlTemplate* node) {
  // IsClass ignores case, so the output has this list's spelling, not the node's: a WINDOW element
  // prints as Window. A class missing here prints as "?", so a test that uses a new class has to
  // add it.
  static const wchar_t* const kClasses[] = {L"Window", L"Panel", L"Button", L"Label", L"Edit", L"List"};
  std::wstring text = L"?";
  for (const wchar_t* name : kClasses) {
    if (node->IsClass(name)) text = name;
  }
  if (node->GetPropertyCount() > 0) text += L"[" + Pairs(node) + L"]";
  if (node->GetChildCount() == 0) return text;
  text += L"(";
  // Children are written depth first, with a comma before each one but the first. A Panel holding
  // a Button and a Panel with a Label gives "Panel(Button,Panel(Label))".
  for (int i = 0; i < node->GetChildCount(); ++i) text += (i ? L"," : L"") + Tree(node->GetChildTemplate(i));
  return text + L")";
}

// Joins the top-level nodes without outer brackets, so two roots read "Label,Panel" and an empty
// template gives an empty text.
std::wstring Tree(const CKivTemplate& templ) {
  std::wstring text;
  for (int i = 0; i < templ.GetSubTemplateCount(); ++i)
    text += (i ? L"," : L"") + Tree(templ.GetControlTemplate(i));
  return text;
}

// These starting values are also what the table in the next test expects for fields a row does not
// touch: lazy on, skin off, type 0.
TEST(KivTemplate, StartsLazyAndUnloaded) {
  CKivTemplate templ;
  EXPECT_TRUE(templ.IsLazyLoad());
  EXPECT_FALSE(templ.IsLoaded());
  EXPECT_FALSE(templ.IsSkined());
  EXPECT_TRUE(templ.IsType(0));
  EXPECT_EQ(nullptr, templ.GetName());
  EXPECT_EQ(0, templ.GetSubTemplateCount());
  EXPECT_EQ(0, templ.GetPropertyCount());
}

TEST(KivTemplate, FlagsAndTypeTakeOnlyTheirExactTexts) {
  struct Case {
    const wchar_t* attribute;
    const wchar_t* value;
    bool accepted;
    bool lazy;
    bool skin;
    unsigned long type;
  };
  // The two flags accept any text, but only the exact "true" switches them on, so "True" and "1"
  // mean off. A type must be one of four lower-case words; anything else is refused and leaves 0,
  // even the digit "4".
  const Case cases[] = {
      {L"lazyload", L"true", true, true, false, 0}, {L"lazyload", L"false", true, false, false, 0},
      {L"lazyload", L"no", true, false, false, 0},  {L"lazyload", L"True", true, false, false, 0},
      {L"lazyload", L"", true, false, false, 0},    {L"skin", L"true", true, true, true, 0},
      {L"skin", L"1", true, true, false, 0},        {L"type", L"control", true, true, false, 1},
      {L"type", L"dialog", true, true, false, 2},   {L"type", L"menu", true, true, false, 3},
      {L"type", L"window", true, true, false, 5},   {L"type", L"Window", false, true, false, 0},
      {L"type", L"4", false, true, false, 0},       {L"type", L"", false, true, false, 0},
  };
  for (const Case& c : cases) {
    CKivTemplate templ;
    // An unknown type also drops the one set before.
    if (wcscmp(c.attribute, L"type") == 0) templ.SetProperty(L"type", L"menu");
    EXPECT_EQ(c.accepted, templ.SetProperty(c.attribute, c.value)) << c.attribute << L"=" << c.value;
    EXPECT_EQ(c.lazy, templ.IsLazyLoad()) << c.attribute << L"=" << c.value;
    EXPECT_EQ(c.skin, templ.IsSkined()) << c.attribute << L"=" << c.value;
    EXPECT_TRUE(templ.IsType(c.type)) << c.attribute << L"=" << c.value;
    // The three attributes go to fields, so neither an accepted nor a refused value may show up in
    // the property list.
    EXPECT_EQ(0, templ.GetPropertyCount()) << c.attribute << L"=" << c.value;
  }
}

TEST(KivTemplate, LoadingBuildsTheNodeTreeAndKeepsOtherAttributes) {
  CKivTemplate templ;
  // The attributes name, hook and skin fill fields, and file is not listed as a property either.
  // That leaves the two width attributes, which explains the count of 2 below.
  ASSERT_TRUE(templ.LoadTemplate(
      L"<Templ name=\"item\" file=\"f.xml\" hook=\"OnItem\" width=\"10\" skin=\"true\" width=\"20\">"
      L"<Panel pos=\"1,2,3,4\"><Button text=\"确定\" name=\"ok\"/><Panel><Label/></Panel></Panel>"
      L"<Edit/>"
      L"</Templ>"));
  EXPECT_TRUE(templ.IsLoaded());
  EXPECT_TRUE(templ.IsName(L"item"));
  EXPECT_FALSE(templ.IsName(L"Item"));
  EXPECT_FALSE(templ.IsName(L""));
  EXPECT_EQ(L"OnItem", Text(templ.GetHook()));
  EXPECT_TRUE(templ.IsSkined());
  EXPECT_EQ(L"Panel[pos=1,2,3,4](Button[text=确定;name=ok],Panel(Label)),Edit", Tree(templ));
  EXPECT_EQ(2, templ.GetPropertyCount());
  EXPECT_EQ(L"width", Text(templ.GetPropertyName(1)));
  EXPECT_EQ(L"20", Text(templ.GetPropertyValue(1)));
  // Duplicate names are both kept on a template, and a lookup by name finds the first, 10, while
  // index 1 still reaches 20. A node differs: there a second value replaces the first.
  EXPECT_EQ(L"10", Text(templ.GetPropertyValue(L"width")));
  EXPECT_EQ(nullptr, templ.GetPropertyValue(L"height"));
  EXPECT_EQ(nullptr, templ.GetPropertyName(2));
  EXPECT_EQ(nullptr, templ.GetPropertyValue(-1));

  // Loading again replaces nodes and properties; fields the element does not set stay.
  ASSERT_TRUE(templ.LoadTemplate(L"<Templ lazyload=\"false\"><List/></Templ>"));
  EXPECT_EQ(L"List", Tree(templ));
  EXPECT_EQ(0, templ.GetPropertyCount());
  EXPECT_EQ(L"item", Text(templ.GetName()));
  EXPECT_TRUE(templ.IsSkined());
  EXPECT_FALSE(templ.IsLazyLoad());
}

TEST(KivTemplate, TextThatIsNoTemplLeavesTheTemplateAsItWas) {
  const wchar_t* refused[] = {L"<templ name=\"x\"/>", L"<Menu name=\"x\"/>", L"<Templ name=\"x\"", L"",
                              nullptr};
  for (const wchar_t* text : refused) {
    CKivTemplate templ;
    // A good load comes first, so that a refused one has a name, a node and a property it could
    // wrongly wipe.
    ASSERT_TRUE(templ.LoadTemplate(L"<Templ name=\"kept\" a=\"1\"><Button/></Templ>"));
    EXPECT_FALSE(templ.LoadTemplate(text)) << Text(text);
    EXPECT_EQ(L"kept", Text(templ.GetName())) << Text(text);
    EXPECT_EQ(L"Button", Tree(templ)) << Text(text);
    EXPECT_EQ(1, templ.GetPropertyCount()) << Text(text);
    EXPECT_TRUE(templ.IsLoaded()) << Text(text);
  }
  CKivTemplate templ;
  // The cast picks the overload for a parsed node; a bare nullptr would fit the text overload just
  // as well and not compile.
  EXPECT_FALSE(templ.LoadTemplate(static_cast<CMarkupNode*>(nullptr)));
}

TEST(KivTemplate, WindowLayoutNeedsOneWindowNodeWithOneChild) {
  struct Case {
    const wchar_t* xml;
    bool layout;
  };
  // The rows vary one condition at a time: the class matches in any case but not as a prefix
  // (Windows), there is exactly one top node, and it has exactly one direct child. Deeper nodes do
  // not count, so a Panel with a Button inside still passes.
  const Case cases[] = {
      {L"<Templ type=\"Window\"><WINDOW size=\"1,2\"><Panel/></WINDOW></Templ>", true},
      {L"<Templ><window><Panel><Button/></Panel></window></Templ>", true},
      {L"<Templ><Window><Panel/></Window><Panel/></Templ>", false},
      {L"<Templ><Window><Panel/><Panel/></Window></Templ>", false},
      {L"<Templ><Window/></Templ>", false},
      {L"<Templ><Windows><Panel/></Windows></Templ>", false},
      {L"<Templ/>", false},
  };
  for (const Case& c : cases) {
    CKivTemplate templ;
    ASSERT_TRUE(templ.LoadTemplate(c.xml)) << c.xml;
    EXPECT_EQ(c.layout, templ.IsWindowLayoutTemplate()) << c.xml;
    // The answer comes from the nodes, not from the type: "Window" in the first row is an unknown
    // type text, yet the load succeeds and the type stays 0.
    EXPECT_TRUE(templ.IsType(0)) << c.xml;
  }
}

TEST(KivTemplate, NodePairsAreReplacedOrRemovedByName) {
  CControlTemplate node(L"Button", nullptr);
  EXPECT_TRUE(node.SetProperty(L"x", L"1"));
  // An empty or null value for a new name still adds a pair.
  EXPECT_TRUE(node.SetProperty(L"y", L""));
  EXPECT_TRUE(node.SetProperty(L"z", nullptr));
  EXPECT_EQ(L"x=1;y=;z=", Pairs(&node));
  EXPECT_TRUE(node.SetProperty(L"x", L"2"));
  EXPECT_EQ(L"x=2;y=;z=", Pairs(&node));
  // For a name already present, an empty or null value removes the pair instead. Only y is left,
  // so index 1 is past the end below.
  EXPECT_TRUE(node.SetProperty(L"x", L""));
  EXPECT_TRUE(node.SetProperty(L"z", nullptr));
  EXPECT_EQ(L"y=", Pairs(&node));
  EXPECT_FALSE(node.SetProperty(L"", L"1"));
  EXPECT_EQ(nullptr, node.GetPropertyItem(1));
  node.RemoveAllProperty();
  EXPECT_EQ(0, node.GetPropertyCount());

  EXPECT_TRUE(node.IsClass(L"bUtToN"));
  EXPECT_FALSE(node.IsClass(L"Butto"));
  EXPECT_FALSE(node.IsClass(nullptr));
  // A node with an empty class matches nothing, not even an empty name.
  CControlTemplate unnamed(L"", nullptr);
  EXPECT_FALSE(unnamed.IsClass(L""));
}

TEST(KivTemplate, NodeListsTakeOwnershipAndRefuseStrangers) {
  CKivTemplate templ;
  CControlTemplate* panel = templ.Add(L"Panel");
  ASSERT_NE(nullptr, panel);
  EXPECT_EQ(nullptr, templ.Add(L""));
  EXPECT_EQ(nullptr, templ.Add(static_cast<const wchar_t*>(nullptr)));
  EXPECT_FALSE(templ.Add(static_cast<CControlTemplate*>(nullptr)));
  auto* label = new CControlTemplate(L"Label", nullptr);
  // The list holds one node, so 0 and 1 are the valid places and 2 is refused. After the refusal
  // the label still belongs to the test, which is why it can be offered again.
  EXPECT_FALSE(templ.AddAt(label, 2));
  EXPECT_TRUE(templ.AddAt(label, 0));
  EXPECT_EQ(L"Label,Panel", Tree(templ));
  EXPECT_EQ(1, templ.GetControlTemplateIndex(panel));

  CControlTemplate* button = panel->Add(L"Button");
  ASSERT_NE(nullptr, button);
  EXPECT_EQ(nullptr, panel->Add(L""));
  // The search covers direct children only; the button is a grandchild of the template.
  EXPECT_EQ(-1, templ.GetControlTemplateIndex(button));
  EXPECT_EQ(0, panel->GetChildTemplateIndex(button));
  // A refused removal must not delete the node despite the true flag, since both nodes are used
  // again below.
  EXPECT_FALSE(templ.Remove(button, true));
  EXPECT_FALSE(panel->Remove(label, true));
  // Passing false unlinks the label without deleting it, so it can move into the panel. Removing
  // it first keeps it from having two owners.
  EXPECT_TRUE(templ.Remove(label, false));
  EXPECT_TRUE(panel->AddAt(label, 0));
  EXPECT_EQ(L"Panel(Label,Button)", Tree(templ));
  EXPECT_TRUE(panel->Remove(button, true));
  EXPECT_EQ(nullptr, panel->GetChildTemplate(1));

  panel->RemoveAll(true);
  EXPECT_EQ(0, panel->GetChildCount());
  ASSERT_TRUE(templ.LoadTemplate(L"<Templ><Edit/></Templ>"));
  templ.RemoveAll(true);
  EXPECT_FALSE(templ.IsLoaded());
  EXPECT_EQ(0, templ.GetSubTemplateCount());
}

TEST(KivTemplate, ClonesCopyTheNodesOnly) {
  CKivTemplate templ;
  ASSERT_TRUE(templ.LoadTemplate(
      L"<Templ name=\"item\" hook=\"h\" type=\"control\" skin=\"true\" lazyload=\"false\" extra=\"1\">"
      L"<Panel a=\"1\" b=\"\"><Button text=\"x\"/></Panel><Label/></Templ>"));
  CKivTemplate* copy = templ.CloneTemplate();
  ASSERT_NE(nullptr, copy);
  // The pair with the empty value, b, is dropped in the copy, while the original keeps it.
  EXPECT_EQ(L"Panel[a=1](Button[text=x]),Label", Tree(*copy));
  EXPECT_EQ(L"Panel[a=1;b=](Button[text=x]),Label", Tree(templ));
  // Different addresses at both levels show that the nodes are copied in depth, not shared.
  EXPECT_NE(templ.GetControlTemplate(0), copy->GetControlTemplate(0));
  EXPECT_NE(templ.GetControlTemplate(0)->GetChildTemplate(0),
            copy->GetControlTemplate(0)->GetChildTemplate(0));
  // Fields and properties are not carried over, so the copy has the values of a new template
  // although the original set each of them.
  EXPECT_EQ(nullptr, copy->GetName());
  EXPECT_EQ(nullptr, copy->GetHook());
  EXPECT_TRUE(copy->IsType(0));
  EXPECT_FALSE(copy->IsSkined());
  EXPECT_TRUE(copy->IsLazyLoad());
  EXPECT_FALSE(copy->IsLoaded());
  EXPECT_EQ(0, copy->GetPropertyCount());
  // The copy stands alone: the original's nodes can go first.
  templ.RemoveAll(true);
  EXPECT_EQ(L"Panel[a=1](Button[text=x]),Label", Tree(*copy));
  // A template copy is given up through ReleaseTemplate, a node copy below by plain delete.
  copy->ReleaseTemplate();

  CControlTemplate node(L"List", nullptr);
  node.Add(L"Panel")->Add(L"Button");
  CControlTemplate* nodeCopy = node.CloneTemplate();
  ASSERT_NE(nullptr, nodeCopy);
  EXPECT_EQ(L"List(Panel(Button))", Tree(nodeCopy));
  delete nodeCopy;
}

}  // namespace
