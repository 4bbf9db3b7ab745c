// winbio.dll for tests: the five framework calls the station makes, served the way the public
// documentation describes them, with fingerprint-like samples in the raw layout of a sensor
// model, and faults and capture times chosen by the test (winbio_standin_control.h). Built
// for tests only; installed into the test prefix's system folder by the tests that use it.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/win32/winbio_api.h"
#include "tests/win32/winbio_standin_control.h"
#include "tests/win32/winbio_standin_files.h"
#include "tests/win32/winbio_standin_sample.h"

namespace {

// A vendor block of this size fits no size rule of the station.
constexpr std::size_t kPrimeSize = 9973;
// These are the fixed results the exports return for the matching faults and for bad handles or
// arguments.
constexpr HRESULT kBadCapture = static_cast<HRESULT>(0x80098008u);
constexpr HRESULT kDeviceFailure = static_cast<HRESULT>(0x80098036u);
constexpr HRESULT kCanceled = static_cast<HRESULT>(0x80098004u);
constexpr HRESULT kInvalidHandle = static_cast<HRESULT>(0x80070006u);
constexpr HRESULT kInvalidArgument = static_cast<HRESULT>(0x80070057u);

// Each open session has a manual-reset event that cancel or close sets, to wake a capture waiting
// on it.
struct OpenSession {
    HANDLE released = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // cancel or close
    OpenSession() = default;
    OpenSession(const OpenSession&) = delete;
    OpenSession& operator=(const OpenSession&) = delete;
    ~OpenSession() { CloseHandle(released); }
};

// g_mutex guards g_sessions and g_lastSession. Entries are shared_ptr, so a capture in progress
// keeps its event alive even if close erases the entry meanwhile.
std::mutex g_mutex;
std::map<WINBIO_SESSION_HANDLE, std::shared_ptr<OpenSession>> g_sessions;
// Handles are pre-incremented from this value, so the first is 1 and 0 is never issued.
WINBIO_SESSION_HANDLE g_lastSession = 0;

std::shared_ptr<OpenSession> Find(WINBIO_SESSION_HANDLE session) {
    std::lock_guard lock(g_mutex);
    const auto found = g_sessions.find(session);
    return found == g_sessions.end() ? nullptr : found->second;
}

// Capture faults return before any image is built, and only BadCapture writes rejectDetail.
// SizeFitsNoRule pads the image to 9973 bytes of 0x80. BlockPastRecord reports a vendor size 64
// bytes larger than the image.
HRESULT Deliver(const StandInControl& control, WINBIO_BIR** sample, SIZE_T* sampleSize,
                WINBIO_REJECT_DETAIL* rejectDetail) {
    switch (control.fault) {
        case StandInFault::BadCapture:
            *rejectDetail = control.rejectDetail;
            return kBadCapture;
        case StandInFault::DeviceFailure:
            return kDeviceFailure;
        case StandInFault::Canceled:
            return kCanceled;
        case StandInFault::OtherFailure:
            return static_cast<HRESULT>(control.failure);
        case StandInFault::None:
        case StandInFault::OpenFails:
        case StandInFault::SizeFitsNoRule:
        case StandInFault::BlockPastRecord:
            break;
    }
    std::vector<std::uint8_t> raw = StandInImage(control);
    std::uint32_t vendorSize = static_cast<std::uint32_t>(raw.size());
    if (control.fault == StandInFault::SizeFitsNoRule) {
        raw.resize(kPrimeSize, 0x80);
        vendorSize = static_cast<std::uint32_t>(kPrimeSize);
    } else if (control.fault == StandInFault::BlockPastRecord) {
        vendorSize += 64;
    }
    SIZE_T total = 0;
    std::uint8_t* record = BuildSampleRecord(raw, vendorSize, total);
    // On success the caller receives the record and its total size; the record is released through
    // WinBioFree.
    if (record == nullptr) return E_OUTOFMEMORY;
    *sample = reinterpret_cast<WINBIO_BIR*>(record);
    *sampleSize = total;
    return S_OK;
}

}  // namespace

