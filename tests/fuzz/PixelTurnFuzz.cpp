// Turns a 32-bit picture the way picture controls and flips turn theirs, every choice from the
// input: the kernels (portable, SSE2 forms or this processor's), A8R8G8B8 or X8R8G8B8, the
// picture's size, filter and wrap, the angle in sixteenths of a degree, the scale, the point turned
// about and where it lands. The drawing script reaches these kernels only when a random format and
// random reals happen to line up; here every input turns a picture.
#include <cstddef>
#include <cstdint>

#include "FuzzBitmaps.h"
#include "FuzzInput.h"
#include "pixel/core/TransformDraw.h"

using namespace KivLib;
using kivfuzz::FuzzInput;

namespace {

// Wide enough for the inside runs of an enlarged picture to fill the vector forms' blocks.
constexpr int32_t kTargetSide = 96;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  kivfuzz::ChooseRoutines(in);
  BitmapHolder picture = kivfuzz::MakeBitmap(in, in.Byte() % 2 ? IPIX_FMT_A8R8G8B8 : IPIX_FMT_X8R8G8B8);
  BitmapHolder target(CreateBitmap(kTargetSide, kTargetSide, 32));
  if (!picture || !target) return 0;
  SetBitmapFormat(target.get(), IPIX_FMT_A8R8G8B8);
  kivfuzz::FillFromInput(target.get(), in);
  picture->flags = (picture->flags & ~(IPIX_FLAG_WRAP_MASK | IPIX_FLAG_FILTER_MASK)) |
                   static_cast<uint32_t>(in.Range(0, 3)) << IPIX_FLAG_WRAP_SHIFT |
                   static_cast<uint32_t>(in.Range(0, 3)) << IPIX_FLAG_FILTER_SHIFT;
  const double angle = in.Range(-360 * 16, 360 * 16) / 16.0;
  const double sx = in.Range(1, 64) / 16.0, sy = in.Byte() % 2 ? sx : in.Range(1, 64) / 16.0;
  const double cx = in.Range(0, 4 * picture->width) / 4.0, cy = in.Range(0, 4 * picture->height) / 4.0;
  const double dx = in.Range(-32, 4 * kTargetSide + 32) / 4.0, dy = in.Range(-32, 4 * kTargetSide + 32) / 4.0;
  RotateScaleBitmap(target.get(), picture.get(), dx, dy, cx, cy, sx, sy, angle);
  return 0;
}
