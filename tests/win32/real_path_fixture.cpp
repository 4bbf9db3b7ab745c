#include "tests/win32/real_path_fixture.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <system_error>

#include "tests/win32/program_paths.h"

using namespace std::chrono_literals;

std::wstring InstalledStandIn() {
    wchar_t folder[MAX_PATH] = {};
    GetSystemDirectoryW(folder, MAX_PATH);
    return std::wstring(folder) + L"\\winbio.dll";
}

namespace {

// Installs the stand-in framework for the whole run, and checks that the run leaves the
// prefix's registry without a reader. Modules left by a run that was killed are unplugged
// first: each would make the next plug of the same module fail.
class StandInFramework : public ::testing::Environment {
  public:
    void SetUp() override {
        for (const std::wstring& path : RegisteredReaderInterfaces()) {
            std::string error;
            if (path.find(L"vid_6310") != std::wstring::npos) UnplugInterface(path, error);
        }
        ASSERT_TRUE(
            CopyFileW(ProgramBesideTests(L"winbio.dll").c_str(), InstalledStandIn().c_str(), FALSE))
            << "cannot install the stand-in: error " << GetLastError();
    }
    void TearDown() override {
        EXPECT_TRUE(DeleteFileW(InstalledStandIn().c_str()));
        EXPECT_TRUE(RegisteredReaderInterfaces().empty());
        EXPECT_TRUE(RegisteredBiometricDevices().empty());
    }
};

const auto* const g_framework = ::testing::AddGlobalTestEnvironment(new StandInFramework);

}  // namespace

void RealPath::SetUp() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "-" + test->name();
    // Parameterised names carry slashes, as in Models/RealPathModel and Arrival.../Model6316;
    // dashes keep the folder a single directory level.
    std::replace(name.begin(), name.end(), '/', '-');
    m_folder = std::filesystem::temp_directory_path() /
               ("veltrin-real-" + std::to_string(GetCurrentProcessId()) + "-" + name);
    // create_directories returns false for a folder that already exists, so a leftover of the same
    // name is removed first.
    std::filesystem::remove_all(m_folder);
    ASSERT_TRUE(std::filesystem::create_directories(m_folder));
    SetEnvironmentVariableW(kStandInFolderVariable, m_folder.wstring().c_str());
    Control(StandInControl{});
}

void RealPath::TearDown() {
    if (m_station) {
        if (IsWindow(m_dialog)) PostMessageW(m_dialog, WM_CLOSE, 0, 0);
        EXPECT_EQ(m_station->WaitForExit(10s), std::optional<DWORD>(0));
        m_station.reset();
    }
    for (const PluggedReader& reader : m_plugged) {
        std::string error;
        EXPECT_TRUE(UnplugReader(reader, error)) << error;
    }
    EXPECT_TRUE(RegisteredReaderInterfaces().empty());
    SetEnvironmentVariableW(kStandInFolderVariable, nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

void RealPath::StartStation() {
    m_station = std::make_unique<Station>(L"");
    ASSERT_TRUE(m_station->Started());
    m_dialog = m_station->WaitForDialog(20s);
    ASSERT_NE(m_dialog, nullptr) << "no station window; its output: " << m_station->Output();
    ASSERT_TRUE(WaitFor([&] { return Text(IDC_STATUS) == W(texts::kInsertDevice); }, 10s));
}

std::vector<std::string> RealPath::Calls() const {
    std::ifstream file(m_folder / kStandInCallLog, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}
