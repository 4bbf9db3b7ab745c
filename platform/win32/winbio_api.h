#pragma once

// The few Windows Biometric Framework declarations the station uses, written from the public
// documentation (MinGW ships no winbio.h). The functions are looked up in winbio.dll at run
// time, so the program also starts on systems without the framework.
#include <windows.h>

#include <cstddef>
#include <cstdint>

using WINBIO_SESSION_HANDLE = ULONG;
using WINBIO_UNIT_ID = ULONG;
using WINBIO_BIOMETRIC_TYPE = ULONG;
using WINBIO_POOL_TYPE = ULONG;
using WINBIO_SESSION_FLAGS = ULONG;
using WINBIO_BIR_PURPOSE = UCHAR;
using WINBIO_BIR_DATA_FLAGS = UCHAR;
using WINBIO_REJECT_DETAIL = ULONG;

struct WINBIO_BIR_DATA {
    ULONG Size;
    ULONG Offset;  // from the start of the WINBIO_BIR record
};

struct WINBIO_BIR {
    WINBIO_BIR_DATA HeaderBlock;
    WINBIO_BIR_DATA StandardDataBlock;
    WINBIO_BIR_DATA VendorDataBlock;
    WINBIO_BIR_DATA SignatureBlock;
};

// The sample is read through these declarations alone: a field added, moved or widened here
// would read the vendor block from the wrong bytes without any other sign.
static_assert(sizeof(WINBIO_BIR_DATA) == 8);
static_assert(offsetof(WINBIO_BIR_DATA, Offset) == 4);
static_assert(sizeof(WINBIO_BIR) == 32);
static_assert(offsetof(WINBIO_BIR, StandardDataBlock) == 8);
static_assert(offsetof(WINBIO_BIR, VendorDataBlock) == 16);
static_assert(sizeof(WINBIO_SESSION_HANDLE) == 4 && sizeof(WINBIO_REJECT_DETAIL) == 4);

inline constexpr WINBIO_BIOMETRIC_TYPE WINBIO_TYPE_FINGERPRINT = 0x00000008;
inline constexpr WINBIO_POOL_TYPE WINBIO_POOL_SYSTEM = 1;
inline constexpr WINBIO_SESSION_FLAGS WINBIO_FLAG_RAW = 0x00000001;
inline constexpr WINBIO_BIR_PURPOSE WINBIO_NO_PURPOSE_AVAILABLE = 0;
inline constexpr WINBIO_BIR_DATA_FLAGS WINBIO_DATA_FLAG_RAW = 0x20;
// WINBIO_DB_DEFAULT is the value 1 passed where a database GUID pointer goes.
inline GUID* WinBioDbDefault() {
    return reinterpret_cast<GUID*>(std::uintptr_t{1});
}

using WinBioOpenSessionFn = HRESULT(WINAPI*)(WINBIO_BIOMETRIC_TYPE factor, WINBIO_POOL_TYPE pool,
                                             WINBIO_SESSION_FLAGS flags, WINBIO_UNIT_ID* unitArray,
                                             SIZE_T unitCount, GUID* databaseId,
                                             WINBIO_SESSION_HANDLE* session);
using WinBioCaptureSampleFn = HRESULT(WINAPI*)(WINBIO_SESSION_HANDLE session,
                                               WINBIO_BIR_PURPOSE purpose,
                                               WINBIO_BIR_DATA_FLAGS flags, WINBIO_UNIT_ID* unitId,
                                               WINBIO_BIR** sample, SIZE_T* sampleSize,
                                               WINBIO_REJECT_DETAIL* rejectDetail);
using WinBioCloseSessionFn = HRESULT(WINAPI*)(WINBIO_SESSION_HANDLE session);
using WinBioCancelFn = HRESULT(WINAPI*)(WINBIO_SESSION_HANDLE session);
using WinBioFreeFn = HRESULT(WINAPI*)(PVOID address);
