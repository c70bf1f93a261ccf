#pragma once

#include <QtGlobal>

class IniFile;
class QObject;

// The colours the user may change, read once from "Velmorant.ini" in the program folder.
struct TUIColors {
    struct ButtonColors {
        qint32 defaultcolour = 0;
        qint32 defaultFontcolour = 0;
        qint32 movecolour = 0;
        qint32 moveFontcolour = 0;
        qint32 ShapeCornerRadius = 0;
    };
    ButtonColors ButtonTag[3];
    qint32 ButtonTag3Radius = 0;
    qint32 HeaderColor = 0;
    qint32 SelectionColor = 0;
    qint32 HeaderTextColor = 0;
};

extern TUIColors rUIColors;

void InitUIColors();
// Loads the colour record from the given file (InitUIColors and tests).
void loadUIColors(const QString& path);
// Loads them from settings already read (an existing file).
void loadUIColors(const IniFile& ini);

// Styles the component and, recursively, every component it owns, by exact class name.
void SetComponentStyle(QObject* component);
