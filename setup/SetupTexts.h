// Every text setup shows in a message box, in one place: the code names them here, and the
// layout check lays each one out in the shipped message box. A "%s" stands for a name or a path.
#pragma once

namespace setuptexts {

// The install gate and the install folder.
extern const wchar_t kAgreement[];
extern const wchar_t kRunning[];
extern const wchar_t kFolderUnusable[];
extern const wchar_t kFolderNotAbsolute[];
extern const wchar_t kNoControls[];
extern const wchar_t kNoProgressPage[];
// The question before an install into the proposed folder when users could change it; it names
// the folder.
extern const wchar_t kFolderOpenToUsers[];
// The payload; the first two name setup's own path.
extern const wchar_t kPayloadOpen[];
extern const wchar_t kPayloadSeek[];
extern const wchar_t kPayloadRead[];
extern const wchar_t kPayloadFormat[];
extern const wchar_t kPayloadMissing[];
// The payload differs from what setup was packed with, or setup carries nothing to check it by.
extern const wchar_t kPayloadAltered[];
extern const wchar_t kPayloadUnchecked[];
// The setup.ini steps; each names the entry that failed.
extern const wchar_t kSetupIniUnreadable[];
extern const wchar_t kCopyFailed[];
extern const wchar_t kUnzipFailed[];
extern const wchar_t kDeleteFileFailed[];
extern const wchar_t kDeleteFolderFailed[];
// The finish step: the uninstall entry, the Run value (its key or its write), the shortcut.
extern const wchar_t kUninstallNotRegistered[];
extern const wchar_t kRunValueNotWritten[];
extern const wchar_t kShortcutNotMade[];
// A start of the installed program that failed; shown in the system's own box, as Windows shows
// such failures, so it is not among the library box's texts below.
extern const wchar_t kStartFailed[];
// The headlines of the progress and finish pages once an install stopped.
extern const wchar_t kStoppedTitle[];
extern const wchar_t kStoppedNote[];
extern const wchar_t kUnfinishedTitle[];
extern const wchar_t kUnfinishedNote[];

// All message-box texts above, in that order; the question is asked in its own form, the others
// are shown as prompts or errors.
extern const wchar_t* const kMessages[];
extern const int kMessageCount;

}  // namespace setuptexts
