// Build step: draws the station's icon into one PNG per size in the given folder.
#include <QString>
#include <cstdio>

#include "platform/linux/station_icon.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: veltrin-icon-gen OUTPUT_DIR\n");
        return 2;
    }
    for (const int size : {16, 24, 32, 48, 256}) {
        const QString path =
            QString::fromLocal8Bit(argv[1]) + QStringLiteral("/veltrin-%1.png").arg(size);
        if (!DrawStationIcon(size).save(path, "PNG")) {
            std::fprintf(stderr, "veltrin-icon-gen: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
