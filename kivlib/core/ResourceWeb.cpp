// Web transfers of the resource manager over libcurl: one file into memory, a parallel batch, a
// file saved to disk, and the GET and form POST that answer a result code. Every transfer blocks
// the calling thread, which is usually the window's, so each handle gives up on a peer that stops
// sending instead of freezing the program; the bounded GET also ends on its own clock and size, and
// lets the messages other threads send to that thread through while it waits.
#include "kivlib/core/ResourceManager.h"

#include <curl/curl.h>

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "kivlib/core/FileBytes.h"

namespace KivLib {

namespace {

const char kFormHeader[] = "Content-Type: application/x-www-form-urlencoded; charset=GBK";

using GrowFunc = void* (*)(void*, size_t);
using ReleaseFunc = void (*)(void*);

GrowFunc g_growBody = std::realloc;
ReleaseFunc g_releaseBody = std::free;
std::atomic<long> g_stallSeconds{30};
std::atomic<int> g_libraryInits{0};
std::atomic<WebLimitsWatcher> g_limitsWatcher{nullptr};

// libcurl's global set-up must not run while another thread uses the library, so it runs once per
// process, on the first transfer of any thread. It is never undone: a cleanup at exit could pull
// the library from under a transfer that another thread still runs.
bool PrepareLibrary() {
  static const bool ready = [] {
    ++g_libraryInits;
    return curl_global_init(CURL_GLOBAL_SSL | CURL_GLOBAL_WIN32) == CURLE_OK;
  }();
  return ready;
}

// ---- collected bodies ----

// The pair the collector appends to: a malloc block with a zero byte after the data.
struct BodyCollector {
  char* data;
  unsigned long size;
};

// A batch hands libcurl the address of an item's data member as its collector pair.
static_assert(offsetof(tagDOWNLOADITEM, size) - offsetof(tagDOWNLOADITEM, data) ==
                  offsetof(BodyCollector, size),
              "a download item's data and size must sit like a collector pair");

BodyCollector* CollectorOf(tagDOWNLOADITEM* item) { return reinterpret_cast<BodyCollector*>(&item->data); }

void DropBody(BodyCollector& body) {
  if (body.data) g_releaseBody(body.data);
  body.data = nullptr;
  body.size = 0;
}

// Taking less than the whole chunk makes libcurl end the transfer with a write error, which every
// caller treats as a transport error; what was collected so far stays in the pair until then.
size_t CollectBody(char* chunk, size_t size, size_t count, void* pair) {
  auto* body = static_cast<BodyCollector*>(pair);
  if (size == 0 || count == 0) return 0;
  if (count > SIZE_MAX / size) return 0;
  const size_t bytes = size * count;
  // Sizes are 32-bit throughout the loaders, with room for the zero byte.
  if (bytes > ULONG_MAX - 1 - body->size) return 0;
  auto* grown = static_cast<char*>(g_growBody(body->data, body->size + bytes + 1));
  if (!grown) return 0;
  memcpy(grown + body->size, chunk, bytes);
  body->data = grown;
  body->size += static_cast<unsigned long>(bytes);
  grown[body->size] = 0;
  return bytes;
}

// A collector pair with a ceiling: a body that would grow past it ends the transfer the same way.
// It catches bodies that announce no length or a false one, which libcurl's own size limit
// cannot see coming.
struct CappedCollector {
  BodyCollector* body;
  unsigned long maxBytes;
};

size_t CollectCappedBody(char* chunk, size_t size, size_t count, void* capped) {
  auto* collector = static_cast<CappedCollector*>(capped);
  const unsigned long room = collector->maxBytes - collector->body->size;
  if (size != 0 && count > room / size) return 0;
  return CollectBody(chunk, size, count, collector->body);
}

// A collector pair owned by one call: whatever it still holds at the end is freed.
struct CollectedBody : BodyCollector {
  CollectedBody() : BodyCollector{nullptr, 0} {}
  ~CollectedBody() { DropBody(*this); }
  CollectedBody(const CollectedBody&) = delete;
  CollectedBody& operator=(const CollectedBody&) = delete;
};

// Readers of a loader buffer may look for a two-byte terminator (UTF-16 text), so two zero bytes
// follow the body whatever loader produced it.
bool CopyToArray(const BodyCollector& body, BYTE*& data, DWORD& size) {
  if (!body.data || body.size == 0 || body.size > MAXDWORD - 2) return false;
  BYTE* buffer = new (std::nothrow) BYTE[body.size + 2];
  if (!buffer) return false;
  memcpy(buffer, body.data, body.size);
  buffer[body.size] = 0;
  buffer[body.size + 1] = 0;
  data = buffer;
  size = body.size;
  return true;
}

// ---- texts for libcurl ----

// A text in the ANSI code page, which libcurl takes for addresses, bodies, file names and agents.
class AnsiText {
 public:
  explicit AnsiText(const wchar_t* text)
      : bytes_(CKivBaseClass::IsBufferEmpty(text) ? nullptr : CKivString::WtoA(text)) {}
  ~AnsiText() { CKivString::DeleteBuffer(bytes_); }
  AnsiText(const AnsiText&) = delete;
  AnsiText& operator=(const AnsiText&) = delete;

