/*
 * Checks a label that parses inline markup into a tree, breaks the text into pieces and lines, and
 * paints it with images and clickable links. Helpers flatten the tree into one string, so a whole
 * parse result is compared at once. The layout tests place a control in a fixed rectangle and
 * inspect the pieces and line records that result from setting the text. The image and link tests
 * also paint to a surface before they read link rectangles, and the link test then sends mouse
 * events at those positions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic/ButtonTestSupport.h"
#include "core/ResourceTestSupport.h"
#include "kivlib/basic/HtmlTextUI.h"
#include "kivlib/core/KivFont.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/MemDC.h"
#include "window-cores/ImageFixtures.h"

using namespace KivLib;
using kivtest::ControlWindowTest;
using kivtest::Pinned;

namespace {

std::wstring Hex(DWORD value) {
  // Eight digits and the terminator need 9 characters. Zero padding keeps the results uniform, so
  // 0x12AB reads 000012AB.
  wchar_t text[16];
  ::swprintf(text, 16, L"%08X", static_cast<unsigned>(value));
  return text;
}

// The tree in one line: a text run as 'text', a tag as (type[=value] children...).
std::wstring Describe(const tagHTMLTAG& node) {
  // A text run is a leaf, so its type and children are not looked at.
  if (node.text) return L"'" + std::wstring(node.text->text.GetData()) + L"'";
  std::wstring out = L"(" + std::to_wstring(node.type);
  switch (node.type) {
    case HTMLTAG_COLOR:
      out += L"=" + Hex(node.color);
      break;
    case HTMLTAG_LINK:
      out += L"=" + std::wstring(node.link.GetData());
      break;
    case HTMLTAG_IMAGE:
      out += L"=" + std::wstring(node.image->name.GetData()) + L" " + std::to_wstring(node.image->width) +
             L"x" + std::to_wstring(node.image->height);
      break;
    case HTMLTAG_INDENT:
      out += L"=" + std::to_wstring(node.indent);
      break;
    case HTMLTAG_HIGHLIGHT:
      out += L"=" + Hex(node.highlightText) + L"," + Hex(node.highlightBack);
      break;
    default:
      break;
  }
  // Recurses depth first in document order, with each child preceded by a space.
  for (const auto& child : node.children) out += L" " + Describe(*child);
  return out + L")";
}

// A control that has not been given text has no tree, so the null case gets its own marker.
std::wstring Tree(CHtmlTextUI& html) { return html.GetTagTree() ? Describe(*html.GetTagTree()) : L"<none>"; }

// Copies the target of every link click while the text it points to still lives.
struct LinkClicks : IUINOTIFY {
  bool HandleNotify(tagUINOTIFY& notify) override {
    if (notify.code == UINOTIFY_LINKCLICK) targets.push_back(reinterpret_cast<const wchar_t*>(notify.wParam));
    return false;
  }
  std::vector<std::wstring> targets;
};

POINT Centre(const RECT& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

}  // namespace

TEST(HtmlText, ParsesTheMarkupIntoATree) {
  struct Case {
    const wchar_t* markup;
    const wchar_t* tree;
  };
  // Curly and angle brackets are interchangeable, even within one tag. A tag left open runs to the
  // end of the text, a stray closing tag is dropped, and "</>" closes the innermost open tag. An
  // unknown name such as "q" or "bx" still makes a node, of type 0. A colour may omit the "#", and
  // a negative image width becomes 0. Brackets that form no tag stay as text but start a new run,
  // so "1 < 2 {3" gives three runs.
  const Case cases[] = {
      {L"a{b}bold{/b}c", L"(0 'a' (1 'bold') 'c')"},
      {L"a<b>bold</b>c", L"(0 'a' (1 'bold') 'c')"},
      {L"a<b}bold{/b>c", L"(0 'a' (1 'bold') 'c')"},
      {L"x<{>y", L"(0 'x' 'y')"},
      {L"x{>}y{<}z", L"(0 'x' 'y' 'z')"},
      {L"<b>abc", L"(0 (1 'abc'))"},
      {L"a</b>c", L"(0 'a' 'c')"},
      {L"{q}x{/q}", L"(0 (0 'x'))"},
      {L"{bx}x{/b}", L"(0 (0 'x'))"},
      {L"<i>s</i><u>t</u>", L"(0 (2 's') (3 't'))"},
      {L"<b><i>s</>t</b>u", L"(0 (1 (2 's') 't') 'u')"},
      {L"<c #FF00FF00>g</c>", L"(0 (4=FF00FF00 'g'))"},
      {L"<c 12ab>g", L"(0 (4=000012AB 'g'))"},
      {L"<a http://kiv/x>go</a>", L"(0 (5=http://kiv/x 'go'))"},
      {L"<img @ico 16 16>t", L"(0 (8=@ico 16x16) 't')"},
      {L"<img a -3 5>", L"(0 (8=a 0x5))"},
      {L"<x 12>t", L"(0 (9=12) 't')"},
      {L"<s #FF010203 #FF040506>h", L"(0 (7=FF010203,FF040506 'h'))"},
      {L"1 < 2 {3", L"(0 '1 ' '< 2 ' '{3')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.markup)));
    CHtmlTextUI html;
    html.SetText(c.markup);
    EXPECT_EQ(Tree(html), c.tree);
  }

  CHtmlTextUI html;
  html.SetText(L"<s>h");
  // Without colours of its own, this tag takes the system highlight colours, which vary by machine
  // and so are looked up here.
  EXPECT_EQ(Tree(html), L"(0 (7=" + Hex(CMemDC::GetSysColor(COLOR_HIGHLIGHTTEXT)) + L"," +
                            Hex(CMemDC::GetSysColor(COLOR_HIGHLIGHT)) + L" 'h'))");
}

TEST(HtmlText, IdentityAndDefaults) {
  CHtmlTextUI html;
  EXPECT_EQ(html.GetClassID(), 21u);
  EXPECT_TRUE(html.IsClassID(21));
  EXPECT_FALSE(html.IsClassID(7));
  EXPECT_STREQ(html.GetClass(0), L"HtmlText");
  EXPECT_STREQ(html.GetClass(1), L"Label");
  EXPECT_STREQ(html.GetClass(2), L"Control");
  EXPECT_EQ(html.GetClass(3), nullptr);
  EXPECT_EQ(html.GetInterface(L"HtmlText"), &html);
  // 0x24 is DT_SINGLELINE (0x20) plus DT_VCENTER (0x04); the multiline attribute below clears the
  // first.
  EXPECT_EQ(html.GetTextStyle(), 0x24u);
  EXPECT_EQ(html.GetLinePadding(), 2);
  EXPECT_TRUE(html.IsMouseEnabled());
  EXPECT_EQ(html.GetTagTree(), nullptr);
  EXPECT_EQ(html.GetFlags(), 0u);

  EXPECT_TRUE(html.SetAttribute(L"multiline", L"true"));
  EXPECT_EQ(html.GetTextStyle() & DT_SINGLELINE, 0u);
  EXPECT_TRUE(html.SetAttribute(L"linepadding", L"7"));
  EXPECT_EQ(html.GetLinePadding(), 7);
  EXPECT_TRUE(html.SetAttribute(L"fileencode", L""));
  EXPECT_EQ(html.GetRemoteTextFileEncodeType(), 0);

  // Line records: a setter may append exactly one line.
  EXPECT_TRUE(html.SetLineHeight(0, 9));
  EXPECT_EQ(html.GetLineDescent(0), 0);
  EXPECT_FALSE(html.SetLineDescent(2, 1));
  EXPECT_TRUE(html.SetLineMaxHeight(0, 5));
  // The maximum height is kept apart from the height, so writing 5 there leaves the 9 in place.
  EXPECT_EQ(html.GetLineHeight(0), 9);
  // Reading past the last line gives 0 and does not add a record.
  EXPECT_EQ(html.GetLineHeight(5), 0);
}

TEST_F(ControlWindowTest, HtmlTextFontTagsShareOneFontObject) {
  auto* html = Place(new Pinned<CHtmlTextUI>);
  html->SetText(L"<f Tahoma 14 bold italic>A</f> and <f Tahoma 14 bold italic>B</f>");
  const tagHTMLTAG& root = *html->GetTagTree();
  // The three children are the first font tag, the plain " and " run and the second font tag.
  ASSERT_EQ(root.children.size(), 3u);
  CKivFont* first = root.children[0]->font;
  ASSERT_NE(first, nullptr);
  // Identical font descriptions resolve to the same object, so the pointers match and the count
  // below stays at 1.
  EXPECT_EQ(root.children[2]->font, first);
  EXPECT_EQ(html->GetHtmlFontCount(), 1);
  EXPECT_STREQ(first->GetFaceName(), L"Tahoma");
  EXPECT_EQ(first->GetFontSize(), 14);
  EXPECT_TRUE(first->IsBold());
  EXPECT_TRUE(first->IsItalic());
  EXPECT_FALSE(first->IsUnderline());
  // The run inside is measured with that font.
  EXPECT_EQ(root.children[0]->children[0]->text->lineHeight,
            kivtest::MeasureWithGdi(*first, L"A", DT_SINGLELINE).cy);
  // Shows that the tag's font really was used: the plain run between the tags has a different
  // height.
  EXPECT_NE(root.children[0]->children[0]->text->lineHeight, root.children[1]->text->lineHeight);
}

TEST_F(ControlWindowTest, HtmlTextTooNarrowPutsEveryCharacterOnItsOwnLine) {
  HDC dc = Manager()->GetPaintDC();
  const int maxChar = kivtest::PinnedFont()->GetTextMetric(dc)->tmMaxCharWidth;
  // One pixel short of two of the widest characters, which is just narrow enough to force one
  // character per line.
  const int width = 2 * maxChar - 1;
  // The extra 4 makes up for the padding of 2 on the left and right, so the text area is exactly
  // the chosen width.
  auto* html = Place(new Pinned<CHtmlTextUI>, RECT{10, 10, 10 + width + 4, 80});
  html->SetMultiLine(true);
  html->SetText(L"ab\r\nc");
  EXPECT_EQ(html->GetLineCount(), 4);
  const tagHTMLTEXT& run = *html->GetTagTree()->children[0]->text;
  struct Piece {
    int start;
    int end;
  };
  // Offsets into "ab\r\nc", with the end exclusive. The pair \r\n at 2 and 3 stays together as one
  // piece and takes a line of its own.
  const Piece expected[] = {{0, 1}, {1, 2}, {2, 4}, {4, 5}};
  ASSERT_EQ(run.pieces.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(run.pieces[i].start, expected[i].start);
    EXPECT_EQ(run.pieces[i].end, expected[i].end);
    // Each piece takes the full width of the area, not the width of its character.
    EXPECT_EQ(run.pieces[i].width, width);
  }
  for (int line = 0; line < 4; ++line) EXPECT_EQ(html->GetLineHeight(line), run.lineHeight);
  // Line padding lies only between lines, so four lines have three gaps.
  EXPECT_EQ(html->GetTextHeight(), 4 * run.lineHeight + 3 * html->GetLinePadding());
}

TEST_F(ControlWindowTest, HtmlTextWrapsAtTheWidthAndAtBreaks) {
  auto* html = Place(new Pinned<CHtmlTextUI>, RECT{0, 0, 104, 80});
  html->SetMultiLine(true);
  html->SetText(L"wide words wrap here and there\rnext");
  const tagHTMLTEXT& run = *html->GetTagTree()->children[0]->text;
  ASSERT_GE(run.pieces.size(), 3u);
  // The first line has no piece marked as new, so the count starts at 1.
  int lines = 1;
  for (const tagHTMLPIECE& piece : run.pieces) {
    // The control is 104 wide, and padding of 2 on each side leaves 100.
    EXPECT_LE(piece.width, 100);
    if (piece.newLine) ++lines;
  }
  EXPECT_EQ(lines, html->GetLineCount());
  // The carriage return ends its piece with the full width, so "next" begins a line.
  const tagHTMLPIECE& last = run.pieces.back();
  // The carriage return is character 30, so "next" starts at 31 and the break itself belongs to
  // the piece before.
  EXPECT_EQ(last.start, 31);
  EXPECT_TRUE(last.newLine);
}

TEST_F(ControlWindowTest, HtmlTextImageSitsOnTheLineBottom) {
  kivtest::ScratchFolder folder;
  // The image's file name is relative, so the resource folder is set before the image is given its
  // file.
  Resources()->SetResourcePath(folder.Path().c_str());
  ASSERT_TRUE(kivtest::WriteBytes(folder / L"ico.png",
                                  kivtest::MakePng(16, 16, std::vector<uint32_t>(256, 0xFF00FF00u))));
  CKivBitmap* image = Resources()->AddImage(L"ico");
  ASSERT_NE(image, nullptr);
  image->SetAttribute(L"file", L"ico.png");

  auto* html = Place(new Pinned<CHtmlTextUI>, RECT{10, 10, 110, 50});
  // Wrapping the image in a link exposes its position, because the link's rectangle is then the
  // box of the image.
  html->SetText(L"<a pic><img @ico 16 16></a>");
  EXPECT_EQ(html->GetLineHeight(0), 16);
  kivtest::TextSurface surface(120, 60);
  html->Paint(&surface, RECT{0, 0, 120, 60}, true, nullptr);
  ASSERT_EQ(html->GetLinks().size(), 1u);
  ASSERT_EQ(html->GetLinks()[0].rects.size(), 1u);
  const RECT box = html->GetLinks()[0].rects[0];
  // Padding 2 all round; the single line is centred in the 36 pixels left.
  EXPECT_EQ(box.left, 12);
  // The text area starts at 12, and (36 - 16) / 2 = 10 pixels lie above the line, which gives 22.
  EXPECT_EQ(box.top, 22);
  EXPECT_EQ(box.right, 28);
  EXPECT_EQ(box.bottom, 38);
  EXPECT_EQ(surface.At(14, 24), 0xFF00FF00u);
  // Row 40 is below the image's bottom edge at 38, so it must stay unpainted.
  EXPECT_EQ(surface.At(20, 40), 0u);
}

TEST_F(ControlWindowTest, HtmlTextLinksTakeTheHandAndReportTheirTarget) {
  LinkClicks clicks;
  Manager()->AddNotifier(&clicks);
  auto* html = Place(new Pinned<CHtmlTextUI>, RECT{10, 10, 190, 50});
  html->EnableMousStatusNotify(true);
  html->SetText(L"go <a http://kiv/x>here</a> now");
  // Link rectangles come from painting. Until the first paint the control does not ask for cursor
  // events, even though its text already holds a link.
  EXPECT_EQ(html->GetFlags(), 0u);
  kivtest::TextSurface surface(200, 60);
  html->Paint(&surface, RECT{0, 0, 200, 60}, true, nullptr);
  EXPECT_EQ(html->GetFlags(), unsigned(UIFLAG_SETCURSOR));
  ASSERT_EQ(html->GetLinks().size(), 1u);
  const RECT link = html->GetLinks()[0].rects.at(0);
  // "go " comes before the link, so the link starts to the right of the text area's left edge at
  // 12.
  EXPECT_GT(link.left, 12);
  EXPECT_LT(link.right, 190);

  ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
  Send(html, UIEVENT_SETCURSOR, Centre(link));
  EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_HAND));

  Send(html, UIEVENT_BUTTONUP, Centre(link));
  EXPECT_EQ(clicks.targets, std::vector<std::wstring>{L"http://kiv/x"});
  // A release on a link is reported as a link click instead of a mouse-up, not as both.
  EXPECT_TRUE(notifier.Between(UINOTIFY_MOUSEUP, UINOTIFY_MOUSEUP).empty());
  // This point is left of the link, so the release counts as an ordinary mouse-up and adds no
  // target.
  Send(html, UIEVENT_BUTTONUP, POINT{12, 30});
  EXPECT_EQ(clicks.targets.size(), 1u);
  EXPECT_EQ(notifier.Between(UINOTIFY_MOUSEUP, UINOTIFY_MOUSEUP).size(), 1u);

  html->Enable(false);
  // Disabling drops the cursor flag although the painted link is still there.
  EXPECT_EQ(html->GetFlags(), 0u);
  // The listener is a local object and must be unregistered before it goes out of scope, or the
  // manager would keep a dangling pointer.
  Manager()->RemoveNotifier(&clicks);
}
