// The common part of the calendar window's two skin frame managers: it finds its frame panel in
// the window's layout, hears the panel's notifications, reloads the panel from the skin folder
// and hands that folder's config.ini to the subclass.
#pragma once

#include "kivlib/core/KivBaseClass.h"
#include "kivlib/core/KivString.h"
#include "kivlib/window/UiEvents.h"
#include "quillmere/Liveness.h"

class CIniFile;
class CDesktopCalendar;
namespace KivLib {
class CControlUI;
class CKivWnd;
class CFramePanelUI;
}  // namespace KivLib

// Kept as the managers' first base, though it has no members and does nothing.
class CHttpPost {};

class CBaseFrameManager : public CHttpPost, public KivLib::CKivBaseClass {
 public:
  explicit CBaseFrameManager(CDesktopCalendar* owner);
  // Not virtual: the window deletes each manager through its own type. It takes the manager's
  // delegate off the panel it hooked, which would otherwise call freed memory on the panel's
  // next notification when no later manager hooks that panel.
  ~CBaseFrameManager();
  CBaseFrameManager(const CBaseFrameManager&) = delete;
  CBaseFrameManager& operator=(const CBaseFrameManager&) = delete;

  // "path" and "framepanel", compared without regard to case.
  virtual bool SetAttribute(const wchar_t* name, const wchar_t* value);
  virtual bool Load(int unused = 0);
  virtual bool OnEvent(KivLib::tagUINOTIFY* notify);
  virtual bool LoadConfig(CIniFile* config) = 0;

  CDesktopCalendar* GetOwner() const { return m_pOwner; }
  KivLib::CFramePanelUI* GetFramePanel() const { return m_pFramePanel; }
  const KivLib::CKivString& GetPath() const { return m_strPath; }
  const KivLib::CKivString& GetFramePanelName() const { return m_strFramePanelName; }

 protected:
  // The panel's delegate; it reaches the subclass's OnEvent through the virtual table.
  bool OnFramePanelNotify(void* notify);

  // A control of the frame panel, depth-first and without regard to case; null without a panel.
  KivLib::CControlUI* FindInFramePanel(const wchar_t* name) const;
  static KivLib::CControlUI* FindIn(KivLib::CControlUI* parent, const wchar_t* name);
  static KivLib::CKivString ReadText(const CIniFile* config, const wchar_t* section, const wchar_t* key,
                                     const wchar_t* def);

  // "@list:part", an image part chosen by number.
  static KivLib::CKivString MakeImagePart(const wchar_t* list, int part);
  // The background image "@list:part" of the control, when there is one; no repaint. A control
  // whose image changes adds its rectangle to the changed area.
  void SetImagePart(KivLib::CControlUI* control, const wchar_t* list, int part);
  void SetImagePart(KivLib::CControlUI* control, const wchar_t* list, const wchar_t* part);
  // The value in decimal with leading zeros to count digits; digits[0] is the units control,
  // and each control that exists gets the image part of its digit.
  void SetDigitImages(KivLib::CControlUI* const* digits, int count, const wchar_t* list, unsigned value);
  // Sets the control's background image reference unless it already has that one, and then
  // adds the control to the changed area.
  void SetBkImageTracked(KivLib::CControlUI* control, const wchar_t* reference);
  // Adds the control's rectangle to the changed area.
  void MarkChanged(KivLib::CControlUI* control);
  // The area whose controls changed their look since the last call, in window coordinates;
  // empty when none did.
  RECT TakeChangedArea();
  // The lunar date of a Gregorian date (a leap month gives its base month); false, with zeros,
  // outside the years the lunar tables cover.
  static bool GetLunarDate(WORD year, WORD month, WORD day, WORD& lunarYear, WORD& lunarMonth,
                           WORD& lunarDay);
  // Notifications the managers pass on to the window's context-menu handlers: 502 as a command,
  // 504 as an item initialisation. False for any other code.
  bool PassMenuNotify(const KivLib::tagUINOTIFY* notify);

  KivLib::CKivString m_strPath;
  KivLib::CKivString m_strFramePanelName;
  CDesktopCalendar* m_pOwner;
  KivLib::CFramePanelUI* m_pFramePanel;
  RECT m_rcChanged;
  // A new skin or the window's end deletes the manager, also while a dialog it opened is open.
  CLiveness m_liveness;
};
