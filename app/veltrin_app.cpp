#include "app/veltrin_app.h"

#include <utility>

CVeltrinApp::CVeltrinApp(IInstanceMarker& marker, std::string markerName,
                         std::function<void()> runMainDialog)
    : m_marker(marker),
      m_markerName(std::move(markerName)),
      m_runMainDialog(std::move(runMainDialog)) {}

bool CVeltrinApp::InitInstance() {
    if (!m_marker.Claim(m_markerName)) {
        // A copy that finds no marked window (still starting, or already closing) ends quietly.
        m_marker.RaiseRunningCopy(m_markerName);
        return false;
    }
    if (m_runMainDialog) m_runMainDialog();
    return false;
}
