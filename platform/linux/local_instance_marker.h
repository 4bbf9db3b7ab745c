#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/instance_marker.h"

// The single-instance rule on Linux. The marker name owns two files in the user's runtime
// directory: "<name>.lock", held with flock() for the life of the first copy (the kernel drops
// it when the process dies, so a killed copy leaves nothing that blocks the next start), and
// "<name>.socket", where the first copy's main window listens while it is marked. A second copy
// connects there and asks for a raise, carrying a report file when it was given one; the first
// restores and raises its window, or its open About box, message box or chooser, answers, and
// then hands the file on.
class LocalInstanceMarker final : public IInstanceMarker {
  public:
    explicit LocalInstanceMarker(std::filesystem::path runtimeDir);
    ~LocalInstanceMarker() override;
    LocalInstanceMarker(const LocalInstanceMarker&) = delete;
    LocalInstanceMarker& operator=(const LocalInstanceMarker&) = delete;

    bool Claim(const std::string& markerName) override;
    bool RaiseRunningCopy(const std::string& markerName) override;
    void MarkMainWindow(const std::string& markerName) override;
    void UnmarkMainWindow(const std::string& markerName) override;

    // What a second copy's request does in this copy; runs on the GUI thread.
    void SetRaiseHandler(std::function<void()> raise) { m_raise = std::move(raise); }
    // A file passed on by a second copy, after the raise; runs on the GUI thread while the
    // second copy may still wait for the answer, so a modal box must be left for later.
    void SetImportHandler(std::function<void(const std::filesystem::path&)> import) {
        m_import = std::move(import);
    }
    // In a second copy: the file its raise request carries to the running copy.
    void SetFileToPass(std::filesystem::path file) { m_fileToPass = std::move(file); }
    // Whether the running copy took that file: it answered the request that carried it.
    bool FilePassed() const { return m_filePassed; }

    std::filesystem::path LockPath(const std::string& markerName) const;
    std::filesystem::path SocketPath(const std::string& markerName) const;

  private:
    void AnswerRequests();
    void Answer(QLocalSocket& client);

    std::filesystem::path m_runtimeDir;
    int m_lockFd = -1;
    std::unique_ptr<QLocalServer> m_server;
    std::function<void()> m_raise;
    std::function<void(const std::filesystem::path&)> m_import;
    std::filesystem::path m_fileToPass;
    bool m_filePassed = false;
};

// $XDG_RUNTIME_DIR, or /tmp/veltrin-<uid> where it is not set.
std::filesystem::path DefaultRuntimeDir();

// dir, created private to the user if missing; empty when it is not a directory of the user's
// own that nobody else may enter (another user could otherwise plant the lock or the socket).
std::filesystem::path PrivateRuntimeDir(const std::filesystem::path& dir);
