// Writing frames to disk: the save step of the display step and the hidden Save image action.
#include <array>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

#include "frame/bmp_writer.h"
#include "frame/frame_store.h"
#include "ui/texts.h"
#include "ui/veltrin_dlg.h"
#include "ui/veltrin_dlg_impl.h"

void CVeltrinDlg::SetSaveFolder(std::filesystem::path folder) {
    std::lock_guard lock(m_impl->saveMutex);
    m_saveFolder = std::move(folder);
    m_impl->SweepOnce(m_saveFolder);
}

void CVeltrinDlg::SaveShownFrame() {
    // A frame that cannot be saved is still shown; the display does not depend on the file. The
    // operator's standard error hears of it once when saving stops working and once when it
    // works again, not for every frame.
    std::string reason = "the folder cannot be made";
    const auto name = m_impl->NextSaveFile(m_saveFolder);
    bool saved = false;
    if (name) {
        std::error_code error;
        saved = SaveGreyFrameAsBmp(*name, g_pFrame, g_nFrameWidth, g_nFrameHeight, error);
        if (!saved) reason = error.message();
    }
    std::lock_guard lock(m_impl->saveMutex);
    if (saved == !m_impl->savingFails) return;
    m_impl->savingFails = !saved;
    const std::u8string folder = m_saveFolder.u8string();
    if (saved) {
        std::fprintf(stderr, "%s: saving frames in %s again\n", m_services.markerName.c_str(),
                     reinterpret_cast<const char*>(folder.c_str()));
    } else {
        std::fprintf(stderr, "%s: cannot save frames in %s: %s; the picture goes on\n",
                     m_services.markerName.c_str(), reinterpret_cast<const char*>(folder.c_str()),
                     reason.c_str());
    }
    std::fflush(stderr);
}

namespace {
constexpr std::int32_t kSaveImageSide = 96;

// The Save image action writes a 96 x 96 picture taken from the low bytes of the scratch's
// 16-bit little-endian samples. The scratch is filled with the shown frame, brought to that
// grid by nearest neighbour, so the file shows what the window shows; with no frame store it
// stays cleared (black). Caller holds g_frameMutex.
void FillSaveScratchFromShownFrame() {
    g_rawScratch.fill(0);
    if (g_pFrame == nullptr || g_nFrameWidth <= 0 || g_nFrameHeight <= 0) return;
    for (std::int32_t y = 0; y < kSaveImageSide; ++y) {
        const std::int32_t row = y * g_nFrameHeight / kSaveImageSide;
        for (std::int32_t x = 0; x < kSaveImageSide; ++x) {
            const std::int32_t column = x * g_nFrameWidth / kSaveImageSide;
            g_rawScratch[2 * static_cast<std::size_t>(y * kSaveImageSide + x)] =
                g_pFrame[static_cast<std::size_t>(row) * static_cast<std::size_t>(g_nFrameWidth) +
                         static_cast<std::size_t>(column)];
        }
    }
}
}  // namespace

void CVeltrinDlg::OnSaveImage() {
    DoDataExchangeFromControls();
    std::array<std::uint8_t, kSaveImageSide * kSaveImageSide> grey{};
    {
        std::lock_guard lock(g_frameMutex);
        FillSaveScratchFromShownFrame();
        for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = g_rawScratch[2 * i];
    }
    const auto name = m_impl->NextSaveFile(m_saveFolder);
    if (!name || !SaveGreyFrameAsBmp(*name, grey.data(), kSaveImageSide, kSaveImageSide)) return;
    const std::u8string utf8 = name->u8string();
    std::printf(texts::kSavedImage, reinterpret_cast<const char*>(utf8.c_str()));
    std::fflush(stdout);
}
