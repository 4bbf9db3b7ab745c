#pragma once

// The fixture of the real-path scenarios: the station over its real services under Wine,
// unmodified and without /simulate, with the stand-in winbio.dll in the prefix's system folder
// (installed for the run by the test environment), sensor modules plugged into Wine's SetupAPI
// by the reader bus, and the notifications the platform would send. Each test has its own
// control folder and its own copy of Veltrin.exe, and unplugs what it plugged.
#include "ui/control_table.h"
#include "ui/texts.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/text_convert.h"
#include "tests/win32/reader_bus.h"
#include "tests/win32/screen_reading.h"
#include "tests/win32/station_process.h"
#include "tests/win32/winbio_standin_control.h"

// Where the stand-in is installed: the system folder's winbio.dll.
std::wstring InstalledStandIn();

inline std::wstring W(const char* utf8) {
    return Utf8ToWide(utf8);
}

class RealPath : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Starts Veltrin.exe without arguments and waits for its window.
    void StartStation();
    void Control(const StandInControl& control) {
        std::ofstream(m_folder / kStandInControlFile, std::ios::binary) << FormatControl(control);
    }

    void Plug(const PluggedReader& reader) {
        std::string error;
        ASSERT_TRUE(PlugReader(reader, error)) << error;
        m_plugged.push_back(reader);
    }
    void Unplug(const PluggedReader& reader) {
        std::string error;
        ASSERT_TRUE(UnplugReader(reader, error)) << error;
        std::erase_if(m_plugged, [&](const PluggedReader& r) {
            return r.productId == reader.productId && r.serial == reader.serial;
        });
    }
    void Notify(UINT event, const PluggedReader& reader) {
        ASSERT_TRUE(NotifyReader(m_dialog, event, reader));
    }

    // The lines of the stand-in's call log so far.
    std::vector<std::string> Calls() const;
    int CallsStartingWith(const std::string& head) const {
        int count = 0;
        for (const std::string& line : Calls()) count += line.rfind(head, 0) == 0 ? 1 : 0;
        return count;
    }
    bool SessionsBalanced() const {
        const int opened = CallsStartingWith("open ");
        return opened > 0 && opened == CallsStartingWith("close ");
    }
    std::string CallLogText() const {
        std::string text;
        for (const std::string& line : Calls()) text += line + "\n";
        return text;
    }

    std::wstring Text(int id) const { return TextOf(GetDlgItem(m_dialog, id)); }
    bool BannerVisible() const { return IsWindowVisible(GetDlgItem(m_dialog, IDC_BANNER)) != 0; }
    bool IsOpen() const {
        return Text(IDC_OPEN_CLOSE) == W(texts::kCloseDevice) && BannerVisible() &&
               Text(IDC_BANNER) == W(texts::kBannerOpen);
    }
    bool IsClosed() const {
        return Text(IDC_OPEN_CLOSE) == W(texts::kOpenDevice) && !BannerVisible() &&
               Text(IDC_STATUS) == W(texts::kInsertDevice);
    }
    bool StatusIs(const char* text) const { return Text(IDC_STATUS) == W(text); }

    std::filesystem::path m_folder;
    std::unique_ptr<Station> m_station;
    HWND m_dialog = nullptr;
    std::vector<PluggedReader> m_plugged;
};