  // Null for a missing or empty text, so that the option it feeds is left out.
  const char* Get() const { return bytes_ && *bytes_ ? bytes_ : nullptr; }

 private:
  char* bytes_;
};

// A '&', '=', '+' or '%' inside a name or value would add or change fields of the form; every other
// character goes as the ANSI bytes that the charset of the form header announces.
void AppendFormText(CKivString& body, const wchar_t* text) {
  static const struct {
    wchar_t ch;
    const wchar_t* escaped;
  } kEscapes[] = {{L'&', L"%26"}, {L'=', L"%3D"}, {L'+', L"%2B"}, {L'%', L"%25"}};
  for (; *text; ++text) {
    const wchar_t* escaped = nullptr;
    for (const auto& escape : kEscapes) {
      if (escape.ch == *text) escaped = escape.escaped;
    }
    if (escaped) {
      body += escaped;
    } else {
      body += *text;
    }
  }
}

CKivString FormBody(const CKivPtrArray& pairs) {
  CKivString body;
  for (int i = 0; i < pairs.GetSize(); ++i) {
    const auto* pair = static_cast<const tagUINAMEVALUE*>(pairs.GetAt(i));
    if (!pair || CKivBaseClass::IsBufferEmpty(pair->name) || CKivBaseClass::IsBufferEmpty(pair->value))
      continue;
    if (!body.IsEmpty()) body += L'&';
    AppendFormText(body, pair->name);
    body += L'=';
    AppendFormText(body, pair->value);
  }
  return body;
}

// ---- one easy handle ----

// libcurl's progress call on a transfer that another thread may cancel: non-zero ends the transfer
// with CURLE_ABORTED_BY_CALLBACK, which callers take for a transport error.
int StopWhenCancelled(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return *static_cast<const volatile LONG*>(cancel) != 0 ? 1 : 0;
}

bool IsCancelled(const volatile LONG* cancel) { return cancel && *cancel != 0; }

struct WebRequest {
  const char* url = nullptr;
  bool setConnectTimeout = false;
  long connectTimeout = 0;
  const char* cookieFile = nullptr;
  const char* postFields = nullptr;
  const char* userAgent = nullptr;
  WEBWRITEFUNC writeFunc = CollectBody;
  void* writeData = nullptr;
  WEBPROGRESSFUNC progressFunc = nullptr;
  void* progressData = nullptr;
  bool formHeader = false;
  // Null leaves the transfer unbounded but for the stall rule.
  const tagWEBLIMITS* limits = nullptr;
  // Set by another thread to end the transfer; it takes libcurl's progress call, so a request
  // never has both this and a progress function.
  const volatile LONG* cancel = nullptr;
};

class EasyTransfer {
 public:
  EasyTransfer() : curl_(PrepareLibrary() ? curl_easy_init() : nullptr), headers_(nullptr) {}
  ~EasyTransfer() {
    if (curl_) curl_easy_cleanup(curl_);
    curl_slist_free_all(headers_);
  }
  EasyTransfer(const EasyTransfer&) = delete;
  EasyTransfer& operator=(const EasyTransfer&) = delete;

  CURL* Handle() const { return curl_; }

