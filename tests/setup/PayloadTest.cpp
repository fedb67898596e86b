#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SetupTestSupport.h"
#include "setup/SetupTexts.h"

using setuptest::Seams;

namespace {

std::string BigEndian(uint32_t value) {
  return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

// A frame without a window: the payload steps need none, and their boxes go to the hook.
class PayloadTest : public testing::Test {
 protected:
  void SetUp() override {
    Seams().watchAllocation = true;
    Seams().modulePath = folder_ / L"Setup.exe";
    seams_.Install();
  }

  // A stand-in executable with the archive and a trailer after it.
  std::string Packed(const std::string& archive, uint32_t length, const char* magic = "KIVRCZIP") {
    return std::string("MZ stand-in program\0\0\0", 22) + archive + BigEndian(length) + magic;
  }
  std::string Zip(const std::vector<kivtest::ZipItem>& items) {
    const std::wstring path = folder_ / L"archive.tmp";
    EXPECT_TRUE(kivtest::WriteZip(path, items));
    const std::string bytes = kivtest::ReadBytes(path);
    ::DeleteFileW(path.c_str());
    return bytes;
  }
  // The digest the packer would have written into setup for these bytes.
  void PackedFor(const std::string& archive) {
    Seams().digest = setuptest::Sha256(archive);
    seams_.Install();
  }
  std::wstring Self() const { return Seams().modulePath; }

  kivtest::ScratchFolder folder_;
  setuptest::ScopedSeams seams_;
  CMainFrame frame_;
};

// Only bytes that match the digest setup was packed with are opened; nothing of an archive is
// looked at before, so a damaged or altered one shows no message of its own here.
TEST_F(PayloadTest, TheTrailerDecidesWhatOpens) {
  const std::string archive = Zip({{"setup.ini", "[CopyFile]\r\n"}, {"a.txt", "a"}});
  const std::wstring seek = L"PackageExpend fseek " + Self() + L" error";
  const uint32_t size = uint32_t(archive.size());
  std::string oneByteOff = archive;
  oneByteOff[size / 2] ^= 0x01;
  const std::string noArchive(archive.size(), 'z');
  struct Case {
    const char* what;
    std::string file;
    bool opens;
    size_t length;
    std::vector<std::wstring> messages;
    bool allocates;
  };
  const Case cases[] = {
      {"a good trailer", Packed(archive, size), true, size, {}, true},
      {"another magic", Packed(archive, size, "KIVRCZIQ"), false, 0, {}, false},
      {"an empty archive", Packed("", 0), false, 0, {}, true},
      {"an archive one byte off", Packed(oneByteOff, size), false, size, {}, true},
      // A cut archive under its old trailer claims more than the file holds.
      {"a cut archive", Packed(archive.substr(0, 20), size), false, size, {seek}, false},
      {"a length beyond the file", Packed(archive, size + 23), false, size + 23, {seek}, false},
      {"a length of 0x7FFFFFFF", Packed(archive, 0x7FFFFFFF), false, 0x7FFFFFFF, {seek}, false},
      {"a length of 0xFFFFFFF8", Packed(archive, 0xFFFFFFF8u), false, 0xFFFFFFF8u, {seek}, false},
      {"the magic alone", "KIVRCZIP", false, 0, {seek}, false},
      {"a file of 3 bytes", "MZ!", false, 0, {seek}, false},
      {"a damaged archive", Packed(noArchive, size), false, size, {}, true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(kivtest::WriteBytes(Self(), c.file));
    PackedFor(archive);
    kivtest::ExpectMessageBoxes boxes;
    Seams().allocations.clear();
    size_t length = 12345;
    // Each case is a setup of its own: a frame holds its file from the first look on.
    CMainFrame frame;
    void* zip = frame.OpenAppendedPayload(length);
    EXPECT_EQ(c.opens, zip != nullptr) << c.what;
    EXPECT_EQ(c.allocates ? std::vector<size_t>{c.length} : std::vector<size_t>{}, Seams().allocations)
        << c.what;
    EXPECT_EQ(c.length, length) << c.what;
    EXPECT_EQ(c.messages, setuptest::Messages(boxes)) << c.what;
    for (const kivtest::RecordedBox& box : boxes.Boxes()) {
      EXPECT_EQ(L"安装程序", box.title);
      EXPECT_EQ(L"提示", box.subtitle);
      EXPECT_EQ(2u, box.type);
      EXPECT_EQ(&frame, box.owner);
    }
    if (zip) {
      EXPECT_EQ(2, KivLib::CResourceManager::GetZipItemCount(zip)) << c.what;
      KivLib::CResourceManager::CloseZipHandle(zip);
    }
  }
  // Bytes that are what setup was packed with, yet no archive.
  {
    ASSERT_TRUE(kivtest::WriteBytes(Self(), Packed(noArchive, size)));
    PackedFor(noArchive);
    kivtest::ExpectMessageBoxes boxes;
    CMainFrame frame;
    size_t length = 0;
    EXPECT_EQ(nullptr, frame.OpenAppendedPayload(length));
    EXPECT_EQ(std::vector<std::wstring>{L"安装资源包格式不正确"}, setuptest::Messages(boxes));
  }
  ::DeleteFileW(Self().c_str());
  kivtest::ExpectMessageBoxes boxes;
  size_t length = 1;
  EXPECT_EQ(nullptr, frame_.OpenAppendedPayload(length));
  EXPECT_EQ(0u, length);
  EXPECT_EQ(std::vector<std::wstring>{L"PackageExpend fopen " + Self() + L" error"},
            setuptest::Messages(boxes));
}

TEST_F(PayloadTest, NoMemoryForTheArchiveReadsAsAShortRead) {
  const std::string archive = Zip({{"setup.ini", "ini"}});
  ASSERT_TRUE(kivtest::WriteBytes(Self(), Packed(archive, uint32_t(archive.size()))));
  Seams().digest = setuptest::Sha256(archive);
  Seams().failAllocation = true;
  seams_.Install();
  kivtest::ExpectMessageBoxes boxes;
  size_t length = 0;
  EXPECT_EQ(nullptr, frame_.OpenAppendedPayload(length));
  EXPECT_EQ(archive.size(), length);
  EXPECT_EQ(std::vector<std::wstring>{L"fread file error"}, setuptest::Messages(boxes));
}

TEST(PayloadNames, TheFallbackIsSetupsPathLowerCasedWithZipForExe) {
  struct Case {
    const wchar_t* setup;
    const wchar_t* fallback;
  };
  const Case cases[] = {
      {L"C:\\Downloads\\Setup.exe", L"c:\\downloads\\setup.zip"},
      {L"C:\\Downloads\\Setup (2).EXE", L"c:\\downloads\\setup (2).zip"},
      {L"D:\\x.exe.d\\setup.exe", L"d:\\x.zip.d\\setup.zip"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.fallback, CMainFrame::GetFallbackPayloadPath(c.setup).GetData());
}

TEST_F(PayloadTest, ExtractionFallsBackToTheZipBesideSetup) {
  ASSERT_TRUE(kivtest::WriteBytes(Self(), "MZ an unpacked build"));
  ASSERT_TRUE(kivtest::WriteZip(folder_ / L"setup.zip", {{"setup.ini", "ini"}, {"skins/calendar.zip", "c"}}));
  PackedFor(kivtest::ReadBytes(folder_ / L"setup.zip"));
  const std::vector<std::wstring> before = kivtest::ListTree(folder_.Parent());
  kivtest::ExpectMessageBoxes boxes;
  ASSERT_TRUE(frame_.ExtractPayload());
  EXPECT_TRUE(boxes.Boxes().empty());
  // Read, never unpacked anywhere.
  EXPECT_EQ(before, kivtest::ListTree(folder_.Parent()));
}

TEST_F(PayloadTest, ADamagedPayloadStillFallsBackAndNothingLeftFails) {
  ASSERT_TRUE(kivtest::WriteBytes(Self(), Packed("", 0)));
  const std::string fallback = Zip({{"setup.ini", "ini"}});
  PackedFor(fallback);
  {
    kivtest::ExpectMessageBoxes boxes;
    EXPECT_FALSE(frame_.ExtractPayload());
    EXPECT_EQ(std::vector<std::wstring>{setuptexts::kPayloadAltered}, setuptest::Messages(boxes));
  }
  ASSERT_TRUE(kivtest::WriteBytes(folder_ / L"setup.zip", fallback));
  kivtest::ExpectMessageBoxes boxes;
  EXPECT_TRUE(frame_.ExtractPayload());
  EXPECT_TRUE(boxes.Boxes().empty());
}

// What setup installs must be what it was packed with: the appended archive or the ZIP beside it
// one byte off the digest in setup's image, or a setup that carries no digest at all, installs
// nothing.
TEST_F(PayloadTest, OnlyBytesThatMatchThePackedDigestAreUnpacked) {
  const std::string archive = Zip({{"setup.ini", "ini"}, {"uninst.exe", "the uninstaller"}});
  std::string oneByteOff = archive;
  oneByteOff[archive.size() / 3] ^= 0x40;
  const std::string unpackedBuild = "MZ an unpacked build";
  struct Case {
    const char* what;
    std::string self;
    std::string fallback;
    bool packed;
    std::wstring message;
  };
  const Case cases[] = {
      {"the appended archive one byte off", Packed(oneByteOff, uint32_t(archive.size())), "", true,
       setuptexts::kPayloadAltered},
      {"the archive beside setup one byte off", unpackedBuild, oneByteOff, true, setuptexts::kPayloadAltered},
      {"both one byte off", Packed(oneByteOff, uint32_t(archive.size())), oneByteOff, true,
       setuptexts::kPayloadAltered},
      {"a setup never packed", Packed(archive, uint32_t(archive.size())), archive, false,
       setuptexts::kPayloadUnchecked},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(kivtest::WriteBytes(Self(), c.self)) << c.what;
    ::DeleteFileW((folder_ / L"setup.zip").c_str());
    if (!c.fallback.empty()) {
      ASSERT_TRUE(kivtest::WriteBytes(folder_ / L"setup.zip", c.fallback)) << c.what;
    }
    Seams().digestSet = true;
    Seams().digest = c.packed ? setuptest::Sha256(archive) : std::string();
    seams_.Install();
    CMainFrame frame;
    kivtest::ExpectMessageBoxes boxes;
    EXPECT_FALSE(frame.ExtractPayload()) << c.what;
    EXPECT_EQ(std::vector<std::wstring>{c.message}, setuptest::Messages(boxes)) << c.what;
  }
}

// A name that would climb out of the folder it is installed into marks an archive setup was never
// packed with: the extraction fails, and nothing is written anywhere.
TEST_F(PayloadTest, CraftedNamesFailTheExtraction) {
  const bool driveFileExisted = kivtest::PathExists(L"C:\\x.txt");
  const bool rootFileExisted = kivtest::PathExists(L"C:\\abs.txt");
  for (const char* crafted : {"..\\evil.txt", "/abs.txt", "C:/x.txt", "con.txt", "ok/b.txt:s"}) {
    const std::string archive = Zip({{"setup.ini", "ini"}, {crafted, "1"}, {"ok/a.txt", "6"}});
    ASSERT_TRUE(kivtest::WriteBytes(Self(), Packed(archive, uint32_t(archive.size()))));
    PackedFor(archive);
    const std::vector<std::wstring> before = kivtest::ListTree(folder_.Parent());
    kivtest::ExpectMessageBoxes boxes;
    CMainFrame frame;
    EXPECT_FALSE(frame.ExtractPayload()) << crafted;
    EXPECT_EQ(std::vector<std::wstring>{L"安装时安装资源包格式不正确"}, setuptest::Messages(boxes))
        << crafted;
    EXPECT_EQ(before, kivtest::ListTree(folder_.Parent())) << crafted;
    EXPECT_EQ(driveFileExisted, kivtest::PathExists(L"C:\\x.txt"));
    EXPECT_EQ(rootFileExisted, kivtest::PathExists(L"C:\\abs.txt"));
  }
}

// setup's own file, held from start-up, can be neither renamed away nor rewritten while setup runs,
// as Windows' own calls show; it can still be read. Once let go, the user may move it.
TEST_F(PayloadTest, TheHeldOwnFileCanBeNeitherRenamedNorWritten) {
  ASSERT_TRUE(kivtest::WriteBytes(Self(), "MZ setup as started"));
  ASSERT_TRUE(frame_.HoldOwnFile());
  const std::wstring aside = Self() + L".away";
  EXPECT_FALSE(::MoveFileExW(Self().c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(DWORD(ERROR_SHARING_VIOLATION), ::GetLastError());
  EXPECT_FALSE(::DeleteFileW(Self().c_str()));
  EXPECT_EQ(DWORD(ERROR_SHARING_VIOLATION), ::GetLastError());
  for (const DWORD access : {DWORD(GENERIC_WRITE), DWORD(FILE_APPEND_DATA), DWORD(DELETE)}) {
    CScopedFile file = {::CreateFileW(Self().c_str(), access,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, 0, nullptr)};
    EXPECT_EQ(INVALID_HANDLE_VALUE, file.handle) << std::hex << access;
    EXPECT_EQ(DWORD(ERROR_SHARING_VIOLATION), ::GetLastError()) << std::hex << access;
  }
  EXPECT_EQ("MZ setup as started", kivtest::ReadBytes(Self()));
  frame_.ReleaseOwnFile();
  EXPECT_TRUE(::MoveFileExW(Self().c_str(), aside.c_str(), 0));
}

}  // namespace
