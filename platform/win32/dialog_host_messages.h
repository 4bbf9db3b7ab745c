#pragma once

#include <windows.h>

// The main dialog's private messages, posted to itself.
// Runs the window calls queued by the capture worker.
inline constexpr UINT WM_RUN_QUEUED_CALLS = WM_APP + 1;
// Hands device events from other sources to the dialog.
inline constexpr UINT WM_DELIVER_DEVICE_EVENTS = WM_APP + 2;
// Imports the report files waiting for the window.
inline constexpr UINT WM_IMPORT_REPORT_FILES = WM_APP + 3;

// The notification code of a WM_COMMAND that comes from an accelerator key.
inline constexpr int kAcceleratorCommand = 1;