  // False when the handle or its header list could not be made; the texts must outlive the transfer.
  bool Configure(const WebRequest& request) {
    if (!curl_ || !request.url) return false;
    if (request.setConnectTimeout) curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, request.connectTimeout);
    curl_easy_setopt(curl_, CURLOPT_URL, request.url);
    if (request.cookieFile) curl_easy_setopt(curl_, CURLOPT_COOKIEFILE, request.cookieFile);
    if (request.postFields) curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, request.postFields);
    if (request.userAgent) curl_easy_setopt(curl_, CURLOPT_USERAGENT, request.userAgent);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, request.writeFunc);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, request.writeData);
    if (request.progressFunc) {
      curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
      curl_easy_setopt(curl_, CURLOPT_PROGRESSFUNCTION, request.progressFunc);
#pragma GCC diagnostic pop
      curl_easy_setopt(curl_, CURLOPT_PROGRESSDATA, request.progressData);
    } else if (request.cancel) {
      // libcurl makes this call while it waits as well as while data flows, about once a second
      // at the slowest, so a cancel ends even a transfer whose peer never answers.
      curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
      curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, StopWhenCancelled);
      curl_easy_setopt(curl_, CURLOPT_XFERINFODATA,
                       const_cast<void*>(static_cast<const volatile void*>(request.cancel)));
    }
    if (request.formHeader) {
      headers_ = curl_slist_append(nullptr, kFormHeader);
      if (!headers_) return false;
      curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
    }
    // Less than one byte per second for the stall time ends the transfer as a timeout; no total
    // limit, so that large downloads still finish.
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, g_stallSeconds.load());
    if (request.limits) {
      curl_easy_setopt(curl_, CURLOPT_TIMEOUT, request.limits->lSeconds);
      // A reply that announces a larger body is refused before any of it is read.
      curl_easy_setopt(curl_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.limits->dwMaxBytes));
      if (const WebLimitsWatcher watch = g_limitsWatcher.load()) watch(*request.limits);
    }
    return true;
  }

 private:
  CURL* curl_;
  curl_slist* headers_;
};

// CURLE_OK with the reply's status, or the reason the transfer did not complete.
CURLcode RunTransfer(const WebRequest& request, long& status) {
  status = 0;
  EasyTransfer transfer;
  if (!transfer.Configure(request)) return CURLE_FAILED_INIT;
  const CURLcode result = curl_easy_perform(transfer.Handle());
  if (result == CURLE_OK) curl_easy_getinfo(transfer.Handle(), CURLINFO_RESPONSE_CODE, &status);
  return result;
}

struct TransferJob {
  const WebRequest* request;
  long status;
  CURLcode result;
};

DWORD WINAPI RunTransferJob(void* context) {
  auto* job = static_cast<TransferJob*>(context);
  job->result = RunTransfer(*job->request, job->status);
  return 0;
}

// The transfer runs on a thread of its own while this one waits for it, taking the messages that
// other threads send to its windows; posted messages wait, so nothing of this thread's own work
// runs in between. Without a thread the transfer runs here.
CURLcode RunTransferAnsweringSentMessages(const WebRequest& request, long& status) {
  TransferJob job = {&request, 0, CURLE_FAILED_INIT};
  HANDLE thread = ::CreateThread(nullptr, 0, RunTransferJob, &job, 0, nullptr);
  if (!thread) return RunTransfer(request, status);
  for (;;) {
    // Peeking with this filter only delivers the sent messages that are waiting.
    MSG message;
    ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    const DWORD woke = ::MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE);
    if (woke == WAIT_OBJECT_0) break;
    if (woke == WAIT_FAILED) {
      ::WaitForSingleObject(thread, INFINITE);
      break;
    }
  }
  ::CloseHandle(thread);
  status = job.status;
  return job.result;
}

// The GETs that answer true or false: only a completed transfer with status 200 keeps its body.
bool FetchInto(const WebRequest& request, CollectedBody& body, BYTE*& data, DWORD& size) {
  long status = 0;
  if (RunTransfer(request, status) != CURLE_OK || status != 200) return false;
  return CopyToArray(body, data, size);
}

// GetHttpData, GetHttpDataWithin and PostHttpData; a null form sends a GET, null limits leave the
// transfer unbounded, and a null cancel flag lets it run its course.
int ExchangeHttpData(const wchar_t* url, const wchar_t* form, char*& data, unsigned long& size,
                     int connectTimeout, const tagWEBLIMITS* limits = nullptr,
                     const volatile LONG* cancel = nullptr) {
  const AnsiText address(url);
  if (!address.Get()) return 1;
  if (IsCancelled(cancel)) return 4;
  const AnsiText fields(form);
  CollectedBody body;
  WebRequest request;
  request.url = address.Get();
  request.setConnectTimeout = true;
  request.connectTimeout = connectTimeout;
  request.postFields = fields.Get();
  request.writeData = static_cast<BodyCollector*>(&body);
  request.formHeader = true;
  request.cancel = cancel;
  CappedCollector capped = {&body, limits ? limits->dwMaxBytes : 0};
  if (limits) {
    request.limits = limits;
    request.writeFunc = CollectCappedBody;
    request.writeData = &capped;
  }
  long status = 0;
  const CURLcode result =
      limits ? RunTransferAnsweringSentMessages(request, status) : RunTransfer(request, status);
  if (result != CURLE_OK) return 4;
  if (!body.data) return 0;
  if (status != 200) return static_cast<int>(status);
  data = body.data;
  size = body.size;
  body.data = nullptr;
  body.size = 0;
  return 0;
}

