// Report data import: a raw sensor dump, recognised by its length, into the frame store.
#include <cstdint>
#include <vector>

#include "frame/frame_store.h"
#include "import/report_data.h"
#include "ui/texts.h"
#include "ui/veltrin_dlg.h"

void CVeltrinDlg::OnOpenData() {
    if (const auto file = m_services.window.ChooseReportFile()) ImportReportFile(*file);
}

void CVeltrinDlg::ImportReportFile(const std::filesystem::path& file) {
    std::vector<std::uint8_t> work;
    std::size_t length = 0;
    switch (ReadReportFile(file, work, length)) {
        case ReportFileStatus::Ok:
            break;
        case ReportFileStatus::WrongLength:
            m_services.window.ShowMessageBox(texts::kNotReportData, false);
            return;
        case ReportFileStatus::CannotOpen:
        case ReportFileStatus::ReadError:
            return;
    }
    // Decoded and shown under one hold of the frame lock, so a capture cannot slip its own
    // frame in between and have it stretched a second time as if it were the import.
    std::lock_guard lock(g_frameMutex);
    if (g_pFrame == nullptr) return;
    DecodeReportData(work.data(), length);
    ShowFrameLocked();
}
