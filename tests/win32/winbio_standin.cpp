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

#include "platform/sim/fingerprint_synth.h"
#include "platform/sim/sim_models.h"
#include "platform/win32/winbio_api.h"
#include "tests/win32/winbio_standin_control.h"

namespace {

constexpr HRESULT kBadCapture = static_cast<HRESULT>(0x80098008u);
constexpr HRESULT kDeviceFailure = static_cast<HRESULT>(0x80098036u);
constexpr HRESULT kCanceled = static_cast<HRESULT>(0x80098004u);
constexpr HRESULT kInvalidHandle = static_cast<HRESULT>(0x80070006u);
constexpr HRESULT kInvalidArgument = static_cast<HRESULT>(0x80070057u);
constexpr std::uint32_t kPrimeSize = 9973;

// WINBIO_BIR_HEADER, as documented.
struct BirHeader {
    USHORT ValidFields;
    UCHAR HeaderVersion;
    UCHAR PatronHeaderVersion;
    UCHAR DataFlags;
    ULONG Type;
    UCHAR Subtype;
    UCHAR Purpose;
    CHAR DataQuality;
    LARGE_INTEGER CreationDate;
    LARGE_INTEGER ValidityBegin;
    LARGE_INTEGER ValidityEnd;
    USHORT FormatOwner;
    USHORT FormatType;
    USHORT ProductOwner;
    USHORT ProductType;
};

// The standard data block: the ANSI 381 general record header (WINBIO_BDB_ANSI_381_HEADER)
// and one finger view (WINBIO_BDB_ANSI_381_RECORD), followed by the image.
struct Ansi381Header {
    ULONG64 RecordLength;
    ULONG FormatIdentifier;
    ULONG VersionNumber;
    USHORT ProductOwner;
    USHORT ProductType;
    USHORT CaptureDeviceId;
    USHORT ImageAcquisitionLevel;
    USHORT HorizontalScanResolution;
    USHORT VerticalScanResolution;
    USHORT HorizontalImageResolution;
    USHORT VerticalImageResolution;
    UCHAR ElementCount;
    UCHAR ScaleUnits;
    UCHAR PixelDepth;
    UCHAR ImageCompressionAlg;
    USHORT Reserved;
};

struct Ansi381Record {
    ULONG BlockLength;
    USHORT HorizontalLineLength;
    USHORT VerticalLineLength;
    UCHAR Position;
    UCHAR CountOfViews;
    UCHAR ViewNumber;
    UCHAR ImageQuality;
    UCHAR ImpressionType;
    UCHAR Reserved;
};

struct OpenSession {
    HANDLE released = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // cancel or close
    OpenSession() = default;
    OpenSession(const OpenSession&) = delete;
    OpenSession& operator=(const OpenSession&) = delete;
    ~OpenSession() { CloseHandle(released); }
};

std::mutex g_mutex;
std::map<WINBIO_SESSION_HANDLE, std::shared_ptr<OpenSession>> g_sessions;
WINBIO_SESSION_HANDLE g_lastSession = 0;
FingerprintSynth g_synth(FingerprintSynth::Pattern::Whorl, 4725);

std::wstring FileInFolder(const wchar_t* name) {
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(kStandInFolderVariable, folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    return std::wstring(folder) + L"\\" + name;
}

std::string ReadControlText(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string text(4096, '\0');
    DWORD read = 0;
    ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
    CloseHandle(file);
    text.resize(read);
    return text;
}

// The defaults when there is no control file; a file caught half rewritten is read again.
StandInControl ReadControl() {
    const std::wstring path = FileInFolder(kStandInControlFile);
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return {};
    std::string text = ReadControlText(path);
    for (int tries = 0; !ControlIsWhole(text) && tries < 1000; ++tries) {
        Sleep(1);
        text = ReadControlText(path);
    }
    return ParseControl(text);
}

void Log(const char* format, unsigned long a = 0, unsigned long b = 0) {
    char line[128];
    const int length = std::snprintf(line, sizeof line, format, a, b);
    if (length <= 0) return;
    const std::wstring path = FileInFolder(kStandInCallLog);
    static std::mutex logMutex;
    std::lock_guard lock(logMutex);
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
    CloseHandle(file);
}

std::shared_ptr<OpenSession> Find(WINBIO_SESSION_HANDLE session) {
    std::lock_guard lock(g_mutex);
    const auto found = g_sessions.find(session);
    return found == g_sessions.end() ? nullptr : found->second;
}

std::size_t Aligned(std::size_t offset) {
    return (offset + 7) & ~std::size_t{7};
}

std::vector<std::uint8_t> Gradient(const SimLayout& layout) {
    std::vector<std::uint8_t> image(static_cast<std::size_t>(layout.Bytes()));
    for (int y = 0; y < layout.height; ++y) {
        for (int x = 0; x < layout.width; ++x) {
            image[static_cast<std::size_t>(y * layout.width + x)] =
                static_cast<std::uint8_t>(x * 255 / (layout.width - 1));
        }
    }
    return image;
}

// The model's raw sample: width × height bytes row after row, or for the 6318 one run of 112
// bytes per image column.
std::vector<std::uint8_t> RawSample(const StandInControl& control) {
    const SimModel sim = control.model == 0x6317 || control.model == 0x6318
                             ? static_cast<SimModel>(control.model)
                             : SimModel::k6316;
    const SimLayout layout = LayoutOf(sim);
    const std::vector<std::uint8_t> image =
        control.gradient ? Gradient(layout) : g_synth.NextFrame(layout.width, layout.height);
    if (!layout.columnRuns) return image;
    std::vector<std::uint8_t> raw(image.size());
    for (int x = 0; x < layout.width; ++x) {
        for (int y = 0; y < layout.height; ++y) {
            raw[static_cast<std::size_t>(x * layout.height + y)] =
                image[static_cast<std::size_t>(y * layout.width + x)];
        }
    }
    return raw;
}

// WINBIO_BIR, then the header block, the standard data block and the vendor data block, each
// at an offset from the start of the record.
std::uint8_t* BuildRecord(const std::vector<std::uint8_t>& raw, std::uint32_t vendorSize,
                          SIZE_T& total) {
    const std::size_t headerAt = sizeof(WINBIO_BIR);
    const std::size_t standardAt = Aligned(headerAt + sizeof(BirHeader));
    const std::size_t standardSize = sizeof(Ansi381Header) + sizeof(Ansi381Record) + raw.size();
    const std::size_t vendorAt = Aligned(standardAt + standardSize);
    total = vendorAt + raw.size();
    auto* record = new (std::nothrow) std::uint8_t[total]();
    if (record == nullptr) return nullptr;

    WINBIO_BIR bir{};
    bir.HeaderBlock = {sizeof(BirHeader), static_cast<ULONG>(headerAt)};
    bir.StandardDataBlock = {static_cast<ULONG>(standardSize), static_cast<ULONG>(standardAt)};
    bir.VendorDataBlock = {vendorSize, static_cast<ULONG>(vendorAt)};
    std::memcpy(record, &bir, sizeof(bir));

    BirHeader header{};
    header.HeaderVersion = 0x11;
    header.PatronHeaderVersion = 0x11;
    header.DataFlags = WINBIO_DATA_FLAG_RAW;
    header.Type = WINBIO_TYPE_FINGERPRINT;
    header.DataQuality = -1;
    std::memcpy(record + headerAt, &header, sizeof(header));

    Ansi381Header ansi{};
    ansi.RecordLength = standardSize;
    ansi.FormatIdentifier = 0x00524946;  // "FIR"
    ansi.VersionNumber = 0x00303130;     // "010"
    ansi.HorizontalScanResolution = ansi.VerticalScanResolution = 500;
    ansi.HorizontalImageResolution = ansi.VerticalImageResolution = 500;
    ansi.ElementCount = 1;
    ansi.ScaleUnits = 1;
    ansi.PixelDepth = 8;
    std::memcpy(record + standardAt, &ansi, sizeof(ansi));
    Ansi381Record view{};
    view.BlockLength = static_cast<ULONG>(sizeof(view) + raw.size());
    view.CountOfViews = 1;
    view.ViewNumber = 1;
    std::memcpy(record + standardAt + sizeof(ansi), &view, sizeof(view));
    std::memcpy(record + standardAt + sizeof(ansi) + sizeof(view), raw.data(), raw.size());

    std::memcpy(record + vendorAt, raw.data(), raw.size());
    return record;
}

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
    std::vector<std::uint8_t> raw = RawSample(control);
    std::uint32_t vendorSize = static_cast<std::uint32_t>(raw.size());
    if (control.fault == StandInFault::SizeFitsNoRule) {
        raw.resize(kPrimeSize, 0x80);
        vendorSize = kPrimeSize;
    } else if (control.fault == StandInFault::BlockPastRecord) {
        vendorSize += 64;
    }
    SIZE_T total = 0;
    std::uint8_t* record = BuildRecord(raw, vendorSize, total);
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
    if (session == nullptr || factor != WINBIO_TYPE_FINGERPRINT || pool != WINBIO_POOL_SYSTEM ||
        flags != WINBIO_FLAG_RAW || unitArray != nullptr || unitCount != 0 ||
        databaseId != WinBioDbDefault()) {
        Log("open-refused 0x%08lx\n", static_cast<unsigned long>(kInvalidArgument));
        return kInvalidArgument;
    }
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
        ResetEvent(open->released);
        const StandInControl control = ReadControl();
        Log("wait %lu\n", session);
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
    const std::shared_ptr<OpenSession> open = Find(session);
    Log("cancel %lu\n", session);
    if (open == nullptr) return kInvalidHandle;
    SetEvent(open->released);
    return S_OK;
}
#endif

__declspec(dllexport) HRESULT WINAPI WinBioCloseSession(WINBIO_SESSION_HANDLE session) {
    // Held by the test; the limit keeps a test that never lets go from hanging the station.
    const DWORD holdEnd = GetTickCount() + 30000;
    while (ReadControl().holdClose && GetTickCount() < holdEnd) Sleep(10);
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

__declspec(dllexport) HRESULT WINAPI WinBioFree(PVOID address) {
    delete[] static_cast<std::uint8_t*>(address);
    Log("free\n");
    return S_OK;
}

}  // extern "C"
