// Writing frames to disk: the save step of the display step and the hidden Save image action.
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "frame/bmp_writer.h"
#include "frame/frame_store.h"
#include "frame/temporary_files.h"
#include "ui/texts.h"
#include "ui/veltrin_dlg.h"
#include "ui/veltrin_dlg_impl.h"

void CVeltrinDlg::SetSaveFolder(std::filesystem::path folder) {
    std::lock_guard lock(m_impl->saveMutex);
    m_saveFolder = std::move(folder);
    RemoveStaleTemporaries(m_saveFolder);
}

void CVeltrinDlg::SaveShownFrame() {
    // A frame that cannot be saved is still shown; the display does not depend on the file. The
    // operator's standard error hears of it once when saving stops working and once when it
    // works again, not for every frame.
    std::string reason = "the folder cannot be made";
    const auto name = m_impl->NextSaveFile(m_saveFolder);
    bool saved = false;
    if (name) {
        saved = SaveGreyFrameAsBmp(*name, g_pFrame, g_nFrameWidth, g_nFrameHeight);
        if (!saved) reason = std::strerror(errno);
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

void CVeltrinDlg::OnSaveImage() {
    DoDataExchangeFromControls();
    // The scratch is cleared just before it is sampled, so this writes a black 96 x 96 frame:
    // the low byte of each of the first 9,216 little-endian 16-bit samples.
    g_rawScratch.fill(0);
    std::array<std::uint8_t, 96 * 96> grey{};
    for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = g_rawScratch[2 * i];
    const auto name = m_impl->NextSaveFile(m_saveFolder);
    if (!name || !SaveGreyFrameAsBmp(*name, grey.data(), 96, 96)) return;
    const std::u8string utf8 = name->u8string();
    std::printf(texts::kSavedImage, reinterpret_cast<const char*>(utf8.c_str()));
    std::fflush(stdout);
}
