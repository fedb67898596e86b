// The picture: one image placed in the control by a paint type, drawn with a constant alpha or
// per-pixel blending, optionally framed, and optionally painted through a local surface of its own
// on which a mask image is laid over it and the whole is turned by an angle.
#pragma once

#include "kivlib/control/ControlUI.h"

namespace KivLib {

class CKivBitmap;

// Notifications of the picture.
enum : UINT {
  // Sent by both LoadPicture overloads once the new bitmap is set but before it is placed.
  UINOTIFY_PICTURELOADED = 1301,
  // Sent by RefreshPaintRect, and only while a picture is loaded.
  UINOTIFY_PICTUREPLACED = 1302,
};

// Paint types ("paint").
enum : BYTE {
  // The default, and the only type for which RefreshPaintRect looks at the alignments.
  PICTUREPAINT_NORMAL = 1,
  PICTUREPAINT_FIT = 2,
  PICTUREPAINT_STRETCHX = 3,
  PICTUREPAINT_STRETCHY = 4,
  PICTUREPAINT_STRETCHXY = 5,
  PICTUREPAINT_TILEX = 6,
  PICTUREPAINT_TILEY = 7,
  PICTUREPAINT_TILEXY = 8,
  PICTUREPAINT_ZOOM = 9,
};

// Alignments ("align", "valign").
enum : DWORD {
  // Horizontal values sit in the low word and vertical ones in the high word. They are compared
  // with ==, so each setting holds one value and not a combination.
  PICTUREALIGN_LEFT = 1,
  PICTUREALIGN_CENTER = 2,
  PICTUREALIGN_RIGHT = 4,
  PICTUREALIGN_CUSTOM = 8,
  PICTUREALIGN_TOP = 0x10000,
  PICTUREALIGN_MIDDLE = 0x20000,
  PICTUREALIGN_BOTTOM = 0x40000,
  PICTUREALIGN_VCUSTOM = 0x80000,
};

class CPictureUI : public CControlUI {
 public:
  CPictureUI();
  ~CPictureUI() override;

  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  using CControlUI::SetRect;
  void SetRect(const RECT& rect, SIZE& zoom, UINT& zoomStyle) override;
  bool GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void DoPaint(HDC dc, const RECT& paintRect, bool flag, const POINT* origin) override;
  void DoPaint(CMemDC* dc, const RECT& paintRect, bool flag, const POINT* origin) override;

  // ---- added virtual operations, in slot order ----
  virtual void PaintImage(CMemDC* dc, RECT rect, bool flag);
  // The plain DC form draws the image alone, without the alpha correction and the frame of the
  // CMemDC form.
  virtual void PaintImage(HDC dc, RECT rect, bool flag);
  virtual void PaintMaskImage(CMemDC* dc, RECT rect, bool flag);

