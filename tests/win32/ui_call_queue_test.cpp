// Window calls from the worker and the UI thread reach the window in the order they were made.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/win32/ui_call_queue.h"

namespace {

// The queue is attached with this message, and Proc answers it by running the pending calls, so
// queued work runs only while this thread dispatches messages.
constexpr UINT kRunMessage = WM_APP + 1;

// The test thread plays the UI thread. It owns a message-only window whose user data points at
// m_queue, so the static Proc can reach the queue.
class UiCallQueueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &Proc;
        windowClass.lpszClassName = L"VeltrinQueueTest";
        RegisterClassW(&windowClass);
        m_window = CreateWindowExW(0, L"VeltrinQueueTest", L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                   nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        // Proc reads this pointer for every kRunMessage, so it is stored before Attach lets
        // anything be posted to the window.
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&m_queue));
        m_queue.Attach(m_window, kRunMessage);
    }
    void TearDown() override { DestroyWindow(m_window); }

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == kRunMessage) {
            reinterpret_cast<UiCallQueue*>(GetWindowLongPtrW(window, GWLP_USERDATA))->RunPending();
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    // GetMessageW blocks, so the loop ends only once count calls have been recorded, or when
    // WM_QUIT or an error stops the message loop.
    void PumpUntil(std::size_t count) {
        MSG message;
        while (m_calls.size() < count && GetMessageW(&message, nullptr, 0, 0) > 0) {
            DispatchMessageW(&message);
        }
    }

    HWND m_window = nullptr;
    UiCallQueue m_queue;
    std::vector<std::string> m_calls;  // touched on the UI thread only
};

TEST_F(UiCallQueueTest, WorkerCallsArriveInOrderOnTheUiThread) {
    const DWORD uiThread = GetCurrentThreadId();
    bool allOnUiThread = true;
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) {
            m_queue.Run([&, i] {
                allOnUiThread = allOnUiThread && GetCurrentThreadId() == uiThread;
                m_calls.push_back(std::to_string(i));
            });
        }
    });
    PumpUntil(200);
    worker.join();
    ASSERT_EQ(m_calls.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(m_calls[i], std::to_string(i));
    EXPECT_TRUE(allOnUiThread);
}

// The worker's call is queued and never pumped. For both entries to be in m_calls right after Run
// returns, a Run on the UI thread must first run the queued call and then its own.
TEST_F(UiCallQueueTest, UiThreadCallDoesNotOvertakeAQueuedOne) {
    HANDLE queued = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread worker([&] {
        m_queue.Run([&] { m_calls.push_back("worker"); });
        SetEvent(queued);
    });
    // No message is pumped in between: the queued call is still waiting when the UI thread
    // makes its own.
    WaitForSingleObject(queued, INFINITE);
    m_queue.Run([&] { m_calls.push_back("ui"); });
    worker.join();
    CloseHandle(queued);
    EXPECT_EQ(m_calls, (std::vector<std::string>{"worker", "ui"}));
}

// After Detach nothing runs: the call queued before it, a later worker call, a UI-thread call and
// an explicit RunPending.
TEST_F(UiCallQueueTest, CallsAfterDetachAreDropped) {
    // Running Run on a separate thread makes it a non-UI call, so it is only queued.
    std::thread([&] { m_queue.Run([&] { m_calls.push_back("pending"); }); }).join();
    m_queue.Detach();
    std::thread([&] { m_queue.Run([&] { m_calls.push_back("late"); }); }).join();
    m_queue.Run([&] { m_calls.push_back("ui"); });
    m_queue.RunPending();
    EXPECT_TRUE(m_calls.empty());
}

}  // namespace
