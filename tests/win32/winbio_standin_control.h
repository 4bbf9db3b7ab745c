#pragma once

// How a test tells the stand-in winbio.dll what to do, and reads back what it was asked.
// The station inherits VELTRIN_WINBIO_STANDIN from the test: a folder holding control.txt,
// which the stand-in reads afresh at every call (so a test may rewrite it between scenarios),
// and calls.log, where the stand-in appends one line for every call it takes:
//   open <session>                 open-failed 0x<result>       open-refused 0x<result>
//   wait <session>  (a capture has begun waiting for its sample)
//   capture <session> 0x<result>   cancel <session>             close <session>
//   close-unknown <session>        free
#include <cstdint>
#include <sstream>
#include <string>

inline constexpr wchar_t kStandInFolderVariable[] = L"VELTRIN_WINBIO_STANDIN";
inline constexpr wchar_t kStandInControlFile[] = L"control.txt";
inline constexpr wchar_t kStandInCallLog[] = L"calls.log";

enum class StandInFault : int {
    None,
    BadCapture,      // WINBIO_E_BAD_CAPTURE with the reject detail
    DeviceFailure,   // WINBIO_E_DEVICE_FAILURE
    Canceled,        // WINBIO_E_CANCELED without a cancel
    OpenFails,       // WinBioOpenSession fails with the HRESULT below
    OtherFailure,    // WinBioCaptureSample fails with the HRESULT below
    SizeFitsNoRule,  // a vendor block of a prime size
    BlockPastRecord  // a vendor block that reaches past the end of the record
};

struct StandInControl {
    std::uint32_t model = 0x6316;  // 0x6316, 0x6317 or 0x6318: the raw layout of the samples
    int captureMs = 30;            // how long a capture takes; negative: until cancelled
    // Instead of a fingerprint, an image that darkens nowhere from left to right (black in the
    // first column, white in the last), so a picture drawn on its side or mirrored shows.
    bool gradient = false;
    StandInFault fault = StandInFault::None;
    std::uint32_t rejectDetail = 0;
    std::uint32_t failure = 0x80070005u;  // E_ACCESSDENIED
    // While set, WinBioCloseSession waits (what the window shows just before a close stays
    // there until the test clears it).
    bool holdClose = false;
};

// The last line of a whole control file: a file read while the test rewrites it lacks it.
inline constexpr char kControlEnd[] = "end\n";

inline std::string FormatControl(const StandInControl& c) {
    std::ostringstream text;
    text << "model " << std::hex << c.model << std::dec << "\ncapture_ms " << c.captureMs
         << "\ngradient " << c.gradient << "\nfault " << static_cast<int>(c.fault) << "\nreject "
         << c.rejectDetail << "\nfailure " << c.failure << "\nhold_close " << c.holdClose << "\n"
         << kControlEnd;
    return text.str();
}

inline bool ControlIsWhole(const std::string& text) {
    return text.ends_with(kControlEnd);
}

// Lines that are missing or not understood keep their defaults.
inline StandInControl ParseControl(const std::string& text) {
    StandInControl c;
    std::istringstream lines(text);
    std::string key;
    while (lines >> key) {
        if (key == "model") {
            lines >> std::hex >> c.model >> std::dec;
        } else if (key == "capture_ms") {
            lines >> c.captureMs;
        } else if (key == "gradient") {
            lines >> c.gradient;
        } else if (key == "fault") {
            int fault = 0;
            lines >> fault;
            c.fault = static_cast<StandInFault>(fault);
        } else if (key == "reject") {
            lines >> c.rejectDetail;
        } else if (key == "failure") {
            lines >> c.failure;
        } else if (key == "hold_close") {
            lines >> c.holdClose;
        }
    }
    return c;
}
