/*
 * Gathers what an update check and its download links need. The service base comes back without
 * trailing slashes because the URL builder appends its own path to it, and the local IPv4 address,
 * as dotted text, is the form the client id is made from. A step that fails yields empty text, and
 * an empty id is left out of the URL. The functions share no state but the replaceable shell
 * function.
 */
#include "quillmere/UpdateCheck.h"

#include <cwchar>

#include "kivlib/core/Clipboard.h"
#include "kivlib/core/WebAddress.h"

using KivLib::CKivString;

const wchar_t kBuildVersion[] = L"2017061901";
const wchar_t kProductVersion[] = L"1.0.0";
const wchar_t kCompanionVersion[] = L"2011051501";
const wchar_t kUpdateApp[] = L"quillmere";
const wchar_t kCompanionApp[] = L"horvik";
const wchar_t kUpdateServiceVariable[] = L"QUILLMERE_UPDATE_URL";

namespace {

SHELLEXECUTEFUNC s_pfnShellExecute = nullptr;

// The build's setting; the build always gives one, this only keeps a bare compile working.
#ifndef QUILLMERE_UPDATE_BASE
#define QUILLMERE_UPDATE_BASE "http://update.verozo.invalid"
#endif
// The empty wide literal joins the narrow macro text at compile time and makes the whole string
// wide.
const wchar_t kBuiltUpdateBase[] = L"" QUILLMERE_UPDATE_BASE;

}  // namespace

CKivString GetVersionText() {
  CKivString text(kBuildVersion);
  text += L"(";
  text += kProductVersion;
  text += L")";
  return text;
}

CKivString GetUpdateServiceBase() {
  wchar_t value[512] = {};
  const DWORD length = ::GetEnvironmentVariableW(kUpdateServiceVariable, value, 512);
  // The length is 0 when the variable is unset or empty, and 512 or more when the value does not
  // fit; both fall back to the built-in base.
  CKivString base(length > 0 && length < 512 ? value : kBuiltUpdateBase);
  while (base.GetLast() == L'/') base.Delete(base.GetLength() - 1, 1);
  return base;
}

CKivString MakeUpdateUrl(const wchar_t* base, const wchar_t* app, const wchar_t* version,
                         const wchar_t* uid) {
  // The parts are joined as given, with no escaping, so each must already be fit for a query
  // string.
  CKivString url(base);
  url += L"/update.php";
  url += L"?app=";
  url += app;
  url += L"&ver=";
  url += version;
  if (uid && uid[0]) {
    url += L"&uid=";
    url += uid;
  }
  return url;
}

CKivString GetLocalIPv4() {
  CKivString dotted;
  WSADATA data;
  if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) return dotted;
  char name[256] = {};
  if (::gethostname(name, sizeof(name)) == 0) {
    const hostent* host = ::gethostbyname(name);
    if (host && host->h_addrtype == AF_INET && host->h_length > 0 && host->h_addr_list &&
        host->h_addr_list[0]) {
      in_addr address;
      ::memcpy(&address, host->h_addr_list[0], sizeof(address));
      dotted = ::inet_ntoa(address);
    }
  }
  // The program keeps its own start of Winsock for the whole run; this one is only ours.
  ::WSACleanup();
  return dotted;
}

CKivString MakeClientUid(const wchar_t* dotted) {
  CKivString uid;
  const CKivString text(dotted ? dotted : L"");
  if (text.IsEmpty()) return uid;
  const int first = text.Find(L'.');
  if (first < 1) return uid;
  const int second = text.Find(L'.', first + 1);
  if (second < 0) return uid;
  const int third = text.Find(L'.', second + 1);
  if (third < 0) return uid;
  const int starts[] = {0, first + 1, second + 1, third + 1};
  const int ends[] = {first, second, third, text.GetLength()};
  uid = L"01";
  for (int part = 3; part >= 0; --part) {
    const CKivString digits = text.Mid(starts[part], ends[part] - starts[part]);
    const unsigned int number = static_cast<unsigned int>(::wcstoul(digits, nullptr, 10));
    uid += CKivString::GetHexString(number, false, 2);
  }
  return uid;
}

// Compares as text, which matches numeric order only for digit strings of equal length: "9" ranks
// above "10". Null counts as empty, so a missing latest version is never newer.
bool IsNewerVersion(const wchar_t* latest, const wchar_t* own) {
  return ::wcscmp(latest ? latest : L"", own ? own : L"") > 0;
}

const wchar_t* GetDownloadKindText(const wchar_t* kind) {
  static const struct {
    const wchar_t* kind;
    const wchar_t* text;
  } kKinds[] = {{L"0", L"立即更新"}, {L"1", L"本地下载(绿色版)"}, {L"2", L"本地下载(安装版)"}};
  for (const auto& entry : kKinds)
    if (kind && ::wcscmp(kind, entry.kind) == 0) return entry.text;
  return L"远程下载";
}

tagDOWNLOADLINK SplitDownloadLink(const wchar_t* value) {
  tagDOWNLOADLINK result;
  const CKivString text(value ? value : L"");
  // The search starts at index 1, so a leading '@' does not split off an empty label. "a@b@c"
  // gives label "a" and link "b@c".
  const int at = text.Find(L'@', 1);
  if (at > 0) {
    result.strLabel = text.Left(at);
    result.strLink = text.Mid(at + 1);
  } else {
    result.strLink = text;
  }
  return result;
}

bool CopyTextToClipboard(HWND window, const wchar_t* text) { return KivLib::SetClipboardText(window, text); }

void SetShellExecuteFunction(SHELLEXECUTEFUNC function) { s_pfnShellExecute = function; }

bool OpenDownloadLink(const wchar_t* link) {
  // The shell's "open" would also launch programs and files, so only web addresses get that far.
  if (!KivLib::IsWebAddress(link, KivLib::WebAddressRule::HttpOrHttps)) return false;
  SHELLEXECUTEFUNC open = s_pfnShellExecute ? s_pfnShellExecute : ::ShellExecuteW;
  // ShellExecuteW reports success with a value above 32.
  return reinterpret_cast<INT_PTR>(open(nullptr, L"open", link, nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}
