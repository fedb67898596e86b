#include "setup/FolderAccess.h"

#include <stddef.h>

#include "setup/FolderItems.h"
#include "setup/HeldFolders.h"

using KivLib::CKivString;

namespace {

// A well-known account, by its authority and sub-authorities.
struct tagKNOWNSID {
  BYTE authority;
  BYTE count;
  DWORD sub[6];
};

// The accounts that may change an installed program as setup itself can: the system, the
// Administrators group and the installer service.
constexpr tagKNOWNSID kAdministrativeSids[] = {
    {5, 1, {18}},
    {5, 2, {32, 544}},
    {5, 6, {80, 956008885u, 3418522649u, 1831038044u, 1853292631u, 2271478464u}},
};
// The Power Users group. On XP Program Files lets them modify it and Windows does not hold them
// apart from administrators; from Vista on they are standard users, whom UAC gives no more.
constexpr tagKNOWNSID kPowerUsersSid = {5, 2, {32, 547}};
// CREATOR OWNER and CREATOR GROUP stand for whoever makes an item below; on the folder itself
// they grant nobody anything.
constexpr tagKNOWNSID kCreatorSids[] = {{3, 1, {0}}, {3, 1, {1}}};

bool SidIs(const SID* sid, const tagKNOWNSID& known) {
  if (sid->Revision != SID_REVISION || sid->SubAuthorityCount != known.count) return false;
  for (int i = 0; i < 5; ++i)
    if (sid->IdentifierAuthority.Value[i] != 0) return false;
  if (sid->IdentifierAuthority.Value[5] != known.authority) return false;
  for (BYTE i = 0; i < known.count; ++i)
    if (sid->SubAuthority[i] != known.sub[i]) return false;
  return true;
}

template <size_t N>
bool SidIsOneOf(const SID* sid, const tagKNOWNSID (&known)[N]) {
  for (const tagKNOWNSID& one : known)
    if (SidIs(sid, one)) return true;
  return false;
}

bool IsAdministrative(const SID* sid, PowerUsers powerUsers) {
  return SidIsOneOf(sid, kAdministrativeSids) ||
         (powerUsers == kPowerUsersAdminister && SidIs(sid, kPowerUsersSid));
}

// The file rights a generic right stands for.
ACCESS_MASK MapFileRights(ACCESS_MASK mask) {
  if (mask & GENERIC_ALL) mask |= FILE_ALL_ACCESS;
  if (mask & GENERIC_WRITE) mask |= FILE_GENERIC_WRITE;
  return mask;
}

// What users without elevation may do to one folder, by its owner (who may always rewrite the
// access list) and the allowing entries of its access list that apply to the folder itself.
// Denying entries are passed over: they only ever take rights away, so the answer errs on the
// side of asking. Everything, when the list cannot be read or there is none.
ACCESS_MASK UserRights(HANDLE folder, const wchar_t* path, PowerUsers powerUsers) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (FolderTreeFunctions().getSecurity(folder, path, &owner, &dacl, &descriptor) != ERROR_SUCCESS) {
    if (descriptor) ::LocalFree(descriptor);
    return FILE_ALL_ACCESS;
  }
  ACCESS_MASK rights = 0;
  if (!owner || !IsAdministrative(static_cast<const SID*>(owner), powerUsers))
    rights |= WRITE_DAC | WRITE_OWNER;
  if (!dacl) {
    rights = FILE_ALL_ACCESS;
  } else {
    const BYTE* entry = reinterpret_cast<const BYTE*>(dacl) + sizeof(ACL);
    const BYTE* end = reinterpret_cast<const BYTE*>(dacl) + dacl->AclSize;
    for (WORD i = 0; i < dacl->AceCount; ++i) {
      // A list cut short hides what it would grant.
      const ACE_HEADER* header = reinterpret_cast<const ACE_HEADER*>(entry);
      if (entry + sizeof(ACE_HEADER) > end || header->AceSize < sizeof(ACE_HEADER) + sizeof(ACCESS_MASK) ||
          entry + header->AceSize > end) {
        rights = FILE_ALL_ACCESS;
        break;
      }
      entry += header->AceSize;
      if (header->AceFlags & INHERIT_ONLY_ACE) continue;
      const bool plainAllow =
          header->AceType == ACCESS_ALLOWED_ACE_TYPE || header->AceType == ACCESS_ALLOWED_CALLBACK_ACE_TYPE;
      const bool otherAllow = header->AceType == ACCESS_ALLOWED_OBJECT_ACE_TYPE ||
                              header->AceType == ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE ||
                              header->AceType == ACCESS_ALLOWED_COMPOUND_ACE_TYPE;
      if (!plainAllow && !otherAllow) continue;
      const auto* allowed = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header);
      if (plainAllow) {
        // The account follows the mask; a SID is 8 bytes and 4 for each sub-authority.
        const size_t room = header->AceSize - offsetof(ACCESS_ALLOWED_ACE, SidStart);
        const SID* sid = reinterpret_cast<const SID*>(&allowed->SidStart);
        if (room >= 8 && room >= 8 + 4u * sid->SubAuthorityCount &&
            (IsAdministrative(sid, powerUsers) || SidIsOneOf(sid, kCreatorSids)))
          continue;
      }
      // An entry whose account this cannot tell counts as a user's.
      rights |= MapFileRights(allowed->Mask);
    }
  }
  ::LocalFree(descriptor);
  return rights;
}

// The folder path one part above a folder path that ends in a backslash; a root stays as it is.
CKivString ParentFolder(const CKivString& path) {
  const int last = path.Left(path.GetLength() - 1).ReverseFind(L'\\');
  return last >= 0 ? path.Left(last + 1) : path;
}

}  // namespace

bool UsersCanChange(const CHeldFolders& held, PowerUsers powerUsers) {
  const int count = held.HeldCount();
  if (count == 0) return true;
  // Rights that change the folder's contents, and rights that replace a folder on the way: its own
  // deletion below the root, deletion inside the folder above, and a new access list anywhere.
  CKivString path = held.Path();
  for (int i = count - 1; i >= 0; --i) {
    ACCESS_MASK watched = WRITE_DAC | WRITE_OWNER | FILE_DELETE_CHILD;
    if (i == count - 1) watched |= FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY;
    if (i > 0) watched |= DELETE;
    if (UserRights(held.HeldAt(i), path, powerUsers) & watched) return true;
    path = ParentFolder(path);
  }
  return false;
}
