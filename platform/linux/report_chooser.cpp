/*
 * Builds the report chooser on Qt's own file dialog, limited to opening one existing file, with
 * the two name filters in the order ReportNameFilters gives them.
 */
#include "platform/linux/report_chooser.h"

#include <QFileDialog>
#include <QStringList>

#include "ui/texts.h"

QStringList ReportNameFilters() {
    return {QString::fromUtf8(texts::kReportFilter) + QStringLiteral(" (*.bin)"),
            QString::fromUtf8(texts::kAllFilesFilter) + QStringLiteral(" (*)")};
}

std::optional<std::filesystem::path> ChooseReportFileWithDialog(QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ReportChooser"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("bin"));
    dialog.setNameFilters(ReportNameFilters());
    // A cancelled dialog and an empty selection both yield nothing.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    // In ExistingFile mode only the first selected file is used.
    return std::filesystem::path(chosen.front().toStdString());
}
