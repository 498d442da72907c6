/*
 * Builds a skin's resources from its description: the window picture, the window region cut from
 * the picture's non-transparent pixels, an image list of icons and two fonts. Skin::Load first
 * releases everything held, reads the description through file-system callbacks and string
 * resources, and for the picture and each icon falls back to a bitmap resource of the module when
 * the skin's file is missing or refused. Files are size-checked from their headers before Windows
 * loads them. CopyRegion hands out copies, so the stored region can be given out again.
 */
#include "skins/skin.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "core/pass_list.h"
#include "skins/bitmap_header.h"
#include "skins/region_runs.h"
#include "skins/skin_folders.h"
#include "skins/skin_loading.h"
#include "win/ui_text.h"

namespace kvl::skins {
namespace {

// Icon bitmaps are scaled to 16 x 16; past this size a file is surely no icon.
constexpr int kMaxIconSide = 1024;
// A skin.ini is a few kilobytes; reading stops here, so a huge file costs nothing.
constexpr DWORD kMaxIniBytes = 1 << 20;
// Rectangles handed to ExtCreateRegion at a time; larger sets are joined with CombineRgn.
constexpr std::size_t kRunsPerRegion = 4000;

// The path goes through win::UiText for the ANSI API.
DWORD Attributes(const std::string& path) {
  return ::GetFileAttributesA(win::UiText(path).c_str());
}

bool FolderExists(const std::string& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool FileExists(const std::string& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::optional<std::string> ReadIni(const std::string& path) {
  return ReadFileStart(path, kMaxIniBytes);
}

SIZE SizeOf(HBITMAP bitmap) {
  BITMAP info{};
  // Height is taken as absolute because a top-down bitmap reports it negative.
  if (::GetObjectA(bitmap, sizeof info, &info) == 0) return {0, 0};
  return {info.bmWidth, std::abs(info.bmHeight)};
}

// A bitmap file, when its header shows a bitmap no bigger than maxSide a side and Windows loads it.
win::UniqueBitmap LoadBitmapFile(const std::string& path, int maxSide) {
  // The header check turns away non-bitmaps and oversized pictures before LoadImageA allocates
  // memory for them.
  const std::optional<std::string> start = ReadFileStart(path, kBitmapHeaderBytes);
  if (!start) return {};
  const std::optional<BitmapSize> size = ReadBitmapSize(*start);
  if (!size || size->Width > maxSide || size->Height > maxSide) return {};
  win::UniqueBitmap bitmap(
      static_cast<HBITMAP>(::LoadImageA(nullptr, win::UiText(path).c_str(), IMAGE_BITMAP, 0, 0,
                                        LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
  const SIZE loaded = bitmap ? SizeOf(bitmap.get()) : SIZE{0, 0};
  // Checked again on what was loaded, which also rejects a failed load.
  if (loaded.cx <= 0 || loaded.cy <= 0 || loaded.cx > maxSide || loaded.cy > maxSide) return {};
  return bitmap;
}

win::UniqueBitmap LoadBitmapResource(HINSTANCE resources, const char* name) {
  return win::UniqueBitmap(
      static_cast<HBITMAP>(::LoadImageA(resources, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
}

BITMAPINFO Info24(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // rows top to bottom
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

std::size_t Stride24(int width) {
  // Rows are padded to 4 bytes: width 5 needs 15 bytes, stored as 16.
  return (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
}

// The region of the picture's pixels that are not of the transparent colour; null when none is.
win::UniqueRegion MakeRegion(HBITMAP picture, SIZE size, Rgb transparent) {
  if (picture == nullptr || size.cx <= 0 || size.cy <= 0) return {};
  const std::size_t stride = Stride24(size.cx);
  // GetDIBits converts whatever format the picture has to top-down 24-bit rows, the layout
  // OpaqueRuns expects.
  std::vector<std::uint8_t> pixels(stride * static_cast<std::size_t>(size.cy));
  BITMAPINFO info = Info24(size.cx, size.cy);
  win::UniqueMemoryDc dc(::CreateCompatibleDC(nullptr));
  if (!dc || ::GetDIBits(dc.get(), picture, 0, static_cast<UINT>(size.cy), pixels.data(), &info,
                         DIB_RGB_COLORS) != size.cy) {
    return {};
  }
  const std::vector<PixelRun> runs =
      OpaqueRuns({pixels.data(), size.cx, size.cy, stride}, transparent);

  win::UniqueRegion region;
  // With 9000 runs this makes regions of 4000, 4000 and 1000 rectangles joined by OR; no runs
  // leaves region null.
  for (std::size_t first = 0; first < runs.size(); first += kRunsPerRegion) {
    const std::size_t count = std::min(kRunsPerRegion, runs.size() - first);
    std::vector<std::uint8_t> data(sizeof(RGNDATAHEADER) + count * sizeof(RECT));
    RGNDATAHEADER header{};
    header.dwSize = sizeof header;
    header.iType = RDH_RECTANGLES;
    header.nCount = static_cast<DWORD>(count);
    header.nRgnSize = static_cast<DWORD>(count * sizeof(RECT));
    header.rcBound = {0, 0, size.cx, size.cy};
    std::memcpy(data.data(), &header, sizeof header);
    for (std::size_t i = 0; i < count; ++i) {
      const PixelRun& run = runs[first + i];
      // Each run becomes a one-pixel-high rectangle.
      const RECT rect{run.Left, run.Top, run.Right, run.Top + 1};
      std::memcpy(data.data() + sizeof header + i * sizeof(RECT), &rect, sizeof rect);
    }
    win::UniqueRegion part(::ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()),
                                             reinterpret_cast<const RGNDATA*>(data.data())));
    // A failure in any part discards the whole region rather than returning part of the outline.
    if (!part) return {};
    if (!region) {
      region = std::move(part);
    } else if (::CombineRgn(region.get(), region.get(), part.get(), RGN_OR) == ERROR) {
      return {};
    }
  }
  return region;
}

// A 16 x 16 copy of the bitmap, scaled without blending so that the mask colour stays exact,
// and the colour of the bitmap's top-left pixel to mask it with.
win::UniqueBitmap IconImage(HBITMAP source, COLORREF& mask) {
  const SIZE size = SizeOf(source);
  win::UniqueMemoryDc from(::CreateCompatibleDC(nullptr));
  win::UniqueMemoryDc to(::CreateCompatibleDC(nullptr));
  if (!from || !to || size.cx <= 0 || size.cy <= 0) return {};
  BITMAPINFO info = Info24(kIconSize, kIconSize);
  void* bits = nullptr;
  win::UniqueBitmap icon(::CreateDIBSection(to.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!icon) return {};
  const HGDIOBJ oldFrom = ::SelectObject(from.get(), source);
  const HGDIOBJ oldTo = ::SelectObject(to.get(), icon.get());
  // The top-left pixel's colour becomes the transparent colour for ImageList_AddMasked.
  mask = ::GetPixel(from.get(), 0, 0);
  ::SetStretchBltMode(to.get(), COLORONCOLOR);
  const BOOL copied = ::StretchBlt(to.get(), 0, 0, kIconSize, kIconSize, from.get(), 0, 0, size.cx,
                                   size.cy, SRCCOPY);
  ::SelectObject(from.get(), oldFrom);
  ::SelectObject(to.get(), oldTo);
  if (!copied || mask == CLR_INVALID) return {};
  return icon;
}

// An image in every slot, whatever failed, so that slot numbers never shift.
void AddIcon(HIMAGELIST list, HBITMAP source) {
  // Black is also the mask for the fallback image.
  COLORREF mask = RGB(0, 0, 0);
  win::UniqueBitmap image = source ? IconImage(source, mask) : win::UniqueBitmap();
  if (!image) {
    BITMAPINFO info = Info24(kIconSize, kIconSize);
    void* bits = nullptr;
    image.reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    // An all-black image masked by black is wholly transparent, so a failed icon leaves a blank
    // slot rather than shifting later ones.
    if (bits != nullptr) std::memset(bits, 0, Stride24(kIconSize) * kIconSize);
  }
  ::ImageList_AddMasked(list, image.get(), mask);
}

win::UniqueFont MakeFont(const SkinFont& font) {
  LOGFONTA logFont{};
  const HDC screen = ::GetDC(nullptr);
  // Points become pixels at the screen's DPI, negative to request character height: 9 points at 96
  // DPI gives -12.
  logFont.lfHeight = -::MulDiv(font.Size, ::GetDeviceCaps(screen, LOGPIXELSY), 72);
  ::ReleaseDC(nullptr, screen);
  logFont.lfWeight = FW_NORMAL;
  logFont.lfCharSet = DEFAULT_CHARSET;
  logFont.lfOutPrecision = OUT_DEFAULT_PRECIS;
  logFont.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  logFont.lfQuality = DEFAULT_QUALITY;
  logFont.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  // Cut between characters; the system page never takes more bytes for them than UTF-8.
  const win::UiText face(ShortText(font.Name, sizeof logFont.lfFaceName - 1));
  // logFont is zero-filled, so the copied name stays null-terminated.
  face.view().copy(logFont.lfFaceName, sizeof logFont.lfFaceName - 1);
  return win::UniqueFont(::CreateFontIndirectA(&logFont));
}

}  // namespace

COLORREF ToColorRef(Rgb color) {
  return RGB(color.Red, color.Green, color.Blue);
}

Skin::Skin(HINSTANCE resources)
    : resources_(resources != nullptr ? resources : ::GetModuleHandleA(nullptr)) {}

Skin::~Skin() = default;

void Skin::Load(const std::string& skinsFolder, std::string& skinName) {
  // Anything from a previous skin is dropped before the new one loads.
  Release();
  // Supplies description entries from the module's string table; a missing string gives empty
  // text.
  const EntryText entry = [this](int id) {
    char buffer[256];  // skin values are read through 255 bytes, as from skin.ini
    const int copied = ::LoadStringA(resources_, static_cast<UINT>(id), buffer, sizeof buffer);
    return copied > 0 ? win::FromUi(std::string_view(buffer, static_cast<std::size_t>(copied)))
                      : std::string();
  };
  description_ =
      LoadSkinDescription(skinsFolder, skinName, entry, {FolderExists, FileExists, ReadIni});

  if (!description_.PictureFile.empty()) {
    picture_ = LoadBitmapFile(description_.PictureFile, kMaxPictureSide);
  }
  // A missing, refused or unloadable picture file falls back to the built-in "Skin" bitmap.
  if (!picture_) picture_ = LoadBitmapResource(resources_, "Skin");
  pictureSize_ = picture_ ? SizeOf(picture_.get()) : SIZE{0, 0};
  // Runs even when no picture loaded; MakeRegion then returns null.
  region_ = MakeRegion(picture_.get(), pictureSize_, description_.TransColor);

  icons_.reset(::ImageList_Create(kIconSize, kIconSize, ILC_COLOR24 | ILC_MASK,
                                  static_cast<int>(kIconCount), 0));
  if (icons_) {
    // Every slot gets an image, from the skin's file, the built-in resource or AddIcon's blank
    // fallback, so slot numbers match kIconSlots.
    for (std::size_t slot = 0; slot < kIconCount; ++slot) {
      win::UniqueBitmap bitmap;
      if (!description_.IconFiles[slot].empty()) {
        bitmap = LoadBitmapFile(description_.IconFiles[slot], kMaxIconSide);
      }
      if (!bitmap) bitmap = LoadBitmapResource(resources_, kIconSlots[slot].Resource);
      AddIcon(icons_.get(), bitmap.get());
    }
  }

  windowFont_ = MakeFont(description_.WindowFont);
  treeFont_ = MakeFont(description_.TreeFont);
}

void Skin::Release() {
  picture_.reset();
  pictureSize_ = {0, 0};
  region_.reset();
  icons_.reset();
  windowFont_.reset();
  treeFont_.reset();
}

win::UniqueRegion Skin::CopyRegion() const {
  if (!region_) return {};
  // The copy is a new region owned by the caller, and region_ stays intact for later copies; a
  // failed copy returns null.
  win::UniqueRegion copy(::CreateRectRgn(0, 0, 0, 0));
  if (copy && ::CombineRgn(copy.get(), region_.get(), nullptr, RGN_COPY) == ERROR) copy.reset();
  return copy;
}

}  // namespace kvl::skins
