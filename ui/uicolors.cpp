/*
 * Fills the global colour record rUIColors from an INI file in the program folder. Each key the
 * file lacks falls back to a built-in value.
 */
#include "ui/uicolors.h"

#include "adapters/inifile.h"
#include "adapters/programfolder.h"

#include <QFileInfo>

TUIColors rUIColors;

void InitUIColors() {
    loadUIColors(ProgramFolder::path() + QStringLiteral("/Velmorant.ini"));
}

void loadUIColors(const QString& path) {
    // Without the file, every field stays zero rather than taking the built-in values used below
    // for absent keys.
    if (QFileInfo::exists(path))
        loadUIColors(IniFile(path));
    else
        rUIColors = TUIColors{};
}

void loadUIColors(const IniFile& ini) {
    rUIColors = TUIColors{};
    // One row per button tag, with the columns in field order: defaultcolour, defaultFontcolour,
    // movecolour, moveFontcolour, ShapeCornerRadius.
    const qint32 defaults[3][5] = {{10923587, 16777215, 12765546, 16777215, 5},
                                   {16777215, 10923587, 12765546, 16777215, 5},
                                   {255, 16777215, 12765546, 16777215, 5}};
    for (int tag = 0; tag < 3; ++tag) {
        // The sections are ButtonTag0 to ButtonTag2. For example, a file without a defaultcolour
        // key in ButtonTag1 gives tag 1 the value defaults[1][0].
        const QString section = QStringLiteral("ButtonTag%1").arg(tag);
        auto& b = rUIColors.ButtonTag[tag];
        b.defaultcolour = ini.readInteger(section, QStringLiteral("defaultcolour"), defaults[tag][0]);
        b.defaultFontcolour = ini.readInteger(section, QStringLiteral("defaultFontcolour"), defaults[tag][1]);
        b.movecolour = ini.readInteger(section, QStringLiteral("movecolour"), defaults[tag][2]);
        b.moveFontcolour = ini.readInteger(section, QStringLiteral("moveFontcolour"), defaults[tag][3]);
        b.ShapeCornerRadius = ini.readInteger(section, QStringLiteral("ShapeCornerRadius"), defaults[tag][4]);
    }
    rUIColors.ButtonTag3Radius =
        ini.readInteger(QStringLiteral("ButtonTag3"), QStringLiteral("ShapeCornerRadius"), 5);
    const QString grid = QStringLiteral("DBTableView");
    rUIColors.HeaderColor = ini.readInteger(grid, QStringLiteral("HeaderColor"), 10923587);
    rUIColors.SelectionColor = ini.readInteger(grid, QStringLiteral("SelectionColor"), 12765546);
    rUIColors.HeaderTextColor = ini.readInteger(grid, QStringLiteral("HeaderTextColor"), 16777215);
}
