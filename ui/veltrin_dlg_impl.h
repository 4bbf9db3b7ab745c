#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "sensor/thread_message_queue.h"
#include "ui/frame_file_names.h"
#include "ui/veltrin_dlg.h"

// The dialog's private parts: the capture worker and the naming of saved frames.
struct CVeltrinDlg::Impl {
    ThreadMessageQueue workerQueue;
    std::thread workerThread;  // only when the dialog started the thread itself
    bool workerStarted = false;
    std::mutex workerMutex;
    std::condition_variable workerEnded;
    bool workerDone = false;

    std::mutex saveMutex;  // the save folder and the file sequence
    FrameFileNamer namer;

    // The next free file name in folder, which the caller's dialog guards with saveMutex.
    std::optional<std::filesystem::path> NextSaveFile(const std::filesystem::path& folder) {
        std::lock_guard lock(saveMutex);
        return namer.Next(folder, std::chrono::system_clock::now());
    }
};
