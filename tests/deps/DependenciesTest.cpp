// Each third-party library is linked and called once for real, and the test environment is the
// one the product targets: a Chinese Windows (ANSI code page 936) with 2-byte wchar_t.
#include <gtest/gtest.h>

#include "kivlib/core/Platform.h"

#include <cjson/cJSON.h>
#include <curl/curl.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include "kivlib/window/StbImage.h"

#include <cstdio>
#include <cstring>
#include <string>

TEST(Environment, AnsiCodePageIs936AndWideCharsAreTwoBytes) {
  EXPECT_EQ(GetACP(), 936u);
  EXPECT_EQ(sizeof(wchar_t), 2u);
}

TEST(Dependencies, CurlReportsItsVersion) {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  ASSERT_NE(info, nullptr);
  EXPECT_NE(info->version, nullptr);
  bool hasHttp = false;
  // The protocol list ends with a null pointer, so the loop needs no count.
  for (const char* const* p = info->protocols; *p; ++p) hasHttp |= std::strcmp(*p, "http") == 0;
  EXPECT_TRUE(hasHttp);
}

TEST(Dependencies, CJsonParsesAnObject) {
  cJSON* root = cJSON_Parse("{\"ver\":\"2017061901\",\"n\":3}");
  ASSERT_NE(root, nullptr);
  const cJSON* ver = cJSON_GetObjectItem(root, "ver");
  ASSERT_TRUE(cJSON_IsString(ver));
  // The string belongs to the parsed tree, so the tree is deleted only after the last check.
  EXPECT_STREQ(ver->valuestring, "2017061901");
  EXPECT_EQ(cJSON_GetObjectItem(root, "n")->valueint, 3);
  cJSON_Delete(root);
}

TEST(Dependencies, MinizipWritesAndReadsBackAnArchive) {
  wchar_t dir[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, dir), 0u);
  // In code page 936 one wide character can take two bytes, hence twice the length.
  char path[MAX_PATH * 2];
  WideCharToMultiByte(CP_ACP, 0, dir, -1, path, sizeof(path), nullptr, nullptr);
  std::string zipPath = std::string(path) + "kiv_deps_test.zip";

  const char payload[] = "quillmere payload";
  zipFile zf = zipOpen(zipPath.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zf, nullptr);
  zip_fileinfo info{};
  ASSERT_EQ(zipOpenNewFileInZip(zf, "setup.ini", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION),
            ZIP_OK);
  // The size includes the closing zero: 17 characters and 1 make 18 bytes, so the text read back
  // is already terminated.
  ASSERT_EQ(zipWriteInFileInZip(zf, payload, sizeof(payload)), ZIP_OK);
  ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
  // Closing writes the archive's central directory, without which the file could not be opened for
  // reading.
  ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);

  unzFile uf = unzOpen(zipPath.c_str());
  ASSERT_NE(uf, nullptr);
  ASSERT_EQ(unzLocateFile(uf, "setup.ini", 0), UNZ_OK);
  ASSERT_EQ(unzOpenCurrentFile(uf), UNZ_OK);
  char back[64] = {};
  // The read asks for 64 bytes and returns the 18 that the entry holds.
  EXPECT_EQ(unzReadCurrentFile(uf, back, sizeof(back)), static_cast<int>(sizeof(payload)));
  EXPECT_STREQ(back, payload);
  unzCloseCurrentFile(uf);
  unzClose(uf);
  std::remove(zipPath.c_str());
}

// stb is compiled once, static, behind the bitmap object's wrappers; they are its only doors.
TEST(Dependencies, StbWritesAndDecodesAPng) {
  // Four RGBA pixels, 8 bytes to a row. The last has alpha 4, so a decoder that multiplied colours
  // by alpha would change its 1, 2, 3 and fail the comparison.
  const unsigned char pixels[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 1, 2, 3, 4};
  int length = 0;
  unsigned char* png = KivStbWritePng(pixels, 8, 2, 2, &length);
  ASSERT_NE(png, nullptr);
  ASSERT_GT(length, 8);
  EXPECT_EQ(std::memcmp(png, "\x89PNG", 4), 0);

  int w = 0, h = 0;
  unsigned char* decoded = KivStbLoadRgba(png, static_cast<size_t>(length), &w, &h);
  // The decoded pixels are a separate buffer, so the PNG can go first; both are released through
  // the same wrapper.
  KivStbFree(png);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(std::memcmp(decoded, pixels, sizeof(pixels)), 0);
  KivStbFree(decoded);
}
