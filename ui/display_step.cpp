// The display step and the paint handler: fit, stretch, draw and save the frame store.
#include "frame/contrast_stretch.h"
#include "frame/draw_frame.h"
#include "frame/frame_store.h"
#include "frame/picture_fit.h"
#include "ui/veltrin_dlg.h"

void CVeltrinDlg::ShowFrame() {
    std::lock_guard lock(g_frameMutex);
    ShowFrameLocked();
}

void CVeltrinDlg::ShowFrameLocked() {
    if (g_pFrame == nullptr) return;
    IDialogWindow& window = m_services.window;
    // The fit starts from the rectangle the last fit left, so the worker never asks the window
    // where its control is. A frame with no rows has no aspect ratio: the control stays.
    if (g_nFrameHeight > 0) {
        m_pictureRect = FitPictureToFrame(m_pictureRect, g_nFrameWidth, g_nFrameHeight);
        window.MovePicture(m_pictureRect);
    }
    StretchFrame(g_pFrame, g_nFrameWidth, g_nFrameHeight);
    DrawFrame(window, g_pFrame, g_nFrameWidth, g_nFrameHeight);
    if (m_nSaveFile != 0) SaveShownFrame();
}

void CVeltrinDlg::OnPaint(bool iconic) {
    if (iconic) {
        m_services.window.DrawIconCentred();
        return;
    }
    std::lock_guard lock(g_frameMutex);
    if (g_pFrame != nullptr) DrawFrame(m_services.window, g_pFrame, g_nFrameWidth, g_nFrameHeight);
}
