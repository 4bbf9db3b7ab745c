#pragma once

#include <string>
#include <string_view>

// The single-instance rule: one running copy per executable name.
class IInstanceMarker {
  public:
    virtual ~IInstanceMarker() = default;
    // Claims the marker name; false when another copy already holds it.
    virtual bool Claim(const std::string& markerName) = 0;
    // In a second copy: restores the marked window if minimised, brings it to the front and
    // then its last active popup. False when no marked window is found.
    virtual bool RaiseRunningCopy(const std::string& markerName) = 0;
    // The main window carries the mark from its creation to its destruction.
    virtual void MarkMainWindow(const std::string& markerName) = 0;
    virtual void UnmarkMainWindow(const std::string& markerName) = 0;
};

// The executable's file name without directory and extension ("C:\x\Veltrin.exe" -> "Veltrin").
std::string MarkerNameFromPath(std::string_view executablePath);
