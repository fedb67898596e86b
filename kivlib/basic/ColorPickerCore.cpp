/*
 * Turns a click, drag, slider move or typed number into an ARGB colour and shows it in the other
 * parts of the picker. The background of the "selectedcolor" view holds the current colour with
 * its alpha, m_ptCurrent holds hue and saturation as a spectrum point, and the two sliders hold
 * lightness and alpha. Notifications enter through HandlePickerNotify and spectrum mouse events
 * through OnSpectrumPanelMouseEvent; the paths that change the colour end in the Update methods.
 * The point has to be set before the lum bar is drawn, because the bar takes its hue and
 * saturation from it. Until the Init methods have found the parts, the kept pointers are null and
 * lightness 120 and alpha 255 stand in.
 */
#include "kivlib/basic/ColorPickerCore.h"

#include <cwchar>
#include <cwctype>

#include "kivlib/basic/ColorPickerUI.h"
#include "kivlib/basic/GroupButtonUI.h"
#include "kivlib/basic/SliderUI.h"
#include "kivlib/control/KivDialog.h"
#include "kivlib/control/KivPopupWnd.h"
#include "kivlib/control/PanelUI.h"
#include "kivlib/core/KivString.h"

namespace KivLib {

namespace {

constexpr const wchar_t* kSpectrum = L"colorspectrum";
constexpr const wchar_t* kSelector = L"colorselector";
constexpr const wchar_t* kLumBar = L"colorlumbar";
constexpr const wchar_t* kAlphaSlider = L"alphaslider";
constexpr const wchar_t* kAlpha = L"coloralpha";
constexpr const wchar_t* kAlphaHex = L"coloralpha_hex";
constexpr const wchar_t* kView = L"selectedcolor";
constexpr const wchar_t* kValue = L"colorvalue";
constexpr const wchar_t* kFixedColor = L"fixedcolor";
constexpr const wchar_t* kCustomColor = L"customcolor";
constexpr const wchar_t* kAddCustom = L"addcustomcolor";
constexpr const wchar_t* kOK = L"btn_ok";
constexpr const wchar_t* kCancel = L"btn_cancel";
constexpr const wchar_t* kCustomPanel = L"custompanel";
constexpr const wchar_t* kHexMark = L"_hex";
// The middle of the 0-240 lightness scale, used while there is no lum bar to ask.
constexpr int kDefaultLightness = 120;
constexpr int kOpaque = 255;
constexpr DWORD kOpaqueBits = 0xFF000000;
// Shown for a custom slot whose background is 0; the slot itself keeps the 0 that marks it as
// empty.
constexpr DWORD kEmptySlotColor = 0xFFFFFFFF;
// Dividing by the last index, 189, rather than the size lets the edge pixels reach both ends of
// the hue and saturation scales.
constexpr int kSpectrumLast = UICOLORSPECTRUM_SIZE - 1;

// The value fields: red, green, blue at 16, 8 and 0 of the colour; hue, saturation and lightness.
struct tagVALUEFIELD {
  const wchar_t* name;
  int shift;
  int max;
};
const tagVALUEFIELD kRGBFields[] = {{L"sel_red", 16, 255}, {L"sel_green", 8, 255}, {L"sel_blue", 0, 255}};
const tagVALUEFIELD kHLSFields[] = {{L"sel_hue", 0, 239}, {L"sel_sat", 0, 240}, {L"sel_lum", 0, 240}};

// Where "_hex" stands in a field name after its first character, ignoring case; -1 when nowhere.
int HexMarkAt(const wchar_t* name) {
  if (CKivBaseClass::IsBufferEmpty(name)) return -1;
  const size_t length = ::wcslen(name);
  const size_t mark = ::wcslen(kHexMark);
  // Adding the mark's length to i, instead of subtracting it from the unsigned length, keeps names
  // shorter than the mark from wrapping round. In "sel_red_hex" the mark is found at 7; a name
  // that is just "_hex" has none.
  for (size_t i = 1; i + mark <= length; ++i)
    if (::_wcsnicmp(name + i, kHexMark, mark) == 0) return int(i);
  return -1;
}

// The decimal name of a field: its name without "_hex".
CKivString DecimalName(const wchar_t* name) {
  const int at = HexMarkAt(name);
  if (at < 0) return CKivString(name ? name : L"");
  CKivString base(name, at);
  // Text after the mark is kept, so only the mark itself drops out of the name.
  base += name + at + ::wcslen(kHexMark);
  return base;
}

CKivString HexName(const wchar_t* decimal) {
  CKivString hex(decimal);
  hex += kHexMark;
  return hex;
}

// A field's text in the base; empty or unreadable text is 0.
long ReadField(const CControlUI* field, int base) {
  const wchar_t* text = field ? field->GetText() : nullptr;
  if (CKivBaseClass::IsBufferEmpty(text)) return 0;
  // wcstol stops at the first character that is no digit of the base, so "12x" reads as 12. A
  // minus sign is accepted and huge numbers saturate, so callers have to clamp the result.
  return ::wcstol(text, nullptr, base);
}

void SetNumber(CControlUI* field, const wchar_t* format, long value) {
  // A missing field is skipped here, which lets callers pass the result of FindPart unchecked.
  if (!field) return;
  CKivString text;
  text.SmallFormat(format, value);
  field->SetText(text);
}

bool SameName(const wchar_t* a, const wchar_t* b) { return a && b && ::_wcsicmp(a, b) == 0; }

long Clamp(long value, long max) { return value < 0 ? 0 : value > max ? max : value; }

// Reads an edited field of one kind, clamps the value to its scale and writes it back to the
// field and its twin. The field's row of the kind, or null when it is none of them.
const tagVALUEFIELD* TakeFieldValue(CControlUI* root, CControlUI* field, const tagVALUEFIELD (&kind)[3],
                                    long& value, bool& hex) {
  // The mark in the name decides both the base the text is read in and which twin is updated.
  hex = HexMarkAt(field->GetName()) >= 0;
  const CKivString decimal = DecimalName(field->GetName());
  const tagVALUEFIELD* row = nullptr;
  for (const tagVALUEFIELD& candidate : kind)
    if (SameName(decimal, candidate.name)) row = &candidate;
  if (!row) return nullptr;
  value = Clamp(ReadField(field, hex ? 16 : 10), row->max);
  // The edited field is written without padding, so a typed "F" does not become "0F" under the
  // user's hands; the twin is padded at once. Typing "1FF" into "sel_red_hex" reads 511, is
  // clamped to 255 and leaves "FF" there and "255" in "sel_red".
  SetNumber(field, hex ? L"%X" : L"%d", value);
  CControlUI* twin = root ? root->GetControlByName(hex ? decimal : HexName(decimal)) : nullptr;
  SetNumber(twin, hex ? L"%d" : L"%02X", value);
  return row;
}

}  // namespace

// ---- the colour model ----

DWORD GetColorSpectrumPixel(int x, int y, int lightness) {
  // Column 0 gives hue 0 and column 189 gives 189 * 239 / 189 = 239. Row 0 has saturation 240 and
  // row 189 has 0.
  const WORD hue = WORD(x * 239 / kSpectrumLast);
  const WORD saturation = WORD((kSpectrumLast - y) * 240 / kSpectrumLast);
  return kOpaqueBits | CKivBitmap::HLSToRGB(hue, WORD(lightness), saturation);
}

// Divides by 190, not 189, so x may run up to 190 inclusive: (95, 95) gives hue 119 and saturation
// 120, (190, 190) gives 239 and 0.
void GetColorHueSatFromPoint(int x, int y, int& hue, int& saturation) {
  const float size = float(UICOLORSPECTRUM_SIZE);
  hue = int(float(x) / size * 239.0f);
  saturation = int(240.0f - float(y) / size * 240.0f);
}

// Truncation makes the way back inexact: hue 120 lands on x 95, which reads back as 119. Callers
// that already know the hue therefore display that one instead of deriving it again from the
// point.
POINT GetColorPointFromHueSat(int hue, int saturation) {
  const float size = float(UICOLORSPECTRUM_SIZE);
  return POINT{LONG(size * (float(hue) / 239.0f)), LONG(size - float(saturation) / 240.0f * size)};
}

int GetColorLumBarLightness(int row, int rows) {
  // With 190 rows the bottom row, 189, gives 0 and the top row gives 189 / 190 * 240, truncated to
  // 238. The test on rows also prevents a division by zero.
  return rows > 0 ? int(float(rows - 1 - row) / float(rows) * 240.0f) : 0;
}

// ---- parts ----

template <class Base>
CControlUI* CColorPickerCore<Base>::FindPart(const wchar_t* name) const {
  CControlUI* root = this->m_PaintManager.GetRootControl();
  return root ? root->GetControlByName(name) : nullptr;
}

template <class Base>
CSliderUI* CColorPickerCore<Base>::FindSlider(const wchar_t* name) const {
  CControlUI* control = FindPart(name);
  return control ? static_cast<CSliderUI*>(control->GetInterface(L"Slider")) : nullptr;
}

// Keeps pointers to parts that the layout owns. SetInitColor and UpdateColorAlpha use these
// pointers rather than searching again, so the alpha display stays untouched until this has run.
template <class Base>
void CColorPickerCore<Base>::InitPickerParts() {
  m_pAlphaSlider = FindSlider(kAlphaSlider);
  m_pAlpha = FindPart(kAlpha);
  m_pAlphaHex = FindPart(kAlphaHex);
  m_pColorValue = FindPart(kValue);
}

// Preset buttons are looked up through this panel too, so a layout without a "customcolor" button
// has no reachable group, and GetFixedColor then gives 0 for each index.
template <class Base>
CPanelUI* CColorPickerCore<Base>::GetColorGroupPanel() const {
  CControlUI* first = FindPart(kCustomColor);
  auto* button = first ? static_cast<CGroupButtonUI*>(first->GetInterface(L"GroupButton")) : nullptr;
  return button ? button->GetButtonGroupPanel() : nullptr;
}

template <class Base>
CGroupButtonUI* CColorPickerCore<Base>::GetSelectedColorButton() const {
  CPanelUI* group = GetColorGroupPanel();
  if (!group) return nullptr;
  for (int i = 0; i < group->GetCountFromButtonGroup(); ++i) {
    CControlUI* member = group->GetControlFromButtonGroup(i);
    if (member && member->IsStatus(UISTATE_SELECTED))
      return static_cast<CGroupButtonUI*>(member->GetInterface(L"GroupButton"));
  }
  return nullptr;
}

// InitColorSpectrum asks for this value, so a spectrum painted before the lum bar is found uses
// lightness 120.
template <class Base>
int CColorPickerCore<Base>::GetLumValue() const {
  return m_pLumBar ? m_pLumBar->GetCurValue() : kDefaultLightness;
}

template <class Base>
int CColorPickerCore<Base>::GetAlphaValue() const {
  return m_pAlphaSlider ? m_pAlphaSlider->GetCurValue() : kOpaque;
}

template <class Base>
void CColorPickerCore<Base>::InvalidateCustomPanel() {
  if (CControlUI* panel = FindPart(kCustomPanel)) panel->Invalidate();
}

// This background is the working colour that an RGB edit starts from, so it must be current before
// a single channel is replaced.
template <class Base>
DWORD CColorPickerCore<Base>::GetViewColor() const {
  CControlUI* view = FindPart(kView);
  return view ? view->GetBkColor() : 0;
}

template <class Base>
void CColorPickerCore<Base>::SetCurPoint(int x, int y) {
  // A drag reports the pointer before the cursor is pulled back, and a point outside the
  // spectrum would give a hue or saturation beyond the scale.
  m_ptCurrent.x = x < 0 ? 0 : x > m_szSpectrum.cx ? m_szSpectrum.cx : x;
  // The upper bound is the size itself, not the last pixel: y 190 gives saturation 0, while 189
  // would stop at 1.
  m_ptCurrent.y = y < 0 ? 0 : y > m_szSpectrum.cy ? m_szSpectrum.cy : y;
}

// ---- colour buttons ----

template <class Base>
void CColorPickerCore<Base>::SetInitColor(int index, DWORD color) {
  CGroupButtonUI* button = nullptr;
  // Without an index the button is chosen by colour. Colour 0 means an empty slot, so there is
  // nothing to select.
  if (index == -1) {
    if (color == 0) return;
    button = GetCustomColorButton(color);
  } else {
    CKivString id;
    id.SmallFormat(L"%d", index);
    CControlUI* control = this->m_PaintManager.FindControlFromIDHash(id);
    button = control ? static_cast<CGroupButtonUI*>(control->GetInterface(L"GroupButton")) : nullptr;
  }
  if (!button) return;
  int alpha = kOpaque;
  // Only a custom slot takes the colour and its alpha, so 0x80FF0000 shows alpha 128; a preset
  // keeps its own colour and shows 255. The slot is filled before it is selected because
  // OnColorItemSelected reads the colour from the button.
  if (button->IsName(kCustomColor) && color != 0) {
    button->SetBkColor(color);
    alpha = int(color >> 24);
  }
  SetNumber(m_pAlpha, L"%d", alpha);
  SetNumber(m_pAlphaHex, L"%02X", alpha);
  if (m_pAlphaSlider) m_pAlphaSlider->SetCurValue(alpha);
  button->Selected(true);
}

// Picks in order of preference: the selected custom slot, a button that already has the colour,
// the first empty custom slot, then the first custom slot. Once no slot is empty, a new colour
// with no custom slot selected overwrites the first one.
template <class Base>
CGroupButtonUI* CColorPickerCore<Base>::GetCustomColorButton(DWORD color) const {
  CPanelUI* group = GetColorGroupPanel();
  if (!group) return nullptr;
  const int count = group->GetCountFromButtonGroup();
  auto member = [group](int i) {
    CControlUI* control = group->GetControlFromButtonGroup(i);
    return control ? static_cast<CGroupButtonUI*>(control->GetInterface(L"GroupButton")) : nullptr;
  };
  CGroupButtonUI* selected = GetSelectedColorButton();
  if (selected && selected->IsName(kCustomColor)) return selected;
  // Presets count here as well, so a colour that exists as a preset gets no second place among the
  // custom slots. The comparison includes alpha: 0x80FF0000 does not match 0xFFFF0000.
  for (int i = 0; i < count; ++i)
    if (CGroupButtonUI* button = member(i); button && button->GetBkColor() == color) return button;
  CGroupButtonUI* firstCustom = nullptr;
  for (int i = 0; i < count; ++i) {
    CGroupButtonUI* button = member(i);
    if (!button || !button->IsName(kCustomColor)) continue;
    if (button->GetBkColor() == 0) return button;
    if (!firstCustom) firstCustom = button;
  }
  return firstCustom;
}

// The index is a position in the button group, not the id that SetInitColor looks up. A position
// held by a custom slot gives 0, as does one without a member.
template <class Base>
DWORD CColorPickerCore<Base>::GetFixedColor(int index) const {
  CPanelUI* group = GetColorGroupPanel();
  CControlUI* member = group ? group->GetControlFromButtonGroup(index) : nullptr;
  return member && member->IsName(kFixedColor) ? member->GetBkColor() : 0;
}

template <class Base>
DWORD CColorPickerCore<Base>::GetCurSelColor() const {
  CGroupButtonUI* selected = GetSelectedColorButton();
  return selected ? selected->GetBkColor() : 0;
}

template <class Base>
int CColorPickerCore<Base>::GetSelectedColorIndex() const {
  CGroupButtonUI* selected = GetSelectedColorButton();
  return selected && !this->IsBufferEmpty(selected->GetID()) ? CKivString::GetIntValue(selected->GetID())
                                                             : -1;
}

template <class Base>
bool CColorPickerCore<Base>::ReturnColorToOwner(DWORD color, int index) {
  if (CControlUI* owner = this->m_pOwnerControl) {
    if (auto* picker = static_cast<CColorPickerUI*>(owner->GetInterface(L"ColorPicker"))) {
      // The picker's SetInitColor takes the colour first and the index second, the reverse of this
      // class's method. It runs before Notify so that a handler asking the picker finds the new
      // colour.
      picker->SetInitColor(color, index);
      picker->Invalidate();
    }
    owner->Notify(UINOTIFY_SELECTCHANGED, color, index);
  }
  this->Close(UICLOSE_SELF);
  return true;
}

// Closes without telling the owner, which therefore keeps the colour it had.
template <class Base>
bool CColorPickerCore<Base>::OnColorSelCancel() {
  this->Close(UICLOSE_SELF);
  return true;
}

template <class Base>
bool CColorPickerCore<Base>::OnAddCustomColor() {
  CControlUI* view = FindPart(kView);
  if (!view) return true;
  const DWORD color = view->GetBkColor();
  // Empty and opaque black are what an empty slot would show.
  if (color == 0 || color == kOpaqueBits) return true;
  // This may return a preset of the same colour; writing that colour to it changes nothing, and
  // the preset simply becomes selected.
  CGroupButtonUI* slot = GetCustomColorButton(color);
  if (!slot) return false;
  slot->SetBkColor(color);
  slot->Selected(true);
  slot->Invalidate();
  return true;
}

template <class Base>
bool CColorPickerCore<Base>::OnColorItemSelected(CControlUI* control) {
  auto* button = control ? static_cast<CGroupButtonUI*>(control->GetInterface(L"GroupButton")) : nullptr;
  // A button that has just lost its selection is ignored; its colour must not replace that of the
  // newly selected one.
  if (!button || !button->IsSelected()) return false;
  const DWORD color = button->GetBkColor();
  return OnColorChanged(color == 0 && button->IsName(kCustomColor) ? kEmptySlotColor : color);
}

// The order matters: UpdatePointFromHLS stores the point before UpdateColorLumSlider redraws the
// bar from it, and before the selector is moved. Hue 0 with saturation 240, for example, puts the
// point at (0, 0).
template <class Base>
bool CColorPickerCore<Base>::OnColorChanged(DWORD color) {
  UpdateColorView(color);
  UpdateColorRGBValue(color);
  UpdateColorAlpha(color);
  BYTE hue = 0, lightness = 0, saturation = 0;
  CKivBitmap::RGBToHLS(color, &hue, &lightness, &saturation);
  UpdatePointFromHLS(hue, lightness, saturation);
  UpdateColorHLSValue(hue, lightness, saturation);
  UpdateColorLumSlider(lightness);
  UpdateColorSelectorPos();
  InvalidateCustomPanel();
  return true;
}

// ---- spectrum and lum bar ----

template <class Base>
bool CColorPickerCore<Base>::InitColorSpectrum() {
  // The event handler is added with +=, so a second pass would make each mouse event run twice.
  // After a failure the pointer is still null and the call can be repeated.
  if (m_pSpectrum) return true;
  m_pSelector = FindPart(kSelector);
  m_pSpectrum = FindPart(kSpectrum);
  if (!m_pSpectrum) return false;
  if (!m_SpectrumBitmap.GetBits() &&
      m_SpectrumBitmap.CreateMemBitmap(nullptr, UINT(m_szSpectrum.cx), UINT(m_szSpectrum.cy), true, 255)) {
    // The lightness is fixed when the pixels are filled; the update methods redraw the lum bar but
    // not the spectrum.
    const int lightness = GetLumValue();
    // The pixels are addressed as 32-bit values in rows of exactly m_szSpectrum.cx, with no
    // padding between rows.
    auto* pixels = reinterpret_cast<DWORD*>(m_SpectrumBitmap.GetBits());
    for (int y = 0; y < m_szSpectrum.cy; ++y)
      for (int x = 0; x < m_szSpectrum.cx; ++x)
        pixels[size_t(y) * size_t(m_szSpectrum.cx) + size_t(x)] = GetColorSpectrumPixel(x, y, lightness);
  }
  m_pSpectrum->EnableMemBackImage(true);
  m_pSpectrum->SetMemBackImage(&m_SpectrumBitmap);
  m_pSpectrum->SetType(BYTE(2));
  m_pSpectrum->OnUIEvent +=
      CDelegate<CColorPickerCore, CColorPickerCore>(this, &CColorPickerCore::OnSpectrumPanelMouseEvent);
  return true;
}

template <class Base>
bool CColorPickerCore<Base>::InitColorLumBar() {
  if (m_pLumBar) return true;
  m_pLumBar = FindSlider(kLumBar);
  if (!m_pLumBar) return false;
  m_pLumBar->EnableMemBackImage(true);
  // The control is given the address of the member bitmap once; GenColorLumBar later rewrites the
  // pixels and only invalidates the control.
  m_pLumBar->SetMemBackImage(&m_LumBitmap);
  // One pixel wide, so a row number is directly an index into the pixels.
  if (!m_LumBitmap.GetBits()) m_LumBitmap.CreateMemBitmap(nullptr, 1, UICOLORSPECTRUM_SIZE, true, 255);
  GenColorLumBar();
  return true;
}

template <class Base>
void CColorPickerCore<Base>::GenColorLumBar() {
  auto* pixels = reinterpret_cast<DWORD*>(m_LumBitmap.GetBits());
  if (!pixels) return;
  int hue = 0, saturation = 0;
  GetColorHueSatFromPoint(m_ptCurrent.x, m_ptCurrent.y, hue, saturation);
  // Never more rows than the bitmap has, whatever height the layout gives the bar.
  int rows = GetLumBarRows();
  // A window that reports 150 rows gets the whole lightness range within rows 0 to 149, and the
  // rows below keep their old pixels. Zero, negative or too large a count fills the full height.
  if (rows <= 0 || rows > m_LumBitmap.GetHeight()) rows = m_LumBitmap.GetHeight();
  for (int row = 0; row < rows; ++row)
    pixels[row] = kOpaqueBits |
                  CKivBitmap::HLSToRGB(WORD(hue), WORD(GetColorLumBarLightness(row, rows)), WORD(saturation));
  if (m_pLumBar) m_pLumBar->Invalidate();
}

template <class Base>
bool CColorPickerCore<Base>::OnSpectrumPanelMouseEvent(void* param) {
  auto* event = static_cast<tagUIEVENT*>(param);
  if (!event || !m_pSpectrum) return false;
  const RECT area = m_pSpectrum->GetRect();
  // Button events are made relative to the spectrum by subtracting its corner; a move replaces
  // this value with one converted by ClientToControl.
  POINT point = {event->point.x - area.left, event->point.y - area.top};
  switch (event->type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      m_bDragging = true;
      // Capture keeps the moves and the release coming when the pointer leaves the window, so that
      // a drag does not stay open.
      this->m_PaintManager.SetCapture();
      break;
    case UIEVENT_BUTTONUP:
      m_bDragging = false;
      this->m_PaintManager.ReleaseCapture();
      // The drag has ended either way; the hook only decides whether the release point sets the
      // colour once more.
      if (!IsColorTakenOnRelease()) return true;
      break;
    case UIEVENT_MOUSEMOVE:
      if (!m_bDragging) return false;
      point = event->point;
      m_pSpectrum->ClientToControl(point);
      break;
    default:
      return false;
  }
  // UpdateColorSelectorPos has no arguments, so the new point must be stored before it is called.
  UpdateColorFromPoint(point.x, point.y);
  UpdateColorSelectorPos();
  InvalidateCustomPanel();
  return true;
}

template <class Base>
void CColorPickerCore<Base>::ClampDragCursor() {
  if (!m_bDragging || !m_pSpectrum) return;
  RECT area = m_pSpectrum->GetRect();
  const RECT margin = m_pSpectrum->GetBackMargin();
  area = {area.left + margin.left, area.top + margin.top, area.right - margin.right,
          area.bottom - margin.bottom};
  // The right and bottom edges of a RECT lie just outside it, hence the minus one: an area from 10
  // to 200 has its last column at 199. Both corners are then converted to screen coordinates,
  // which GetCursorPos uses.
  POINT corner[2] = {{area.left, area.top}, {area.right - 1, area.bottom - 1}};
  ::ClientToScreen(this->m_hWnd, &corner[0]);
  ::ClientToScreen(this->m_hWnd, &corner[1]);
  POINT cursor = {};
  if (!::GetCursorPos(&cursor)) return;
  POINT inside = cursor;
  if (inside.x < corner[0].x) inside.x = corner[0].x;
  if (inside.x > corner[1].x) inside.x = corner[1].x;
  if (inside.y < corner[0].y) inside.y = corner[0].y;
  if (inside.y > corner[1].y) inside.y = corner[1].y;
  // The cursor is set only when it was outside, since SetCursorPos can itself cause another mouse
  // move.
  if (inside.x != cursor.x || inside.y != cursor.y) ::SetCursorPos(inside.x, inside.y);
}

// ---- point and colour ----

template <class Base>
void CColorPickerCore<Base>::UpdateColorFromPoint(int x, int y) {
  SetCurPoint(x, y);
  GenColorLumBar();
  int hue = 0, saturation = 0;
  // Reads the stored point rather than x and y, which may lie outside the spectrum during a drag.
  GetColorHueSatFromPoint(m_ptCurrent.x, m_ptCurrent.y, hue, saturation);
  const int lightness = GetLumValue();
  // HLSToRGB takes lightness before saturation. The alpha slider supplies the top byte, so alpha
  // 128 puts 0x80 there and picking a hue leaves the transparency alone.
  const DWORD color =
      DWORD(GetAlphaValue()) << 24 | CKivBitmap::HLSToRGB(WORD(hue), WORD(lightness), WORD(saturation));
  UpdateColorView(color);
  UpdateColorAlpha(color);
  UpdateColorRGBValue(color);
  UpdateColorHLSValue(hue, lightness, saturation);
  UpdateColorLumSlider(lightness);
}

template <class Base>
void CColorPickerCore<Base>::UpdatePointFromRGB(DWORD color) {
  BYTE hue = 0, lightness = 0, saturation = 0;
  CKivBitmap::RGBToHLS(color, &hue, &lightness, &saturation);
  UpdatePointFromHLS(hue, lightness, saturation);
}

// Lightness has no place on the spectrum, so that parameter is unnamed. Hues up to 239 and
// saturations up to 240 map to coordinates from 0 to 190, the same range that SetCurPoint allows.
template <class Base>
void CColorPickerCore<Base>::UpdatePointFromHLS(int hue, int, int saturation) {
  m_ptCurrent = GetColorPointFromHueSat(hue, saturation);
}

// ---- displays ----

template <class Base>
void CColorPickerCore<Base>::UpdateColorView(DWORD color) {
  // This also stores the colour, as GetViewColor and OnColorAlphaChanged read it back from the
  // view.
  if (CControlUI* view = FindPart(kView)) view->SetBkColor(color);
  if (m_pColorValue) m_pColorValue->SetText(CKivString::GetColorString(color));
}

template <class Base>
void CColorPickerCore<Base>::UpdateColorRGBValue(DWORD color) {
  for (const tagVALUEFIELD& field : kRGBFields) {
    // For 0xFFFF8000 the shifts 16, 8 and 0 give 255, 128 and 0, and the hex fields show "FF",
    // "80" and "00".
    const long value = long((color >> field.shift) & 0xFF);
    SetNumber(FindPart(field.name), L"%d", value);
    SetNumber(FindPart(HexName(field.name)), L"%02X", value);
  }
}

template <class Base>
void CColorPickerCore<Base>::UpdateColorHLSValue(int hue, int lightness, int saturation) {
  // The values follow the row order of kHLSFields, with saturation before lightness, unlike the
  // parameters; swapping them would put each number in the other's field.
  const int values[] = {hue, saturation, lightness};
  for (int i = 0; i < 3; ++i) {
    SetNumber(FindPart(kHLSFields[i].name), L"%d", values[i]);
    SetNumber(FindPart(HexName(kHLSFields[i].name)), L"%02X", values[i]);
  }
}

template <class Base>
void CColorPickerCore<Base>::UpdateColorLumSlider(int lightness) {
  if (m_pLumBar) m_pLumBar->SetCurValue(lightness);
  // The bar is drawn from the point, not from the lightness, so callers move the point first.
  GenColorLumBar();
}

template <class Base>
void CColorPickerCore<Base>::UpdateColorAlpha(DWORD color) {
  const long alpha = long(color >> 24);
  SetNumber(m_pAlpha, L"%d", alpha);
  SetNumber(m_pAlphaHex, L"%02X", alpha);
  if (m_pAlphaSlider) m_pAlphaSlider->SetCurValue(int(alpha));
}

// ---- sliders ----

template <class Base>
bool CColorPickerCore<Base>::OnColorLumChanged() {
  // Hue and saturation stay as they are when the lightness slider moves, so neither the point nor
  // the bar's pixels need an update here.
  int hue = 0, saturation = 0;
  GetColorHueSatFromPoint(m_ptCurrent.x, m_ptCurrent.y, hue, saturation);
  const int lightness = GetLumValue();
  const DWORD color =
      DWORD(GetAlphaValue()) << 24 | CKivBitmap::HLSToRGB(WORD(hue), WORD(lightness), WORD(saturation));
  UpdateColorView(color);
  UpdateColorAlpha(color);
  UpdateColorRGBValue(color);
  UpdateColorHLSValue(hue, lightness, saturation);
  InvalidateCustomPanel();
  return true;
}

template <class Base>
bool CColorPickerCore<Base>::OnColorAlphaChanged() {
  CControlUI* view = FindPart(kView);
  if (!view) return false;
  const long alpha = GetAlphaValue();
  SetNumber(m_pAlpha, L"%d", alpha);
  SetNumber(m_pAlphaHex, L"%02X", alpha);
  // Only the top byte changes: 0xFF336699 with alpha 128 becomes 0x80336699. The RGB and HLS
  // fields do not depend on alpha and are left alone.
  UpdateColorView((view->GetBkColor() & 0xFFFFFF) | DWORD(alpha) << 24);
  InvalidateCustomPanel();
  return true;
}

// ---- value fields ----

template <class Base>
bool CColorPickerCore<Base>::OnColorValueChanged(CControlUI* field) {
  if (!field) return false;
  const CKivString decimal = DecimalName(field->GetName());
  // The decimal and the hex field of a value share one name here, so either finds the same row. A
  // name in neither table changes no colour, but the panel is still repainted.
  for (const tagVALUEFIELD& rgb : kRGBFields)
    if (SameName(decimal, rgb.name)) OnColorRGBChanged(field);
  for (const tagVALUEFIELD& hls : kHLSFields)
    if (SameName(decimal, hls.name)) OnColorHLSChanged(field);
  InvalidateCustomPanel();
  return true;
}

template <class Base>
bool CColorPickerCore<Base>::OnColorRGBChanged(CControlUI* field) {
  long value = 0;
  bool hex = false;
  const tagVALUEFIELD* channel =
      field ? TakeFieldValue(this->m_PaintManager.GetRootControl(), field, kRGBFields, value, hex) : nullptr;
  if (!channel) return false;
  DWORD color = GetViewColor();
  // Clears the channel's byte and inserts the new one: green 255 in 0xFF102030 gives 0xFF10FF30.
  // Alpha and the other two channels come through unchanged, so their fields need no rewrite.
  color = (color & ~(DWORD(0xFF) << channel->shift)) | DWORD(value) << channel->shift;
  UpdateColorView(color);
  BYTE hue = 0, lightness = 0, saturation = 0;
  CKivBitmap::RGBToHLS(color, &hue, &lightness, &saturation);
  UpdatePointFromHLS(hue, lightness, saturation);
  UpdateColorHLSValue(hue, lightness, saturation);
  UpdateColorLumSlider(lightness);
  return true;
}

template <class Base>
bool CColorPickerCore<Base>::OnColorHLSChanged(CControlUI* field) {
  long value = 0;
  bool hex = false;
  // This call has to come before the fields are read below, because it writes the clamped value
  // back into the edited field. Its return value serves only to reject a field of another kind.
  if (!field || !TakeFieldValue(this->m_PaintManager.GetRootControl(), field, kHLSFields, value, hex))
    return false;
  // The other two come from the fields of the kind just edited.
  long read[3] = {};
  for (int i = 0; i < 3; ++i) {
    const CKivString name = hex ? HexName(kHLSFields[i].name) : CKivString(kHLSFields[i].name);
    // A missing or empty field counts as 0, so clearing one component still gives a colour.
    read[i] = ReadField(FindPart(name), hex ? 16 : 10);
    if (read[i] < 0) read[i] = 0;
    if (read[i] > 255) read[i] = 255;
  }
  const int hue = int(read[0]), saturation = int(read[1]), lightness = int(read[2]);
  UpdatePointFromHLS(hue, lightness, saturation);
  const DWORD color =
      DWORD(GetAlphaValue()) << 24 | CKivBitmap::HLSToRGB(WORD(hue), WORD(lightness), WORD(saturation));
  UpdateColorView(color);
  UpdateColorAlpha(color);
  UpdateColorRGBValue(color);
  UpdateColorLumSlider(lightness);
  return true;
}

template <class Base>
bool CColorPickerCore<Base>::OnColorHexValueTextUpdate(CControlUI* field) {
  if (!field) return false;
  // Pads the text once editing is over: "F" becomes "0F" and an empty field "00".
  SetNumber(field, L"%02X", ReadField(field, 16));
  field->Invalidate();
  return true;
}

// ---- notifications ----

template <class Base>
bool CColorPickerCore<Base>::HandlePickerNotify(tagUINOTIFY& notify, bool& result) {
  // The return value says whether the notification was handled, and result carries the handler's
  // answer; result is left untouched when this returns false.
  CControlUI* sender = notify.sender;
  if (!sender) return false;
  switch (notify.code) {
    case UINOTIFY_CLICK:
      if (sender->IsName(kOK)) {
        result = OnColorSelOK();
        return true;
      }
      if (sender->IsName(kCancel)) {
        result = OnColorSelCancel();
        return true;
      }
      if (sender->IsName(kAddCustom)) {
        result = OnAddCustomColor();
        return true;
      }
      return false;
    case UINOTIFY_SELECTCHANGED:
      // Both preset and custom buttons arrive here, and other values of wParam are left to the
      // caller.
      if (notify.wParam != 1 || !(sender->IsName(kFixedColor) || sender->IsName(kCustomColor))) return false;
      OnColorItemSelected(sender);
      result = true;
      return true;
    case UINOTIFY_VALUECHANGED:
      if (!sender->IsClassID(UICLASSID_SLIDER)) return false;
      if (sender->IsName(kLumBar)) {
        result = OnColorLumChanged();
        return true;
      }
      if (sender->IsName(kAlphaSlider)) {
        result = OnColorAlphaChanged();
        return true;
      }
      return false;
    case UINOTIFY_TEXTCHANGED:
      // Any text change is claimed here whatever its sender; OnColorValueChanged sorts the fields
      // by name.
      result = OnColorValueChanged(sender);
      return true;
    case UINOTIFY_KILLFOCUS:
      // The mark alone decides, so "coloralpha_hex" is padded on losing focus just like the RGB
      // and HLS hex fields.
      if (HexMarkAt(sender->GetName()) < 0) return false;
      result = OnColorHexValueTextUpdate(sender);
      return true;
    default:
      return false;
  }
}

// The template's bodies are in this source file, so each window base needs its instantiation here;
// another base would compile against the header and then fail to link.
template class CColorPickerCore<CKivPopupWnd>;
template class CColorPickerCore<CKivDialog>;

}  // namespace KivLib
