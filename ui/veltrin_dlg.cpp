// Construction, start-up and shutdown of the main dialog, and its small handlers.
#include "ui/veltrin_dlg.h"

#include <utility>

#include "frame/frame_store.h"
#include "ui/control_table.h"
#include "ui/frame_file_names.h"
#include "ui/texts.h"
#include "ui/veltrin_dlg_impl.h"

CVeltrinDlg::CVeltrinDlg(DialogServices services)
    : m_device(services.biometrics, services.catalog),
      m_services(std::move(services)),
      m_saveFolder(DefaultSaveFolder()),
      m_impl(std::make_unique<Impl>(m_device, static_cast<ICaptureHost&>(*this), m_services.clock,
                                    m_services.startThread)) {}

CVeltrinDlg::~CVeltrinDlg() {
    m_impl->worker.Stop();
    CloseLeftoverSession();
}

int CVeltrinDlg::OnCreate() {
    m_services.marker.MarkMainWindow(m_services.markerName);
    return 0;
}

bool CVeltrinDlg::OnInitDialog() {
    DoDataExchangeToControls();
    // The system menu's About item, the notification registration, the banner font and the
    // icons are the host's: they are platform calls with nothing to decide.
    m_services.window.ShowControl(IDC_OPEN_DATA, false);
    {
        std::lock_guard lock(g_frameMutex);
        m_pictureRect = m_services.window.PictureRect();
    }
    // Without a frame store the dialog still runs; every user of the store checks for it.
    SetUpFrameStore();
    // Saved frames left half-written by a station killed mid-save.
    m_impl->SweepOnce(m_saveFolder);
    if (!m_impl->worker.Start()) {
        m_services.window.ShowMessageBox(texts::kThreadFailed, true);
        return false;
    }
    m_services.window.SetControlText(IDC_STATUS, texts::kInsertDevice);
    return true;
}

void CVeltrinDlg::OnDestroy() {
    if (m_bDestroyed.exchange(true)) return;
    // The worker must be gone before the frame store it captures into is released: the flag is
    // cleared, a blocked capture cancelled, the quit posted and the thread waited for.
    m_impl->worker.Stop();
    CloseLeftoverSession();
    ReleaseFrameStore();
    m_services.marker.UnmarkMainWindow(m_services.markerName);
}

void CVeltrinDlg::CloseLeftoverSession() {
    // The loop gives its session back when it ends; one opened by the hidden open button, or
    // by an open with no worker to run the loop, is given back here.
    std::unique_lock lock(m_device.m_mutex);
    m_device.m_bDeviceOpen = false;
    m_device.m_bCapturing = false;
    if (m_device.m_link.m_hSession != 0) m_device.m_link.CloseSession(lock);
}

bool CVeltrinDlg::OnClicked(int controlId) {
    switch (controlId) {
        case IDC_CAPTURE:
            OnCapture();
            return true;
        case IDC_OPEN:
            OnOpen();
            return true;
        case IDC_OPEN_CLOSE:
            OnOpenClose();
            return true;
        case IDOK_:
            OnOK();  // Enter does nothing
            return true;
        case IDC_SAVE_IMAGE:
            OnSaveImage();
            return true;
        case IDC_OPEN_DATA:
            OnOpenData();
            return true;
        default:
            return false;
    }
}

void CVeltrinDlg::OnSysCommand(std::uint32_t command, std::intptr_t param) {
    if ((command & 0xFFF0u) == static_cast<std::uint32_t>(IDM_ABOUTBOX)) {
        m_services.window.ShowAboutBox();
    } else {
        m_services.window.PassSysCommandToDefault(command, param);
    }
}

CtlColorAnswer CVeltrinDlg::OnCtlColor(int controlId, CtlColorKind kind) const {
    if (controlId == IDC_BANNER && kind == CtlColorKind::Static) return {true, m_crBanner};
    return {};
}

void CVeltrinDlg::SetStatusText(std::string_view text) {
    // The loop's progress texts go out under the device lock like the state machine's own.
    // Once the device reads closed they are stale: a capture cut short by the operator's close
    // must not put "采图失败" over the closed state's "请插入设备".
    std::lock_guard lock(m_device.m_mutex);
    if (m_device.m_bDeviceOpen) m_services.window.SetControlText(IDC_STATUS, text);
}

void CVeltrinDlg::DoDataExchangeToControls() {
    int state = m_nSaveFile;
    if (state < 0 || state > 2) {
        state = 0;
        m_nSaveFile = 0;
    }
    m_services.window.SetSaveFileCheck(state);
}

void CVeltrinDlg::DoDataExchangeFromControls() {
    m_nSaveFile = m_services.window.SaveFileCheck();
}
