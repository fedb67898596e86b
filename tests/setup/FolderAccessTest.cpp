// Whether users without elevation could change a held folder, read from the owners and access
// lists of the folder and of every folder on its way, through the handles the hold keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SetupTestSupport.h"

using setuptest::AccessLists;
using setuptest::kAdministratorsOnly;

namespace {

// The current user's own account, as the lists name it.
std::wstring CurrentUserSid() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return std::wstring();
  BYTE buffer[256] = {};
  DWORD size = 0;
  std::wstring text;
  if (::GetTokenInformation(token, TokenUser, buffer, sizeof(buffer), &size)) {
    wchar_t* sid = nullptr;
    if (::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &sid)) {
      text = sid;
      ::LocalFree(sid);
    }
  }
  ::CloseHandle(token);
  return text;
}

TEST(FolderAccess, UsersCanChangeAFolderThatTheyCanWriteOrReplace) {
  kivtest::ScratchFolder scratch;
  const std::wstring root = scratch.Path();
  const std::wstring above = root + L"Apps\\";
  const std::wstring folder = above + L"Cal\\";
  ASSERT_TRUE(::CreateDirectoryW(above.c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
  const std::wstring user = CurrentUserSid();
  ASSERT_FALSE(user.empty());
  const std::wstring system = L"(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
  const std::wstring installer = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
  const std::wstring admins = kAdministratorsOnly;
  struct Case {
    const char* what;
    // The lists of the root the hold starts from, the folder above and the folder itself; an empty
    // text stands for a list that cannot be read.
    std::wstring root, above, folder;
    bool canChange;
    // Whether Windows counts Power Users among the administrators, as XP does.
    PowerUsers powerUsers = kPowerUsersAdminister;
  };
  const Case cases[] = {
      {"administrators only everywhere", admins, admins, admins, false},
      {"installed by the installer service", admins, admins,
       L"O:" + installer + L"D:(A;;FA;;;" + installer + L")", false},
      // XP gives Power Users the right to modify Program Files; from Vista on they are users.
      {"power users may modify, on XP", admins, admins, L"O:BAD:(A;OICI;0x1301bf;;;PU)" + system, false},
      {"power users own it, on XP", admins, admins, L"O:PUD:" + system, false},
      {"power users may modify, from Vista on", admins, admins, L"O:BAD:(A;OICI;0x1301bf;;;PU)" + system,
       true, kPowerUsersAreUsers},
      {"power users own it, from Vista on", admins, admins, L"O:PUD:" + system, true, kPowerUsersAreUsers},
      {"administrators only, from Vista on", admins, admins, admins, false, kPowerUsersAreUsers},
      {"users may add a file", admins, admins, L"O:BAD:(A;;0x2;;;BU)" + system, true},
      {"users may add a folder", admins, admins, L"O:BAD:(A;;0x4;;;BU)" + system, true},
      {"authenticated users may modify", admins, admins, L"O:BAD:(A;OICI;0x1301bf;;;AU)" + system, true},
      {"everyone may write, generically", admins, admins, L"O:BAD:(A;;GW;;;WD)" + system, true},
      {"the user may add a file", admins, admins, L"O:BAD:(A;;0x2;;;" + user + L")" + system, true},
      {"the user owns it", admins, admins, L"O:" + user + L"D:" + system, true},
      {"users own it", admins, admins, L"O:BUD:" + system, true},
      {"no access list", admins, admins, L"O:BA", true},
      {"an access list that cannot be read", admins, admins, L"", true},
      // Rights given only to what is made inside grant nothing on the folder itself.
      {"users may write only what is made inside", admins, admins,
       L"O:BAD:(A;OICIIO;GA;;;BU)(A;OICIIO;GA;;;CO)" + system, false},
      {"users may read and run", admins, admins, L"O:BAD:(A;OICI;0x1200a9;;;BU)" + system, false},
      {"users may add a file to the folder above", admins, L"O:BAD:(A;;0x2;;;BU)" + system, admins, false},
      {"users may delete inside the folder above", admins, L"O:BAD:(A;;0x40;;;BU)" + system, admins, true},
      {"users may delete the folder above", admins, L"O:BAD:(A;;SD;;;BU)" + system, admins, true},
      {"users may rewrite the list of the folder above", admins, L"O:BAD:(A;;WD;;;BU)" + system, admins,
       true},
      {"users own the folder above", admins, L"O:BUD:" + system, admins, true},
      {"the folder above's list cannot be read", admins, L"", admins, true},
      // A drive's root lets users make folders in it, and cannot itself be moved.
      {"users may make folders in the root", L"O:BAD:(A;;0x4;;;AU)" + system, admins, admins, false},
      {"users may delete the root", L"O:BAD:(A;;SD;;;AU)" + system, admins, admins, false},
      {"users may delete inside the root", L"O:BAD:(A;;0x40;;;AU)" + system, admins, admins, true},
  };
  for (const Case& c : cases) {
    setuptest::ScopedAccessLists lists;
    AccessLists() = {{root, c.root}, {above, c.above}, {folder, c.folder}};
    CHeldFolders held;
    ASSERT_EQ(CHeldFolders::kHeld, held.Hold(root.c_str(), L"Apps\\Cal", true, false)) << c.what;
    EXPECT_EQ(c.canChange, UsersCanChange(held, c.powerUsers)) << c.what;
  }
}

}  // namespace
