/*
 * Holds the texts setup shows, mostly for failures, so that the code reporting them shares one
 * wording. Some are format strings that the caller completes with a name before showing them. A
 * table of pointers gathers many of them, with its length beside it, for code that has to go
 * through them as a list.
 */
#include "setup/SetupTexts.h"

namespace setuptexts {

const wchar_t kAgreement[] = L"请阅读并同意用户使用协议后再进行安装！";
const wchar_t kRunning[] = L"检测到应用正在运行中，请关闭正在运行的程序后再进行安装！";
const wchar_t kFolderUnusable[] = L"要安装的程序路径出现异常无法安装，请尝试更改路径后再进行安装！";
const wchar_t kFolderNotAbsolute[] = L"要安装的程序路径不是完整路径，请填写以盘符开头的路径后再进行安装！";
const wchar_t kNoControls[] = L"安装程序出现异常(0x00000001)无法安装！";
const wchar_t kNoProgressPage[] = L"安装程序出现异常(0x00000002)无法安装！";
const wchar_t kFolderOpenToUsers[] =
    L"文件夹 %s 无需管理员权限即可修改，安装的程序可能被替换。仍要安装到这里吗？";
const wchar_t kPayloadOpen[] = L"PackageExpend fopen %s error";
const wchar_t kPayloadSeek[] = L"PackageExpend fseek %s error";
const wchar_t kPayloadRead[] = L"fread file error";
const wchar_t kPayloadFormat[] = L"安装资源包格式不正确";
const wchar_t kPayloadMissing[] = L"安装时安装资源包格式不正确";
const wchar_t kPayloadAltered[] = L"安装资源包校验失败，安装程序可能已被修改，请重新下载后再进行安装！";
const wchar_t kPayloadUnchecked[] = L"安装程序缺少安装资源包的校验信息，无法安装！";
const wchar_t kSetupIniUnreadable[] = L"读取安装配置文件 setup.ini 时出现错误！";
// Formatted with exactly one wide string, the entry's target; a second placeholder would read an
// argument that was never passed.
const wchar_t kCopyFailed[] = L"复制文件 %s 时出现错误！";
// Filled with the archive's key rather than its target folder, also when a single item inside the
// archive fails.
const wchar_t kUnzipFailed[] = L"解压缩文件 %s 时出现错误！";
const wchar_t kDeleteFileFailed[] = L"删除文件 %s 时出现错误！";
const wchar_t kDeleteFolderFailed[] = L"删除文件夹 %s 时出现错误！";
const wchar_t kUninstallNotRegistered[] = L"写入卸载信息时出现错误，请重试！";
const wchar_t kRunValueNotWritten[] = L"写入开机启动信息时出现错误，请重试！";
const wchar_t kShortcutNotMade[] = L"创建桌面快捷方式时出现错误！";
const wchar_t kStartFailed[] = L"启动Dalvenor程序(x86)失败！";
const wchar_t kStoppedTitle[] = L"安装已停止";
const wchar_t kStoppedNote[] = L"安装程序遇到错误，没有完成安装";
const wchar_t kUnfinishedTitle[] = L"安装未完成";
const wchar_t kUnfinishedNote[] = L"Dalvenor 没有安装到您的电脑";

// Lists the texts by hand: a new one above does not join by itself. The start failure and the
// stopped and unfinished titles and notes are not in it.
const wchar_t* const kMessages[] = {
    kAgreement,          kRunning,           kFolderUnusable,   kFolderNotAbsolute,  kNoControls,
    kNoProgressPage,     kFolderOpenToUsers, kPayloadOpen,      kPayloadSeek,        kPayloadRead,
    kPayloadFormat,      kPayloadMissing,    kPayloadAltered,   kPayloadUnchecked,   kSetupIniUnreadable,
    kCopyFailed,         kUnzipFailed,       kDeleteFileFailed, kDeleteFolderFailed, kUninstallNotRegistered,
    kRunValueNotWritten, kShortcutNotMade,
};
// Worked out from the table, so it follows when entries are added or removed.
const int kMessageCount = int(sizeof(kMessages) / sizeof(kMessages[0]));

}  // namespace setuptexts
