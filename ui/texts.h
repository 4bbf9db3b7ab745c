#pragma once

// Every text the station puts into its window, UTF-8. Hosts convert as their platform needs
// (the Windows host through the wide calls), the texts themselves never change.
namespace texts {
inline constexpr const char* kInsertDevice = "请插入设备";
inline constexpr const char* kOpenSucceeded = "打开设备成功";
inline constexpr const char* kOpenFailed = "打开设备失败";
inline constexpr const char* kCaptureSucceeded = "采图成功";
inline constexpr const char* kCaptureFailed = "采图失败";
inline constexpr const char* kBannerOpen = "设备已打开";
inline constexpr const char* kBannerClosed = "设备已关闭";
inline constexpr const char* kOpenDevice = "打开设备";
inline constexpr const char* kCloseDevice = "关闭设备";
inline constexpr const char* kStop = "停止";
inline constexpr const char* kCapture = "采图";
inline constexpr const char* kThreadFailed = "创建线程时失败！";
inline constexpr const char* kNotReportData = "不是4725/4735的上报数据";
inline constexpr const char* kSaveImage = "保存图像";
inline constexpr const char* kSaveFile = "保存文件";
inline constexpr const char* kOpenData = "打开数据";
inline constexpr const char* kBannerTemplate = "Static";
inline constexpr const char* kMainCaption = "指纹工具测试(Veltrin, veltrin.example)";
inline constexpr const char* kAboutCaption = "关于";
inline constexpr const char* kAboutVersion = "Version 1.0.1.3";
// The keys that reach the hidden import and save; the copyright is in the version resource.
inline constexpr const char* kAboutNotice = "Ctrl+O 导入  Ctrl+S 保存";
inline constexpr const char* kAboutOk = "OK";
inline constexpr const char* kAboutMenuItem = "&About Veltrin...";  // IDS_ABOUTBOX
inline constexpr const char* kReportFilter = "BIN File (.bin)";
inline constexpr const char* kAllFilesFilter = "All Files (*.*)";
inline constexpr const char* kSavedImage = "saved image to %s\n";
}  // namespace texts
