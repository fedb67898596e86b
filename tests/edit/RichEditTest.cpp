// The rich edit on Wine's window-less text services: the host's answers and requests, drawing with
// the colour key, the control's settings, filter, events and caret, and its text operations and
// notifications.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "edit/RichEditTestSupport.h"
#include "kivlib/control/ScrollBarUI.h"
#include "kivlib/window/CaretUI.h"
#include "support/TestText.h"

using namespace KivLib;
using kivtest::RecordingRichEdit;
using kivtest::Text;

namespace {

using Window = kivtest::RichWindow<RecordingRichEdit>;

RecordingRichEdit* NewRich() { return new RecordingRichEdit; }

DWORD Pixel(const CMemDC& dc, int x, int y) { return kivtest::SurfacePixel(dc, x, y); }

// Asks the services through the control. The host keeps a format of its own, which tests read from
// w.Host(); the two can differ after a colour change.
CHARFORMAT2W ServicesDefaultFormat(CRichEditUI* rich) {
  CHARFORMAT2W format = {};
  rich->GetDefaultCharFormat(format);
  return format;
}

// ---- the host ----

TEST(RichEditHost, CreatesTheServicesWithTheTextGivenBeforeInit) {
  RecordingRichEdit* rich = NewRich();
  // There are no services to take the text yet, so the control keeps it and passes it on when the
  // window sets it up.
  rich->SetText(L"before init");
  EXPECT_EQ(rich->GetTextHost(), nullptr);
  Window w(rich);
  ASSERT_NE(w.Host(), nullptr);
  ASSERT_NE(w.Host()->GetTextServices(), nullptr);
  EXPECT_EQ(Text(rich->GetText()), L"before init");
  // The host answers for both of its interfaces and no other.
  void* object = nullptr;
  EXPECT_EQ(w.Host()->QueryInterface(kIidTextHost, &object), S_OK);
  EXPECT_EQ(object, static_cast<ITextHost*>(w.Host()));
  // Gives back the reference that the successful query took.
  w.Host()->Release();
  // The pointer still holds the host from the query above, so the null check proves that a refused
  // query clears it.
  EXPECT_EQ(w.Host()->QueryInterface(IID_IDataObject, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
}

TEST(RichEditHost, TextColourReachesTheServicesWithBlackKeptApartFromAutomatic) {
  Window w(NewRich());
  // The services take the colour of their creation; later changes are the host's to answer.
  EXPECT_EQ(ServicesDefaultFormat(w.rich).crTextColor, RGB(1, 1, 1));
  // Both 0 and opaque black become RGB(1, 1, 1). For other colours the alpha is dropped and the
  // channels change order: 0xFF123456 becomes red 0x12, green 0x34, blue 0x56.
  const struct {
    DWORD argb;
    COLORREF expected;
  } cases[] = {{0, RGB(1, 1, 1)}, {0xFF000000, RGB(1, 1, 1)}, {0xFF123456, RGB(0x12, 0x34, 0x56)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argb);
    w.rich->SetTextColor(c.argb);
    EXPECT_EQ(w.Host()->GetDefaultCharFormat().crTextColor, c.expected);
  }
}

TEST(RichEditHost, FontsBecomeTwipsAndNeverDropEffects) {
  Window w(NewRich());
  // The heights below hold at 96 pixels per inch. A twip is 1/1440 inch, so one pixel is 15 twips:
  // 12 pixels give 180 and 16 give 240.
  ASSERT_EQ(TextPixelsPerInch(w.Paint()->GetPaintDC(), LOGPIXELSY), 96);
  HFONT bold = ::CreateFontW(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
  HFONT regular = ::CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
  w.rich->SetFont(bold);
  EXPECT_EQ(w.Host()->GetDefaultCharFormat().yHeight, 180);
  EXPECT_TRUE(w.Host()->GetDefaultCharFormat().dwEffects & CFE_BOLD);
  w.rich->SetFont(regular);
  EXPECT_EQ(w.Host()->GetDefaultCharFormat().yHeight, 240);
  // The regular font changes the height but leaves bold on: a new font adds effects to the format
  // and does not clear those already there.
  EXPECT_TRUE(w.Host()->GetDefaultCharFormat().dwEffects & CFE_BOLD);
  EXPECT_STREQ(w.Host()->GetDefaultCharFormat().szFaceName, L"Tahoma");
  ::DeleteObject(bold);
  ::DeleteObject(regular);
}

TEST(RichEditHost, ScrollRequestsDriveTheControlsBars) {
  Window w(NewRich());
  w.rich->SetVertScrollBarEnable(true);
  CScrollBarUI* bar = w.rich->GetVertScrollBar();
  ASSERT_NE(bar, nullptr);
  // The client height serves as the page, the part of the text that is visible at once. The bar's
  // range is the text height less this page.
  const RECT client = w.Host()->GetClientRect();
  const int height = client.bottom - client.top;
  // The page itself is no range: the bar goes.
  w.Host()->TxSetScrollRange(SB_VERT, 0, height, TRUE);
  EXPECT_FALSE(bar->IsVisible());
  // The services report the full height, and the bar keeps what lies beyond the page: height + 50
  // less height is 50.
  w.Host()->TxSetScrollRange(SB_VERT, 0, height + 50, TRUE);
  EXPECT_TRUE(bar->IsVisible());
  EXPECT_EQ(bar->GetScrollRange(), 50);
  // A position past the end is held at the range, so 80 becomes 50.
  w.Host()->TxSetScrollPos(SB_VERT, 80, TRUE);
  EXPECT_EQ(bar->GetScrollPos(), 50);
  // Disabled arrows hide the bar and lay the control out again without it.
  w.rich->SetRect(w.rich->GetRect());
  // Taken after a fresh layout with the bar showing, so that the view can be seen to grow to the
  // right once the bar is gone.
  const RECT before = w.rich->GetTextViewRect();
  w.Host()->TxEnableScrollBar(SB_VERT, ESB_DISABLE_BOTH);
  EXPECT_FALSE(bar->IsVisible());
  w.rich->SetRect(w.rich->GetRect());
  EXPECT_GT(w.rich->GetTextViewRect().right, before.right);
  // A bar that is missing is made when the services enable it.
  w.rich->SetHorzScrollBarEnable(false);
  w.Host()->TxEnableScrollBar(SB_HORZ, ESB_ENABLE_BOTH);
  EXPECT_NE(w.rich->GetHorzScrollBar(), nullptr);
}

TEST(RichEditHost, InvalidationRepaintsOnlyAGivenRectangle) {
  Window w(NewRich());
  const int before = w.rich->paints;
  // A null rectangle means the whole area to the services, but the host does not turn it into a
  // repaint.
  w.Host()->TxInvalidateRect(nullptr, TRUE);
  // Painting happens when the queued messages are handled, so the counter is compared after the
  // queue has been emptied.
  kivtest::PumpMessages();
  EXPECT_EQ(w.rich->paints, before);
  const RECT part = {20, 20, 40, 40};
  w.Host()->TxInvalidateRect(&part, TRUE);
  kivtest::PumpMessages();
  EXPECT_GT(w.rich->paints, before);
}

TEST(RichEditHost, RequestedSizeMovesTheClientRectangleAndReachesTheOwner) {
  Window w(NewRich());
  const RECT before = w.Host()->GetClientRect();
  REQRESIZE request = {};
  request.nmhdr.code = EN_REQUESTRESIZE;
  request.rc = {0, 0, 300, 40};
  // Drops the notifications from setting up the window, so the list below holds this request
  // alone.
  w.rich->txCodes.clear();
  w.Host()->TxNotify(EN_REQUESTRESIZE, &request);
  const RECT after = w.Host()->GetClientRect();
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  // The top left corner stays where it was; the request supplies only a width of 300 and a height
  // of 40.
  EXPECT_EQ(after.right, before.left + 300);
  EXPECT_EQ(after.bottom, before.top + 40);
  EXPECT_EQ(w.rich->txCodes, std::vector<DWORD>{EN_REQUESTRESIZE});
  // The extent is in hundredths of a millimetre, 2540 to the inch: 300 pixels at 96 per inch are
  // 7937.5, which MulDiv rounds to 7938.
  EXPECT_EQ(w.Host()->GetExtent().cx, ::MulDiv(300, 2540, 96));
}

TEST(RichEditHost, PropertyBitsFollowTheStyle) {
  Window w(NewRich());
  CTxtWinHost* host = w.Host();
  // ES_NOHIDESEL in the first three rows keeps the hide-selection bit out, so one bit is left in
  // each. Style 0 lacks it and gives that bit alone.
  const struct {
    DWORD style;
    DWORD bits;
  } cases[] = {
      {ES_MULTILINE | ES_NOHIDESEL, TXTBIT_MULTILINE},
      {ES_READONLY | ES_NOHIDESEL, TXTBIT_READONLY},
      {ES_PASSWORD | ES_NOHIDESEL, TXTBIT_USEPASSWORD},
      {0, TXTBIT_HIDESELECTION},
  };
  // The last two bits appear in no expected value, so the exact comparison also shows that they
  // stay off.
  const DWORD asked = TXTBIT_MULTILINE | TXTBIT_READONLY | TXTBIT_USEPASSWORD | TXTBIT_HIDESELECTION |
                      TXTBIT_AUTOWORDSEL | TXTBIT_ALLOWBEEP;
  const DWORD saved = host->GetStyle();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    host->SetStyle(c.style);
    // Starts with all bits set, so a bit the host fails to clear would show.
    DWORD bits = 0xFFFFFFFF;
    host->TxGetPropertyBits(asked, &bits);
    EXPECT_EQ(bits, c.bits);
    // Starts at 1, so the zero expected without ES_PASSWORD proves that the host wrote it.
    TCHAR mask = 1;
    host->TxGetPasswordChar(&mask);
    EXPECT_EQ(mask, (c.style & ES_PASSWORD) ? TCHAR(0x25CF) : TCHAR(0));
  }
  // The window still closes with this host, so the style it was set up with is put back first.
  host->SetStyle(saved);
}

// Before a window has painted there is no paint DC; the screen's resolution stands in.
TEST(RichEditHost, SizesBeforeTheFirstPaintUseTheScreenResolution) {
  CRichEditUI rich;
  rich.DoInit();
  ASSERT_NE(rich.GetTextHost(), nullptr);
  // One pixel on each side is not part of the client area: 98 x 50 leaves 96 x 48. At 96 pixels
  // per inch that is one inch by half an inch, or 2540 by 1270.
  rich.SetRect({0, 0, 98, 50});
  EXPECT_EQ(rich.GetTextHost()->GetExtent().cx, 2540);
  EXPECT_EQ(rich.GetTextHost()->GetExtent().cy, 1270);
  EXPECT_GT(rich.GetTextHost()->GetDefaultCharFormat().yHeight, 0);
  EXPECT_EQ(rich.GetTotalLineHeight(), 0);
}

// ---- drawing ----

TEST(RichEditDrawing, TextIsOpaqueAndUntouchedBackgroundTransparent) {
  RecordingRichEdit* rich = NewRich();
  // Wide letters leave enough fully covered pixels for the count below.
  rich->SetText(L"WWWW");
  Window w(rich);
  CMemDC dc;
  w.PaintInto(dc);
  const RECT client = w.Host()->GetClientRect();
  // Counts fully opaque pixels in the 40 x 14 corner where the line begins. The low threshold of
  // 10 keeps the check independent of the exact glyph shapes.
  int opaque = 0;
  for (int y = client.top; y < client.top + 14; ++y)
    for (int x = client.left; x < client.left + 40; ++x) opaque += (Pixel(dc, x, y) >> 24) == 0xFF;
  EXPECT_GT(opaque, 10);
  // Below the line and outside the control nothing was drawn.
  EXPECT_EQ(Pixel(dc, client.right - 5, client.bottom - 5), 0u);
  // A point to the right of and below the control, so its drawing must not have spread over the
  // surface.
  EXPECT_EQ(Pixel(dc, 250, 150), 0u);
}

TEST(RichEditDrawing, APasswordShowsDotsNotTheTypedText) {
  // Each call draws in a window of its own and returns a copy of the whole surface, since the bits
  // belong to a DC that ends with the call.
  auto draw = [](const wchar_t* text, bool password) {
    RecordingRichEdit* rich = NewRich();
    // Set before the window exists, so the services are created with the password style.
    if (password) rich->SetAttribute(L"password", L"true");
    rich->SetText(text);
    Window w(rich);
    CMemDC dc;
    w.PaintInto(dc);
    const BYTE* bits = dc.GetBits();
    return std::vector<BYTE>(bits, bits + size_t(dc.GetWidth()) * dc.GetHeight() * 4);
  };
  const std::vector<BYTE> masked = draw(L"WWW", true);
  // Three typed letters must give byte for byte the picture of three U+25CF characters in an
  // ordinary control.
  EXPECT_EQ(masked, draw(L"\x25CF\x25CF\x25CF", false));
  // Without this, two empty drawings would pass the comparison above.
  EXPECT_NE(masked, draw(L"WWW", false));
}

// ---- the control ----

TEST(RichEditControl, IdentityAndFlags) {
  CRichEditUI rich;
  // The base control answers to 24 and not to 25, the number the picture control answers to.
  EXPECT_TRUE(rich.IsClassID(24));
  EXPECT_FALSE(rich.IsClassID(25));
  EXPECT_STREQ(rich.GetClass(0), L"RichEdit");
  // The argument is the number of steps up the class chain, with 0 for the control itself.
  EXPECT_STREQ(rich.GetClass(1), L"Panel");
  EXPECT_STREQ(rich.GetClass(2), L"Control");
  EXPECT_EQ(rich.GetInterface(L"RichEdit"), &rich);
  EXPECT_EQ(rich.GetFlags(), 3u);
  rich.Enable(false);
  EXPECT_EQ(rich.GetFlags(), 4u);
}

TEST(RichEditControl, AttributesGivenBeforeInitReachTheServices) {
  RecordingRichEdit* rich = NewRich();
  rich->SetAttribute(L"readonly", L"true");
  rich->SetAttribute(L"align", L"center");
  rich->SetAttribute(L"textcolor", L"#FF102030");
  rich->SetAttribute(L"rich", L"false");
  rich->SetText(L"abc");
  Window w(rich);
  DWORD bits = 0;
  w.Host()->TxGetPropertyBits(TXTBIT_READONLY | TXTBIT_RICHTEXT, &bits);
  // Both bits are asked for, but rich="false" keeps the rich-text bit out, so read-only remains
  // alone.
  EXPECT_EQ(bits, DWORD(TXTBIT_READONLY));
  PARAFORMAT2 para = {};
  w.rich->GetParaFormat(para);
  EXPECT_EQ(para.wAlignment, PFA_CENTER);
  // Read from the services rather than the host: the colour was given early enough to be part of
  // their creation.
  EXPECT_EQ(ServicesDefaultFormat(w.rich).crTextColor, RGB(0x10, 0x20, 0x30));
  // Read-only text takes no typing.
  w.Focus();
  ::SendMessageW(w.window.GetHWND(), WM_CHAR, 'z', 1);
  // The control has the focus and was sent a 'z'; unchanged text shows that read-only stopped it.
  EXPECT_EQ(Text(w.rich->GetText()), L"abc");
}

TEST(RichEditControl, StyleAttributesAndAlignment) {
  CRichEditUI rich;
  rich.EnablePassword(true);
  // The attribute can switch the password style on, but "false" does not switch it off again.
  rich.SetAttribute(L"password", L"false");
  EXPECT_TRUE(rich.IsPassword());
  const struct {
    const wchar_t* align;
    DWORD bits;
  } cases[] = {{L"center right", ES_RIGHT}, {L"right", ES_RIGHT}, {L"center", ES_CENTER}, {L"left", 0}};
  // One control goes through all the rows, so each alignment must also clear the bits of the one
  // before. When both words are given, right wins.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits);
    rich.SetTextAlign(c.align);
    EXPECT_EQ(rich.GetStyle() & (ES_CENTER | ES_RIGHT), c.bits);
  }
}

TEST(RichEditControl, APostedCharacterEditsTheText) {
  Window w(NewRich());
  w.Focus();
  ASSERT_TRUE(w.rich->IsFocused());
  ::PostMessageW(w.window.GetHWND(), WM_CHAR, 'h', 1);
  ::PostMessageW(w.window.GetHWND(), WM_CHAR, 'i', 1);
  // Posted messages pass through the queue and so through the message loop's route to the control,
  // which a direct send would skip.
  kivtest::PumpMessages();
  EXPECT_EQ(Text(w.rich->GetText()), L"hi");
}

TEST(RichEditControl, TheFilterLeavesTheWheelAndForeignContextMenus) {
  RecordingRichEdit* rich = NewRich();
  // The control covers x from 10 to 110; the second one starts at 150, so a point can lie in
  // either without touching the other.
  Window w(rich, {10, 10, 110, 60});
  kivtest::RecordingControl* other = new kivtest::RecordingControl(L"other");
  w.root->Add(other);
  other->EnableFloat(true);
  other->SetFloatRect({150, 10, 250, 60});
  other->SetRect({150, 10, 250, 60});
  bool handled = false;
  w.rich->MessageHandler(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(50, 30), handled);
  // The wheel message must stay unhandled, so that it goes on along the normal route.
  EXPECT_FALSE(handled);

  // Sends a context menu message for a client point and tells whether the filter took it. The
  // message carries screen coordinates, hence the conversion; older events are dropped first.
  auto contextAt = [&](int x, int y) {
    POINT screen = {x, y};
    ::ClientToScreen(w.window.GetHWND(), &screen);
    bool taken = false;
    w.rich->events.clear();
    w.rich->MessageHandler(WM_CONTEXTMENU, WPARAM(w.window.GetHWND()), MAKELPARAM(screen.x, screen.y), taken);
    return taken;
  };
  // The point lies over the other control, so the filter neither takes the message nor raises an
  // event.
  EXPECT_FALSE(contextAt(200, 30));
  EXPECT_TRUE(w.rich->events.empty());
  EXPECT_TRUE(contextAt(40, 30));
  ASSERT_FALSE(w.rich->events.empty());
  EXPECT_EQ(w.rich->events.back().type, UIEVENT_CONTEXTMENU);
  // The event carries client coordinates again: 40, 30 went in as a screen point and comes back
  // unchanged.
  EXPECT_EQ(w.rich->events.back().point.x, 40);
  EXPECT_EQ(w.rich->events.back().point.y, 30);
}

TEST(RichEditControl, TheCaretRestsWhileThereIsASelection) {
  Window w(NewRich());
  w.rich->SetText(L"some text");
  tagUIEVENT blink = {};
  blink.type = UIEVENT_TIMER;
  blink.wParam = UICARET_TIMERID;
  // Without a selection a tick of the caret timer flips the phase, which is why it is compared
  // with its starting value.
  w.rich->SetSelNone();
  const bool start = w.rich->GetCaretPhase();
  w.rich->DoEvent(blink);
  EXPECT_NE(w.rich->GetCaretPhase(), start);
  w.rich->SetSel(0, 4);
  // Two ticks, because a caret that still blinked would be visible after one of them; a single
  // check could pass by chance.
  for (int i = 0; i < 2; ++i) {
    w.rich->DoEvent(blink);
    EXPECT_FALSE(w.rich->GetCaretPhase());
  }
}

TEST(RichEditControl, LineScrollLeftAndRightMoveByOneLine) {
  Window w(NewRich());
  std::wstring lines;
  for (int i = 0; i < 30; ++i) lines += L"line\r";
  w.rich->SetText(lines.c_str());
  // Moves away from the top first, so there is room to scroll one line in both directions.
  ASSERT_TRUE(w.rich->LineScroll(5));
  ASSERT_EQ(w.rich->GetFirstVisibleLine(), 5);
  // Despite the names, left goes one line up, from 5 to 4, and right goes one line down again.
  w.rich->LineScrollLeft();
  EXPECT_EQ(w.rich->GetFirstVisibleLine(), 4);
  w.rich->LineScrollRight();
  EXPECT_EQ(w.rich->GetFirstVisibleLine(), 5);
}

TEST(RichEditControl, AutoHeightEstimatesTheNaturalHeightAndMargins) {
  Window w(NewRich());
  w.rich->SetText(L"one");
  w.rich->SetAutoHeight(true);
  // Clears the fixed height, so the estimate has to come from the text.
  w.rich->SetFixedHeight(0);
  const int single = w.rich->GetTotalLineHeight();
  ASSERT_GT(single, 0);
  // The estimate is the height of the lines plus 2 pixels of margin; three lines must give more
  // than that.
  EXPECT_EQ(w.rich->EstimateSize({200, 0}).cy, single + 2);
  w.rich->SetText(L"one\rtwo\rthree");
  EXPECT_GT(w.rich->EstimateSize({200, 0}).cy, single + 2);
}

// ---- text operations and notifications ----

TEST(RichEditText, ReturnAndCtrlReturnFollowTheirSettings) {
  RecordingRichEdit* rich = NewRich();
  rich->SetAttribute(L"wantreturn", L"false");
  rich->SetAttribute(L"wantctrlreturn", L"true");
  std::wstring lines;
  for (int i = 0; i < 30; ++i) lines += L"line\r";
  rich->SetText(lines.c_str());
  Window w(rich);
  w.Focus();
  // Puts the caret at the end of the text. HomeUp then moves the view to the top, so the later
  // scroll to the bottom is a visible change.
  w.rich->SetSel(-1, -1);
  w.rich->HomeUp();
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  // The state of Ctrl decides which notification comes, so it is set explicitly and does not
  // depend on what the machine reports.
  keys[VK_CONTROL] = 0;
  ::SetKeyboardState(keys);
  w.rich->notified.clear();
  LRESULT result = 0;
  // With wantreturn off, the key does not reach the text; the owner gets a key-down notification
  // with the key code.
  w.rich->TxSendMessage(WM_KEYDOWN, VK_RETURN, 1, &result);
  ASSERT_EQ(w.rich->notified.size(), 1u);
  EXPECT_EQ(w.rich->notified[0].code, UINOTIFY_RICHEDIT_KEYDOWN);
  EXPECT_EQ(w.rich->notified[0].wParam, WPARAM(VK_RETURN));

  // The high bit marks a key as held down.
  keys[VK_CONTROL] = 0x80;
  ::SetKeyboardState(keys);
  w.rich->notified.clear();
  w.rich->sent.clear();
  w.rich->TxSendMessage(WM_KEYDOWN, VK_RETURN, 1, &result);
  // Released before the assertions: a failing ASSERT leaves the test at once, and Ctrl would stay
  // down for the tests after it.
  keys[VK_CONTROL] = 0;
  ::SetKeyboardState(keys);
  ASSERT_EQ(w.rich->notified.size(), 1u);
  EXPECT_EQ(w.rich->notified[0].code, UINOTIFY_RICHEDIT_RETURN);
  EXPECT_EQ(w.rich->notified[0].wParam, 0u);
  // The caret is on the last line, so following it scrolls to the bottom.
  EXPECT_TRUE(w.rich->Sent(WM_VSCROLL, SB_BOTTOM));
  EXPECT_GT(w.rich->GetFirstVisibleLine(), 0);
}

TEST(RichEditText, ZoomRefusesRatiosAboveSixtyFour) {
  Window w(NewRich());
  w.rich->sent.clear();
  // 65/1 is above the limit of 64, and 1/-1 is negative. Both are refused before any message goes
  // to the services, so the list of sent messages stays empty.
  EXPECT_FALSE(w.rich->SetZoom(65, 1));
  EXPECT_FALSE(w.rich->SetZoom(1, -1));
  EXPECT_TRUE(w.rich->sent.empty());
  w.rich->SetZoom(3, 2);
  // 3/2 is 150 percent; the numerator travels as the message's first parameter.
  EXPECT_TRUE(w.rich->Sent(EM_SETZOOM, 3));
}

TEST(RichEditText, GetTextReturnsWhatWasTyped) {
  RecordingRichEdit* rich = NewRich();
  rich->SetText(L"loaded");
  Window w(rich);
  w.Focus();
  // With everything selected the first typed character replaces the loaded text, so the result
  // cannot be the text the control kept from before.
  w.rich->SetSelAll();
  for (wchar_t ch : std::wstring(L"typed")) ::SendMessageW(w.window.GetHWND(), WM_CHAR, ch, 1);
  EXPECT_EQ(Text(w.rich->GetText()), L"typed");
  wchar_t buffer[4] = {L'x', L'x', L'x', L'x'};
  // The count leaves out the terminator, so 3 needs room for four characters. The prefilled 'x' in
  // the last place shows that a terminator was written there.
  EXPECT_EQ(w.rich->GetText(buffer, 3), 3);
  EXPECT_EQ(std::wstring(buffer), L"typ");
}

// EM_GETSELTEXT would write the whole selection; the caller's room is respected.
TEST(RichEditText, ShortSelectionBufferKeepsItsNeighbour) {
  Window w(NewRich());
  w.rich->SetText(L"abcdefgh");
  w.rich->SetSel(0, 8);
  // The second array directly follows the first, so a write past the fifth character would land in
  // it and change "CAN".
  struct {
    wchar_t text[5];
    wchar_t canary[4];
  } room;
  std::memset(&room, 0, sizeof(room));
  std::wmemcpy(room.canary, L"CAN", 4);
  wchar_t* buffer = room.text;
  // Unlike in GetText, the count here includes the terminator: room for 5 gives "abcd" and a zero,
  // and the answer is 4.
  EXPECT_EQ(w.rich->GetSelText(buffer, 5), 4);
  EXPECT_EQ(std::wstring(room.text), L"abcd");
  EXPECT_EQ(std::wstring(room.canary), L"CAN");
  // The form without a buffer sizes its own and returns the whole selection.
  EXPECT_EQ(Text(w.rich->GetSelText()), L"abcdefgh");
}

TEST(RichEditText, ALinkClickNamesTheLinkAndKeepsTheSelection) {
  Window w(NewRich());
  w.rich->SetText(L"see http://example.com/a now");
  w.rich->SetSel(1, 2);
  w.rich->notified.clear();
  ENLINK link = {};
  link.nmhdr.code = EN_LINK;
  link.msg = WM_LBUTTONUP;
  // "see " takes positions 0 to 3, and the link's 20 characters run from 4 up to, but not
  // including, 24.
  link.chrg = {4, 24};
  w.Host()->TxNotify(EN_LINK, &link);
  // The raw notification comes first and the click, with the link's text, second; the index checks
  // below rely on that order.
  ASSERT_EQ(w.rich->NotifyCodes(),
            (std::vector<UINT>{UINOTIFY_RICHEDIT_TXNOTIFY, UINOTIFY_RICHEDIT_LINKCLICK}));
  EXPECT_EQ(w.rich->notified[0].wParam, WPARAM(EN_LINK));
  EXPECT_EQ(w.rich->notified[0].lParam, LPARAM(&link));
  EXPECT_EQ(w.rich->notified[1].text, L"http://example.com/a");
  long start = 0, end = 0;
  // Finding the link's text must not move the user's selection, which is still 1 to 2.
  w.rich->GetSel(start, end);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 2);
  // A mouse move over the link is passed on but is no click.
  w.rich->notified.clear();
  link.msg = WM_MOUSEMOVE;
  w.Host()->TxNotify(EN_LINK, &link);
  EXPECT_EQ(w.rich->NotifyCodes(), std::vector<UINT>{UINOTIFY_RICHEDIT_TXNOTIFY});
}

TEST(RichEditText, DropAcceptFileTurnsOnDropAndLinkNotificationsEitherWay) {
  Window w(NewRich());
  // Starts from an empty mask, so the bits found below were set by the call.
  w.rich->SetEventMask(0);
  // The argument does not decide the outcome: false still sets both bits and answers true. The
  // second call passes true, finds them set and answers false.
  EXPECT_TRUE(w.rich->SetDropAcceptFile(false));
  EXPECT_EQ(w.rich->GetEventMask(), DWORD(ENM_DROPFILES | ENM_LINK));
  EXPECT_FALSE(w.rich->SetDropAcceptFile(true));
}

TEST(RichEditText, ScrollToCaretGoesToTheTopOrTheBottom) {
  Window w(NewRich());
  std::wstring lines;
  for (int i = 0; i < 30; ++i) lines += L"line\r";
  lines += L"last";
  w.rich->SetText(lines.c_str());
  w.rich->LineScroll(10);
  w.rich->SetSel(0, 0);
  // Setting the selection may send messages of its own; clearing the list leaves those of
  // ScrollToCaret.
  w.rich->sent.clear();
  w.rich->ScrollToCaret();
  EXPECT_TRUE(w.rich->Sent(WM_VSCROLL, SB_TOP));
  EXPECT_EQ(w.rich->GetFirstVisibleLine(), 0);
  w.rich->SetSel(-1, -1);
  w.rich->sent.clear();
  w.rich->ScrollToCaret();
  EXPECT_TRUE(w.rich->Sent(WM_VSCROLL, SB_BOTTOM));
  EXPECT_GT(w.rich->GetFirstVisibleLine(), 10);
}

TEST(RichEditText, WithoutServicesOperationsAnswerTheirEmptyValues) {
  CRichEditUI rich;
  // An arbitrary value that must come back unchanged: without services the message is not
  // delivered and the result is not written.
  LRESULT result = 7;
  EXPECT_EQ(rich.TxSendMessage(WM_CHAR, 'a', 0, &result), S_FALSE);
  EXPECT_EQ(result, 7);
  EXPECT_FALSE(rich.GetModify());
  EXPECT_EQ(rich.GetLineCount(), 0);
  EXPECT_FALSE(rich.Undo());
  EXPECT_EQ(Text(rich.GetSelText()), L"");
  // Text works without services too, since the control keeps its own copy until they exist.
  rich.SetText(L"kept");
  EXPECT_EQ(Text(rich.GetText()), L"kept");
}

}  // namespace
