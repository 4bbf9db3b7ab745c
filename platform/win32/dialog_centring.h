#pragma once

#include <windows.h>

// A dialog whose template gives no position (x = y = 0) is centred on its owner, or on the
// screen's work area when it has none, and kept on that screen: the class library the station
// is modelled on does this after WM_INITDIALOG; the plain dialog manager leaves such a dialog
// at the top-left corner. A template that places its dialog is left alone.
void CentreDialogWithoutPosition(HWND dialog, HINSTANCE instance, int templateId);

// Where a window of this size goes when centred on `around` and kept inside `workArea`.
POINT CentredPosition(SIZE window, const RECT& around, const RECT& workArea);
