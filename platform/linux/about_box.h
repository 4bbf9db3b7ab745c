#pragma once

#include <QDialog>
#include <QIcon>

// CAboutDlg: the icon, "Version 1.0.1.3", the notice line and OK, laid out from its template.
// OK is the default button, so Enter and Esc both close it.
class AboutBox final : public QDialog {
  public:
    AboutBox(QWidget* parent, const QIcon& icon, int dpi);
};
