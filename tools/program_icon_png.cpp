// Build-time tool: writes the program icon, drawn by the program's own code,
// as a PNG file of the given size (the desktop's hicolor icon sizes).
//   program_icon_png SIZE FILE
#include "app/forms/tool_icons.h"

#include <QString>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: program_icon_png SIZE FILE\n", stderr);
        return 2;
    }
    bool ok = false;
    const int size = QString::fromLocal8Bit(argv[1]).toInt(&ok);
    if (!ok || size < 8 || size > 1024) {
        std::fputs("program_icon_png: SIZE must be a number of pixels from 8 to 1024\n", stderr);
        return 2;
    }
    if (!toolIconImage(ToolIcon::Program, size).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "program_icon_png: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
