#pragma once

#include <chrono>

#include "sensor/capture_worker.h"
#include "sensor/clock.h"
#include "sensor/sensor_link.h"
#include "sensor/thread_message_queue.h"

inline constexpr std::chrono::milliseconds kWorkerStartPause{200};
inline constexpr std::chrono::milliseconds kReenumerationPause{300};

// Captures, closes the session, pauses, looks for the sensor on the bus, reopens the session and
// shows the frame, for as long as the device's capture flag stays set; every end goes through
// host.CloseDevice(). Runs on the worker only, and never holds the device mutex while it calls
// the host.
//
// A close by the dialog while the session is down between capture and reopen finds nothing to
// close; the loop then closes the session it reopens straight away (that turn's frame is still
// shown, then the loop ends). Whenever the loop ends with the device marked closed, it closes
// any session still held, so no session outlives the device being marked closed.
void CaptureLoop(DeviceState& device, ICaptureHost& host, IClock& clock);

// The worker's entry: pauses 200 ms, then runs one capture loop per WM_START_CAPTURE taken from
// the queue, drops any other message, and returns 1 on kWorkerQuit.
int CaptureThreadProc(ThreadMessageQueue& queue, DeviceState& device, ICaptureHost& host,
                      IClock& clock);
