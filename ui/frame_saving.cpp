// Writing frames to disk: the save step of the display step and the hidden Save image action.
#include <array>
#include <cstdio>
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
    // A frame that cannot be saved is still shown; the display does not depend on the file.
    if (const auto name = m_impl->NextSaveFile(m_saveFolder)) {
        SaveGreyFrameAsBmp(*name, g_pFrame, g_nFrameWidth, g_nFrameHeight);
    }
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
