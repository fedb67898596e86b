// The resource manager's one byte source: each kind of resource tries the manager's loaders in an
// order of its own, written below as a list of steps.
#include "kivlib/core/ResourceManager.h"

namespace KivLib {

namespace {

enum class Step : BYTE {
  ImageDll,                 // the resource DLL, when one is set, under the type "RT_BITMAP"
  PrefixedImagesZip,        // a name beginning "zip:", from the images archive without the prefix
  ResourceFolder,           // the folder, the resource path before a name without a drive
  Folder,                   // the folder, the name as it is
  OpenImagesZip,            // the images archive, when it is kept open
  OpenResourceZip,          // the resource archive, when it is kept open
  OpenResourceZipElseMain,  // the same, a failed read going to the main window's archive alone
  MainImagesZip,            // the images archive the main window keeps open
  MainResourceZip,          // the resource archive the main window keeps open
};

enum class Outcome : BYTE { Found, Missed, Stop };

constexpr Step kImageSteps[] = {Step::ImageDll,        Step::PrefixedImagesZip, Step::OpenImagesZip,
                                Step::OpenResourceZip, Step::ResourceFolder,    Step::MainImagesZip,
                                Step::MainResourceZip};
constexpr Step kFolderImageSteps[] = {Step::ImageDll,       Step::PrefixedImagesZip, Step::ResourceFolder,
                                      Step::OpenImagesZip,  Step::OpenResourceZip,   Step::ResourceFolder,
                                      Step::MainImagesZip,  Step::MainResourceZip};
constexpr Step kLayoutSteps[] = {Step::OpenResourceZipElseMain, Step::Folder, Step::MainResourceZip};

}  // namespace

bool CResourceManager::LoadResourceBytes(const wchar_t* name, ByteOrder order, BYTE*& data, DWORD& size) {
  data = nullptr;
  size = 0;
  if (!name) return false;
  const CKivString path = name;
  CResourceManager* main = MainWindowManager();
  // A loader's answer counts only with bytes; anything else it left is freed.
  auto got = [&data, &size](bool loaded) {
    if (loaded && data && size) return true;
    delete[] data;
    data = nullptr;
    size = 0;
    return false;
  };
  auto missed = [](bool found) { return found ? Outcome::Found : Outcome::Missed; };
  auto run = [&](Step step) {
    switch (step) {
      case Step::ImageDll:
        return missed(GetResourceDll() && got(LoadFileFromDLL(path, L"RT_BITMAP", data, size)));
      case Step::PrefixedImagesZip:
        return missed(path.IsStartWith(L"zip:") && got(LoadFileFromImageZip(path.Mid(4), data, size)));
      case Step::ResourceFolder: {
        const CKivString file = path.Find(L':') >= 0 ? path : GetResourcePath() + path;
        return missed(got(LoadFileFromDir(file, data, size)));
      }
      case Step::Folder:
        return missed(got(LoadFileFromDir(path, data, size)));
      case Step::OpenImagesZip:
        return missed(IsCachedImagesZip() && got(LoadFileFromImageZip(path, data, size)));
      case Step::OpenResourceZip:
        return missed(IsCachedResourceZip() && got(LoadFileFromZip(path, data, size)));
      case Step::OpenResourceZipElseMain: {
        if (!IsCachedResourceZip()) return Outcome::Missed;
        const bool read = LoadFileFromZip(path, data, size);
        if (got(read)) return Outcome::Found;
        if (read || !main || !main->IsCachedResourceZip()) return Outcome::Missed;
        return got(main->LoadFileFromZip(path, data, size)) ? Outcome::Found : Outcome::Stop;
      }
      case Step::MainImagesZip:
        return missed(main && main->IsCachedImagesZip() && got(main->LoadFileFromImageZip(path, data, size)));
      case Step::MainResourceZip:
        return missed(main && main->IsCachedResourceZip() && got(main->LoadFileFromZip(path, data, size)));
    }
    return Outcome::Missed;
  };
  auto tryAll = [&run](const auto& steps) {
    for (Step step : steps) {
      const Outcome outcome = run(step);
      if (outcome != Outcome::Missed) return outcome == Outcome::Found;
    }
    return false;
  };
  switch (order) {
    case ByteOrder::Image:
      return tryAll(kImageSteps);
    case ByteOrder::FolderImage:
      return tryAll(kFolderImageSteps);
    case ByteOrder::Layout:
      return tryAll(kLayoutSteps);
  }
  return false;
}

}  // namespace KivLib
