// The text editor's pixels in a real window under Wine: drawn into a bitmap of its own, where it
// must look as it does in the window, and with a selection whose highlight covers its glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "core/ResourceTestSupport.h"
#include "kivlib/control/LinearPanelUI.h"
#include "kivlib/core/KivFont.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/edit/TextEditUI.h"
#include "kivlib/window/GdiSelection.h"
#include "kivlib/window/KivBitmap.h"
#include "kivlib/window/MemDC.h"
#include "window/KivWndTestSupport.h"
#include "window/TextTestSupport.h"

using namespace KivLib;

namespace {

constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr DWORD kInk = 0xFF000000;
constexpr DWORD kSelBack = 0xFF3060C0;
constexpr DWORD kSelText = 0xFFFFFFFF;

// A shown window of 420 x 260 holding one text editor, floated at the given client rectangle, in
// a pinned face so that the glyphs are Tahoma's whatever Wine would pick for the stock font.
struct EditorWindow {
  EditorWindow(RECT place, unsigned char quality) : window(root = new CHorizPanelUI) {
    // The programs load msimg32 at start-up; the memory DC blends through it.
    ::LoadLibraryW(L"msimg32.dll");
    editor = new CTextEditUI;
    root->Add(editor);
    editor->EnableFloat(true);
    editor->SetFloatRect(place);
    window.Open();
    resources = window.GetResourceManager();
    CKivFont* font = kivtest::MakePinnedFont(kivtest::kTahoma, quality).release();
    font->SetAliasName(L"pinned");
    resources->AddFont(font);
    editor->SetFontAliasName(L"pinned");
    editor->SetTextColor(kInk);
    editor->SetBkColor(kWhite);
    editor->SetSelBkColor(kSelBack);
    editor->SetSelTextColor(kSelText);
    ::SetWindowPos(window.GetHWND(), nullptr, 0, 0, 420, 260, SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(window.GetHWND(), SW_SHOWNOACTIVATE);
    kivtest::PumpMessages();
    editor->SetRect(place);
  }
  // The window's own picture, painted by the system's paint message.
  bool Picture(CKivBitmap& picture) {
    if (!window.GetPaintManager()->Invalidate()) return false;
    ::UpdateWindow(window.GetHWND());
    return window.GetWindowBitmap(&picture, false);
  }

  CHorizPanelUI* root;
  kivtest::TestWindow window;
  CTextEditUI* editor;
  CResourceManager* resources = nullptr;
};

DWORD PixelOf(const void* bits, int width, int x, int y) {
  return static_cast<const DWORD*>(bits)[size_t(y) * size_t(width) + size_t(x)];
}

// Saves the pixels as a PNG file beside the test program, for a person to look at.
bool SavePicture(const void* bits, int width, int height, const wchar_t* name) {
  CKivBitmap copy;
  if (!copy.CreateMemBitmap(nullptr, UINT(width), UINT(height), true, 255) || !copy.GetBits()) return false;
  std::copy_n(static_cast<const DWORD*>(bits), size_t(width) * size_t(height),
              reinterpret_cast<DWORD*>(copy.GetBits()));
  wchar_t program[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::wstring path(program, length);
  path = path.substr(0, path.find_last_of(L'\\') + 1) + name;
  return copy.SaveToPngFile(path.c_str());
}

// Caret and anchor of the editor at (line, character), with x and y measured.
void Select(CTextEditUI& editor, int anchorLine, int anchorCharacter, int caretLine, int caretCharacter) {
  tagTEXTEDITCHARPOS anchor{}, caret{};
  editor.GetCharacterPosition(anchorCharacter, anchorLine, &anchor);
  editor.GetCharacterPosition(caretCharacter, caretLine, &caret);
  editor.SetSelStart(anchor);
  editor.SetSelEnd(caret);
}

// The three forms of the control bitmap, each as the control's pixels.
struct BitmapForm {
  const char* name;
  bool (*draw)(CTextEditUI& editor, std::vector<DWORD>& pixels);
};

bool CopyPixels(const void* bits, CTextEditUI& editor, std::vector<DWORD>& pixels) {
  if (!bits) return false;
  const DWORD* from = static_cast<const DWORD*>(bits);
  pixels.assign(from, from + size_t(editor.GetWidth()) * size_t(editor.GetHeight()));
  return true;
}

const BitmapForm kBitmapForms[] = {
    {"memory DC",
     [](CTextEditUI& editor, std::vector<DWORD>& pixels) {
       CMemDC dc;
       return dc.Create(nullptr, 1, 1) && editor.GetControlBitmap(&dc, false) &&
              CopyPixels(dc.GetBits(), editor, pixels);
     }},
    {"bitmap",
     [](CTextEditUI& editor, std::vector<DWORD>& pixels) {
       CKivBitmap bitmap;
       return editor.GetControlBitmap(&bitmap, false) && CopyPixels(bitmap.GetBits(), editor, pixels);
     }},
    {"HDC",
     [](CTextEditUI& editor, std::vector<DWORD>& pixels) {
       CMemDC dc;
       return dc.Create(nullptr, UINT(editor.GetWidth()), UINT(editor.GetHeight())) &&
              editor.GetControlBitmap(dc.GetHDC(), false) && CopyPixels(dc.GetBits(), editor, pixels);
     }},
};

TEST(TextEditPaint, AControlBitmapShowsTheEditorAsTheWindowDoes) {
  // A status image of stripes, so that one drawn at another place would show.
  kivtest::ScratchFolder folder;
  CKivBitmap stripes;
  ASSERT_TRUE(stripes.CreateMemBitmap(nullptr, 4, 1, true, 255));
  const DWORD stripe[] = {0xFFFFE0E0, 0xFFE0FFE0, 0xFFE0E0FF, 0xFFFFFFC0};
  std::copy_n(stripe, 4, reinterpret_cast<DWORD*>(stripes.GetBits()));
  ASSERT_TRUE(stripes.SaveToPngFile((folder / L"stripes.png").c_str()));

  const RECT place = {200, 150, 380, 230};
  EditorWindow w(place, kivtest::kNonAntialiased);
  w.resources->SetResourcePath(folder.Path().c_str());
  w.editor->SetNormalImage(L"stripes.png");
  w.editor->SetText(L"first line\r\nsecond");
  Select(*w.editor, 0, 2, 1, 3);
  CKivBitmap picture;
  ASSERT_TRUE(w.Picture(picture));
  ASSERT_EQ(picture.GetWidth(), 420);
  const int width = place.right - place.left;
  const int height = place.bottom - place.top;
  for (const BitmapForm& form : kBitmapForms) {
    std::vector<DWORD> pixels;
    ASSERT_TRUE(form.draw(*w.editor, pixels)) << form.name;
    std::wstring name =
        L"text-edit-control-bitmap-" + std::wstring(form.name, form.name + strlen(form.name)) + L".png";
    std::replace(name.begin(), name.end(), L' ', L'-');
    EXPECT_TRUE(SavePicture(pixels.data(), width, height, name.c_str()));
    int differ = 0, ink = 0, highlight = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const DWORD own = pixels[size_t(y) * size_t(width) + size_t(x)];
        const DWORD shown = PixelOf(picture.GetBits(), 420, place.left + x, place.top + y);
        if (own != shown && differ++ == 0)
          ADD_FAILURE() << form.name << ": first difference at " << x << "," << y << std::hex << ": " << own
                        << " in the bitmap, " << shown << " in the window";
        ink += own == kInk;
        highlight += own == kSelBack;
      }
    }
    EXPECT_EQ(differ, 0) << form.name;
    // The text and the selection are there, not just the background.
    EXPECT_GT(ink, 50) << form.name;
    EXPECT_GT(highlight, 50) << form.name;
  }
}

// Where the glyphs of the text end, drawn alone by GDI from x 0: the right edge of their ink.
int InkRight(CKivFont& font, const wchar_t* text, int length) {
  CMemDC dc;
  if (!dc.Create(nullptr, 400, 60) || !dc.GetBits()) return -1;
  dc.GetBitmap()->FillColor(kWhite, false);
  {
    CGdiSelection selection(dc.GetHDC(), font.GetHFONT(dc.GetHDC()));
    ::SetBkMode(dc.GetHDC(), TRANSPARENT);
    ::SetTextColor(dc.GetHDC(), 0);
    ::TextOutW(dc.GetHDC(), 10, 10, text, length);
    ::GdiFlush();
  }
  int right = -1;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 400; ++x)
      if ((PixelOf(dc.GetBits(), 400, x, y) & 0x00FFFFFF) != 0x00FFFFFF) right = std::max(right, x + 1 - 10);
  return right;
}

