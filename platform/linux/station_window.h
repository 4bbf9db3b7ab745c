#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/linux/dialog_units.h"
#include "platform/linux/ordered_calls.h"
#include "ui/control_table.h"
#include "ui/dialog_window.h"
#include "ui/veltrin_dlg.h"

class QKeySequence;
class QLabel;
class PictureWidget;

// What the window hands to the dialog it hosts: clicks, system commands, paints and the colour
// requests of its static controls.
class IDialogCommands {
  public:
    virtual ~IDialogCommands() = default;
    virtual void ControlClicked(int id) = 0;
    virtual void SysCommand(std::uint32_t command) = 0;
    virtual void Paint(bool iconic) = 0;
    virtual CtlColorAnswer CtlColor(int id, CtlColorKind kind) = 0;
    // A local file dropped on the window.
    virtual void FileDropped(const std::filesystem::path& file) = 0;
};

// The station's main window, built from the main dialog's template: fixed size, always on top,
// its own taskbar entry, a close box and no minimise or maximise box. Esc and the close box end
// it; Enter does nothing. The About box comes from the context menu and from F1, as X11 has no
// system menu to extend. The hidden import and save buttons are reached by keys instead: Ctrl+O
// clicks "打开数据" and Ctrl+S "保存图像"; a file dropped on the window goes to the import.
class StationWindow final : public QDialog, public IDialogWindow {
  public:
    using ReportChooser = std::function<std::optional<std::filesystem::path>(QWidget* parent)>;

    // appName: the message boxes' caption (the marker name).
    StationWindow(QString appName, QIcon icon, int dpi);
    ~StationWindow() override;

    // Connects the dialog; its colour answers style the static controls from then on.
    void SetCommands(IDialogCommands* commands);
    // Tests put their own chooser in place of the file dialog.
    void SetReportChooser(ReportChooser chooser) { m_chooser = std::move(chooser); }

    QWidget* Control(int id) const;
    PictureWidget& Picture() const { return *m_picture; }
    const DialogBaseUnits& BaseUnits() const { return m_units; }
    // call runs on the GUI thread when the window has painted for the first time, so that what
    // it shows appears over a window that is up; at once if that has happened already.
    void AfterFirstPaint(std::function<void()> call);
    // Restores, raises and activates the window, then its open modal box, if any. The
    // window-system half of what a second copy asks for.
    void BringToFront();

    // IDialogWindow
    void PaintPicture(const BitmapInfoHeader& header, std::span<const std::uint8_t> bits) override;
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

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void BuildControls();
    void ApplyControlColours();
    void AskForAbout();
    void AddKey(const QKeySequence& key, int controlId);

    QString m_appName;
    QIcon m_icon;
    int m_dpi;
    DialogBaseUnits m_units;
    std::map<int, QWidget*> m_controls;
    PictureWidget* m_picture = nullptr;
    QLabel* m_banner = nullptr;
    IDialogCommands* m_commands = nullptr;
    ReportChooser m_chooser;
    bool m_bannerStyled = false;
    bool m_iconOnly = false;
    bool m_painted = false;
    std::vector<std::function<void()>> m_afterFirstPaint;

    // The dialog reads these from the worker; they are answered at once from what the dialog
    // last asked for, while the widgets follow through the ordered calls.
    std::mutex m_pictureRectMutex;
    ControlRect m_pictureRect;
    std::atomic<int> m_saveFileCheck{0};

    OrderedCalls m_calls{*this};
};
