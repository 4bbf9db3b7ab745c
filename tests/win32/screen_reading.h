/*
 * Each helper reads straight from the window manager or the screen at the moment of the call and
 * keeps no state between calls. A window that gives no text or class comes back as an empty
 * string, and a failed rectangle query comes back as an all-zero RECT.
 */
#pragma once

// What another process's windows show: their texts, classes and pixels on the screen.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline std::wstring TextOf(HWND window) {
    wchar_t text[4096] = {};
    DWORD_PTR length = 0;
    // The 2-second timeout gives up at once on a hung window, so a stuck process cannot block the
    // test; the buffer then stays zeroed and an empty string comes back. Texts longer than 4095
    // characters are cut.
    SendMessageTimeoutW(window, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text),
                        SMTO_ABORTIFHUNG, 2000, &length);
    return text;
}

inline std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    // Class names longer than 63 characters are cut.
    GetClassNameW(window, name, 64);
    return name;
}

inline RECT ScreenRectOf(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// The pixels of a rectangle of the screen, 0x00RRGGBB, row by row from the top.
inline std::vector<std::uint32_t> ScreenPixels(const RECT& rect) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    std::vector<std::uint32_t> pixels;
    if (width <= 0 || height <= 0) return pixels;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so row 0 of the copy is the top row of the
    // rectangle.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    // Makes sure the BitBlt has finished before the bits are read through the pointer.
    GdiFlush();
    const auto* data = static_cast<const std::uint32_t*>(bits);
    pixels.assign(data, data + static_cast<std::size_t>(width) * height);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    // Only the colour is kept: 0xFF336699 becomes 0x00336699.
    for (auto& p : pixels) p &= 0x00FFFFFFu;
    return pixels;
}