  bool IsAlphaBlend() const { return m_bAlphaBlend; }
  void EnableAlphaBlend(bool enable) { m_bAlphaBlend = enable; }
  BYTE GetAlpha() const { return m_byAlpha; }
  // Read at each paint, and also handed to a bitmap that is loaded by file name; no repaint is
  // requested here.
  void SetAlpha(BYTE alpha) { m_byAlpha = alpha; }
  BYTE GetPaintType() const { return m_byPaintType; }
  void SetPaintType(BYTE type);
  void SetPaintType(const wchar_t* keyword);
  bool IsImageCenterRotation() const { return m_bCenterRotation; }
  void EnableImageCenterRotation(bool enable) { m_bCenterRotation = enable; }
  bool IsLocalRotation() const { return m_bLocalRotation; }
  void EnableLocalRotation(bool enable) { m_bLocalRotation = enable; }
  bool IsRotationOffset() const { return m_bRotationOffset; }
  void EnableRotationOffset(bool enable) { m_bRotationOffset = enable; }
  bool IsDrawFrame() const { return m_bDrawFrame; }
  void EnableImageFrame(bool enable) { m_bDrawFrame = enable; }
  DWORD GetImageFrameColor() const { return m_dwFrameColor; }
  void SetImageFrameColor(DWORD color) { m_dwFrameColor = color; }
  DWORD GetMaskColor() const { return m_dwMaskColor; }
  // Reaches the bitmap only while LoadPicture loads it by file name, so a later change needs a new
  // load to show.
  void SetMaskColor(DWORD color) { m_dwMaskColor = color; }
  BYTE GetLocalPaintAlpha() const { return m_byLocalAlpha; }
  void SetLocalPaintAlpha(BYTE alpha) { m_byLocalAlpha = alpha; }
  float GetLocalRotationAngle() const { return m_fRotationAngle; }
  void SetLocalRotationAngle(float angle) { m_fRotationAngle = angle; }
  POINT GetCustomAlignPoint() const { return m_ptCustom; }
  // Stored only; a placed picture moves when RefreshPaintRect runs next.
  void SetCustomAlignPoint(const POINT& point) { m_ptCustom = point; }
  POINT GetRotationBasePoint() const { return m_ptRotationBase; }
  // Counts only while centre rotation is off; otherwise the middle of the surface is the pivot.
  void SetRotationBasePoint(const POINT& point) { m_ptRotationBase = point; }
  POINT GetRotationOffsetPoint() const { return m_ptRotationOffset; }
  // Used only while EnableRotationOffset is on.
  void SetRotationOffsetPoint(const POINT& point) { m_ptRotationOffset = point; }
  DWORD GetAlign() const { return m_dwAlign; }
  void SetAlign(DWORD align);
  void SetAlign(const wchar_t* align);
  DWORD GetVAlign() const { return m_dwVAlign; }
  void SetVAlign(DWORD align);
  void SetVAlign(const wchar_t* align);
  const wchar_t* GetImageFile() const { return m_pstrImageFile; }
  void SetImage(const wchar_t* image);
  const wchar_t* GetMaskImage() const { return m_pstrMaskImage; }
  void SetMaskImage(const wchar_t* image) { SetTextBuffer(&m_pstrMaskImage, image); }
  // Borrowed by the caller: SetImage, LoadPicture and the destructor can delete the bitmap, so the
  // pointer must not be kept across them.
  CKivBitmap* GetPictureBitmap() const { return m_pBitmap; }
  bool IsLocalMemDC() const { return m_bLocalDC; }
  void EnableLocalMemDC(bool enable);
  CMemDC* GetLocalMemDC() const { return m_pLocalDC; }
  // Relative to the control's corner; it can reach outside the control when the image is larger.
  RECT GetPaintRect() const { return m_rcPaintImage; }
  int GetImageWidth() const;
  int GetImageHeight() const;
  bool IsPictureLoaded() const;

  bool LoadPicture();
  bool LoadPicture(BYTE* data, DWORD size);
  RECT RefreshPaintRect();
  bool DrawImageDirect(CMemDC* source, RECT& sourceRect);

 protected:
  RECT RefreshPaintRect(RECT& area, int width, int height, BYTE type, DWORD align, DWORD valign);
  void RotationLocalDC(CMemDC* target, const RECT& rect);

 private:
  void DropImage();
  // Loads the image when needed and draws it at its paint rectangle within rc; true when it was
  // drawn once (not tiled), the case the alpha fix and the frame follow.
  bool BlitImage(HDC dc, const RECT& rc, RECT& dest);

  wchar_t* m_pstrImageFile;
  wchar_t* m_pstrMaskImage;
  // True only for a bitmap LoadPicture created itself, which DropImage and the destructor must
  // then delete.
  bool m_bOwnImage;
  bool m_bLocalDC;
  bool m_bDrawFrame;
  bool m_bLocalRotation;
  bool m_bCenterRotation;
  bool m_bRotationOffset;
  bool m_bAlphaBlend;
  float m_fRotationAngle;
  // Applied once, when the finished local surface is blended onto the target; m_byAlpha acts
  // earlier, on the image itself.
  BYTE m_byLocalAlpha;
  BYTE m_byAlpha;
  BYTE m_byPaintType;
  DWORD m_dwAlign;
  DWORD m_dwVAlign;
  DWORD m_dwMaskColor;
  DWORD m_dwFrameColor;
  RECT m_rcPaintImage;
  POINT m_ptCustom;
  POINT m_ptRotationBase;
  POINT m_ptRotationOffset;
  CMemDC* m_pLocalDC;
  // Created at the first rotated paint. It holds the unturned picture, because the rotation reads
  // from one surface and writes to another.
  CMemDC* m_pRotationDC;
  // Null means that the next paint tries to load the image named by m_pstrImageFile.
  CKivBitmap* m_pBitmap;
};

}  // namespace KivLib
