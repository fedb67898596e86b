// The library's geometry values. Each derives from its Windows structure and adds no data, so a
// pointer to one goes wherever the Windows structure is expected.
#pragma once

#include "kivlib/core/Platform.h"

namespace KivLib {

class CKivSize : public SIZE {
 public:
  CKivSize();
  CKivSize(const SIZE& size);
  CKivSize(int width, int height);
  explicit CKivSize(const RECT& rect);

  CKivSize& operator=(const SIZE& size);
  bool operator==(const SIZE& size) const;
  bool operator!=(const SIZE& size) const;
};

class CKivPoint : public POINT {
 public:
  CKivPoint();
  CKivPoint(const POINT& point);
  CKivPoint(int x, int y);
  // The coordinates packed into a mouse message's parameter: x in the low and y in the high 16
  // bits, both signed. Callers pass the low 32 bits of an LPARAM.
  CKivPoint(long packed);

  CKivPoint& operator=(const POINT& point);
};

class CKivRect : public RECT {
 public:
  CKivRect();
  CKivRect(const RECT& rect);
  CKivRect(const POINT& topLeft, const SIZE& size);
  CKivRect(const POINT& topLeft, const POINT& bottomRight);
  CKivRect(int left, int top, int right, int bottom);

  int Width() const;
  int Height() const;
  CKivSize GetSize() const;
  CKivPoint CenterPoint() const;

  void Empty();
  bool IsNull() const;
  bool IsEmpty() const;

  // Grows to cover r; a side that has no extent yet (left equal to right, top equal to bottom)
  // takes r's value instead of the smaller of the two.
  void Join(const RECT& r);
  void Union(const RECT& r);
  void ResetOffset();
  void Normalize();

  void Offset(int dx, int dy);
  void Inflate(int dx, int dy);
  void Deflate(int dx, int dy);
  void Inflate(const RECT& r);
  void Deflate(const RECT& r);
  void Inflate(int l, int t, int r, int b);
  void Deflate(int l, int t, int r, int b);

  void MoveToX(int x);
  void MoveToY(int y);
  void MoveToXY(const POINT& point);
  void MoveToXY(int x, int y);

  CKivRect& operator=(const RECT& rect);
  bool operator==(const RECT& rect) const;
  bool operator!=(const RECT& rect) const;
};

}  // namespace KivLib
