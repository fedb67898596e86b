/*
 * Moves rectangles of pixels between raw rows, either as plain copies of one pixel size or by way
 * of a span of working colours. ConvertRect chooses the route: equal non-palette formats go to the
 * row copies through CopyRowsBySize, the exact flag goes to ConvertRectPerPixel, and the rest goes
 * to ConvertRows. ConvertRows fetches a source row into the caller's buffer, adjusts it there and
 * then stores or blends it, skipping the buffer where a row can be used in place. The routines
 * share one way of mirroring: vertical by walking the source with a negated pitch, horizontal by
 * reversing the order of pixels within a row.
 */
#include "pixel/core/Convert.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "pixel/core/KernelLookup.h"
#include "pixel/core/PixelHooks.h"
#include "pixel/kernels/FormatTraits.h"
#include "pixel/kernels/PixelTables.h"

namespace KivLib {

namespace {

using PixelKernels::PixelAccess;

// The format tables are indexed without a check of their own, so this test has to come before each
// such access.
bool IsFormat(int32_t format) { return format >= 0 && format < IPIX_FORMAT_COUNT; }

const XPALETTE* OrDefault(const XPALETTE* palette, int32_t side) {
  return palette != nullptr ? palette : &IPIX_DEFAULT_PALETTE[side];
}

// Flag 2 walks the source from its last row upwards.
void StartAtLastRowIfMirrored(const uint8_t*& source, int32_t& pitch, int32_t height, int32_t flags) {
  // With height 5 and pitch 64 the source moves on by 256 bytes and the pitch becomes -64, so row
  // 4 reads offset 0. The callers' loops then need no case for mirroring. The cast widens before
  // the product, which keeps large bitmaps from overflowing 32 bits.
  if ((flags & IPIX_CONVERT_MIRROR_Y) == 0 || height <= 0) return;
  source += static_cast<ptrdiff_t>(height - 1) * pitch;
  pitch = -pitch;
}

// One body serves both table columns: Keyed adds the comparison, and Bpp picks the pixel access
// and the key mask at compile time.
template <int32_t Bpp, bool Keyed>
int32_t RowCopy(uint8_t* dest, int32_t dest_pitch, int32_t dest_x, const uint8_t* source,
                int32_t source_pitch, int32_t source_x, int32_t width, int32_t height, uint32_t key,
                int32_t flags) {
  using Access = PixelAccess<Bpp>;
  // Key bits above the pixel size are ignored here: for 16-bit pixels the key 0xABCD1234 matches
  // the value 0x1234.
  constexpr uint32_t kKeyBits = Bpp == 16 ? 0xFFFFu : Bpp == 8 ? 0xFFu : 0xFFFFFFFFu;
  const bool mirror = (flags & IPIX_CONVERT_MIRROR_X) != 0;
  // A negative width must not reach the size_t cast below, where it would become a huge byte
  // count.
  if (width <= 0) return 0;
  StartAtLastRowIfMirrored(source, source_pitch, height, flags);
  for (int32_t r = 0; r < height; ++r) {
    uint8_t* to = dest + static_cast<ptrdiff_t>(r) * dest_pitch;
    const uint8_t* from = source + static_cast<ptrdiff_t>(r) * source_pitch;
    // Whole-byte pixels without key or mirroring move as one block. Sizes of 4 and 1 bits can
    // start inside a byte, so they take the pixel loop. memmove permits source and destination to
    // overlap within a row.
    if constexpr (!Keyed && Bpp >= 8) {
      if (!mirror) {
        constexpr size_t kBytes = Bpp / 8;
        std::memmove(to + static_cast<size_t>(dest_x) * kBytes, from + static_cast<size_t>(source_x) * kBytes,
                     static_cast<size_t>(width) * kBytes);
        continue;
      }
    }
    for (int32_t i = 0; i < width; ++i) {
      // Mirrored, with source_x 10 and width 4, the reads go 13, 12, 11, 10 while the writes still
      // run left to right.
      const uint32_t value = Access::Load(from, mirror ? source_x + width - 1 - i : source_x + i);
      if (Keyed && value == (key & kKeyBits)) continue;
      Access::Save(to, dest_x + i, value);
    }
  }
  // Zero tells CopyRowsBySize that the copy is done and its fallback isn't needed.
  return 0;
}

// The raw value of pixel x of a row of the given depth.
uint32_t LoadRaw(const uint8_t* row, int32_t bpp, int32_t x) {
  // Palette formats yield the index here, not a colour. A depth without a case of its own is read
  // as 1-bit.
  switch (bpp) {
    case 32:
      return PixelAccess<32>::Load(row, x);
    case 24:
      return PixelAccess<24>::Load(row, x);
    case 16:
      return PixelAccess<16>::Load(row, x);
    case 8:
      return PixelAccess<8>::Load(row, x);
    case 4:
      return PixelAccess<4>::Load(row, x);
    default:
      return PixelAccess<1>::Load(row, x);
  }
}

}  // namespace

#define KIV_ROWCOPY_MEMBERS(bits)                                           \
  constinit const IPIX_ROWCOPY IPIX_ROWCOPY_##bits = &RowCopy<bits, false>; \
  constinit const IPIX_ROWCOPY IPIX_ROWCOPY_KEY_##bits = &RowCopy<bits, true>;
IPIX_ROWCOPY_SIZES(KIV_ROWCOPY_MEMBERS)
#undef KIV_ROWCOPY_MEMBERS

#define KIV_ROWCOPY_SLOT(bits) \
  {&RowCopy<bits, false>, &RowCopy<bits, false>, &RowCopy<bits, true>, &RowCopy<bits, true>},
constinit const std::array<XROWCOPYSLOT, 6> IPIX_ROWCOPY_TABLE = {{IPIX_ROWCOPY_SIZES(KIV_ROWCOPY_SLOT)}};
#undef KIV_ROWCOPY_SLOT

// Slot numbers follow the order of IPIX_ROWCOPY_SIZES, which also builds the table; change both
// together. 15-bit pixels share the 16-bit copies, since they fill the same two bytes.
constinit const std::array<int32_t, 33> IPIX_ROWCOPY_SLOT = [] {
  std::array<int32_t, 33> slot{};
  slot.fill(-1);
  slot[32] = 0;
  slot[24] = 1;
  slot[16] = slot[15] = 2;
  slot[8] = 3;
  slot[4] = 4;
  slot[1] = 5;
  return slot;
}();

int32_t ConvertRows(int32_t dest_format, uint8_t* dest, int32_t dest_pitch, int32_t dest_x,
                    int32_t source_format, const uint8_t* source, int32_t source_pitch, int32_t source_x,
                    int32_t width, int32_t height, uint32_t colour, int32_t mode, int32_t flags,
                    const XPALETTE* dest_palette, const XPALETTE* source_palette, void* buffer) {
  // The size query comes before the formats are looked at, so it answers for invalid ones too.
  // Width 640 gives 2560; the product is formed in 64 bits and capped at INT32_MAX. One row's
  // worth is enough because the buffer is reused for each row.
  if (buffer == nullptr) return static_cast<int32_t>(std::min<int64_t>(int64_t{width} * 4, INT32_MAX));
  const IPIX_FETCH fetch = LookupFetch(source_format);
  const IPIX_STORE store = LookupStore(dest_format);
  // A blend that stays null means the rows are stored, which covers mode 0 and any unknown mode.
  IPIX_BLEND blend = nullptr;
  if (mode == IPIX_CONVERT_OVER) blend = LookupBlend(dest_format, IPIX_OP_OVER);
  if (mode == IPIX_CONVERT_ADD) blend = LookupBlend(dest_format, IPIX_OP_ADD);
  // Invalid formats leave no kernel to run; nothing is drawn rather than a null call.
  if (fetch == nullptr || (blend == nullptr && store == nullptr) || width <= 0) return 0;
  dest_palette = OrDefault(dest_palette, IPIX_PALETTE_DESTINATION);
  source_palette = OrDefault(source_palette, IPIX_PALETTE_SOURCE);
  StartAtLastRowIfMirrored(source, source_pitch, height, flags);

  // A8R8G8B8 rows are spans already, and premultiplied rows composite onto premultiplied ones
  // through the generic compositor without being made straight.
  const bool plain = (flags & IPIX_CONVERT_MIRROR_X) == 0 && colour == IPIX_COLOR_NONE;
  const bool premultiplied =
      source_format == IPIX_FMT_P8R8G8B8 && dest_format == IPIX_FMT_P8R8G8B8 && mode == IPIX_CONVERT_OVER;
  // Direct rows skip the fetch, so the blend or store reads the source memory itself. Mirroring or
  // a colour would have to change the span, hence the need for `plain`.
  const bool direct = plain && (source_format == IPIX_FMT_A8R8G8B8 || premultiplied);
  // Only unfetched premultiplied rows switch to the hook's kernel; a mirrored or coloured run
  // keeps the blend looked up above, as its span comes from the fetch.
  if (direct && premultiplied) blend = IPIX_HOOKS.IPIX_HOOK_BLEND;

  // Blending needs the old destination pixels, and mirroring and colouring work on the buffer, so
  // each of them rules out fetching straight into the row.
  const bool fetch_into_dest = plain && blend == nullptr && dest_format == IPIX_FMT_A8R8G8B8;
  auto* span = static_cast<uint32_t*>(buffer);
  for (int32_t r = 0; r < height; ++r) {
    uint8_t* to = dest + static_cast<ptrdiff_t>(r) * dest_pitch;
    const uint8_t* from = source + static_cast<ptrdiff_t>(r) * source_pitch;
    const uint32_t* colours = span;
    if (direct) {
      const uint8_t* first = from + static_cast<size_t>(source_x) * 4;
      // A row that is not word-aligned is read through the buffer instead.
      if (reinterpret_cast<uintptr_t>(first) % alignof(uint32_t) == 0)
        colours = reinterpret_cast<const uint32_t*>(first);
      else
        std::memcpy(span, first, static_cast<size_t>(width) * 4);
    } else if (fetch_into_dest) {
      // Storing A8R8G8B8 copies the span, so the fetch may as well write the row itself.
      uint8_t* first = to + static_cast<size_t>(dest_x) * 4;
      if (reinterpret_cast<uintptr_t>(first) % alignof(uint32_t) == 0) {
        fetch(from, source_x, width, reinterpret_cast<uint32_t*>(first), source_palette);
        continue;
      }
      // A destination row that isn't word-aligned can't be written as uint32_t, so it takes the
      // buffer and the store below.
      fetch(from, source_x, width, span, source_palette);
    } else {
      fetch(from, source_x, width, span, source_palette);
      if ((flags & IPIX_CONVERT_MIRROR_X) != 0) std::reverse(span, span + width);
      if (colour != IPIX_COLOR_NONE) ModulateSpan(span, width, colour);
    }
    if (blend != nullptr)
      blend(to, dest_x, width, colours, nullptr, dest_palette);
    else
      store(to, colours, dest_x, width, dest_palette);
  }
  return 0;
}

int32_t ConvertRect(int32_t dest_format, uint8_t* dest, int32_t dest_pitch, int32_t dest_x,
                    int32_t source_format, const uint8_t* source, int32_t source_pitch, int32_t source_x,
                    int32_t width, int32_t height, int32_t flags, const XPALETTE* dest_palette,
                    const XPALETTE* source_palette, void* buffer) {
  // Even the routes that never touch the buffer answer a null one with the size, so a caller can
  // query first without knowing which route will be taken.
  if (buffer == nullptr)
    return ConvertRows(dest_format, dest, dest_pitch, dest_x, source_format, source, source_pitch, source_x,
                       width, height, IPIX_COLOR_NONE, IPIX_CONVERT_STORE, 0, dest_palette, source_palette,
                       nullptr);
  dest_palette = OrDefault(dest_palette, IPIX_PALETTE_DESTINATION);
  source_palette = OrDefault(source_palette, IPIX_PALETTE_SOURCE);
  const int32_t mirror = flags & (IPIX_CONVERT_MIRROR_X | IPIX_CONVERT_MIRROR_Y);
  // Palette formats go through the working colour so that each side's own palette counts.
  if (dest_format == source_format && IsFormat(dest_format) &&
      IPIX_FORMAT_TABLE[dest_format].class_id != IPIX_CLASS_C) {
    // This test precedes the exact flag, so between equal non-palette formats zero pixels are
    // copied as well.
    CopyRowsBySize(IPIX_FORMAT_TABLE[dest_format].bpp, dest, dest_pitch, dest_x, source, source_pitch,
                   source_x, width, height, mirror);
    return 0;
  }
  if ((flags & IPIX_CONVERT_EXACT) != 0)
    return ConvertRectPerPixel(dest_format, dest, dest_pitch, dest_x, source_format, source, source_pitch,
                               source_x, width, height, flags, dest_palette, source_palette);
  return ConvertRows(dest_format, dest, dest_pitch, dest_x, source_format, source, source_pitch, source_x,
                     width, height, IPIX_COLOR_NONE, IPIX_CONVERT_STORE, mirror, dest_palette, source_palette,
                     buffer);
}

void CopyRowsBySize(int32_t bpp, uint8_t* dest, int32_t dest_pitch, int32_t dest_x, const uint8_t* source,
                    int32_t source_pitch, int32_t source_x, int32_t width, int32_t height, int32_t flags) {
  const int32_t slot = bpp >= 0 && bpp <= 32 ? IPIX_ROWCOPY_SLOT[bpp] : -1;
  if (slot < 0) return;
  const XROWCOPYSLOT& copies = IPIX_ROWCOPY_TABLE[slot];
  flags &= IPIX_CONVERT_MIRROR_X | IPIX_CONVERT_MIRROR_Y;
  // A null or nonzero-returning copy hands the whole rectangle to the default one. The key
  // argument is 0 because plain copies ignore it.
  if (copies.copy == nullptr ||
      copies.copy(dest, dest_pitch, dest_x, source, source_pitch, source_x, width, height, 0, flags) != 0)
    copies.copy_default(dest, dest_pitch, dest_x, source, source_pitch, source_x, width, height, 0, flags);
}

int32_t ConvertRectPerPixel(int32_t dest_format, uint8_t* dest, int32_t dest_pitch, int32_t dest_x,
                            int32_t source_format, const uint8_t* source, int32_t source_pitch,
                            int32_t source_x, int32_t width, int32_t height, int32_t flags,
                            const XPALETTE* dest_palette, const XPALETTE* source_palette) {
  if (!IsFormat(dest_format) || !IsFormat(source_format)) return 0;
  const IPIX_PIXEL read = IPIX_SPAN_TABLE[source_format].pixel;
  const IPIX_STORE write = IPIX_SPAN_TABLE[dest_format].store;
  const int32_t source_bpp = IPIX_FORMAT_TABLE[source_format].bpp;
  dest_palette = OrDefault(dest_palette, IPIX_PALETTE_DESTINATION);
  source_palette = OrDefault(source_palette, IPIX_PALETTE_SOURCE);
  StartAtLastRowIfMirrored(source, source_pitch, height, flags);
  const bool mirror = (flags & IPIX_CONVERT_MIRROR_X) != 0;
  for (int32_t r = 0; r < height; ++r) {
    uint8_t* to = dest + static_cast<ptrdiff_t>(r) * dest_pitch;
    const uint8_t* from = source + static_cast<ptrdiff_t>(r) * source_pitch;
    for (int32_t i = 0; i < width; ++i) {
      const int32_t x = mirror ? source_x + width - 1 - i : source_x + i;
      // The test is on the stored bits, before any palette: index 0 is skipped whatever its
      // colour, and in A8R8G8B8 0x00000000 is skipped while opaque black, 0xFF000000, is written.
      if ((flags & IPIX_CONVERT_EXACT) != 0 && LoadRaw(from, source_bpp, x) == 0) continue;
      const uint32_t colour = read(from, x, source_palette);
      // The store kernel gets a span of one pixel, which is why this route needs no buffer.
      write(to, &colour, dest_x + i, 1, dest_palette);
    }
  }
  return 0;
}

}  // namespace KivLib