TEST(TextEditPaint, TheSelectionHighlightCoversTheSelectedGlyphs) {
  // Green text on blue marks the selection: no mix of the black text and the white background
  // has a red of 0, and every mix of the two selection colours has.
  constexpr DWORD kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
  auto selected = [](DWORD p) { return (p >> 16 & 0xFF) == 0 && (p >> 8 & 0xFF) + (p & 0xFF) >= 0xF0; };
  auto black = [](DWORD p) { return (p >> 16 & 0xFF) < 0x40 && (p >> 8 & 0xFF) < 0x40 && (p & 0xFF) < 0x40; };
  // The arm of Tahoma's 'f' reaches past its advance; the selection ends there, at the end of
  // the line or before more text.
  struct Case {
    const char* name;
    unsigned char quality;
    const wchar_t* text;
    int end;
  };
  const Case cases[] = {{"line end", kivtest::kNonAntialiased, L"Kiv Wg 123 fff", 14},
                        {"line end, grey edges", kivtest::kAntialiased, L"Kiv Wg 123 fff", 14},
                        {"before a word", kivtest::kNonAntialiased, L"off  the", 3},
                        {"before a word, grey edges", kivtest::kAntialiased, L"off  the", 3}};
  for (const Case& c : cases) {
    EditorWindow w({10, 10, 410, 90}, c.quality);
    w.editor->SetSelBkColor(kBlue);
    w.editor->SetSelTextColor(kGreen);
    w.editor->SetText(c.text);
    Select(*w.editor, 0, 0, 0, c.end);
    CKivBitmap picture;
    ASSERT_TRUE(w.Picture(picture)) << c.name;
    std::wstring name = L"text-edit-selection-" + std::wstring(c.name, c.name + strlen(c.name)) + L".png";
    std::replace(name.begin(), name.end(), L' ', L'-');
    std::replace(name.begin(), name.end(), L',', L'-');
    EXPECT_TRUE(SavePicture(picture.GetBits(), 420, 260, name.c_str()));

    const RECT view = w.editor->GetTextViewRect();
    const tagTEXTEDITLINE* line = w.editor->GetLine(0);
    const int inkRight = InkRight(*w.editor->GetFont(), c.text, c.end);
    const int advance = w.editor->GetCaretCharPos().x;
    ASSERT_GT(inkRight, advance) << c.name << ": the last selected glyph does not reach past its advance";
    // From the line's start to the ink's end every pixel of the text's rows is highlight or
    // selected ink.
    int outside = 0;
    for (int y = view.top + line->rcText.top; y < view.top + line->rcText.bottom; ++y) {
      for (int x = view.left; x < view.left + inkRight; ++x) {
        const DWORD p = PixelOf(picture.GetBits(), 420, x, y);
        if (!selected(p) && outside++ == 0)
          ADD_FAILURE() << c.name << ": " << std::hex << p << std::dec << " at " << x - view.left << ","
                        << y - view.top << ", outside the highlight";
      }
    }
    EXPECT_EQ(outside, 0) << c.name;
    // What follows the selection keeps its colours.
    int after = 0;
    for (int y = view.top + line->rcText.top; y < view.top + line->rcText.bottom; ++y)
      for (int x = view.left + inkRight; x < view.right; ++x)
        after += black(PixelOf(picture.GetBits(), 420, x, y));
    EXPECT_EQ(after > 0, c.end < int(wcslen(c.text))) << c.name;
  }
}

}  // namespace
