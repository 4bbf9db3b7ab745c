// veltrin_reader_bus: plugs and unplugs a sensor module in the Wine prefix's SetupAPI, and tells
// the running station, as the platform would.
//
//   veltrin_reader_bus plug   6316|6317|6318 [serial] [/notify]
//   veltrin_reader_bus unplug 6316|6317|6318 [serial] [/notify]
//   veltrin_reader_bus list
#include <windows.h>

#include <dbt.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/text_convert.h"
#include "platform/win32/win32_instance_marker.h"
#include "tests/win32/reader_bus.h"

namespace {

// Exit status 2 separates usage errors from a failed plug, unplug or notification, which all
// return 1.
int Usage() {
    std::fputs(
        "usage: veltrin_reader_bus plug|unplug 6316|6317|6318 [serial] [/notify]\n"
        "       veltrin_reader_bus list\n",
        stderr);
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // list takes no further arguments; "list x" falls through to the checks below and ends in
    // Usage.
    if (argc == 2 && std::wstring(argv[1]) == L"list") {
        for (const std::wstring& path : RegisteredReaderInterfaces()) {
            std::printf("interface %s\n", WideToUtf8(path).c_str());
        }
        for (const std::string& id : RegisteredBiometricDevices()) {
            std::printf("device %s\n", id.c_str());
        }
        return 0;
    }
    if (argc < 3) return Usage();
    const std::wstring command = argv[1];
    const std::wstring model = argv[2];
    if ((command != L"plug" && command != L"unplug") ||
        (model != L"6316" && model != L"6317" && model != L"6318")) {
        return Usage();
    }
    PluggedReader reader;
    // The model text is parsed as hexadecimal, so 6316 becomes product id 0x6316.
    reader.productId = static_cast<std::uint32_t>(std::wcstoul(model.c_str(), nullptr, 16));
    bool notify = false;
    // Later arguments may come in any order. Any word other than /notify is taken as the serial,
    // and the last such word wins; with none, PluggedReader's default serial stays.
    for (int i = 3; i < argc; ++i) {
        if (std::wstring(argv[i]) == L"/notify") {
            notify = true;
        } else {
            reader.serial = WideToUtf8(argv[i]);
        }
    }
    const bool plug = command == L"plug";
    std::string error;
    if (!(plug ? PlugReader(reader, error) : UnplugReader(reader, error))) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (notify) {
        // Runs only after the registry change succeeded. A station that is missing or refuses the
        // message fails the run with status 1, but the plug or unplug stays in place.
        HWND station = FindMarkedWindow(L"Veltrin");
        if (station == nullptr ||
            !NotifyReader(station, plug ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE, reader)) {
            std::fputs("the station's window did not take the notification\n", stderr);
            return 1;
        }
    }
    return 0;
}
