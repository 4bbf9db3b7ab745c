// The report reader on files of arbitrary length: only the four accepted lengths are read, whole
// and unchanged; any other file leaves the caller's buffer and length as they were.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "import/report_data.h"
#include "tests/fuzz/fuzz_contract.h"

namespace {
// One folder per fuzzing process, removed when it ends.
class ProcessFolder {
  public:
    ProcessFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "veltrin-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~ProcessFolder() {
        std::error_code error;
        if (!path.empty()) std::filesystem::remove_all(path, error);
    }
    std::filesystem::path path;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ProcessFolder folder;
    FUZZ_CONTRACT(!folder.path.empty());
    const std::filesystem::path file = folder.path / "report.bin";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        FUZZ_CONTRACT(out.good());
    }

    const std::vector<std::uint8_t> before(3, 0x77);
    std::vector<std::uint8_t> work = before;
    std::size_t length = 42;
    const ReportFileStatus status = ReadReportFile(file, work, length);

    if (!IsReportDataLength(size)) {
        FUZZ_CONTRACT(status == ReportFileStatus::WrongLength);
        FUZZ_CONTRACT(work == before && length == 42);
        return 0;
    }
    FUZZ_CONTRACT(status == ReportFileStatus::Ok);
    FUZZ_CONTRACT(length == size);
    FUZZ_CONTRACT(work.size() == kReportWorkBufferSize);
    FUZZ_CONTRACT(std::equal(data, data + size, work.begin()));
    return 0;
}
