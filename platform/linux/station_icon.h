#pragma once

#include <QIcon>
#include <QImage>

// The station's icon, a stylised fingerprint: ridges as broken concentric arcs around a core,
// white on a blue rounded square. Drawn at build time into PNGs (tools: veltrin-icon-gen).
QImage DrawStationIcon(int size);

// The icon from the PNGs built into the program, at every size they were drawn in.
QIcon StationIcon();
