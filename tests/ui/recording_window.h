#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ui/dialog_window.h"

// One thing the dialog did to its window, in the order it did it.
struct WindowEvent {
    enum class Kind { Text, Show, Colour, Move, Paint, Check, MessageBox, About, Icon, SysDefault };
    Kind kind;
    int id = 0;              // control id (Text, Show)
    std::string text;        // Text, MessageBox
    std::int64_t value = 0;  // Show 0/1, Colour, Check, MessageBox warning icon, SysDefault command
    ControlRect rect{};      // Move
    friend bool operator==(const WindowEvent&, const WindowEvent&) = default;
};

WindowEvent TextEvent(int id, std::string text);
WindowEvent ShowEvent(int id, bool show);
WindowEvent ColourEvent(std::uint32_t colorref);
WindowEvent KindEvent(WindowEvent::Kind kind, std::int64_t value = 0);
WindowEvent MessageBoxEvent(std::string text, bool warningIcon);

// A window that records every text, visibility, colour, move and paint in order. Thread-safe:
// the capture worker draws and sets texts through it too.
class RecordingWindow final : public IDialogWindow {
  public:
    explicit RecordingWindow(ControlRect picture = {10, 20, 297, 260}) : m_picture(picture) {}

    void SetControlText(int id, std::string_view utf8) override;
    void ShowControl(int id, bool show) override;
    void SetBannerColour(std::uint32_t colorref) override;
    ControlRect PictureRect() override;
    void MovePicture(const ControlRect& rect) override;
    void SetSaveFileCheck(int state) override;
    int SaveFileCheck() override;
    void ShowMessageBox(std::string_view utf8, bool warningIcon) override;
    std::optional<std::filesystem::path> ChooseReportFile() override;
    void ShowAboutBox() override;
    void DrawIconCentred() override;
    void PassSysCommandToDefault(std::uint32_t command, std::intptr_t param) override;
    void PaintPicture(const BitmapInfoHeader& header, std::span<const std::uint8_t> bits) override;

    std::vector<WindowEvent> Events() const;
    std::vector<WindowEvent> EventsSince(std::size_t mark) const;
    std::size_t Mark() const;
    // The text a control shows now (the last one set), or nullopt when none was set.
    std::optional<std::string> TextOf(int id) const;
    std::optional<bool> VisibilityOf(int id) const;
    // The last picture painted: its header and bits.
    std::optional<BitmapInfoHeader> LastPaintHeader() const;
    std::vector<std::uint8_t> LastPaintBits() const;
    std::size_t PaintCount() const;

    // What the chooser answers next; nullopt is a cancelled chooser.
    void SetChooserAnswer(std::optional<std::filesystem::path> answer);
    void SetCheckBox(int state);
    // Keep the bits of every paint (off for long runs).
    void KeepPaintBits(bool keep);

  private:
    mutable std::mutex m_mutex;
    std::vector<WindowEvent> m_events;
    ControlRect m_picture;
    int m_check = 0;
    std::optional<std::filesystem::path> m_chooserAnswer;
    bool m_keepBits = true;
    std::optional<BitmapInfoHeader> m_lastHeader;
    std::vector<std::uint8_t> m_lastBits;
    std::size_t m_paints = 0;
};
