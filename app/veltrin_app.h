#pragma once

#include <functional>
#include <string>

#include "app/instance_marker.h"

// The application object: start-up and the one-copy-per-executable-name rule. The host owns
// the modal run of the main dialog and hands it in; the dialog's result is not examined.
class CVeltrinApp {
  public:
    CVeltrinApp(IInstanceMarker& marker, std::string markerName,
                std::function<void()> runMainDialog);

    // The first copy runs the dialog; a later copy raises the running copy's window and ends
    // without a message. Always false: the process ends when this returns.
    bool InitInstance();

    const std::string& MarkerName() const { return m_markerName; }

  private:
    IInstanceMarker& m_marker;
    std::string m_markerName;
    std::function<void()> m_runMainDialog;
};
