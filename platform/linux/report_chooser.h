#pragma once

#include <QWidget>
#include <filesystem>
#include <optional>

// The report-file chooser: an open dialog over the station's window, offering "BIN File (.bin)"
// first and "All Files (*.*)" second, with "bin" as the default extension. Qt's own dialog, not
// the desktop's, so tests can drive it. Nothing when cancelled.
std::optional<std::filesystem::path> ChooseReportFileWithDialog(QWidget* parent);

// The two name filters, in the order the chooser offers them. "*" stands for the Windows "*.*",
// which on Linux would miss files without a dot.
QStringList ReportNameFilters();
