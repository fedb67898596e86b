// The resource manager's one byte source: which place answers for each named order, given which
// places hold the item.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResourceTestSupport.h"
#include "kivlib/core/ResourceManager.h"
#include "kivlib/window/KivWnd.h"

namespace {

using KivLib::CResourceManager;
using Order = CResourceManager::ByteOrder;
using kivtest::ScratchFolder;

// Gives the test a window object whose resource manager can hold the main window's two archives.
// The test does not create a window on screen.
class MainWindow : public KivLib::CKivWnd {
 public:
  const wchar_t* GetWindowClass() const override { return L"KivBytesTest"; }
};

// The places that may hold the item; every archive is kept open, holding at least another item.
enum Place : unsigned {
  // One bit for each place, so a case can combine them: kImagesZip | kFolder is 5.
  kImagesZip = 1,
  kResourceZip = 2,
  kFolder = 4,
  kMainImagesZip = 8,
  kMainResourceZip = 16,
  kNoMainWindow = 32,  // not a place: no main window is set at all
};

struct Case {
  const char* why;
  // The order under test; it decides both which places are asked and in which turn.
  Order order;
  const wchar_t* name;
  unsigned places;
  // Each place stores a different text, so the bytes that come back tell which place answered.
  const char* expected;  // the bytes of the place that answers; null when none does
};

// Within an order the rows mostly take away the place that answered before, so the next in turn
// has to show itself. The last Layout rows differ just in the main window: with one set, the
// folder is not asked; without one, it is.
const Case kCases[] = {
    {"an image looks in its own archives first, images before resources", Order::Image, L"item.bin",
     kImagesZip | kResourceZip | kFolder | kMainImagesZip | kMainResourceZip, "images archive"},
    {"then the resource archive", Order::Image, L"item.bin",
     kResourceZip | kFolder | kMainImagesZip | kMainResourceZip, "resource archive"},
    {"then the folder", Order::Image, L"item.bin", kFolder | kMainImagesZip | kMainResourceZip, "folder"},
    {"then the main window's images archive", Order::Image, L"item.bin", kMainImagesZip | kMainResourceZip,
     "main images archive"},
    {"and last its resource archive", Order::Image, L"item.bin", kMainResourceZip, "main resource archive"},
    {"an image nowhere is not found", Order::Image, L"item.bin", 0, nullptr},
    {"a zip: name reads the images archive without the prefix", Order::Image, L"zip:item.bin",
     kImagesZip | kFolder, "images archive"},
    {"a folder image tries the folder before the archives", Order::FolderImage, L"item.bin",
     kImagesZip | kResourceZip | kFolder | kMainImagesZip, "folder"},
    {"and the archives after it", Order::FolderImage, L"item.bin", kImagesZip | kResourceZip | kMainImagesZip,
     "images archive"},
    {"a layout looks in the resource archive first", Order::Layout, L"item.bin",
     kImagesZip | kResourceZip | kFolder | kMainImagesZip | kMainResourceZip, "resource archive"},
    {"a layout never reads an images archive", Order::Layout, L"item.bin", kImagesZip | kMainImagesZip, nullptr},
    {"a failed archive read goes to the main window's archive", Order::Layout, L"item.bin",
     kFolder | kMainResourceZip, "main resource archive"},
    {"and nowhere else while there is one", Order::Layout, L"item.bin", kFolder, nullptr},
    {"without a main window the folder answers", Order::Layout, L"item.bin", kFolder | kNoMainWindow, "folder"},
};

// Writes an archive even when it does not hold the item. The lookup then has to pass over an open
// archive that lacks the item, which is a different case from an archive that could not be opened.
void Archive(const std::wstring& path, bool holds, const char* bytes) {
  std::vector<kivtest::ZipItem> items = {{"other.bin", "another item"}};
  if (holds) items.push_back({"item.bin", bytes});
  ASSERT_TRUE(kivtest::WriteZip(path, items));
}

TEST(ResourceBytes, EachOrderTakesThePlacesInItsOwnTurn) {
  // The main window pointer is static and shared with other tests in the program, so its value is
  // put back after each load.
  KivLib::CKivWnd* const savedMain = CResourceManager::m_pMainWnd;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    // A new folder for each case keeps an item.bin written for an earlier case from answering a
    // later one.
    ScratchFolder folder;
    Archive(folder / L"images.zip", c.places & kImagesZip, "images archive");
    Archive(folder / L"resource.zip", c.places & kResourceZip, "resource archive");
    Archive(folder / L"main-images.zip", c.places & kMainImagesZip, "main images archive");
    Archive(folder / L"main-resource.zip", c.places & kMainResourceZip, "main resource archive");
    if (c.places & kFolder) {
      ASSERT_TRUE(kivtest::WriteBytes(folder / L"item.bin", "folder"));
    }

    MainWindow main;
    main.GetResourceManager()->SetImagesZip((folder / L"main-images.zip").c_str(), true);
    main.GetResourceManager()->SetResourceZip((folder / L"main-resource.zip").c_str(), true);
    CResourceManager::m_pMainWnd = (c.places & kNoMainWindow) ? nullptr : &main;
    // This manager gets no parent, so the main window's archives can be reached just through the
    // static pointer.
    CResourceManager manager;
    manager.SetResourcePath(folder.Path().c_str());
    manager.SetImagesZip((folder / L"images.zip").c_str(), true);
    manager.SetResourceZip((folder / L"resource.zip").c_str(), true);

    BYTE* data = nullptr;
    DWORD size = 0;
    const bool found = manager.LoadResourceBytes(c.name, c.order, data, size);
    // Restored before the checks: a failed ASSERT returns at once and the continue below skips the
    // rest, and either would leave the pointer on a window that is destroyed with this pass of the
    // loop.
    CResourceManager::m_pMainWnd = savedMain;
    if (!c.expected) {
      EXPECT_FALSE(found);
      EXPECT_EQ(nullptr, data);
      continue;
    }
    ASSERT_TRUE(found);
    // The bytes are compared by their size, not up to a terminator; "folder" must come back as
    // exactly 6 bytes.
    EXPECT_EQ(c.expected, std::string(reinterpret_cast<const char*>(data), size));
    // The caller owns the buffer of a successful load and frees it as an array.
    delete[] data;
  }
}

}  // namespace