// ---- the parallel batch ----

struct BatchEntry {
  tagDOWNLOADITEM* item = nullptr;
  EasyTransfer transfer;
  bool added = false;
  bool fetched = false;
};

// Owns the multi handle; takes every added easy handle out of it before either is cleaned up.
class MultiBatch {
 public:
  MultiBatch(BatchEntry* entries, int count) : multi_(curl_multi_init()), entries_(entries), count_(count) {}
  ~MultiBatch() {
    for (int i = 0; i < count_; ++i) {
      if (entries_[i].added) curl_multi_remove_handle(multi_, entries_[i].transfer.Handle());
    }
    if (multi_) curl_multi_cleanup(multi_);
  }
  MultiBatch(const MultiBatch&) = delete;
  MultiBatch& operator=(const MultiBatch&) = delete;

  bool Add(BatchEntry& entry) {
    entry.added = multi_ && curl_multi_add_handle(multi_, entry.transfer.Handle()) == CURLM_OK;
    return entry.added;
  }

  void Run() {
    if (!multi_) return;
    int running = 0;
    if (curl_multi_perform(multi_, &running) != CURLM_OK) return;
    while (running > 0) {
      long timeout = -1;
      curl_multi_timeout(multi_, &timeout);
      const long waitMs = timeout >= 0 && timeout < 2000 ? timeout : 1000;
      fd_set readable;
      fd_set writable;
      fd_set failed;
      FD_ZERO(&readable);
      FD_ZERO(&writable);
      FD_ZERO(&failed);
      int highest = -1;
      curl_multi_fdset(multi_, &readable, &writable, &failed, &highest);
      bool waited = false;
      if (highest >= 0) {
        timeval wait{waitMs / 1000, (waitMs % 1000) * 1000};
        waited = select(highest + 1, &readable, &writable, &failed, &wait) != SOCKET_ERROR;
      }
      // Without a socket (a host name still resolving) or with a refused select, libcurl is driven
      // on after a pause all the same.
      if (!waited) ::Sleep(static_cast<DWORD>(waitMs < 100 ? 100 : waitMs));
      if (curl_multi_perform(multi_, &running) != CURLM_OK) break;
    }
    CollectResults();
  }

 private:
  // A transfer counts only when it completed and its reply had status 200; a reply cut off after
  // its header would otherwise pass a partial body on as a whole file.
  void CollectResults() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE || message->data.result != CURLE_OK) continue;
      for (int i = 0; i < count_; ++i) {
        if (!entries_[i].added || entries_[i].transfer.Handle() != message->easy_handle) continue;
        long status = 0;
        curl_easy_getinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &status);
        entries_[i].fetched = status == 200;
        break;
      }
    }
  }

  CURLM* multi_;
  BatchEntry* entries_;
  int count_;
};

}  // namespace

// ---- settings ----

void CResourceManager::EnableWebCookie(bool enable) { m_bWebCookie = enable; }

void CResourceManager::SetWebCookieFile(const wchar_t* file) { SetTextBuffer(&m_pstrCookieFile, file); }

void CResourceManager::SetWebConnectTimeout(int seconds) { m_nWebConnectTimeout = seconds; }

// ---- transfers ----

bool CResourceManager::LoadFileFromWeb(const wchar_t* url, BYTE*& data, DWORD& size) {
  if (IsBufferEmpty(url)) return false;
  const AnsiText address(url);
  const AnsiText cookies(m_bWebCookie ? m_pstrCookieFile : nullptr);
  CollectedBody body;
  WebRequest request;
  request.url = address.Get();
  request.setConnectTimeout = m_nWebConnectTimeout > 0;
  request.connectTimeout = m_nWebConnectTimeout;
  request.cookieFile = cookies.Get();
  request.writeData = static_cast<BodyCollector*>(&body);
  return FetchInto(request, body, data, size);
}

