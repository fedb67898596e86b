// The text editor's pixels in a real window under Wine: drawn into a bitmap of its own, where it
// must look as it does in the window, and with a selection whose highlight covers its glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/ResourceTestSupport.h"
#include "kivlib/control/LinearPanelUI.h"
#include "kivlib/core/KivFont.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/edit/TextEditUI.h"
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

// A shown window holding one text editor, floated at the given client rectangle, in a pinned face
// so that the glyphs are Tahoma's whatever Wine would pick for the stock font.
struct EditorWindow {
  EditorWindow(RECT place, unsigned char quality, SIZE size = {420, 260}) : window(root = new CHorizPanelUI) {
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
    ::SetWindowPos(window.GetHWND(), nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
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

}  // namespace

namespace {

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

}  // namespace
