// The main window's ways to report data besides the chooser: a file dropped on the window, the
// file named on the command line and one handed over by a second copy. Each goes through the
// dialog's own import, with its refusal box.
#include "ui/veltrin_dlg.h"

#include "platform/win32/dialog_host.h"

#include <utility>

#include "platform/win32/dialog_host_messages.h"
#include "platform/win32/file_drop.h"
#include "platform/win32/report_file_hand_over.h"

void Win32DialogHost::ImportWhenUp(const std::filesystem::path& file) {
    m_pendingImports.push_back(file);
    if (m_window != nullptr && m_dialog != nullptr) {
        PostMessageW(m_window, WM_IMPORT_REPORT_FILES, 0, 0);
    }
}

void Win32DialogHost::ImportPendingFiles() {
    while (!m_pendingImports.empty()) {
        const std::filesystem::path file = std::move(m_pendingImports.front());
        m_pendingImports.pop_front();
        m_dialog->ImportReportFile(file);
    }
}

void Win32DialogHost::OnDropFiles(HDROP drop) {
    if (const auto file = TakeDroppedFile(drop)) m_dialog->ImportReportFile(*file);
}

INT_PTR Win32DialogHost::OnCopyData(const COPYDATASTRUCT* data) {
    const auto file = data != nullptr ? HandedOverReportFile(*data) : std::nullopt;
    if (!file) return FALSE;
    // Imported from the message loop, not here: the sender waits until this returns, and the
    // import may show its refusal box.
    ImportWhenUp(*file);
    SetWindowLongPtrW(m_window, DWLP_MSGRESULT, TRUE);
    return TRUE;
}
