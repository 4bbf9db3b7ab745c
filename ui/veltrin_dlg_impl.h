#pragma once

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>

#include "frame/temporary_files.h"
#include "sensor/capture_worker.h"
#include "ui/frame_file_names.h"
#include "ui/veltrin_dlg.h"

// The dialog's private parts: the capture worker and the naming of saved frames.
struct CVeltrinDlg::Impl {
    Impl(DeviceState& device, ICaptureHost& host, IClock& clock,
         CaptureWorker::ThreadStarter startThread)
        : worker(device, host, clock, std::move(startThread)) {}

    CaptureWorker worker;

    std::mutex saveMutex;  // the save folder, the file sequence and the failure report
    FrameFileNamer namer;
    bool savingFails = false;           // reported once on standard error until a save works again
    std::filesystem::path sweptFolder;  // the save folder last cleared of stale temporaries

    // Clears a save folder of the temporaries a killed save left, once, when the dialog first
    // takes the folder (a folder given before the dialog starts is not read twice). UI thread.
    void SweepOnce(const std::filesystem::path& folder) {
        if (folder == sweptFolder) return;
        sweptFolder = folder;
        RemoveStaleTemporaries(folder);
    }

    // The next free file name in folder, which the dialog guards with saveMutex.
    std::optional<std::filesystem::path> NextSaveFile(const std::filesystem::path& folder) {
        std::lock_guard lock(saveMutex);
        return namer.Next(folder, std::chrono::system_clock::now());
    }
};