extern "C" {

__declspec(dllexport) HRESULT WINAPI
    WinBioOpenSession(WINBIO_BIOMETRIC_TYPE factor, WINBIO_POOL_TYPE pool,
                      WINBIO_SESSION_FLAGS flags, WINBIO_UNIT_ID* unitArray, SIZE_T unitCount,
                      GUID* databaseId, WINBIO_SESSION_HANDLE* session) {
    // Only the exact argument set is accepted: fingerprint, system pool, raw flag, no unit list
    // and the default database. Anything else gives kInvalidArgument.
    if (session == nullptr || factor != WINBIO_TYPE_FINGERPRINT || pool != WINBIO_POOL_SYSTEM ||
        flags != WINBIO_FLAG_RAW || unitArray != nullptr || unitCount != 0 ||
        databaseId != WinBioDbDefault()) {
        Log("open-refused 0x%08lx\n", static_cast<unsigned long>(kInvalidArgument));
        return kInvalidArgument;
    }
    // The control is read on every open, so a test can change the fault between calls.
    const StandInControl control = ReadControl();
    if (control.fault == StandInFault::OpenFails) {
        Log("open-failed 0x%08lx\n", control.failure);
        return static_cast<HRESULT>(control.failure);
    }
    WINBIO_SESSION_HANDLE handle = 0;
    {
        std::lock_guard lock(g_mutex);
        handle = ++g_lastSession;
        g_sessions[handle] = std::make_shared<OpenSession>();
    }
    *session = handle;
    Log("open %lu\n", handle);
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI
    WinBioCaptureSample(WINBIO_SESSION_HANDLE session, WINBIO_BIR_PURPOSE purpose,
                        WINBIO_BIR_DATA_FLAGS flags, WINBIO_UNIT_ID* unitId, WINBIO_BIR** sample,
                        SIZE_T* sampleSize, WINBIO_REJECT_DETAIL* rejectDetail) {
    const std::shared_ptr<OpenSession> open = Find(session);
    HRESULT result = S_OK;
    if (open == nullptr) {
        result = kInvalidHandle;
    } else if (purpose != WINBIO_NO_PURPOSE_AVAILABLE || flags != WINBIO_DATA_FLAG_RAW ||
               unitId == nullptr || sample == nullptr || sampleSize == nullptr ||
               rejectDetail == nullptr) {
        result = kInvalidArgument;
    } else {
        // Resetting first means only a cancel or close made from here on ends this wait.
        ResetEvent(open->released);
        const StandInControl control = ReadControl();
        Log("wait %lu\n", session);
        // A negative captureMs waits until cancel or close. For example, 250 delivers after 250 ms
        // unless the session is released first.
        const DWORD wait = control.captureMs < 0 ? INFINITE : static_cast<DWORD>(control.captureMs);
        if (WaitForSingleObject(open->released, wait) == WAIT_OBJECT_0) {
            result = kCanceled;
        } else {
            *unitId = 1;
            result = Deliver(control, sample, sampleSize, rejectDetail);
        }
    }
    Log("capture %lu 0x%08lx\n", session, static_cast<unsigned long>(result));
    return result;
}

// The variant without it is a framework the station must refuse as a whole.
#ifndef VELTRIN_STANDIN_WITHOUT_CANCEL
__declspec(dllexport) HRESULT WINAPI WinBioCancel(WINBIO_SESSION_HANDLE session) {
    // Cancel only signals the event; the waiting capture itself returns kCanceled.
    const std::shared_ptr<OpenSession> open = Find(session);
    Log("cancel %lu\n", session);
    if (open == nullptr) return kInvalidHandle;
    SetEvent(open->released);
    return S_OK;
}
#endif

// While the test sets holdClose, close polls every 10 ms for at most 30000 ms before going on.
__declspec(dllexport) HRESULT WINAPI WinBioCloseSession(WINBIO_SESSION_HANDLE session) {
    // Held by the test; the limit keeps a test that never lets go from hanging the station.
    const DWORD holdEnd = GetTickCount() + 30000;
    while (ReadControl().holdClose && GetTickCount() < holdEnd) Sleep(10);
    // The entry is erased under the lock and the event is signalled after it, since the shared_ptr
    // keeps the event alive.
    std::shared_ptr<OpenSession> open;
    {
        std::lock_guard lock(g_mutex);
        const auto found = g_sessions.find(session);
        if (found != g_sessions.end()) {
            open = found->second;
            g_sessions.erase(found);
        }
    }
    Log(open != nullptr ? "close %lu\n" : "close-unknown %lu\n", session);
    if (open == nullptr) return kInvalidHandle;
    // A capture still waiting on the session ends as cancelled.
    SetEvent(open->released);
    return S_OK;
}

// Releases a record with delete[] as raw bytes; a null address is harmless to delete[].
__declspec(dllexport) HRESULT WINAPI WinBioFree(PVOID address) {
    delete[] static_cast<std::uint8_t*>(address);
    Log("free\n");
    return S_OK;
}

}  // extern "C"