bool CResourceManager::LoadFileFromWeb(CKivPtrArray& items) {
  const int count = items.GetSize();
  if (count <= 0) return false;
  std::unique_ptr<BatchEntry[]> entries(new (std::nothrow) BatchEntry[count]);
  if (!entries) return false;
  const AnsiText cookies(m_bWebCookie ? m_pstrCookieFile : nullptr);
  {
    MultiBatch batch(entries.get(), count);
    for (int i = 0; i < count; ++i) {
      BatchEntry& entry = entries[i];
      entry.item = static_cast<tagDOWNLOADITEM*>(items.GetAt(i));
      if (!entry.item) continue;
      WebRequest request;
      request.url = entry.item->url && *entry.item->url ? entry.item->url : nullptr;
      request.setConnectTimeout = m_nWebConnectTimeout > 0;
      request.connectTimeout = m_nWebConnectTimeout;
      request.cookieFile = cookies.Get();
      request.writeData = CollectorOf(entry.item);
      if (entry.transfer.Configure(request)) batch.Add(entry);
    }
    batch.Run();
  }
  for (int i = 0; i < count; ++i) {
    if (entries[i].item && !entries[i].fetched) DropBody(*CollectorOf(entries[i].item));
  }
  return false;
}

bool CResourceManager::SaveHttpFile(const wchar_t* url, const wchar_t* file) {
  if (IsBufferEmpty(file)) return false;
  const CKivString target = NormalizeFilePath(file);
  const int cut = target.ReverseFind(L'\\');
  if (cut <= 0 || !CreateFilePath(target.Left(cut))) return false;
  BYTE* body = nullptr;
  DWORD size = 0;
  if (!LoadFileFromWeb(url, body, size)) return false;
  CFileWriter writer;
  const bool saved = writer.Create(target, CREATE_ALWAYS, CFileWriter::RemovePartialFile, FILE_SHARE_WRITE) &&
                     writer.Write(body, size) && writer.Close();
  delete[] body;
  return saved;
}

bool CResourceManager::GetHttpFile(const wchar_t* url, BYTE*& data, DWORD& size, const wchar_t* post,
                                   const wchar_t* cookieFile, const wchar_t* userAgent, int connectTimeout,
                                   WEBWRITEFUNC writeFunc, void* writeData, WEBPROGRESSFUNC progressFunc,
                                   void* progressData) {
  if (IsBufferEmpty(url)) return false;
  const AnsiText address(url);
  const AnsiText fields(post);
  const AnsiText cookies(cookieFile);
  const AnsiText agent(userAgent);
  CollectedBody body;
  WebRequest request;
  request.url = address.Get();
  request.setConnectTimeout = connectTimeout != 0;
  request.connectTimeout = connectTimeout;
  request.cookieFile = cookies.Get();
  request.postFields = fields.Get();
  request.userAgent = agent.Get();
  request.writeFunc = writeFunc ? writeFunc : CollectBody;
  request.writeData = writeData ? writeData : static_cast<BodyCollector*>(&body);
  request.progressFunc = progressFunc;
  request.progressData = progressData;
  request.formHeader = true;
  return FetchInto(request, body, data, size);
}

int CResourceManager::GetHttpData(const wchar_t* url, char*& data, unsigned long& size, int connectTimeout) {
  return ExchangeHttpData(url, nullptr, data, size, connectTimeout);
}

int CResourceManager::GetHttpDataWithin(const wchar_t* url, char*& data, unsigned long& size,
                                        int connectTimeout, const tagWEBLIMITS& limits,
                                        const volatile LONG* cancel) {
  return ExchangeHttpData(url, nullptr, data, size, connectTimeout, &limits, cancel);
}

int CResourceManager::PostHttpData(const wchar_t* url, const CKivPtrArray& pairs, char*& data,
                                   unsigned long& size, int connectTimeout) {
  const CKivString form = FormBody(pairs);
  return ExchangeHttpData(url, form.IsEmpty() ? nullptr : form.GetData(), data, size, connectTimeout);
}

void CResourceManager::ReleaseWebBody(char* data) {
  if (data) g_releaseBody(data);
}

// ---- seams ----

void CResourceManager::SetWebBodyAllocator(BodyReallocFunc grow, BodyFreeFunc release) {
  g_growBody = grow ? grow : std::realloc;
  g_releaseBody = release ? release : std::free;
}

long CResourceManager::SetWebStallSeconds(long seconds) { return g_stallSeconds.exchange(seconds); }

WebLimitsWatcher CResourceManager::SetWebLimitsWatcher(WebLimitsWatcher watcher) {
  return g_limitsWatcher.exchange(watcher);
}

int CResourceManager::GetWebLibraryInitCount() { return g_libraryInits.load(); }

}  // namespace KivLib
