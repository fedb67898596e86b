// Paint sources: what a fill lays down, one row of A8R8G8B8 colours at a time for a run of
// destination pixels. A source is a solid colour, a bitmap seen through a matrix, or a linear,
// radial or conical gradient with colour stops.
#pragma once

#include <cstdint>

#include "pixel/core/Bitmap.h"
#include "pixel/core/Blit.h"
#include "pixel/core/Matrix.h"
#include "pixel/core/TextureSampler.h"

namespace KivLib {

inline constexpr int32_t IPIX_SOURCE_BITMAP = 0;
inline constexpr int32_t IPIX_SOURCE_SOLID = 1;
inline constexpr int32_t IPIX_SOURCE_LINEAR = 2;
inline constexpr int32_t IPIX_SOURCE_RADIAL = 3;
inline constexpr int32_t IPIX_SOURCE_CONICAL = 4;

// What a gradient does beyond its end stops.
inline constexpr int32_t IPIX_SPREAD_NONE = 0;
inline constexpr int32_t IPIX_SPREAD_PAD = 1;
inline constexpr int32_t IPIX_SPREAD_REPEAT = 2;
inline constexpr int32_t IPIX_SPREAD_REFLECT = 3;

// Position 0-65536 for 0.0-1.0, ascending along the stop list.
struct XGRADIENTSTOP {
  int32_t position;
  uint32_t colour;
};

struct XGRADIENT {
  int32_t spread;
  uint32_t outside;
  int32_t count;
  const XGRADIENTSTOP* stops;
};

// Points and radii in 16.16 destination-space units mapped through the source's matrix.
struct XLINEARGRADIENT {
  XPOINT p1;
  XPOINT p2;
};

// The point lies on the circle of centre c1 + t (c2 - c1) and radius r1 + t (r2 - r1). The
// differences and the quadratic's leading terms are kept with the circles.
struct XRADIALGRADIENT {
  XPOINT c1;
  int32_t r1;
  XPOINT c2;
  int32_t r2;
  int32_t cdx;
  int32_t cdy;
  int32_t dr;
  double a;
  double inv_a;
  double mindr;
};

// The angle in radians at which position 1.0 starts, turning clockwise on screen.
struct XCONICALGRADIENT {
  XPOINT centre;
  double angle;
};

struct XSOURCE {
  int32_t kind;
  // Destination to source space; null for the identity.
  const XMATRIX* matrix;
  // A radial gradient's colour where a pixel's w is 0.
  uint32_t horizon;
  IPIX_SAMPLER sampler;
  XRECT rect;
  union {
    XBITMAP* bitmap;
    uint32_t colour;
    XGRADIENT gradient;
  };
  union {
    XLINEARGRADIENT linear;
    XRADIALGRADIENT radial;
    XCONICALGRADIENT conical;
  };
};

// The gradient segment around the last position asked for, with both end colours whole and split
// into their alpha-green and red-blue pairs. Positions are 16.16 in 64 bits.
struct XGRADIENTWALKER {
  uint32_t left_ag;
  uint32_t left_rb;
  uint32_t right_ag;
  uint32_t right_rb;
  uint32_t left_colour;
  uint32_t right_colour;
  int64_t left;
  int64_t right;
  int32_t factor;
  XGRADIENT gradient;
  int32_t refresh;
};

// Segment ends that stand for minus and plus infinity.
inline constexpr int64_t IPIX_GRADIENT_BEFORE = INT64_MIN;
inline constexpr int64_t IPIX_GRADIENT_AFTER = int64_t{INT32_MAX} << 32;

// Codes of the fills besides 0: no stops, a start that cannot be mapped, and (conical) a start
// angle that is not finite. GenerateSourceSpan adds -1000 for a bitmap source never prepared and
// -100 for an unknown kind. Nothing is written on any of them.
inline constexpr int32_t IPIX_SOURCE_NO_STOPS = -1;
inline constexpr int32_t IPIX_SOURCE_UNMAPPED = -2;
inline constexpr int32_t IPIX_SOURCE_BAD_ANGLE = -3;
inline constexpr int32_t IPIX_SOURCE_UNPREPARED = -1000;
inline constexpr int32_t IPIX_SOURCE_UNKNOWN = -100;

// The colours of `count` destination pixels from (x, y) on. Only pixels whose coverage byte is not
// 0 need be written; a solid source and a gradient constant along the span write all.
int32_t GenerateSourceSpan(const XSOURCE* source, int32_t x, int32_t y, int32_t count, uint32_t* out,
                           const uint8_t* coverage);

// A radial gradient between two circles with three stops, padded, without a matrix.
void SetRadialSource(XSOURCE* source, XPOINT c1, XPOINT c2, int32_t r1, int32_t r2,
                     const XGRADIENTSTOP* stops);

// Readies a filled-in source for spans. A bitmap source's bitmap is changed in place: wrap none
// and a transparent border, so that outside it the source is transparent black. A gradient's
// spread becomes none and its outside colour transparent black, whatever they were.
void PrepareSource(XSOURCE* source);

void InitGradientWalker(XGRADIENTWALKER* walker, const XGRADIENT* gradient);
uint32_t GradientColourAt(XGRADIENTWALKER* walker, int64_t position);
// Finds the segment around the position by the gradient's spread and sets the walker up for it; a
// gradient without stops is its outside colour everywhere.
void LocateGradientSegment(XGRADIENTWALKER* walker, int64_t position);

int32_t FillLinearSpan(const XSOURCE* source, int32_t x, int32_t y, int32_t count, uint32_t* out,
                       const uint8_t* coverage);
int32_t FillRadialSpan(const XSOURCE* source, int32_t x, int32_t y, int32_t count, uint32_t* out,
                       const uint8_t* coverage);
int32_t FillConicalSpan(const XSOURCE* source, int32_t x, int32_t y, int32_t count, uint32_t* out,
                        const uint8_t* coverage);

}  // namespace KivLib
