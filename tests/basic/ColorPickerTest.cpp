/*
 * Tests the colour picker control, the popup and the modal dialog it can open, and the arithmetic
 * that links points, hues and colours. The fixture makes a picker and, for most window tests,
 * builds the popup or dialog around it directly, laid out but not shown. Tests then type into
 * fields, send spectrum events or notify buttons by hand. Results are read from the window's view
 * colour, from the picker's own colour and index, and from the notifications recorded on the way.
 * Window handles collected during a test are destroyed before the base fixture is torn down.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "basic/ButtonTestSupport.h"
#include "control/ControlTestSupport.h"
#include "core/ResourceTestSupport.h"
#include "kivlib/basic/ColorPickerDialog.h"
#include "kivlib/basic/ColorPickerUI.h"
#include "kivlib/basic/ColorPickerWnd.h"
#include "kivlib/basic/LabelUI.h"
#include "kivlib/basic/SliderUI.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/edit/EditBoxUI.h"
#include "support/EventWait.h"

using namespace KivLib;
using kivtest::Heard;

namespace {

constexpr const wchar_t* kMiniLayout = L"system/colorpicker/pop_colorpicker_mini.kiv";
constexpr const wchar_t* kDialogLayout = L"system/colorpicker/dlg_colorpicker.kiv";

DWORD Opaque(DWORD rgb) { return 0xFF000000 | rgb; }

// A missing control or a null text both read as an empty string, so a wrong layout shows up as a
// failed comparison instead of a crash.
std::wstring Text(const CControlUI* control) {
  return control && control->GetText() ? control->GetText() : L"";
}

CControlUI* Named(CKivWnd* window, const wchar_t* name) {
  CControlUI* root = window ? window->GetPaintManager()->GetRootControl() : nullptr;
  return root ? root->GetControlByName(name) : nullptr;
}

// Ids are looked up by their decimal text, so 17 becomes "17". GetInterface returns an untyped
// pointer, so the cast must name the same class as the string passed to it.
CGroupButtonUI* ColorButton(CKivWnd* window, int id) {
  CControlUI* control = window->GetPaintManager()->FindControlFromIDHash(std::to_wstring(id).c_str());
  return control ? static_cast<CGroupButtonUI*>(control->GetInterface(L"GroupButton")) : nullptr;
}

// A user edit of a value field: its text and notification 614.
void Type(CControlUI* field, const wchar_t* text) {
  // A fatal assertion in a helper leaves only the helper. The calling test carries on, with the
  // failure recorded.
  ASSERT_NE(field, nullptr);
  auto* edit = static_cast<CEditBoxUI*>(field->GetInterface(L"EditBox"));
  ASSERT_NE(edit, nullptr);
  edit->UpdateText(text);
}

// Leaving a field: the paint manager's focus-change notification.
void Leave(CKivWnd* window, CControlUI* field) {
  window->GetPaintManager()->SendNotify(field, UINOTIFY_KILLFOCUS);
}

// Counts the top-level windows of this thread alone, so windows of other programs cannot disturb
// the result. The comparison with the class name is exact, including case.
int CountWindows(const wchar_t* className) {
  struct Search {
    const wchar_t* name;
    int count;
    static BOOL CALLBACK Count(HWND hwnd, LPARAM data) {
      auto* search = reinterpret_cast<Search*>(data);
      wchar_t name[64] = {};
      ::GetClassNameW(hwnd, name, 64);
      // The comparison adds 0 or 1, and returning TRUE keeps the enumeration going to the last
      // window.
      search->count += ::wcscmp(name, search->name) == 0;
      return TRUE;
    }
  };
  Search search = {className, 0};
  ::EnumThreadWindows(::GetCurrentThreadId(), Search::Count, reinterpret_cast<LPARAM>(&search));
  return search.count;
}

// Records every notification that reaches the control itself.
class RecordingPicker : public kivtest::Pinned<CColorPickerUI> {
 public:
  bool DoNotify(tagUINOTIFY& notify) override {
    // The entry is stored before the base class acts, so a notification raised during that
    // handling is listed after the one that caused it.
    heard.push_back({notify.code, notify.sender, notify.wParam, notify.lParam});
    return CColorPickerUI::DoNotify(notify);
  }
  std::vector<Heard> heard;
};

// A window with a colour picker and the shipped picker layouts under resources\ beside the test
// program. Picker windows made here are never shown, so no focus change can close them.
class ColorPicker : public kivtest::ControlWindowTest {
 protected:
  void SetUp() override {
    kivtest::ControlWindowTest::SetUp();
    Resources()->SetResourcePath(L"resources\\");
  }
  // Tests may already have destroyed some of these windows, hence the IsWindow check. The base
  // teardown comes last because popups and dialogs refer to a picker that lives in its window.
  void TearDown() override {
    for (HWND window : windows)
      if (::IsWindow(window)) ::DestroyWindow(window);
    kivtest::PumpMessages();
    kivtest::ControlWindowTest::TearDown();
  }

  // Attributes are applied in the order given and before Init, so Init already sees a colour or a
  // buddy name. The default rectangle is 120 by 24 with its centre at (70, 22), a point the paint
  // tests rely on.
  RecordingPicker* MakePicker(std::vector<std::pair<const wchar_t*, const wchar_t*>> attributes = {},
                              RECT rect = {10, 10, 130, 34}) {
    auto* picker = Child(new RecordingPicker);
    for (const auto& attribute : attributes) picker->SetAttribute(attribute.first, attribute.second);
    picker->Init();
    SIZE zoom = {};
    UINT style = 0;
    picker->SetRect(rect, zoom, style);
    return picker;
  }
  // Gives the root control the window's initial size by hand, since the window is not shown here.
  // Without this the spectrum and the buttons could not be relied on to have rectangles to aim at.
  // The handle is stored first, so TearDown also covers a window that fails the check.
  template <class W>
  W* LaidOut(W* window) {
    windows.push_back(window->GetHWND());
    EXPECT_TRUE(window->IsCreateOK());
    if (CControlUI* top = window->GetPaintManager()->GetRootControl()) {
      const SIZE size = window->GetInitSize();
      top->SetRect(RECT{0, 0, size.cx, size.cy});
    }
    return window;
  }
  CColorPickerWnd* MakePopup(CControlUI* owner, const wchar_t* layout = kMiniLayout) {
    auto* popup = new CColorPickerWnd(owner, nullptr, layout);
    popup->CreatePopupWindow();
    return LaidOut(popup);
  }
  // Returns null when the dialog cannot be created, so callers must assert on the result before
  // using it. No modal loop runs here, which lets a test drive the dialog step by step.
  CColorPickerDialog* MakeDialog(CControlUI* owner, const wchar_t* layout = kDialogLayout) {
    auto* dialog = new CColorPickerDialog(layout, nullptr, owner);
    if (!dialog->CreateKivDialog()) return nullptr;
    return LaidOut(dialog);
  }
  // A mouse event on the spectrum at a point of its own.
  template <class W>
  static void Spectrum(W* window, int type, int x, int y) {
    // The event goes straight to the spectrum without hit testing, so x and y may be negative or
    // beyond its size, as in a drag that leaves it. With the spectrum's left edge at 10, x = 100
    // becomes 110 in the window.
    CControlUI* spectrum = Named(window, L"colorspectrum");
    const RECT area = spectrum->GetRect();
    tagUIEVENT event = kivtest::MakeInput(type, POINT{area.left + x, area.top + y});
    event.sender = spectrum;
    spectrum->Event(event);
  }
  // The pointers lead into the picker's own record and hold only until the next notification is
  // added to it, as growth may move the entries.
  std::vector<const Heard*> Find(const RecordingPicker* picker, UINT code) {
    std::vector<const Heard*> found;
    for (const Heard& h : picker->heard)
      if (h.code == code) found.push_back(&h);
    return found;
  }

  // Handles for TearDown to destroy. LaidOut adds its own; a test that opens a popup through a
  // click has to add it itself.
  std::vector<HWND> windows;
};

}  // namespace

// ---- the colour model ----

TEST(ColorPickerMath, TheSpectrumRunsFromFullSaturationToGrey) {
  // Hue 0 with lightness 120 and saturation 240 is pure red, so the top left pixel must be
  // 0xFFFF0000.
  EXPECT_EQ(GetColorSpectrumPixel(0, 0, 120), Opaque(CKivBitmap::HLSToRGB(0, 120, 240)));
  for (int x = 0; x < UICOLORSPECTRUM_SIZE; ++x) {
    const DWORD pixel = GetColorSpectrumPixel(x, UICOLORSPECTRUM_SIZE - 1, 120);
    EXPECT_EQ(pixel >> 24, 0xFFu);
    // Grey means equal channels. The shifts by 16, 8 and 0 select red, green and blue, and the
    // stream names the column that fails.
    EXPECT_TRUE(BYTE(pixel >> 16) == BYTE(pixel >> 8) && BYTE(pixel >> 8) == BYTE(pixel)) << x;
  }
}

TEST(ColorPickerMath, PointsAndColoursRoundTripWithinTheTruncations) {
  int hue = 0, saturation = 0;
  GetColorHueSatFromPoint(95, 0, hue, saturation);
  EXPECT_EQ(hue, 119);
  EXPECT_EQ(saturation, 240);
  // Colour to point and back loses at most two hue steps downwards and one saturation step
  // upwards.
  for (DWORD color : {0xFF000000u, 0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF336699u,
                      0xFFC08040u, 0xFF7F7F7Fu, 0xFFFF00FFu, 0xFF102030u}) {
    BYTE h = 0, l = 0, s = 0;
    CKivBitmap::RGBToHLS(color, &h, &l, &s);
    const POINT point = GetColorPointFromHueSat(h, s);
    GetColorHueSatFromPoint(point.x, point.y, hue, saturation);
    // The BYTE is promoted to int before the subtraction, so hue 0 gives a lower bound of -2 and
    // not a wrapped 254. For a hue of 80 the accepted range is 78 to 80.
    EXPECT_GE(hue, h - 2) << std::hex << color;
    EXPECT_LE(hue, int(h)) << std::hex << color;
    EXPECT_GE(saturation, int(s)) << std::hex << color;
    EXPECT_LE(saturation, s + 1) << std::hex << color;
  }
}

TEST(ColorPickerMath, TheLumBarRunsFromNearlyWhiteToBlack) {
  // The three values match (height - 1 - row) * 240 / height cut to a whole number: 189 * 240 /
  // 190 gives 238, the last row gives 0, and 299 * 240 / 300 gives 239. The top is therefore never
  // fully white at 240.
  EXPECT_EQ(GetColorLumBarLightness(0, 190), 238);
  EXPECT_EQ(GetColorLumBarLightness(189, 190), 0);
  EXPECT_EQ(GetColorLumBarLightness(0, 300), 239);
}

// ---- the control ----

TEST_F(ColorPicker, IsAGroupButtonMadeByNameWithItsOwnClass) {
  auto* picker = MakePicker();
  EXPECT_TRUE(picker->IsClassID(56));
  // Ids name the exact class: 9 is the id of a plain group button and does not match, although
  // GroupButton appears in the chain of class names below.
  EXPECT_FALSE(picker->IsClassID(9));
  EXPECT_EQ(picker->GetClassID(), 56u);
  const wchar_t* expected[] = {L"ColorPicker", L"GroupButton", L"Button", L"Label", L"Control", nullptr};
  // Level 5 lies past the last base class and must give null, which EXPECT_STREQ compares without
  // reading it.
  for (int level = 0; level < 6; ++level) EXPECT_STREQ(picker->GetClass(level), expected[level]) << level;
  EXPECT_EQ(picker->GetInterface(L"ColorPicker"), static_cast<void*>(picker));
  // The lower-case name gets the same answer as a name that does not exist, so the lookup depends
  // on case.
  EXPECT_EQ(picker->GetInterface(L"colorpicker"), picker->GetInterface(L"ColorPickerX"));
  EXPECT_EQ(picker->GetPopupWindowType(), 1);
  EXPECT_EQ(picker->GetPopupWindowAlign(), 9u);
  // The setters for these two icons have no effect on a picker, and the getters stay null after
  // them.
  picker->SetSelNormalIcon(L"icon.png");
  picker->SetSelDisabledIcon(L"icon.png");
  EXPECT_EQ(picker->GetSelNormalIcon(), nullptr);
  EXPECT_EQ(picker->GetSelDisabledIcon(), nullptr);

  CControlUI* made = Resources()->CreateControlUI(L"ColorPicker");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetClassID(), 56u);
  // This control was never added to a parent, so the test has to release it itself.
  EXPECT_TRUE(made->ReleaseControlUI());
}

TEST_F(ColorPicker, TheColourShowsAsTextAndAsASwatch) {
  auto* picker = MakePicker({{L"color", L"#FF102030"}});
  EXPECT_EQ(Text(picker), L"#FF102030");
  EXPECT_EQ(picker->GetCurSelColor(), 0xFF102030u);
  // A colour set as an attribute belongs to no numbered button, so the index is -1.
  EXPECT_EQ(picker->GetColorIndex(), -1);

  // The value text is switched off so that no glyph can cover the centre pixel read below.
  auto* swatch = MakePicker({{L"color", L"#FF102030"}, {L"viewcolor", L"true"}, {L"viewvalue", L"false"}});
  kivtest::TextSurface surface(140, 40);
  swatch->Paint(&surface, RECT{0, 0, 140, 40}, true, nullptr);
  EXPECT_EQ(surface.At(70, 22), 0xFF102030u);
}

TEST_F(ColorPicker, NoColourDrawsOnlyTheOutline) {
  auto* picker =
      MakePicker({{L"viewcolor", L"true"}, {L"viewvalue", L"false"}, {L"bordercolor", L"#FFFF0000"}});
  kivtest::TextSurface surface(140, 40);
  picker->Paint(&surface, RECT{0, 0, 140, 40}, true, nullptr);
  // The picker spans 10 to 130 across and 10 to 34 down, with right and bottom exclusive, so
  // column 129 is its last one. The centre keeps the 0 of an unpainted surface.
  EXPECT_EQ(surface.At(10, 22), 0xFFFF0000u);
  EXPECT_EQ(surface.At(129, 22), 0xFFFF0000u);
  EXPECT_EQ(surface.At(70, 10), 0xFFFF0000u);
  EXPECT_EQ(surface.At(70, 22), 0u);
}

TEST_F(ColorPicker, TextOverTheSwatchTakesTheContrastColour) {
  struct Case {
    DWORD color;
    DWORD contrast;
  };
  // Each channel is inverted, but one near the middle becomes FF, since its inverse would hardly
  // stand out. In the first row 20 turns into DF and FF into 00, while 80 becomes FF. The other
  // rows mark the limits: 70, 8F and 90 give FF, whereas 6F gives 90 and 91 gives 6E. The result
  // is opaque even for a colour with alpha 80.
  const Case cases[] = {{0xFF2080FF, 0xFFDFFF00}, {0x80708F90, 0xFFFFFFFF}, {0xFF6F9100, 0xFF906EFF}};
  for (const Case& c : cases)
    EXPECT_EQ(GetColorPickerContrastColor(c.color), c.contrast) << std::hex << c.color;

  auto* picker = MakePicker({{L"color", L"#FF2080FF"}, {L"viewcolor", L"true"}}, RECT{0, 0, 140, 30});
  kivtest::TextSurface surface(140, 30);
  picker->Paint(&surface, RECT{0, 0, 140, 30}, true, nullptr);
  int text = 0;
  // The alpha text path may round each channel by one.
  auto close = [](DWORD a, DWORD b) {
    // Compares all four bytes, alpha included. The casts to int let the difference go negative
    // before abs takes it.
    for (int shift = 0; shift < 32; shift += 8)
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 1) return false;
    return true;
  };
  for (DWORD pixel : surface.Pixels()) text += close(pixel, 0xFFDFFF00);
  EXPECT_GT(text, 20);
}

// ---- opening ----

namespace {

// Runs inside the modal dialog's loop: checks what is open, tries a second click and cancels.
struct ModalProbe {
  RecordingPicker* picker;
  int dialogs;
  int dialogsAfterSecondClick;
  DWORD shown;
  bool firstSelected;
  // A timer procedure receives no user data, so the probe is passed through this one shared
  // pointer. It must be set before the timer can fire and cleared before the probe goes out of
  // scope.
  static ModalProbe*& Current() {
    static ModalProbe* current = nullptr;
    return current;
  }
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    // The timer was stopped above, so these checks run once even though the modal loop goes on
    // dispatching messages.
    ModalProbe* probe = Current();
    auto* dialog = dynamic_cast<CColorPickerDialog*>(probe->picker->GetPopupWindow());
    probe->dialogs = CountWindows(L"ColorPickerDialog");
    if (!dialog) return;
    probe->shown = dialog->GetViewColor();
    CGroupButtonUI* first = ColorButton(dialog, 1);
    probe->firstSelected = first && first->IsSelected();
    // The press is sent straight to the picker while its dialog is open. It must not open another,
    // so the count taken afterwards should still be 1.
    tagUIEVENT press = kivtest::MakeInput(UIEVENT_BUTTONDOWN, POINT{20, 20});
    press.sender = probe->picker;
    probe->picker->Event(press);
    probe->dialogsAfterSecondClick = CountWindows(L"ColorPickerDialog");
    // Cancelling comes last because it ends the modal loop, after which the dialog must not be
    // touched. It is also what lets the Send call in the test return.
    Named(dialog, L"btn_cancel")->Notify(UINOTIFY_CLICK);
  }
};

}  // namespace

TEST_F(ColorPicker, TheDefaultTypeOpensOneModalDialogThatDeletesItself) {
  auto* picker = MakePicker();
  // The counts start at -1, so a timer that never ran cannot be mistaken for a real count.
  ModalProbe probe = {picker, -1, -1, 0, false};
  ModalProbe::Current() = &probe;
  ::SetTimer(nullptr, 0, 50, ModalProbe::OnTimer);
  // This call blocks while the dialog is open; everything in ModalProbe::OnTimer happens inside
  // it.
  Send(picker, UIEVENT_BUTTONDOWN, POINT{20, 20}, 0, UIKEY_LBUTTON);
  ModalProbe::Current() = nullptr;
  EXPECT_EQ(probe.dialogs, 1);
  EXPECT_EQ(probe.dialogsAfterSecondClick, 1);
  // Without a colour and an index, the button with id 1 (black) is selected.
  EXPECT_TRUE(probe.firstSelected);
  EXPECT_EQ(probe.shown, 0xFF000000u);
  EXPECT_EQ(picker->GetPopupWindow(), nullptr);
  // Any closing work still in the message queue is run before the windows are counted. The colour
  // stays 0 because the dialog was cancelled.
  kivtest::PumpMessages();
  EXPECT_EQ(CountWindows(L"ColorPickerDialog"), 0);
  EXPECT_EQ(picker->GetCurSelColor(), 0u);
}

TEST_F(ColorPicker, TypeThreeOpensTheMiniPopup) {
  auto* picker = MakePicker({{L"popupwindowtype", L"3"}, {L"color", L"#FF336699"}});
  // Unlike the default type, type 3 has no modal loop, so the call returns with the popup open and
  // the test can look at it directly.
  Send(picker, UIEVENT_BUTTONDOWN, POINT{20, 20}, 0, UIKEY_LBUTTON);
  auto* popup = dynamic_cast<CColorPickerWnd*>(picker->GetPopupWindow());
  ASSERT_NE(popup, nullptr);
  windows.push_back(popup->GetHWND());
  EXPECT_STREQ(popup->GetWindowClass(), L"ColorPickerWnd");
  EXPECT_EQ(CountWindows(L"ColorPickerWnd"), 1);
  // A colour without an index goes into the first empty custom slot.
  CGroupButtonUI* slot = ColorButton(popup, 17);
  ASSERT_NE(slot, nullptr);
  EXPECT_TRUE(slot->IsSelected());
  EXPECT_EQ(slot->GetBkColor(), 0xFF336699u);
  EXPECT_EQ(popup->GetViewColor(), 0xFF336699u);
  EXPECT_EQ(Text(Named(popup, L"colorvalue")), L"#FF336699");
  // While a popup is open, asking for another is refused with false.
  EXPECT_FALSE(picker->CreatePopupWindow());
}

TEST_F(ColorPicker, AMissingLayoutLeavesTheControlUnchanged) {
  for (const wchar_t* type : {L"1", L"3"}) {
    auto* picker = MakePicker(
        {{L"popupwindowtype", type}, {L"popupwindowxmlfile", L"missing.kiv"}, {L"color", L"#FF102030"}});
    kivtest::ExpectMessageBoxes boxes;
    Send(picker, UIEVENT_BUTTONDOWN, POINT{20, 20}, 0, UIKEY_LBUTTON);
    kivtest::PumpMessages();
    // A message box about the missing layout is allowed but not required; more than one is a
    // failure.
    EXPECT_LE(boxes.Boxes().size(), 1u) << type;
    EXPECT_EQ(picker->GetPopupWindow(), nullptr) << type;
    EXPECT_EQ(picker->GetCurSelColor(), 0xFF102030u) << type;
    EXPECT_EQ(Text(picker), L"#FF102030") << type;
    EXPECT_EQ(CountWindows(L"ColorPickerDialog") + CountWindows(L"ColorPickerWnd"), 0) << type;
  }
}

// The mini popup's layout has a root the parser refuses, so the library's box opens while the popup
// is made; the window hosting the picker is destroyed under the box, which ends the popup inside
// its own creation. The picker must not use the popup afterwards. Opened by the user's click.
TEST_F(ColorPicker, ThePopupMayEndWhileABoxFromItsLayoutIsOpen) {
  kivtest::ScratchFolder folder;
  const std::wstring layout = WrongRootLayout(folder);
  // The click is given as a point in the window, so the root needs an area that holds (20, 20),
  // which lies inside the picker's default rectangle.
  root->SetRect(RECT{0, 0, 200, 100});
  auto* picker = MakePicker({{L"popupwindowtype", L"3"}, {L"popupwindowxmlfile", layout.c_str()}});
  EXPECT_EQ(ClickWhileBoxesDestroyTheWindow(POINT{20, 20}), 1);
  kivtest::PumpMessages();
  EXPECT_FALSE(window.IsWindow());
  EXPECT_EQ(picker->GetPopupWindow(), nullptr);
  EXPECT_EQ(CountWindows(L"ColorPickerWnd"), 0);
}

// ---- value fields ----

TEST_F(ColorPicker, TypedValuesAreClampedAndMirroredIntoTheTwinAndTheView) {
  struct Case {
    const wchar_t* field;
    const wchar_t* typed;
    const wchar_t* shown;
    const wchar_t* twin;
    const wchar_t* twinShown;
  };
  // The rows build on each other, so their order matters. Starting at 0xFF808000, red 300 is cut
  // to 255 and green F is 15, which gives 0xFFFF0F00; blue -7 becomes 0 and changes nothing. Hue
  // 250 is cut to 239, and text that is no hex number counts as 0. A decimal edit fills its hex
  // twin with two digits, but the hex field being typed in stays "F".
  const Case cases[] = {
      {L"sel_red", L"300", L"255", L"sel_red_hex", L"FF"},
      {L"sel_green_hex", L"f", L"F", L"sel_green", L"15"},
      {L"sel_blue", L"-7", L"0", L"sel_blue_hex", L"00"},
      {L"sel_hue", L"250", L"239", L"sel_hue_hex", L"EF"},
      {L"sel_lum_hex", L"zz", L"0", L"sel_lum", L"0"},
  };
  CColorPickerWnd* popup = MakePopup(MakePicker());
  popup->SetInitColor(4, 0);
  ASSERT_EQ(popup->GetViewColor(), 0xFF808000u);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.field, c.field + ::wcslen(c.field)));
    Type(Named(popup, c.field), c.typed);
    EXPECT_EQ(Text(Named(popup, c.field)), c.shown);
    EXPECT_EQ(Text(Named(popup, c.twin)), c.twinShown);
    // The text field must agree with the view after every edit, whichever field was used.
    EXPECT_EQ(Text(Named(popup, L"colorvalue")), CKivString::GetColorString(popup->GetViewColor()).GetData());
  }
  // The RGB edits give 0xFFFF0F00; the hue edit keeps its saturation and lightness, and the lum
  // edit then makes it black.
  EXPECT_EQ(popup->GetViewColor(), 0xFF000000u);
}

TEST_F(ColorPicker, RGBEditsUpdateTheViewAndTheHLSFields) {
  CColorPickerWnd* popup = MakePopup(MakePicker());
  // Button 1 is black, so setting red to 255 gives pure red: hue 0, saturation 240 and lightness
  // 120, which is 78 in hex.
  popup->SetInitColor(1, 0);
  Type(Named(popup, L"sel_red"), L"255");
  EXPECT_EQ(popup->GetViewColor(), 0xFFFF0000u);
  EXPECT_EQ(Text(Named(popup, L"sel_hue")), L"0");
  EXPECT_EQ(Text(Named(popup, L"sel_sat")), L"240");
  EXPECT_EQ(Text(Named(popup, L"sel_lum")), L"120");
  EXPECT_EQ(Text(Named(popup, L"sel_lum_hex")), L"78");
  EXPECT_EQ(Named(popup, L"selectedcolor")->GetBkColor(), 0xFFFF0000u);
}

TEST_F(ColorPicker, LeavingAHexFieldRewritesItWithTwoDigits) {
  CColorPickerWnd* popup = MakePopup(MakePicker());
  CControlUI* field = Named(popup, L"sel_green_hex");
  // Typing leaves a single "F", since padding in mid-edit would disturb the user. The zero is
  // added only when the field loses focus.
  Type(field, L"f");
  Leave(popup, field);
  EXPECT_EQ(Text(field), L"0F");
  // A decimal field keeps what the edit made of it.
  CControlUI* decimal = Named(popup, L"sel_green");
  Leave(popup, decimal);
  EXPECT_EQ(Text(decimal), L"15");
}

// ---- colour buttons and accepting ----

TEST_F(ColorPicker, ReleasingOnAFixedColourAcceptsItButNotOnAnEmptySlot) {
  auto* picker = MakePicker();
  CColorPickerWnd* popup = MakePopup(picker);
  // No button press is sent first, so the focus is set by hand. The release then goes through the
  // window procedure at the middle of the button.
  auto release = [popup](CControlUI* button) {
    popup->GetPaintManager()->SetFocus(button, false);
    const RECT area = button->GetRect();
    const LPARAM at = MAKELPARAM((area.left + area.right) / 2, (area.top + area.bottom) / 2);
    popup->SendMessageW(WM_LBUTTONUP, 0, at);
  };
  // Id 20 is one of the custom slots 17 to 24, which have no colour yet. Releasing there must
  // leave the popup attached to its picker and ask for no close.
  CGroupButtonUI* empty = ColorButton(popup, 20);
  empty->Selected(true);
  release(empty);
  EXPECT_EQ(popup->GetOwnerControl(), picker);
  EXPECT_EQ(kivtest::TakeCloseMessages(popup->GetHWND()), std::vector<WPARAM>{});

  CGroupButtonUI* red = ColorButton(popup, 11);
  red->Selected(true);
  release(red);
  EXPECT_EQ(picker->GetCurSelColor(), 0xFFFF0000u);
  EXPECT_EQ(picker->GetColorIndex(), 11);
  EXPECT_EQ(Text(picker), L"#FFFF0000");
  // Accepting cuts the link to the picker at once, while the window itself is closed by a message.
  // The popup can therefore still be queried here, and that message is then taken from the queue.
  EXPECT_EQ(popup->GetOwnerControl(), nullptr);
  EXPECT_EQ(kivtest::TakeCloseMessages(popup->GetHWND()), std::vector<WPARAM>{UICLOSE_SELF});
}

TEST_F(ColorPicker, AddingACustomColourSkipsEmptyAndOpaqueBlack) {
  CColorPickerWnd* popup = MakePopup(MakePicker());
  CControlUI* view = Named(popup, L"selectedcolor");
  for (DWORD color : {0u, 0xFF000000u}) {
    view->SetBkColor(color);
    // The call reports success even though nothing is stored; what counts is that all eight slots
    // stay empty.
    EXPECT_TRUE(popup->OnAddCustomColor());
    for (int id = 17; id <= 24; ++id) EXPECT_EQ(ColorButton(popup, id)->GetBkColor(), 0u) << id;
  }
  view->SetBkColor(0x80336699);
  Named(popup, L"addcustomcolor")->Notify(UINOTIFY_CLICK);
  EXPECT_EQ(ColorButton(popup, 17)->GetBkColor(), 0x80336699u);
  EXPECT_TRUE(ColorButton(popup, 17)->IsSelected());
  // Alpha 0x80 appears as 128 in the decimal field and as 80 in the hex field.
  EXPECT_EQ(Text(Named(popup, L"coloralpha")), L"128");
  EXPECT_EQ(Text(Named(popup, L"coloralpha_hex")), L"80");
}

TEST_F(ColorPicker, OnlyAColourButtonWithAnIdReportsTheChangeAndFeedsTheBuddy) {
  auto* buddy = Place(new CLabelUI, RECT{10, 40, 110, 60});
  buddy->SetName(L"colorbuddy");
  auto* picker = MakePicker({{L"buddycontrol", L"colorbuddy"}, {L"buddyattribute", L"text"}});
  // The buddy gets the picker's value during setup already, and no colour is written as eight
  // zeros.
  ASSERT_EQ(Text(buddy), L"#00000000");

  CColorPickerWnd* popup = MakePopup(picker);
  CGroupButtonUI* noId = ColorButton(popup, 3);
  // The pointer was fetched before the id is cleared, because the lookup needs the id. The button
  // keeps its colour, so the picker takes 0xFF800000 but has no index to report.
  noId->SetID(nullptr);
  noId->Selected(true);
  notifier.heard.clear();
  EXPECT_TRUE(popup->OnColorSelOK());
  EXPECT_EQ(picker->GetCurSelColor(), 0xFF800000u);
  EXPECT_EQ(picker->GetColorIndex(), -1);
  EXPECT_TRUE(notifier.Between(612, 612).empty());
  EXPECT_EQ(Text(buddy), L"#00000000");

  // The first popup gave up its picker when it accepted, so a second one is needed. Button 5 still
  // has its id, and now the index, the notification and the buddy's text all follow.
  CColorPickerWnd* second = MakePopup(picker);
  ColorButton(second, 5)->Selected(true);
  EXPECT_TRUE(second->OnColorSelOK());
  const auto changed = Find(picker, UINOTIFY_VALUECHANGED);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0]->wParam, WPARAM(0xFF008000u));
  EXPECT_EQ(changed[0]->lParam, 5);
  EXPECT_EQ(notifier.Between(612, 612).size(), 1u);
  EXPECT_EQ(Text(buddy), L"#FF008000");
}

TEST_F(ColorPicker, AGroupedPickerAnswersItsOwnSelection) {
  auto* buddy = Place(new CLabelUI, RECT{10, 40, 110, 60});
  buddy->SetName(L"colorbuddy");
  auto* group = Child(new CPanelUI);
  group->EnableButtonGroup(true);
  // MakePicker would add the picker to the root and call Init on it, but here it must sit in the
  // group first. The group's own Init runs after all attributes are set.
  auto* picker = new RecordingPicker;
  group->Add(picker);
  for (auto attribute :
       std::vector<std::pair<const wchar_t*, const wchar_t*>>{{L"grouped", L"true"},
                                                              {L"color", L"#FF336699"},
                                                              {L"buddycontrol", L"colorbuddy"},
                                                              {L"buddyattribute", L"text"}})
    picker->SetAttribute(attribute.first, attribute.second);
  group->Init();
  // Setup may already have filled the buddy, so it is emptied to prove that the click writes the
  // colour.
  buddy->SetText(L"");
  Click(picker);
  EXPECT_TRUE(picker->IsSelected());
  // In a group a click selects the picker and opens no window. It reports the colour it already
  // holds, with index -1 because no numbered button supplied it.
  EXPECT_EQ(picker->GetPopupWindow(), nullptr);
  const auto changed = Find(picker, UINOTIFY_VALUECHANGED);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0]->wParam, WPARAM(0xFF336699u));
  EXPECT_EQ(changed[0]->lParam, -1);
  EXPECT_EQ(Text(buddy), L"#FF336699");
}

// ---- the spectrum ----

TEST_F(ColorPicker, DraggingOnTheSpectrumPicksAndReleasingDiffersByWindow) {
  auto* picker = MakePicker();
  CColorPickerWnd* popup = MakePopup(picker);
  CColorPickerDialog* dialog = MakeDialog(picker);
  ASSERT_NE(dialog, nullptr);
  // The expected colour takes the same path as the windows: the point gives hue and saturation,
  // and the lightness is added. Both windows work at lightness 120 in this test.
  auto colorAt = [](int x, int y, int lightness) {
    int hue = 0, saturation = 0;
    GetColorHueSatFromPoint(x, y, hue, saturation);
    return Opaque(CKivBitmap::HLSToRGB(WORD(hue), WORD(lightness), WORD(saturation)));
  };
  Spectrum(popup, UIEVENT_BUTTONDOWN, 10, 20);
  EXPECT_TRUE(popup->IsSpectrumDragging());
  Spectrum(popup, UIEVENT_MOUSEMOVE, 100, 50);
  EXPECT_EQ(popup->GetViewColor(), colorAt(100, 50, 120));
  // The popup counts the release as a last pick and moves on to (150, 150). The dialog below gets
  // the same three events but keeps the colour of the last move, (100, 50).
  Spectrum(popup, UIEVENT_BUTTONUP, 150, 150);
  EXPECT_FALSE(popup->IsSpectrumDragging());
  EXPECT_EQ(popup->GetViewColor(), colorAt(150, 150, 120));

  Spectrum(dialog, UIEVENT_BUTTONDOWN, 10, 20);
  Spectrum(dialog, UIEVENT_MOUSEMOVE, 100, 50);
  Spectrum(dialog, UIEVENT_BUTTONUP, 150, 150);
  EXPECT_EQ(dialog->GetViewColor(), colorAt(100, 50, 120));
  EXPECT_EQ(Text(Named(dialog, L"colorvalue")), CKivString::GetColorString(colorAt(100, 50, 120)).GetData());
  // The selector is centred on the point.
  const RECT spectrum = Named(dialog, L"colorspectrum")->GetRect();
  const RECT selector = Named(dialog, L"colorselector")->GetRect();
  // The selector is 14 wide, so for a point at 100 it runs from 93 to 107 inside the spectrum.
  EXPECT_EQ((selector.left + selector.right) / 2 - spectrum.left, 100);
  EXPECT_EQ((selector.top + selector.bottom) / 2 - spectrum.top, 50);
  EXPECT_EQ(selector.right - selector.left, 14);
  // Moves are counted only while dragging.
  Spectrum(dialog, UIEVENT_MOUSEMOVE, 20, 20);
  EXPECT_EQ(dialog->GetViewColor(), colorAt(100, 50, 120));
}

TEST_F(ColorPicker, ADragPastTheSpectrumStaysOnItsScale) {
  CColorPickerDialog* dialog = MakeDialog(MakePicker());
  ASSERT_NE(dialog, nullptr);
  Spectrum(dialog, UIEVENT_BUTTONDOWN, 10, 20);
  Spectrum(dialog, UIEVENT_MOUSEMOVE, 400, 260);
  // The point is held at the size itself, one past the last pixel, which gives the ends of the
  // scales: hue 239 and saturation 0. Negative positions are held at 0, giving hue 0 and
  // saturation 240.
  EXPECT_EQ(dialog->GetCurPoint().x, UICOLORSPECTRUM_SIZE);
  EXPECT_EQ(dialog->GetCurPoint().y, UICOLORSPECTRUM_SIZE);
  EXPECT_EQ(Text(Named(dialog, L"sel_hue")), L"239");
  EXPECT_EQ(Text(Named(dialog, L"sel_sat")), L"0");
  Spectrum(dialog, UIEVENT_MOUSEMOVE, -30, -5);
  EXPECT_EQ(Text(Named(dialog, L"sel_hue")), L"0");
  EXPECT_EQ(Text(Named(dialog, L"sel_sat")), L"240");
  Spectrum(dialog, UIEVENT_BUTTONUP, 0, 0);
}

TEST_F(ColorPicker, ADragHoldsTheCursorOverTheSpectrum) {
  CColorPickerWnd* popup = MakePopup(MakePicker());
  const HWND hwnd = popup->GetHWND();
  ::SetWindowPos(hwnd, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  const RECT area = Named(popup, L"colorspectrum")->GetRect();
  // Right and bottom are exclusive, so the last pixel that belongs to the spectrum is one less in
  // each direction.
  POINT corner = {area.right - 1, area.bottom - 1};
  ::ClientToScreen(hwnd, &corner);
  // Moves the real cursor, hands the window the matching mouse message itself, and reads where the
  // cursor is once that message has been handled. A window that holds the cursor will have moved
  // it back by then.
  auto moveTo = [&](POINT screen) {
    ::SetCursorPos(screen.x, screen.y);
    POINT client = screen;
    ::ScreenToClient(hwnd, &client);
    popup->SendMessageW(WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
    POINT cursor = {};
    ::GetCursorPos(&cursor);
    return cursor;
  };
  const POINT outside = {corner.x + 200, corner.y + 150};
  // Without a drag the cursor must stay where it was put. The second move is the same but made
  // during a drag, and it has to end on the spectrum's corner.
  POINT cursor = moveTo(outside);
  EXPECT_EQ(cursor.x, outside.x);
  EXPECT_EQ(cursor.y, outside.y);

  Spectrum(popup, UIEVENT_BUTTONDOWN, 10, 10);
  cursor = moveTo(outside);
  EXPECT_EQ(cursor.x, corner.x);
  EXPECT_EQ(cursor.y, corner.y);
  // Ends the drag, so the cursor is no longer held when the test finishes.
  Spectrum(popup, UIEVENT_BUTTONUP, 10, 10);
}

// ---- the dialog ----

TEST_F(ColorPicker, TheDialogReturnsTheColourItShowsWithTheSelectedButtonsId) {
  auto* picker = MakePicker();
  CColorPickerDialog* dialog = MakeDialog(picker);
  ASSERT_NE(dialog, nullptr);
  dialog->SetInitColor(3, 0);
  ASSERT_EQ(dialog->GetViewColor(), 0xFF800000u);
  // Button 3 gives 0xFF800000, blue 64 is 0x40, and the slider sets alpha to 0x80, which together
  // make 0x80800040.
  Type(Named(dialog, L"sel_blue"), L"64");
  CSliderUI* alpha = static_cast<CSliderUI*>(Named(dialog, L"alphaslider")->GetInterface(L"Slider"));
  alpha->SetCurValue(0x80);
  // The value is set on the slider first and the change is then announced by hand, as a user's
  // drag would do.
  alpha->Notify(UINOTIFY_VALUECHANGED, 0x80, 0);
  ASSERT_EQ(dialog->GetViewColor(), 0x80800040u);
  Named(dialog, L"btn_ok")->Notify(UINOTIFY_CLICK);
  EXPECT_EQ(picker->GetCurSelColor(), 0x80800040u);
  // The index stays that of the selected button, even though the edited colour no longer equals
  // the button's own.
  EXPECT_EQ(picker->GetColorIndex(), 3);
  const auto changed = Find(picker, UINOTIFY_VALUECHANGED);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0]->lParam, 3);
  EXPECT_EQ(kivtest::TakeCloseMessages(dialog->GetHWND()), std::vector<WPARAM>{UICLOSE_SELF});
}

TEST_F(ColorPicker, SelectingTheCustomPartShowsTheSelectedButtonsColour) {
  CColorPickerDialog* dialog = MakeDialog(MakePicker());
  ASSERT_NE(dialog, nullptr);
  dialog->SetInitColor(11, 0);
  Type(Named(dialog, L"sel_blue"), L"255");
  ASSERT_EQ(dialog->GetViewColor(), 0xFFFF00FFu);
  // Button 11 is still selected and holds pure red, so opening the custom part discards the typed
  // blue and sets the field back to 0.
  static_cast<CGroupButtonUI*>(Named(dialog, L"expand_customcolor")->GetInterface(L"GroupButton"))
      ->Selected(true);
  EXPECT_EQ(dialog->GetViewColor(), 0xFFFF0000u);
  EXPECT_EQ(Text(Named(dialog, L"sel_blue")), L"0");
}

TEST_F(ColorPicker, HoldingThePickButtonPicksTheScreenColourUnderTheCursor) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hbrBackground = ::CreateSolidBrush(RGB(0x33, 0x66, 0x99));
  wc.lpszClassName = L"ColorPickerTestFill";
  ::RegisterClassW(&wc);
  // The window is topmost and covers 900 to 960 across and 700 to 760 down, so the test point
  // (920, 720) lies well inside it.
  HWND fill =
      ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 900,
                        700, 60, 60, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(fill, nullptr);
  ::UpdateWindow(fill);
  // The picker reads the screen, so the window's colour must be on it first: the display shows a
  // new window some time after it is painted, so the screen is read until it does.
  const COLORREF shown = RGB(0x33, 0x66, 0x99);
  auto onScreen = [shown] {
    HDC screen = ::GetDC(nullptr);
    const COLORREF at = ::GetPixel(screen, 920, 720);
    ::ReleaseDC(nullptr, screen);
    return at == shown;
  };
  bool reached = false;
  // The condition stores each reading in reached and stops at the first match or when the time is
  // up. Unsigned subtraction keeps the elapsed time right even if the tick count wraps.
  for (const DWORD start = ::GetTickCount();
       !(reached = onScreen()) && ::GetTickCount() - start < kivtest::kEventWaitMs;) {
    kivtest::PumpMessages();
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  ASSERT_TRUE(reached) << "the window never reached the screen";
  ::SetCursorPos(920, 720);

  CColorPickerDialog* dialog = MakeDialog(MakePicker());
  ASSERT_NE(dialog, nullptr);
  CControlUI* button = Named(dialog, L"BTN_COLOR_PICKER");
  ASSERT_NE(button, nullptr);
  // A move without the button held picks nothing.
  button->Notify(UINOTIFY_MOUSEMOVE);
  EXPECT_FALSE(dialog->IsPickingScreenColor());
  // The captured state stands in for a mouse button held down on the control; the same move
  // notification now starts picking.
  button->SetStatus(UISTATE_CAPTURED, 0);
  button->Notify(UINOTIFY_MOUSEMOVE);
  EXPECT_TRUE(dialog->IsPickingScreenColor());
  // The screen colour has its red in the lowest byte, while the view colour has it above green and
  // blue, so the channels must be swapped on the way. Green 0x66 is the 102 in the field.
  EXPECT_EQ(dialog->GetViewColor(), 0xFF336699u);
  EXPECT_EQ(Text(Named(dialog, L"sel_green")), L"102");
  button->Notify(UINOTIFY_MOUSEUP);
  EXPECT_FALSE(dialog->IsPickingScreenColor());
  ::DestroyWindow(fill);
  ::DeleteObject(wc.hbrBackground);
  ::UnregisterClassW(wc.lpszClassName, wc.hInstance);
}

TEST_F(ColorPicker, ATallLumBarFillsOnlyTheRowsOfItsBitmap) {
  kivtest::ScratchFolder folder;
  ASSERT_TRUE(
      kivtest::WriteBytes(folder / L"tall.kiv",
                          "<VerOzo><Window size=\"60,320\"><VertiPanel>"
                          "<Slider name=\"colorlumbar\" width=\"16\" height=\"300\" horizontal=\"false\" "
                          "minvalue=\"0\" maxvalue=\"240\" value=\"120\"/></VertiPanel></Window></VerOzo>"));
  // From here on layout names are looked up in the scratch folder, so "tall.kiv" is the file just
  // written.
  Resources()->SetResourcePath(folder.Path().c_str());
  CColorPickerDialog* dialog = MakeDialog(MakePicker(), L"tall.kiv");
  ASSERT_NE(dialog, nullptr);
  const CKivBitmap& lum = dialog->GetColorLumBitmap();
  ASSERT_EQ(lum.GetHeight(), UICOLORSPECTRUM_SIZE);
  // Each row is read as one 32-bit pixel, so the index is the row number.
  const auto* rows = reinterpret_cast<const DWORD*>(lum.GetBits());
  // The point is (0, 0): hue 0 at full saturation.
  EXPECT_EQ(rows[0], Opaque(CKivBitmap::HLSToRGB(0, 238, 240)));
  EXPECT_NE(rows[0], Opaque(CKivBitmap::HLSToRGB(0, 239, 240)));
  EXPECT_EQ(rows[UICOLORSPECTRUM_SIZE - 1], Opaque(CKivBitmap::HLSToRGB(0, 0, 240)));
}

// ---- the shipped layouts ----

TEST_F(ColorPicker, TheShippedLayoutsHoldEveryNamedPart) {
  auto* picker = MakePicker();
  CColorPickerWnd* popup = MakePopup(picker);
  CColorPickerDialog* dialog = MakeDialog(picker);
  ASSERT_NE(dialog, nullptr);
  const wchar_t* shared[] = {
      L"colorspectrum", L"colorselector", L"colorlumbar",    L"alphaslider", L"coloralpha", L"coloralpha_hex",
      L"selectedcolor", L"colorvalue",    L"sel_red",        L"sel_green",   L"sel_blue",   L"sel_red_hex",
      L"sel_green_hex", L"sel_blue_hex",  L"sel_hue",        L"sel_sat",     L"sel_lum",    L"sel_hue_hex",
      L"sel_sat_hex",   L"sel_lum_hex",   L"addcustomcolor", L"btn_ok",      L"btn_cancel", L"custompanel"};
  // Both windows are handled through their common base, so one loop checks the parts they share.
  for (CKivWnd* window : {static_cast<CKivWnd*>(popup), static_cast<CKivWnd*>(dialog)}) {
    for (const wchar_t* name : shared) EXPECT_NE(Named(window, name), nullptr) << window->GetWindowClass();
    for (const wchar_t* slider : {L"colorlumbar", L"alphaslider"})
      EXPECT_NE(Named(window, slider)->GetInterface(L"Slider"), nullptr);
    // The popup's bar may be shorter than the bitmap but not taller; the dialog's bar has to match
    // it exactly, as checked at the end.
    EXPECT_LE(Named(window, L"colorlumbar")->GetFixedHeight(), UICOLORSPECTRUM_SIZE);
    const RECT spectrum = Named(window, L"colorspectrum")->GetRect();
    EXPECT_EQ(spectrum.right - spectrum.left, UICOLORSPECTRUM_SIZE);
    EXPECT_EQ(spectrum.bottom - spectrum.top, UICOLORSPECTRUM_SIZE);
    for (const wchar_t* field : {L"sel_red", L"sel_hue_hex", L"colorvalue", L"coloralpha"})
      EXPECT_NE(Named(window, field)->GetInterface(L"EditBox"), nullptr) << field;
    CControlUI* group = Named(window, L"custompanel");
    for (int id = 1; id <= 24; ++id) {
      CGroupButtonUI* button = ColorButton(window, id);
      ASSERT_NE(button, nullptr) << id;
      // Ids 1 to 16 are fixed colours and must have one, while 17 to 24 are custom slots and must
      // start empty. All of them belong to the same group panel.
      EXPECT_TRUE(button->IsName(id <= 16 ? L"fixedcolor" : L"customcolor")) << id;
      EXPECT_EQ(button->GetBkColor() != 0, id <= 16) << id;
      EXPECT_EQ(button->GetButtonGroupPanel(), group) << id;
    }
  }
  CControlUI* pick = Named(dialog, L"BTN_COLOR_PICKER");
  ASSERT_NE(pick, nullptr);
  // Picking from the screen is driven by the button's mouse notifications, so the layout has to
  // switch them on.
  EXPECT_TRUE(pick->IsMouseStatusNotify());
  ASSERT_NE(Named(dialog, L"expand_customcolor"), nullptr);
  EXPECT_EQ(Named(dialog, L"expand_customcolor")->GetClassID(), 9u);
  EXPECT_EQ(Named(dialog, L"colorlumbar")->GetFixedHeight(), UICOLORSPECTRUM_SIZE);
}
